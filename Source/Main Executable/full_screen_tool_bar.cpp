/*
 * Runs a small floating window whose four buttons drive full-screen mode and whose caption shows
 * the current page. The constructor clamps the requested position, creates the window, fills it
 * with buttons and starts the timer that keeps calling Refresh(). State flows in by polling:
 * command states come from the host, the page index and count from the document. Clicks flow out
 * as WM_COMMAND messages posted to the parent, except More Options, which calls the host directly.
 * The order of kButtons is shared by m_buttons, the picture table and the painting code, so all of
 * them must change together.
 */
#include "Source/Main Executable/full_screen_tool_bar.h"

#include "core/lang/gui_lang.h"
#include "core/ui/dialog_layout.h"
#include "core/ui/window_helpers.h"
#include "core/zd/resource_pictures.h"
#include "dialogs/translated_text.h"
#include "document/page_list.h"
#include "document/pagora_document.h"
#include "document/ui_state.h"
#include "platform/ui/controls/tooltip.h"
#include "platform/ui/resources.h"
#include "platform/win/display_facts.h"

namespace {

// The window's size: its width, and its height without the caption.
constexpr int kWidth = 154;
constexpr int kHeightBelowCaption = 46;
// What must stay on the monitor: the left half of the window and a strip of the caption.
constexpr int kKeptWidth = 77;
constexpr int kKeptHeight = 20;
// From this screen y of the button's bottom edge on, the menu opens above it.
constexpr LONG kMenuAboveFrom = 400;

constexpr UINT kIconMoreOptions = 5931;

struct CImageIds {
  UINT normal, disabled, hot;
};

}  // namespace

// Each axis is clamped on its own. On a monitor from 0,0 to 1920,1080 a request for 1900,1075
// becomes 1843,1060: 1920 - 77 across and 1080 - 20 down.
POINT ClampFullScreenToolBarPosition(POINT requested, const RECT& monitor) {
  POINT p = requested;
  // The lower bound first, then the upper one: on a monitor narrower than the kept part the
  // window keeps to the monitor's right edge.
  p.x = std::max(p.x, monitor.left);
  p.x = std::min(p.x, monitor.right - kKeptWidth);
  p.y = std::max(p.y, monitor.top);
  p.y = std::min(p.y, monitor.bottom - kKeptHeight);
  return p;
}

// The one-pixel gap keeps the menu off the button. A button with top 369 and bottom 399 gets its
// menu at y 400; one pixel lower, with bottom 400, the menu point is y 369, just above its top of
// 370.
POINT MoreOptionsMenuPoint(const RECT& buttonOnScreen) {
  if (buttonOnScreen.bottom >= kMenuAboveFrom) return {buttonOnScreen.left, buttonOnScreen.top - 1};
  return {buttonOnScreen.left, buttonOnScreen.bottom + 1};
}

// Rectangles are left, top, right, bottom in client pixels. The position in this table is also the
// index into m_buttons and kImages, and OnPaint() takes entry 2 as More Options.
const std::array<CFullScreenToolBar::CButtonRow, 4> CFullScreenToolBar::kButtons = {{
    {kNextPageId, {36, 2, 67, 32}},
    {kPreviousPageId, {2, 2, 33, 32}},
    {kMoreOptionsId, {74, 2, 105, 32}},
    {kExitFullScreenId, {112, 2, 143, 32}},
}};

CFullScreenToolBar::CFullScreenToolBar(CWnd* frame, int x, int y, IFullScreenToolBarHost* host,
                                       IPagoraDocument* document)
    : m_host(host), m_document(document) {
  // The primary screen's size stands in when no monitor information can be had, so the clamp has a
  // rectangle to work with in either case.
  RECT monitor{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (HMONITOR handle = MonitorFromWindow(frame ? frame->GetSafeHwnd() : nullptr, MONITOR_DEFAULTTONEAREST);
      handle && GetMonitorInfoW(handle, &info))
    monitor = info.rcMonitor;
  const POINT at = ClampFullScreenToolBarPosition({x, y}, monitor);
  // Half the system caption height is added to the fixed part: with a 23-pixel caption the window
  // is 46 + 11 = 57 pixels high.
  const RECT rect{at.x, at.y, at.x + kWidth, at.y + kHeightBelowCaption + GetSystemMetrics(SM_CYCAPTION) / 2};
  // Stored before the window is created, so TopLeft() gives the clamped position even if creation
  // fails.
  m_lastTopLeft = at;
  CreateEx(WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE, u"#32770", u"",
           WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU, rect, frame, 0);
  // Without a window there are no buttons and no timer, but the object can still be queried and
  // deleted.
  if (!m_hWnd) return;
  if (IsGUILangRightToLeft()) SetWindowRightToLeft(m_hWnd, true, false);
  EnableToolTips(TRUE);
  CreateButtons();
  // Refresh() is not called here, so the caption stays empty until the first tick unless the owner
  // calls it sooner.
  SetTimer(kRefreshTimer, kRefreshInterval);
}

// Destroying the window in this body, while the object is still a CFullScreenToolBar with living
// buttons, lets OnDestroy() of this class run.
CFullScreenToolBar::~CFullScreenToolBar() {
  if (m_hWnd) DestroyWindow();
}

void CFullScreenToolBar::CreateButtons() {
  // Rows follow kButtons. The zeros belong to More Options, which takes the icon branch below and
  // never reads them.
  static const CImageIds kImages[] = {{1067, 1068, 1069}, {1074, 1075, 1076}, {0, 0, 0}, {990, 991, 989}};
  for (size_t i = 0; i < kButtons.size(); ++i) {
    CXPToolbarButtonOD& button = m_buttons[i];
    button.Create(u"", WS_CHILD | WS_VISIBLE | BS_PUSHLIKE | BS_OWNERDRAW, kButtons[i].rect, this, kButtons[i].id);
    if (kButtons[i].id == kMoreOptionsId) {
      // One icon stands for all three looks.
      const auto icon = static_cast<HICON>(
          LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconMoreOptions), IMAGE_ICON, 24, 24, 0));
      button.SetIcons(icon, icon, icon);
      // LoadImageW was called without LR_SHARED, so the icon belongs to this function and has to
      // be destroyed here.
      if (icon) DestroyIcon(icon);
    } else {
      const double ratio = WindowDevicePixelRatio(m_hWnd);
      button.SetImages(LoadPngResourceForRatio(kImages[i].normal, ratio),
                       LoadPngResourceForRatio(kImages[i].disabled, ratio), LoadPngResourceForRatio(kImages[i].hot, ratio));
    }
  }
}

