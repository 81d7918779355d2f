// CProgressWnd: the small modeless window that shows the progress of opening or saving a
// document (and of inserting printed pages): an icon, one status line and, when saving, a bar.
//
// Rules:
// - The constructor creates and shows the window at once; deleting the object destroys it.
// - Opening and saving do not pump messages, so every change repaints at once (RDW_UPDATENOW).
// - The loading window has no bar: SetPosition changes nothing visible there.
// - UI thread only.
#pragma once

#include <QString>

#include "dialogs/interfaces/load_save_progress.h"
#include "platform/ui/controls/progress.h"
#include "platform/ui/controls/static.h"
#include "platform/ui/wnd.h"

class CProgressWnd : public CWnd, public ILoadSaveProgressNotify {
 public:
  static constexpr UINT kProgressBarId = 150;
  static constexpr WORD kIconResource = 13053;

  // Saving: the bar runs from 0 to pages + attachments - 1.
  CProgressWnd(CWnd* frame, const QString& title, int pageCount, int attachmentCount);
  // Loading: no bar.
  explicit CProgressWnd(CWnd* frame);
  ~CProgressWnd() override;

  void OnPageProgress(int pageIndex) override;
  void SetPosition(int value) override;
  void OnAttachmentProgress(int attachmentIndex) override;
  void SetStatusText(const QString& text);

  QString GetStatusText() const { return m_text.GetWindowText(); }
  // Null for the loading window.
  CProgressCtrl* GetProgressBar() { return m_bar.GetSafeHwnd() ? &m_bar : nullptr; }

 protected:
  BOOL OnEraseBkgnd(CDC* dc) override;

 private:
  void CreateProgressWindow(CWnd* frame, const QString& title);
  void MoveBar(int position);

  int m_pageCount = 0;
  int m_attachmentCount = 0;
  bool m_loading = false;
  CStatic m_icon;
  CStatic m_text;
  CProgressCtrl m_bar;
  HICON m_iconHandle = nullptr;
  int m_textLeft = 50;
  int m_contentWidth = 250;
};
