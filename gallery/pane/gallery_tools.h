// CGalleryTools: the small windows of the gallery's commands — the desktop's open, save and folder
// dialogs with the gallery's defaults, a message box whose buttons follow their captions, a text
// prompt with a list of choices, opening a document with the desktop, and the progress window.
//
// Rules: every window lives on the UI thread and every call is made there; the answers of a
// cancelled or failed dialog are the empty ones (0, false, an empty text).
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/win/types.h"

class CGalleryTools {
 public:
  // The progress window of a long gallery operation.
  class ProgressDialog {
   public:
    virtual ~ProgressDialog() = default;
    virtual void Close() = 0;
    // fraction 0 .. 1: the bar at fraction × 100, truncated.
    virtual void SetProgress(float fraction) = 0;
    virtual void SetText(const QString& text) = 0;
    virtual bool IsCancelled() = 0;
    virtual void Show(bool show) = 0;
    virtual void EnableCancel(bool enable) = 0;
  };

  // The button set of the captions (MB_OK, MB_OKCANCEL, MB_YESNO, ...).
  static UINT MessageBoxButtons(const QString& button1, const QString& button2, const QString& button3);
  // The number (1 to 3, 0 for none) of the button the box answered with id in that set.
  static int MessageBoxAnswer(UINT buttons, int id);
  // 1 information, 2 question, 3 exclamation, 4 stop; other kinds none.
  static UINT MessageBoxIcon(int kind);

  static int GalleryMessageBox(const QString& caption, const QString& text, int iconKind, const QString& button1,
                               const QString& button2, const QString& button3);
  // Appends the chosen paths (the folder joined with each name when several); their number.
  static int OpenFileDialog(std::vector<QString>& paths, const QString& title, const QString& filter, bool allowMany);
  static bool SaveFileDialog(QString& path, const QString& title, const QString& filter, const QString& initialName);
  static bool SelectFolderDialog(QString& folder, const QString& title, const QString& startFolder);
  // choices: "|"-separated; the confirmed text (at most 125 characters), or empty when cancelled.
  static QString PromptForString(const QString& caption, const QString& choices, const QString& initialText);
  static void ShellOpen(const QString& path);
  // The "|"-separated filter of the desktop's file dialogs in their form (pairs of texts).
  static std::u16string FileDialogFilter(const QString& filter);
};

// A progress window titled ("Progress" when empty), shown at once.
std::unique_ptr<CGalleryTools::ProgressDialog> CreateGalleryProgressDialog(const QString& title);
