// CProgressDialogImpl: the progress window of a long gallery operation: a message line, a bar
// from 0 to 100, the busy spinner turning every 83 ms and a Cancel button that only sets the
// cancel flag (the window stays until Close).
//
// Rules: the window lives on the UI thread, as every window here; the cancel flag is atomic so
// that a worker doing the operation may read it. Close ends the window whatever state it is in.
#pragma once

#include <QString>
#include <atomic>

#include "gallery/pane/gallery_tools.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/progress.h"
#include "platform/ui/controls/static.h"
#include "platform/ui/wnd.h"

class CProgressDialogImpl final : public CWnd, public CGalleryTools::ProgressDialog {
 public:
  static constexpr int kWidth = 288;
  static constexpr int kHeight = 178;
  static constexpr UINT kTextId = 1001;
  static constexpr UINT kBarId = 1002;
  static constexpr UINT kSpinnerTimer = 1;
  static constexpr UINT kSpinnerInterval = 83;
  static constexpr int kSpinnerSize = 48;

  explicit CProgressDialogImpl(QString title);
  ~CProgressDialogImpl() override;
  bool CreateWindowNow();

  void Close() override;
  void SetProgress(float fraction) override;
  void SetText(const QString& text) override;
  bool IsCancelled() override { return m_cancelled.load(); }
  void Show(bool show) override;
  void EnableCancel(bool enable) override;
  int GetProgressPosition() const { return m_bar.GetPos(); }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  void OnTimer(UINT_PTR id) override;

 private:
  RECT SpinnerRect() const;
  QString m_title;
  std::atomic<bool> m_cancelled = false;
  CStatic m_text;
  CProgressCtrl m_bar;
  CButton m_cancel;
};
