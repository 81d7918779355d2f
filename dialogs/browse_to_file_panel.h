// CBrowseToFileCWnd: the Insert Link dialog's panel for a file on this computer: a path box with
// "Browse...", and whether the document takes a copy of the file or a shortcut to it.
//
// Rules: the link is "file://" + the path; the display name is the text after the path's last
// "\" (or "/"). A path that names no existing file is refused. The copy choice counts only as
// committed at OK.
#pragma once

#include "core/files/path.h"
#include "dialogs/hyperlink_panel.h"
#include "dialogs/interfaces/last_used_folders.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/static.h"

class CBrowseToFileCWnd : public CHyperlinkCWndAbstract {
 public:
  static constexpr UINT kLabelId = 30530;
  static constexpr UINT kEditId = 30531;
  static constexpr UINT kBrowseId = 30529;
  static constexpr UINT kInsertAsId = 30532;
  static constexpr UINT kCopyId = 30533;
  static constexpr UINT kShortcutId = 30534;

  QString GetLink() override;
  QString GetDisplayName() override;
  void SetLink(const QString& link) override;
  bool IsValid() override;
  void ShowInvalidMessage() override;
  void SetFocusToInput() override { m_edit.SetFocus(); }
  void Commit() override;

  bool IsCopy() const { return m_copy; }
  // Where Browse opens and what it remembers ("Last File Import"); none: the dialog's own start.
  void SetLastUsedFolders(ILastUsedFolders* folders) { m_folders = folders; }
  static constexpr const char* kLastFolderKey = "Last File Import";
  const CFilePath& ChosenFile() const { return m_file; }
  CEdit& Edit() { return m_edit; }

 protected:
  int OnCreate(LPCREATESTRUCTW cs) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnBrowse();

  ILastUsedFolders* m_folders = nullptr;
  QString m_pathText, m_pathCopy;
  CStatic m_label, m_insertAs;
  CEdit m_edit;
  CButton m_browse, m_copyButton, m_shortcutButton;
  bool m_copy = true;
  CFilePath m_file;
};