// An id outside the table yields the first button, Next Page, since a reference cannot be empty.
CXPToolbarButtonOD& CFullScreenToolBar::Button(UINT id) {
  for (size_t i = 0; i < kButtons.size(); ++i)
    if (kButtons[i].id == id) return m_buttons[i];
  return m_buttons[0];
}

// State 3 means disabled; any other state enables the button. Host and document are checked
// separately, so a missing one only skips its own half.
void CFullScreenToolBar::Refresh() {
  if (m_host) {
    Button(kPreviousPageId).EnableWindow(m_host->GetCommandState(kPreviousPageCommand) != 3);
    Button(kNextPageId).EnableWindow(m_host->GetCommandState(kNextPageCommand) != 3);
  }
  if (!m_document) return;
  // The current page is kept in the UI state, which is reached through the concrete document class
  // and not through the interface.
  auto* document = dynamic_cast<CPagoraDocument*>(m_document);
  IDocumentUIState* state = document ? document->GetUIState() : nullptr;
  IPageListModel* pages = m_document->GetPageListModel();
  const int index = state ? state->GetCurrentPageIndex() : 0;
  const int count = pages ? pages->GetPageCount() : 0;
  // The index counts from 0 and the caption from 1: index 1 of 5 pages reads "2 of 5". With no UI
  // state and no page list it reads "1 of 0".
  const QString text = TranslatedNumbers("%i of %i", {index + 1, count});
  if (text == m_caption) return;
  m_caption = text;
  SetWindowText(text);
}

void CFullScreenToolBar::OnTimer(UINT_PTR id) {
  if (id == kRefreshTimer) Refresh();
}

void CFullScreenToolBar::OnPaint() {
  CPaintDC dc(this);
  dc.FillSolidRect(&dc.m_ps.rcPaint, GetSysColor(COLOR_BTNFACE));
  // Etched lines on both sides of More Options.
  const RECT r = kButtons[2].rect;
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF light = GetSysColor(COLOR_3DHILIGHT);
  // The pairs sit in the gaps between buttons: for a button from 74 to 105 they fall at x 71 and
  // 72, and at 107 and 108, clear of the neighbours ending at 67 and starting at 112.
  dc.FillSolidRect(r.left - 3, r.top, 1, r.bottom - r.top, shadow);
  dc.FillSolidRect(r.left - 2, r.top, 1, r.bottom - r.top, light);
  dc.FillSolidRect(r.right + 2, r.top, 1, r.bottom - r.top, shadow);
  dc.FillSolidRect(r.right + 3, r.top, 1, r.bottom - r.top, light);
}

BOOL CFullScreenToolBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (HIWORD(wParam) != BN_CLICKED) return CWnd::OnCommand(wParam, lParam);
  switch (id) {
    case kPreviousPageId:
    case kNextPageId:
    case kExitFullScreenId:
      // Posted, not sent, because leaving full screen deletes this toolbar, and that must not
      // happen inside its own handler. The bare id leaves the high word and lParam zero, as a menu
      // command does.
      if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, id);
      return TRUE;
    case kMoreOptionsId: {
      RECT onScreen;
      Button(kMoreOptionsId).GetWindowRect(&onScreen);
      if (m_host) m_host->ShowFullScreenMenu(MoreOptionsMenuPoint(onScreen));
      return TRUE;
    }
    default: return CWnd::OnCommand(wParam, lParam);
  }
}

POINT CFullScreenToolBar::TopLeft() const {
  RECT r;
  if (m_hWnd && ::GetWindowRect(m_hWnd, &r)) return {r.left, r.top};
  return m_lastTopLeft;
}

void CFullScreenToolBar::OnDestroy() {
  // The window still exists while WM_DESTROY is handled, so this is the last moment its real
  // position can be read.
  m_lastTopLeft = TopLeft();
  CWnd::OnDestroy();
}

// The buttons' tooltips are the main window's texts.
BOOL CFullScreenToolBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header && header->code == TTN_NEEDTEXTW && m_host && m_host->OnToolTipText(header, result)) return TRUE;
  return CWnd::OnNotify(wParam, lParam, result);
}

// The caption's close box leaves full-screen mode.
void CFullScreenToolBar::OnSysCommand(UINT id, LPARAM lParam) {
  // Windows uses the low four bits of a system command itself, so they are masked off before
  // comparing. The base class then still gets the command and closes the window.
  if ((id & 0xFFF0) == SC_CLOSE)
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, kExitFullScreenId);
  CWnd::OnSysCommand(id, lParam);
}
