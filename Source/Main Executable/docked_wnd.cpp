#include "Source/Main Executable/docked_wnd.h"

#include <algorithm>

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/docked_wnd_geometry.h"
#include "core/lang/gui_lang.h"
#include "core/ui/dialog_layout.h"
#include "dialogs/translated_text.h"
#include "platform/ui/ole.h"
#include "platform/win/gdi.h"

namespace {

constexpr int kTabStart = 6;
constexpr int kTabOverlap = 10;
constexpr int kTabExtra = 58;

// A tab's length along the strip: its label in the tab font and room for the icon.
int TabLength(const QString& label) {
  SIZE size{};
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
  GetTextExtentPoint32W(screen, reinterpret_cast<LPCWSTR>(label.utf16()), static_cast<int>(label.size()), &size);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return size.cx + kTabExtra;
}

bool OnRight() { return AppSettings().dockedOnRight != 0; }

}  // namespace

UINT AttachmentsTabIcon(int count) {
  if (count <= 0) return 1131;
  return count < 5 ? 1134 : 1133;
}

CDockedWnd::CDockedWnd()
    : m_sorterPaneWidth(SnapPageSorterWidth(AppSettings().pageSorterWidth)),
      m_attachmentsPaneWidth(AppSettings().attachmentsWidth) {}

CDockedWnd::~CDockedWnd() {
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

int CDockedWnd::Create(CWnd* parent, IResizeNotify* notify, ISideBarPanes* panes) {
  if (!parent || !notify || !panes) return 0;
  m_notify = notify;
  m_panes = panes;
  if (!CreateEx(0, nullptr, u"CDockedWnd", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                RECT{0, 0, 150, 150}, parent, kControlId))
    return 0;
  m_dropHelper = new CDockedDropHelper(this);
  RegisterDragDrop(m_hWnd, m_dropHelper);
  const QString label = TranslatedText("Auto-hide");
  m_autoHide.Create(reinterpret_cast<LPCWSTR>(label.utf16()), WS_CHILD | WS_VISIBLE | BS_CHECKBOX,
                    RECT{0, 200, 100, 240}, this, kAutoHideId);
  m_autoHide.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)));
  m_autoHide.SetCheck(AppSettings().autoHideSideBar ? BST_CHECKED : BST_UNCHECKED);
  static const int kMirrored[] = {static_cast<int>(kAutoHideId), 0};
  static const int kNone[] = {0};
  MirrorDialogLayout(m_hWnd, IsGUILangRightToLeft(), false, kMirrored, kNone);
  ActivateTab(false);
  return 1;
}

int CDockedWnd::Width() const { return SideBarWidth(CurrentPaneWidth(), m_expanded != 0); }

HWND CDockedWnd::CurrentPane() const {
  if (!m_panes) return nullptr;
  return m_attachmentsCurrent ? m_panes->GetAttachmentsWindow() : m_panes->GetPageSorterWindow();
}

void CDockedWnd::PlaceInFrame(RECT& rect, bool hidden) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  if (hidden) {
    ShowWindow(SW_HIDE);
    return;
  }
  ShowWindow(SW_SHOW);
  const CSideBarPlacement placement = PlaceSideBar(rect, Width(), OnRight(), IsAutoHide());
  rect = placement.view;
  // On top of the view, so that the expanded bar in auto-hide mode lies over it.
  ::SetWindowPos(m_hWnd, HWND_TOP, placement.bar.left, placement.bar.top, placement.bar.right - placement.bar.left,
                 placement.bar.bottom - placement.bar.top, 0);
  LayoutChildren();
  RECT host{};
  if (CWnd* parent = GetParent()) {
    parent->GetClientRect(&host);
    if (host.right - host.left < CurrentPaneWidth() + kSideBarPaneExtra) {
      POINT middle{(host.left + host.right) / 2, 0};
      parent->ClientToScreen(&middle);
      SetWidthFromScreenX(middle.x);
    }
  }
}

void CDockedWnd::LayoutChildren() {
  RECT client;
  GetClientRect(&client);
  const RECT paneRect = SideBarPaneRect(client, OnRight(), m_expanded != 0);
  const CSideBarChildren children = SideBarChildren(paneRect, AppSettings().toolbarOnBottom);
  if (::IsWindow(m_autoHide.GetSafeHwnd()))
    m_autoHide.MoveWindow(children.checkBox.left, children.checkBox.top,
                          children.checkBox.right - children.checkBox.left,
                          children.checkBox.bottom - children.checkBox.top);
  HWND pane = CurrentPane();
  if (!pane) return;
  if (paneRect.right <= paneRect.left || !m_expanded) {
    ::ShowWindow(pane, SW_HIDE);
    return;
  }
  ::ShowWindow(pane, SW_SHOW);
  ::MoveWindow(pane, children.pane.left, children.pane.top, children.pane.right - children.pane.left,
               children.pane.bottom - children.pane.top, TRUE);
}

void CDockedWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  LayoutChildren();
}

void CDockedWnd::ActivateTab(bool attachments) {
  if (m_panes) {
    if (HWND old = CurrentPane()) ::ShowWindow(old, SW_HIDE);
  }
  m_attachmentsCurrent = attachments;
  if (HWND pane = CurrentPane()) {
    ::ShowWindow(pane, m_expanded ? SW_SHOW : SW_HIDE);
    ::RedrawWindow(pane, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
  Invalidate(FALSE);
}

void CDockedWnd::ShowTab(bool attachments) {
  if (m_attachmentsCurrent == attachments && m_expanded) return;
  ActivateTab(attachments);
  m_expanded = 1;
  if (m_notify) m_notify->OnResize(0);
  if (attachments && m_panes) m_panes->SortAttachmentsByName();
  if (HWND pane = CurrentPane(); pane && ::IsWindow(pane)) ::SetFocus(pane);
}

void CDockedWnd::ShowPageSorter() { ShowTab(false); }
void CDockedWnd::ShowAttachments() { ShowTab(true); }

bool CDockedWnd::IsAutoHide() const { return AppSettings().autoHideSideBar; }

void CDockedWnd::ToggleAutoHide() {
  const bool autoHide = m_autoHide.GetCheck() != BST_CHECKED;
  AppSettings().autoHideSideBar = autoHide;
  m_autoHide.SetCheck(autoHide ? BST_CHECKED : BST_UNCHECKED);
  if (m_notify) m_notify->OnResize(0);
  if (!autoHide && !m_expanded) {
    m_expanded = 1;
    ActivateTab(m_attachmentsCurrent);
    if (m_notify) m_notify->OnResize(0);
  }
}

void CDockedWnd::CollapseIfAutoHide() {
  if (!IsAutoHide() || !m_expanded) return;
  m_expanded = 0;
  if (HWND pane = CurrentPane()) ::ShowWindow(pane, SW_HIDE);
  if (m_notify) m_notify->OnResize(1);
}

void CDockedWnd::SetWidthFromScreenX(int x) {
  POINT at{x, 0};
  ScreenToClient(&at);
  RECT window;
  GetWindowRect(&window);
  ScreenToClient(&window);
  const int proposed = OnRight() ? window.right - at.x : at.x - window.left;
  const int width = std::min(ClampWidth(!m_attachmentsCurrent, proposed), kSideBarMaxWidth);
  if (width == Width()) return;
  const int paneWidth = width - kSideBarPaneExtra;
  if (m_attachmentsCurrent) {
    m_attachmentsPaneWidth = paneWidth;
    AppSettings().attachmentsWidth = paneWidth;
  } else {
    m_sorterPaneWidth = paneWidth;
    AppSettings().pageSorterWidth = paneWidth;
  }
  if (m_notify) m_notify->OnResize(0);
}

void CDockedWnd::OnAttachmentCountChanged(int count) {
  m_attachmentsIcon = AttachmentsTabIcon(count);
  Invalidate(FALSE);
}

int CDockedWnd::TabAt(POINT client) {
  RECT rect;
  GetClientRect(&rect);
  const RECT strip = SideBarStrip(rect, OnRight());
  if (client.x < strip.left || client.x >= strip.right) return kNoTab;
  const int t0 = strip.top + kTabStart;
  const int sorterLength = TabLength(TranslatedText("Page Sorter"));
  const int attachmentsLength = TabLength(TranslatedText("Attachments"));
  const int t1 = t0 + sorterLength - kTabOverlap;
  // Where the tabs overlap the current one lies on top.
  if (client.y >= t1 && client.y < t1 + attachmentsLength - 2 &&
      (m_attachmentsCurrent || client.y >= t0 + sorterLength + 2))
    return kAttachmentsTab;
  if (client.y >= t0 && client.y < t0 + sorterLength + 2) return kPageSorterTab;
  return kNoTab;
}

BOOL CDockedWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kAutoHideId && HIWORD(wParam) == BN_CLICKED) {
    ToggleAutoHide();
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

void CDockedWnd::OnDestroy() {
  RevokeDragDrop(m_hWnd);
  if (m_dropHelper) std::exchange(m_dropHelper, nullptr)->Release();
  CWnd::OnDestroy();
}
