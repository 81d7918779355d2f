/*
 * Shows how far the opening or saving of a document has got. Both constructors go through one
 * creation routine, and the loading flag decides there whether a bar is made and later which texts
 * appear. Page and attachment notifications turn their index into a bar position and a status
 * line, and repaint both controls at once. If creating the window fails, the child controls are
 * missing and later updates do nothing.
 */
#include "dialogs/progress_wnd.h"

#include "core/win/system_facts.h"
#include "dialogs/translated_text.h"
#include "platform/ui/app.h"
#include "platform/ui/resources.h"

namespace {

// The area the window is centred in: the frame's monitor, else the full-screen client area.
RECT CentringArea(CWnd* frame) {
  if (frame && frame->GetSafeHwnd()) {
    MONITORINFO info;
    if (GetMonitorInfoW(MonitorFromWindow(frame->GetSafeHwnd(), MONITOR_DEFAULTTONEAREST), &info))
      return info.rcMonitor;
  }
  return RECT{0, 0, GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN)};
}

}  // namespace

CProgressWnd::CProgressWnd(CWnd* frame, const QString& title, int pageCount, int attachmentCount)
    : m_pageCount(pageCount), m_attachmentCount(attachmentCount) {
  CreateProgressWindow(frame, title);
}

// The flag and the greater width must be set before the window is created, because the creation
// routine reads both.
CProgressWnd::CProgressWnd(CWnd* frame) : m_loading(true), m_contentWidth(350) {
  CreateProgressWindow(frame, TranslatedText("Loading Pagora File"));
}

CProgressWnd::~CProgressWnd() {
  if (m_hWnd) DestroyWindow();
}

void CProgressWnd::CreateProgressWindow(CWnd* frame, const QString& title) {
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  const int border = GetSystemMetrics(SM_CYDLGFRAME);
  const bool highContrast = IsHighContrastOn();
  const int wider = highContrast ? 100 : 0;
  // With a caption of 23, a dialog frame of 3 pixels and no high contrast, a saving window is 250
  // - 50 - 5 + 6 + 10 = 211 wide; its text runs from 55 to 195 and its bar from 38 to 62.
  const int height = caption + 5 + (highContrast ? 5 : 0) + 2 * border + 53;
  const int width = m_contentWidth - 50 - 5 + wider + 2 * border + 10;
  CRect textRect(55, 5, m_contentWidth - 55 + wider, caption + 5);
  const CRect barRect(textRect.left, caption + 15, textRect.right, caption + 39);

  const RECT area = CentringArea(frame);
  const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
  const CRect windowRect(area.left + (areaWidth - width) / 2, area.top + (areaHeight - height) / 2,
                         area.left + (areaWidth + width) / 2, area.top + (areaHeight + height) / 2 + 10);
  const auto caption16 = title.toStdU16String();
  if (!CreateEx(0, u"#32770", caption16.c_str(), WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, windowRect,
                frame, 0))
    return;

  // LoadIconW returns a shared icon, so the destructor has nothing to free.
  m_iconHandle = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kIconResource));
  m_icon.Create(u"", WS_CHILD | WS_VISIBLE | SS_ICON, CRect(5, 5, 37, 37), this);
  m_icon.SetIcon(m_iconHandle);

  QString text;
  if (m_loading) {
    textRect.OffsetRect(0, 8);
    text = TranslatedNumbers("Loading Page %i...", {1});
  } else {
    m_bar.Create(WS_CHILD | WS_VISIBLE, barRect, this, kProgressBarId);
    // Pages and attachments share one scale: with 3 pages and 2 attachments the range is 0 to 4,
    // and the first attachment continues at 3.
    m_bar.SetRange32(0, m_pageCount + m_attachmentCount - 1);
    text = TranslatedNumbers("Saving Page %i...", {1});
  }
  const auto text16 = text.toStdU16String();
  m_text.Create(text16.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, textRect, this);
  m_text.SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  ShowWindow(SW_SHOW);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

BOOL CProgressWnd::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillRect(&client, GetSysColorBrush(COLOR_BTNFACE));
  return TRUE;
}

void CProgressWnd::MoveBar(int position) {
  if (!m_bar.GetSafeHwnd()) return;
  m_bar.SetPos(position);
  m_bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CProgressWnd::SetStatusText(const QString& text) {
  if (!m_text.GetSafeHwnd()) return;
  m_text.SetWindowText(text);
  m_text.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CProgressWnd::OnPageProgress(int pageIndex) {
  if (m_loading) {
    SetStatusText(TranslatedNumbers("Loaded page %i", {pageIndex}));
    return;
  }
  MoveBar(pageIndex + 1);
  // The text names the page that comes next: after index 0 of 3 it reads page 2 of 3. After the
  // last page it names the first attachment, or is emptied when there are none.
  if (pageIndex + 1 == m_pageCount) {
    SetStatusText(m_attachmentCount > 0 ? TranslatedNumbers("Saving attachment %i of %i", {1, m_attachmentCount})
                                        : QString());
  } else {
    SetStatusText(TranslatedNumbers("Saving page %i of %i", {pageIndex + 2, m_pageCount}));
  }
}

void CProgressWnd::OnAttachmentProgress(int attachmentIndex) {
  if (m_loading) {
    SetStatusText(TranslatedNumbers("Loading attachment %i", {attachmentIndex + 1}));
    return;
  }
  MoveBar(attachmentIndex + m_pageCount);
  // An index equal to the count means that nothing is left to save, and clears the line.
  SetStatusText(attachmentIndex == m_attachmentCount
                    ? QString()
                    : TranslatedNumbers("Saving attachment %i of %i", {attachmentIndex + 1, m_attachmentCount}));
}

void CProgressWnd::SetPosition(int value) { MoveBar(value); }
