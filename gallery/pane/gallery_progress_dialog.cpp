// The gallery's progress window.
#include "gallery/pane/gallery_progress_dialog.h"

#include <algorithm>
#include <memory>

#include "core/zd/zd_graphics.h"
#include "gallery/display/gallery_display_resources.h"
#include "platform/ui/dialog.h"
#include "platform/ui/winuser.h"
#include "platform/win/clock.h"
#include "platform/win/display_facts.h"
#include "platform/win/window_constants.h"

// Builds a centred window with a message line, a progress bar, a spinner and a Cancel button.
// CreateGalleryProgressDialog makes the object and then its window, and the setters act only once
// the control they address exists. A timer repaints the spinner, whose phase comes from the tick
// count at paint time. Cancel raises a flag that the running operation has to poll; closing is
// left to the owner, through Close or the destructor.
CProgressDialogImpl::CProgressDialogImpl(QString title)
    : m_title(title.isEmpty() ? QStringLiteral("Progress") : std::move(title)) {}

CProgressDialogImpl::~CProgressDialogImpl() { Close(); }

// Centres a 110 pixel high block in the client area; CreateWindowNow uses the same formula for the
// text and bar, so change both together. A client height of 150 gives top 20 and a spinner from y
// 28 to 76.
RECT CProgressDialogImpl::SpinnerRect() const {
  CRect client;
  GetClientRect(&client);
  const int top = (client.Height() - 110) / 2;
  return RECT{8, top + 8, 8 + kSpinnerSize, top + 8 + kSpinnerSize};
}

bool CProgressDialogImpl::CreateWindowNow() {
  // These values stand if the work area query fails; they put the window at x 368, y 295.
  RECT work{0, 0, 1024, 768};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int x = work.left + (work.right - work.left - kWidth) / 2;
  const int y = work.top + (work.bottom - work.top - kHeight) / 2;
  if (!CreateEx(WS_EX_DLGMODALFRAME, nullptr, reinterpret_cast<LPCWSTR>(m_title.utf16()),
                WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, RECT{x, y, x + kWidth, y + kHeight},
                nullptr, 0))
    return false;
  CRect client;
  GetClientRect(&client);
  const int w = client.Width();
  const int h = client.Height();
  const int top = (h - 110) / 2;
  HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
  // Both offsets are taken from the client size: the button ends 8 pixels above the bottom edge,
  // as the bar and text end 8 pixels before the right one.
  m_cancel.Create(u"Cancel", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON,
                  RECT{(w - 147) / 2 + 64, h - 31, (w - 147) / 2 + 64 + 75, h - 31 + 23}, this, IDCANCEL);
  m_bar.Create(WS_CHILD | WS_VISIBLE, RECT{64, top + 56, 64 + w - 72, top + 56 + 23}, this, kBarId);
  m_bar.SetRange(0, 100);
  m_text.Create(u"Please wait...", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, RECT{64, top + 8, 64 + w - 72, top + 8 + 48},
                this, kTextId);
  m_text.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font));
  m_cancel.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font));
  SetTimer(kSpinnerTimer, kSpinnerInterval);
  return true;
}

void CProgressDialogImpl::Close() {
  if (!m_hWnd) return;
  KillTimer(kSpinnerTimer);
  DestroyWindow();
}

void CProgressDialogImpl::SetProgress(float fraction) {
  // The fraction is cut, not rounded: 0.999 shows 99, and 1.5 is held at 100.
  if (m_bar.GetSafeHwnd()) m_bar.SetPos(std::clamp(static_cast<int>(fraction * 100), 0, 100));
}

void CProgressDialogImpl::SetText(const QString& text) {
  if (m_text.GetSafeHwnd()) m_text.SetWindowText(text);
}

void CProgressDialogImpl::Show(bool show) {
  if (m_hWnd) ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CProgressDialogImpl::EnableCancel(bool enable) {
  if (m_cancel.GetSafeHwnd()) m_cancel.EnableWindow(enable);
}

BOOL CProgressDialogImpl::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) != IDCANCEL) return CWnd::OnCommand(wParam, lParam);
  m_cancelled.store(true);
  m_cancel.EnableWindow(FALSE);
  // Stopping the timer freezes the spinner, and the disabled button shows that the request was
  // taken.
  KillTimer(kSpinnerTimer);
  return TRUE;
}

void CProgressDialogImpl::OnTimer(UINT_PTR id) {
  if (id != kSpinnerTimer) return CWnd::OnTimer(id);
  const RECT spinner = SpinnerRect();
  InvalidateRect(&spinner, FALSE);
  // Paints at once instead of waiting for the queue to run empty, which keeps the spinner moving
  // while other messages are pending.
  UpdateWindow();
}

void CProgressDialogImpl::OnPaint() {
  CPaintDC dc(this);
  dc.FillRect(&dc.m_ps.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
  const RECT spinner = SpinnerRect();
  std::unique_ptr<ZDGraphicsContext> graphics(CreateGraphicsFromHDC(dc));
  if (!graphics) return;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // COLORREF keeps red in the low byte while ARGB wants it above green and blue, so the channels
  // are reordered and full alpha is added: 0x00C8D0D4 becomes 0xFFD4D0C8.
  const Gdiplus::ARGB background = 0xFF000000u | (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
  DrawBusyIndicator(graphics.get(),
                    Gdiplus::RectF{static_cast<float>(spinner.left), static_cast<float>(spinner.top),
                                   static_cast<float>(kSpinnerSize), static_cast<float>(kSpinnerSize)},
                    background, GetTickCount(), false);
}

std::unique_ptr<CGalleryTools::ProgressDialog> CreateGalleryProgressDialog(const QString& title) {
  auto dialog = std::make_unique<CProgressDialogImpl>(title);
  // On failure the unique_ptr deletes the object, and the caller must be ready for null.
  if (!dialog->CreateWindowNow()) return nullptr;
  return dialog;
}
