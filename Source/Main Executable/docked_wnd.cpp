/*
 * Runs the side bar: a strip of vertical tabs beside one visible pane, which can collapse, be
 * resized and change sides. The current tab, the expanded flag and the pane widths are the shared
 * state; handlers change them and call OnResize, and PlaceInFrame turns them into window
 * positions. The docking side and the auto-hide choice are read from the application settings
 * whenever they are needed. Tab places are computed from the translated labels both for painting
 * and for hit testing, so those formulas must change together. Create comes first, because it
 * supplies the notify and panes objects that the rest works with.
 */
#include "Source/Main Executable/docked_wnd.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/docked_wnd_geometry.h"
#include "core/lang/gui_lang.h"
#include "core/ui/dialog_layout.h"
#include "core/ui/window_helpers.h"
#include "dialogs/translated_text.h"
#include "platform/ui/ole.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "platform/ui/resources.h"
#include "platform/ui/winuser.h"
#include "platform/win/display_facts.h"
#include "platform/win/gdi.h"
#include "platform/win/text.h"
#include "platform/win/window_constants.h"

namespace {

constexpr int kTabStart = 6;
// Each tab begins this many pixels before the previous one's length ends, so neighbours share a
// band that TabAt and PaintStrip must assign to the same tab.
constexpr int kTabOverlap = 10;
// The gallery's pane is as wide as the attachments pane at least; its tab shows the My Content
// picture (one of the gallery's own, there once the pane has made its display resources).
constexpr int kGalleryMinPaneWidth = 258;
constexpr UINT kGalleryTabIcon = 13044;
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

// Read from the settings at each call, so a change of side takes effect at the next layout or
// paint without any copy to update.
bool OnRight() { return AppSettings().dockedOnRight != 0; }

// How far the moved bar must come to the other edge of the host to change sides.
constexpr int kSideChangeZone = 200;
// XOR with this value flips the top bit of each colour channel: 0xFF becomes 0x7F, and a second
// pass gives 0xFF again.
constexpr COLORREF kTrackColor = 0x808080;

// Half the shadow and half the face, each half rounded down: the strip behind the tabs.
COLORREF BlendButtonFaceAndShadow() {
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Each channel is halved before adding, so the sum is at most 127 + 127 and cannot overflow a
  // byte: 160 and 240 give 80 + 120 = 200.
  return RGB(GetRValue(shadow) / 2 + GetRValue(face) / 2, GetGValue(shadow) / 2 + GetGValue(face) / 2,
             GetBValue(shadow) / 2 + GetBValue(face) / 2);
}

// The tab font: bold for the active tab, reading down the strip docked right, up docked left.
HFONT CreateTabFont(bool active, int escapement) {
  LOGFONTW font{};
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // The division is in whole numbers, so the height grows in steps: 96 and 144 dpi both give 14,
  // 192 dpi gives 28. The lower bound of 1 keeps a screen below 96 dpi from getting height 0.
  font.lfHeight = 14 * std::max(1, dpi / 96);
  font.lfWeight = active ? FW_BOLD : 400;
  // Angles are in tenths of a degree: -900 turns the text to read downwards, 900 upwards.
  font.lfEscapement = escapement;
  font.lfOrientation = escapement;
  const char16_t face[] = u"Arial";
  // The end of the array lies after the terminating zero, so the zero is copied too.
  std::copy(std::begin(face), std::end(face), font.lfFaceName);
  return CreateFontIndirectW(&font);
}

// Needs at least one point. LineTo leaves out the last pixel of the whole line, which is why some
// callers end one pixel further on. The old pen goes back before the new one is deleted, since a
// selected pen must not be deleted.
void Line(HDC dc, COLORREF color, std::initializer_list<POINT> points) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(dc, pen);
  const POINT* p = points.begin();
  MoveToEx(dc, p->x, p->y, nullptr);
  for (++p; p != points.end(); ++p) LineTo(dc, p->x, p->y);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Draws the XOR outlines of the resize line and the drag rectangle on the screen.
void DrawXorOnScreen(const std::function<void(HDC)>& draw) {
  // Drawing the same shape twice restores the screen, so whoever draws an outline must draw it
  // again at the same place to remove it. The null brush keeps Rectangle from filling its inside.
  HDC screen = GetDC(nullptr);
  const int oldMode = SetROP2(screen, R2_XORPEN);
  HPEN pen = CreatePen(PS_SOLID, 3, kTrackColor);
  HGDIOBJ oldPen = SelectObject(screen, pen);
  HGDIOBJ oldBrush = SelectObject(screen, GetStockObject(NULL_BRUSH));
  draw(screen);
  SelectObject(screen, oldBrush);
  SelectObject(screen, oldPen);
  DeleteObject(pen);
  SetROP2(screen, oldMode);
  ReleaseDC(nullptr, screen);
}

}  // namespace

// No attachments give 1131, one to four give 1134, five or more give 1133.
UINT AttachmentsTabIcon(int count) {
  if (count <= 0) return 1131;
  return count < 5 ? 1134 : 1133;
}

// The gallery has no width setting of its own: it starts from the attachments width, raised to 258
// when that is smaller.
CDockedWnd::CDockedWnd()
    : m_sorterPaneWidth(SnapPageSorterWidth(AppSettings().pageSorterWidth)),
      m_attachmentsPaneWidth(AppSettings().attachmentsWidth),
      m_galleryPaneWidth(std::max(AppSettings().attachmentsWidth, kGalleryMinPaneWidth)) {}

CDockedWnd::~CDockedWnd() {
  // Destroying the window here, while the object is still a CDockedWnd, lets OnDestroy withdraw
  // the drop target and release the helper.
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

// Returns 1 on success and 0 when an argument is null or the window cannot be made.
int CDockedWnd::Create(CWnd* parent, IResizeNotify* notify, ISideBarPanes* panes) {
  if (!parent || !notify || !panes) return 0;
  // Both pointers are stored before CreateEx, because creating the window can already send a size
  // message, and the layout asks the panes object for its windows. The bar does not delete them,
  // so they must outlive it.
  m_notify = notify;
  m_panes = panes;
  if (!CreateEx(0, nullptr, u"CDockedWnd", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                RECT{0, 0, 150, 150}, parent, kControlId))
    return 0;
  // The helper starts with one reference, held by this member until OnDestroy.
  m_dropHelper = new CDockedDropHelper(this);
  RegisterDragDrop(m_hWnd, m_dropHelper);
  // Kept in a named variable so that the text buffer is still alive while Create reads it.
  const QString label = TranslatedText("Auto-hide");
  // BS_CHECKBOX does not change its own mark on a click; ToggleAutoHide sets it.
  m_autoHide.Create(reinterpret_cast<LPCWSTR>(label.utf16()), WS_CHILD | WS_VISIBLE | BS_CHECKBOX,
                    RECT{0, 200, 100, 240}, this, kAutoHideId);
  m_autoHide.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)));
  m_autoHide.SetCheck(AppSettings().autoHideSideBar ? BST_CHECKED : BST_UNCHECKED);
  static const int kMirrored[] = {static_cast<int>(kAutoHideId), 0};
  static const int kNone[] = {0};
  MirrorDialogLayout(m_hWnd, IsGUILangRightToLeft(), false, kMirrored, kNone);
  panes->CreatePanes(this);
  // The panes must exist by now, or there would be no window to show for the first tab.
  ActivateTab(kPageSorterTab);
  return 1;
}

int CDockedWnd::Width() const { return SideBarWidth(CurrentPaneWidth(), m_expanded != 0); }

HWND CDockedWnd::CurrentPane() const {
  // Before Create there is no panes object, and callers treat the null window as nothing to show.
  // Any tab that is not attachments or gallery means the page sorter.
  if (!m_panes) return nullptr;
  switch (m_tab) {
    case kAttachmentsTab: return m_panes->GetAttachmentsWindow();
    case kGalleryTab: return m_panes->GetGalleryWindow();
    default: return m_panes->GetPageSorterWindow();
  }
}

int CDockedWnd::CurrentPaneWidth() const {
  switch (m_tab) {
    case kAttachmentsTab: return m_attachmentsPaneWidth;
    case kGalleryTab: return m_galleryPaneWidth;
    default: return m_sorterPaneWidth;
  }
}

// The rectangle goes in as the whole area for bar and view and comes out as the view's share. It
// stays unchanged when the bar is hidden or the area is empty.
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
  // Called directly because SetWindowPos sends no size message when the size stays the same,
  // although the tab or the expanded flag may have changed.
  LayoutChildren();
  RECT host{};
  if (CWnd* parent = GetParent()) {
    parent->GetClientRect(&host);
    // When the host is too narrow for the pane, the bar's inner edge is moved towards the middle
    // of the host. SetWidthFromScreenX notifies only when the width really changes, so repeating
    // this with an unchanged host comes to rest.
    if (host.right - host.left < CurrentPaneWidth() + kSideBarPaneExtra) {
      POINT middle{(host.left + host.right) / 2, 0};
      parent->ClientToScreen(&middle);
      SetWidthFromScreenX(middle.x);
    }
  }
}

// Safe to run during creation: the check box is moved only once it exists, and a missing pane ends
// the work early. A collapsed bar hides its pane rather than giving it an empty size.
void CDockedWnd::LayoutChildren() {
  RECT client;
  GetClientRect(&client);
  const RECT paneRect = SideBarPaneRect(client, OnRight(), m_expanded != 0);
  const CSideBarChildren children = SideBarChildren(paneRect, AppSettings().toolbarOnBottom);
  if (::IsWindow(m_autoHide.GetSafeHwnd()))
    m_autoHide.MoveWindow(children.checkBox.left, children.checkBox.top,
                          children.checkBox.right - children.checkBox.left,
                          children.checkBox.bottom - children.checkBox.top);
  // The icon's place follows the tabs, also while the bar is not painted.
  UpdateIconHit();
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

void CDockedWnd::ActivateTab(int tab) {
  if (m_panes) {
    // Must come before m_tab changes, because CurrentPane answers for the tab stored there;
    // afterwards the old pane could no longer be found and would stay visible.
    if (HWND old = CurrentPane()) ::ShowWindow(old, SW_HIDE);
  }
  m_tab = tab;
  // Nothing is sized here. The new pane gets its place from the next layout, which ShowTab
  // requests through OnResize.
  if (HWND pane = CurrentPane()) {
    ::ShowWindow(pane, m_expanded ? SW_SHOW : SW_HIDE);
    ::RedrawWindow(pane, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
  Invalidate(FALSE);
}

void CDockedWnd::ShowTab(int tab) {
  // Makes repeated requests free of effect, as when a drag hovers over the tab of the pane that is
  // already shown.
  if (m_tab == tab && m_expanded) return;
  ActivateTab(tab);
  // Set before the notification, so that Width already answers for the expanded bar. A pane that
  // ActivateTab left hidden because the bar was collapsed is shown by LayoutChildren.
  m_expanded = 1;
  if (m_notify) m_notify->OnResize(0);
  if (tab == kAttachmentsTab && m_panes) m_panes->SortAttachmentsByName();
  FocusCurrentPane();
}

void CDockedWnd::FocusCurrentPane() {
  // The attachments pane places the focus itself; the others get it on their window.
  if (m_tab == kAttachmentsTab && m_panes) {
    m_panes->FocusAttachments();
    return;
  }
  if (HWND pane = CurrentPane(); pane && ::IsWindow(pane)) ::SetFocus(pane);
}

void CDockedWnd::ShowPageSorter() { ShowTab(kPageSorterTab); }
void CDockedWnd::ShowAttachments() { ShowTab(kAttachmentsTab); }
void CDockedWnd::ShowGallery() {
  // The request is ignored while there is no gallery tab, since the strip would have nothing to
  // mark as current.
  if (HasGalleryTab()) ShowTab(kGalleryTab);
}

void CDockedWnd::OnGalleryPaneCreated() {
  // The new pane stays hidden until its tab is chosen. The side-change icon sits below the last
  // tab, so its place is computed anew.
  if (HWND pane = m_panes ? m_panes->GetGalleryWindow() : nullptr) ::ShowWindow(pane, SW_HIDE);
  UpdateIconHit();
  Invalidate(TRUE);
}

bool CDockedWnd::IsAutoHide() const { return AppSettings().autoHideSideBar; }

void CDockedWnd::ToggleAutoHide() {
  // The check box still shows the old state at this point, so the new setting is its opposite.
  const bool autoHide = m_autoHide.GetCheck() != BST_CHECKED;
  AppSettings().autoHideSideBar = autoHide;
  m_autoHide.SetCheck(autoHide ? BST_CHECKED : BST_UNCHECKED);
  if (m_notify) m_notify->OnResize(0);
  // A bar that no longer hides itself must not stay collapsed. The flag is set before ActivateTab,
  // which shows the pane only when the bar is expanded.
  if (!autoHide && !m_expanded) {
    m_expanded = 1;
    ActivateTab(m_tab);
    if (m_notify) m_notify->OnResize(0);
  }
}

void CDockedWnd::CollapseIfAutoHide() {
  if (!IsAutoHide() || !m_expanded) return;
  // Cleared before the notification, so that Width gives the collapsed width when the frame asks
  // for it.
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
  // The width is the distance from the docked edge to the pointer, both in the bar's own
  // coordinates. For a bar 200 wide docked right, a pointer 50 pixels left of it has x = -50, so
  // the result is 200 + 50 = 250.
  const int proposed = OnRight() ? window.right - at.x : at.x - window.left;
  const int width = std::min(ClampWidth(m_tab == kPageSorterTab, proposed), kSideBarMaxWidth);
  // Without a change there is no notification, which also ends the chain started by PlaceInFrame.
  if (width == Width()) return;
  // What is stored is the pane's width without the strip and borders, because Width adds those
  // again.
  const int paneWidth = width - kSideBarPaneExtra;
  if (m_tab == kGalleryTab) {
    // The gallery width lasts as long as this object; the other two are also written to the
    // settings.
    m_galleryPaneWidth = paneWidth;
  } else if (m_tab == kAttachmentsTab) {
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
  // With a strip starting at 0 and lengths of 120 and 130, t0 is 6, t1 is 116 and t2 is 236. The
  // page sorter tab reaches to 128 and the attachments tab to 244, so 116 to 127 and 236 to 243
  // are shared. A shared point belongs to the current tab if that is one of the two, else to the
  // upper tab.
  const int t1 = t0 + sorterLength - kTabOverlap;
  const int t2 = t1 + attachmentsLength - kTabOverlap;
  // Where the tabs overlap the current one lies on top.
  if (HasGalleryTab() && client.y >= t2 && client.y < t2 + TabLength(TranslatedText("Gallery")) - 2 &&
      (m_tab == kGalleryTab || client.y >= t1 + attachmentsLength - 2))
    return kGalleryTab;
  if (client.y >= t1 && client.y < t1 + attachmentsLength - 2 &&
      (m_tab == kAttachmentsTab || client.y >= t0 + sorterLength + 2) &&
      !(m_tab == kGalleryTab && HasGalleryTab() && client.y >= t2))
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
  // The registration is withdrawn while the window handle is still valid, and then the bar's own
  // reference is released. The exchange leaves the member null, so a second call could not release
  // it twice.
  RevokeDragDrop(m_hWnd);
  if (m_dropHelper) std::exchange(m_dropHelper, nullptr)->Release();
  CWnd::OnDestroy();
}

// ---- tabs, painting -------------------------------------------------------------------------------

RECT CDockedWnd::PageSorterTabRect() {
  RECT client;
  GetClientRect(&client);
  const RECT strip = SideBarStrip(client, OnRight());
  const int t0 = strip.top + kTabStart;
  // The extra 2 pixels match the lower bound in TabAt.
  return RECT{strip.left, t0, strip.right, t0 + TabLength(TranslatedText("Page Sorter")) + 2};
}

RECT CDockedWnd::AttachmentsTabRect() {
  RECT client;
  GetClientRect(&client);
  const RECT strip = SideBarStrip(client, OnRight());
  const int t1 = strip.top + kTabStart + TabLength(TranslatedText("Page Sorter")) - kTabOverlap;
  return RECT{strip.left, t1, strip.right, t1 + TabLength(TranslatedText("Attachments")) - 2};
}

RECT CDockedWnd::GalleryTabRect() {
  const RECT attachments = AttachmentsTabRect();
  // AttachmentsTabRect ends 2 pixels short of the tab's length, so they are added back to get the
  // t2 of TabAt: 244 + 2 - 10 = 236.
  const int t2 = attachments.bottom + 2 - kTabOverlap;
  return RECT{attachments.left, t2, attachments.right, t2 + TabLength(TranslatedText("Gallery")) - 2};
}

// The order matters: the background covers the whole client area, the strip then fills its own
// part, and the icon comes last because it lies on the strip.
void CDockedWnd::OnPaint() {
  CPaintDC dc(this);
  RECT client;
  GetClientRect(&client);
  ::FillRect(dc.GetSafeHdc(), &client, GetSysColorBrush(COLOR_BTNFACE));
  PaintStrip(dc.GetSafeHdc(), client);
  if (m_expanded) PaintGrip(dc.GetSafeHdc(), client);
  PaintDockIcon(dc.GetSafeHdc());
}

void CDockedWnd::PaintStrip(HDC dc, const RECT& client) {
  const RECT s = SideBarStrip(client, OnRight());
  if (OnRight()) {
    Line(dc, GetSysColor(COLOR_BTNSHADOW),
         {{s.left + 1, s.bottom - 1}, {s.left + 1, s.top}, {s.right - 1, s.top}, {s.right - 1, s.bottom - 1},
          {s.left, s.bottom - 1}});
  } else {
    Line(dc, RGB(0, 0, 0),
         {{s.left + 1, s.top}, {s.right - 1, s.top}, {s.right - 1, s.bottom - 1}, {s.left, s.bottom - 1}});
  }
  Line(dc, RGB(0, 0, 0), {{s.left + 1, s.top + 1}, {s.left + 1, s.bottom + 1}});
  // The right edge works out to s.right - 1 and the bottom to s.bottom - 1, which leaves the
  // border lines uncovered.
  const RECT inside{s.left + 2, s.top + 1, s.left + 2 + (s.right - s.left - 3), s.top + 1 + (s.bottom - s.top - 2)};
  HBRUSH blend = CreateSolidBrush(BlendButtonFaceAndShadow());
  ::FillRect(dc, &inside, blend);
  DeleteObject(blend);
  // The active tab lies on top of the other.
  struct CTabPlace {
    int tab;
    RECT rect;
  };
  // The list is in painting order, so a later tab covers an earlier one where they overlap. Page
  // sorter above attachments above gallery is the order TabAt assumes for tabs that are not
  // current.
  std::vector<CTabPlace> tabs;
  if (HasGalleryTab()) tabs.push_back({kGalleryTab, GalleryTabRect()});
  tabs.push_back({kAttachmentsTab, AttachmentsTabRect()});
  tabs.push_back({kPageSorterTab, PageSorterTabRect()});
  // A collapsed bar shows no pane, so no tab is drawn as active.
  const int active = m_expanded ? m_tab : kNoTab;
  // Two passes: first the inactive tabs, then the active one over them.
  for (const CTabPlace& place : tabs)
    if (place.tab != active) PaintTab(dc, place.rect, false, place.tab);
  for (const CTabPlace& place : tabs)
    if (place.tab == active) PaintTab(dc, place.rect, true, place.tab);
}

// One set of offsets serves both sides through X. With a tab from 0 to 28, offset 1 is x = 1
// docked right and x = 26 docked left.
void CDockedWnd::PaintTab(HDC dc, const RECT& t, bool active, int which) {
  const bool right = OnRight();
  // Drawn for a bar docked right; docked left mirrors x about the tab's vertical axis.
  auto X = [&](int offset) { return right ? t.left + offset : t.right - 1 - offset; };
  const int inset = active ? 0 : 4;
  // System colour brushes belong to the system and are not deleted; the pen made next is.
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  HPEN facePen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
  HGDIOBJ oldPen = SelectObject(dc, facePen);
  HGDIOBJ oldBrush = SelectObject(dc, face);
  // The top edge slopes down from the docked side of the shape towards its outer edge. An inactive
  // tab's fill begins 4 pixels further in and lower.
  const POINT quad[] = {{X(inset), t.top + 2 + inset}, {X(23), t.top + 25}, {X(23), t.bottom - 3}, {X(inset), t.bottom - 3}};
  Polygon(dc, quad, 4);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(facePen);
  Line(dc, GetSysColor(COLOR_BTNFACE), {{X(24), t.top + 26}, {X(24), t.bottom - 3}});
  Line(dc, RGB(0, 0, 0),
       {{X(1), t.top + 1}, {X(25), t.top + 25}, {X(25), t.top + 26}, {X(26), t.top + 27}, {X(26), t.bottom - 4},
        {X(23), t.bottom - 1}, {X(1), t.bottom - 1}});
  const COLORREF highlight = GetSysColor(active ? COLOR_3DHILIGHT : COLOR_BTNFACE);
  if (active) {
    Line(dc, highlight, {{X(1), t.top + 2}, {X(24), t.top + 25}, {X(24), t.bottom - 4}});
  } else {
    Line(dc, highlight, {{X(3), t.top + 4}, {X(24), t.top + 25}, {X(24), t.bottom - 4}});
    Line(dc, GetSysColor(COLOR_BTNSHADOW), {{X(2), t.top + 3}, {X(2), t.bottom - 3}});
  }
  Line(dc, GetSysColor(COLOR_BTNSHADOW), {{X(1), t.bottom - 2}, {X(24), t.bottom - 2}, {X(25), t.bottom - 3}});
  const UINT iconId = which == kAttachmentsTab ? m_attachmentsIcon : which == kGalleryTab ? kGalleryTabIcon : 1130;
  std::unique_ptr<ZDBitmap> icon(LoadPngResource(iconId));
  // A picture that cannot be loaded is left out and the tab is still drawn with its label.
  if (icon) {
    std::unique_ptr<ZDGraphicsContext> context(CreateGraphicsFromHDC(dc));
    if (context) context->DrawImageAtI(icon.get(), right ? t.left + 7 : t.left + 10, t.top + 27);
  }
  const QString label =
      TranslatedText(which == kAttachmentsTab ? "Attachments" : which == kGalleryTab ? "Gallery" : "Page Sorter");
  HFONT font = CreateTabFont(active, right ? -900 : 900);
  HGDIOBJ oldFont = SelectObject(dc, font);
  // The label must not paint a background box over the tab's face.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  // Rotated text starts at different ends: docked right it begins below the icon and runs down,
  // docked left it begins near the bottom and runs up.
  if (right) {
    TextOutW(dc, t.right - 8, t.top + 48, platform::WStr(label), static_cast<int>(label.size()));
  } else {
    TextOutW(dc, t.left + 9, t.bottom - 12, platform::WStr(label), static_cast<int>(label.size()));
  }
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

void CDockedWnd::PaintGrip(HDC dc, const RECT& c) {
  const bool right = OnRight();
  // The black line marks the edge that faces the view, which is the one dragged to resize.
  const int edge = right ? c.left : c.right - 1;
  Line(dc, RGB(0, 0, 0), {{edge, c.top}, {edge, c.bottom}});
  const int a = right ? c.left + 3 : c.right - 11;
  // The handle is centred on the bar's height and drawn as a light and a dark half, which makes it
  // look raised.
  const int m = (c.top + c.bottom) / 2;
  const COLORREF light = GetSysColor(COLOR_3DHILIGHT);
  const COLORREF dark = GetSysColor(COLOR_BTNSHADOW);
  Line(dc, light, {{a + 6, m - 1}, {a + 6, m + 2}});
  Line(dc, light, {{a + 5, m - 2}, {a + 5, m + 2}, {a + 4, m + 2}, {a + 4, m + 3}, {a + 1, m + 3}});
  Line(dc, dark, {{a, m - 1}, {a, m + 2}});
  Line(dc, dark, {{a + 1, m + 2}, {a + 1, m - 2}, {a + 2, m - 2}, {a + 2, m - 3}, {a + 5, m - 3}});
}

// Serves both layout and painting: the layout needs just the rectangle, the painter also takes the
// loaded picture and so need not load it again.
std::unique_ptr<ZDBitmap> CDockedWnd::UpdateIconHit() {
  const RECT tab = HasGalleryTab() ? GalleryTabRect() : AttachmentsTabRect();
  std::unique_ptr<ZDBitmap> icon(LoadPngResource(OnRight() ? 1114 : 1113));
  // Without the picture a size of 16 is assumed, so the place can still be clicked.
  const int width = icon ? static_cast<int>(icon->GetWidth()) : 16;
  const int height = icon ? static_cast<int>(icon->GetHeight()) : 16;
  const int x = tab.left + (tab.right - tab.left - width) / 2;
  // The rectangle starts at the picture's top left corner but is larger than it: it runs to the
  // tab's right edge and 10 pixels below the picture. A height of 16 gives 26 pixels to click.
  m_iconHit = RECT{x, tab.bottom + 5, tab.right, tab.bottom + 15 + height};
  return icon;
}

void CDockedWnd::PaintDockIcon(HDC dc) {
  std::unique_ptr<ZDBitmap> icon = UpdateIconHit();
  if (!icon) return;
  std::unique_ptr<ZDGraphicsContext> context(CreateGraphicsFromHDC(dc));
  if (context) context->DrawImageAtI(icon.get(), m_iconHit.left, m_iconHit.top);
}

void CDockedWnd::OnLanguageChanged() {
  // The check box stores its text and must be given the new one. The tabs translate their labels
  // while painting, so the redraw is enough for them, and it also moves the icon to fit the new
  // lengths.
  if (::IsWindow(m_autoHide.GetSafeHwnd())) m_autoHide.SetWindowText(TranslatedText("Auto-hide"));
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// ---- the mouse: resizing, moving to the other side, the tabs ---------------------------------------

void CDockedWnd::BeginMouseMode() {
  // Capture brings moves and the release here even when the pointer leaves the bar. The pointer is
  // confined to the parent in screen coordinates, which is what ClipCursor expects.
  SetCapture();
  RECT host{};
  if (CWnd* parent = GetParent()) parent->GetWindowRect(&host);
  ClipCursor(&host);
}

// Must follow each BeginMouseMode, or the pointer would stay confined.
void CDockedWnd::EndMouseMode() {
  ReleaseCapture();
  ClipCursor(nullptr);
}

void CDockedWnd::DrawResizeLine(int screenX) {
  RECT window;
  GetWindowRect(&window);
  RECT client;
  GetClientRect(&client);
  // The line runs the height of the bar and is drawn on the screen, as it can lie outside the
  // bar's window.
  DrawXorOnScreen([&](HDC dc) {
    MoveToEx(dc, screenX, window.top, nullptr);
    LineTo(dc, screenX, window.top + client.bottom);
  });
}

void CDockedWnd::DrawDragRect(const RECT& r) {
  DrawXorOnScreen([&](HDC dc) { Rectangle(dc, r.left, r.top, r.right, r.bottom); });
}

void CDockedWnd::FlipSide() {
  // The new side must be stored before the notification, since the layout reads it from the
  // settings.
  AppSettings().dockedOnRight = OnRight() ? 0 : 1;
  if (m_notify) m_notify->OnResize(0);
  FocusCurrentPane();
}

void CDockedWnd::OnLButtonDown(UINT flags, CPoint point) {
  RECT client;
  GetClientRect(&client);
  POINT screen = point;
  ClientToScreen(&screen);
  // The resize zone is tested first and so wins where it meets another part of the bar.
  if (InSplitterZone(client, point.x, OnRight(), m_expanded != 0)) {
    BeginMouseMode();
    ::SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
    m_resizing = 1;
    m_lastX = screen.x;
    DrawResizeLine(m_lastX);
    return;
  }
  const RECT strip = SideBarStrip(client, OnRight());
  // A press on the icon does nothing yet; the side changes when the button is released over it.
  if (!CRect(strip).PtInRect(point) || CRect(m_iconHit).PtInRect(point)) {
    CWnd::OnLButtonDown(flags, point);
    return;
  }
  // A press that turns into a drag moves the bar, while one that does not falls through to
  // choosing a tab.
  if (DetectDrag(m_hWnd)) {
    BeginMouseMode();
    m_moving = 1;
    GetWindowRect(&m_dragRect);
    DrawDragRect(m_dragRect);
    // The pointer's start position is the reference for the first shift of the outline.
    m_lastX = screen.x;
    return;
  }
  switch (TabAt(point)) {
    case kPageSorterTab: ShowPageSorter(); break;
    case kAttachmentsTab: ShowAttachments(); break;
    case kGalleryTab: ShowGallery(); break;
    default: break;
  }
}

void CDockedWnd::OnMouseMove(UINT flags, CPoint point) {
  POINT screen = point;
  ClientToScreen(&screen);
  if (m_resizing) {
    if (screen.x != m_lastX) {
      // The old line is removed by drawing it again before m_lastX changes; after that its place
      // would be lost and the line would stay on the screen.
      DrawResizeLine(m_lastX);
      m_lastX = screen.x;
      DrawResizeLine(m_lastX);
    }
    return;
  }
  if (m_moving) {
    // Only the horizontal movement is shown: the bar can only change sides.
    DrawDragRect(m_dragRect);
    // Both edges shift by the same amount, so the outline keeps its width.
    m_dragRect.left += screen.x - m_lastX;
    m_dragRect.right += screen.x - m_lastX;
    m_lastX = screen.x;
    DrawDragRect(m_dragRect);
    return;
  }
  RECT client;
  GetClientRect(&client);
  // With no button action under way, the pointer's shape shows what a press would do: resize at
  // the edge, or move the bar on the empty part of the strip.
  if (InSplitterZone(client, point.x, OnRight(), m_expanded != 0)) {
    ::SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
  } else if (CRect(SideBarStrip(client, OnRight())).PtInRect(point) && TabAt(point) == kNoTab &&
             !CRect(m_iconHit).PtInRect(point)) {
    ::SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
  }
  CWnd::OnMouseMove(flags, point);
}

void CDockedWnd::OnLButtonUp(UINT flags, CPoint point) {
  POINT screen = point;
  ClientToScreen(&screen);
  // Releasing over the icon counts only when no resize or move is in progress, so a drag that ends
  // there does not also trigger it.
  if (!m_resizing && !m_moving && CRect(m_iconHit).PtInRect(point)) {
    FlipSide();
    Invalidate(TRUE);
    return;
  }
  if (m_resizing) {
    // The outline is removed before anything is laid out again, because XOR restores the picture
    // only while the pixels beneath are unchanged.
    DrawResizeLine(m_lastX);
    m_resizing = 0;
    EndMouseMode();
    // Set before the width is taken over, since SetWidthFromScreenX compares with Width, which
    // depends on this flag.
    m_expanded = 1;
    SetWidthFromScreenX(screen.x);
    ActivateTab(m_tab);
    return;
  }
  if (m_moving) {
    DrawDragRect(m_dragRect);
    // The outline follows the pointer to where it is released.
    m_dragRect.left += screen.x - m_lastX;
    m_dragRect.right += screen.x - m_lastX;
    EndMouseMode();
    m_moving = 0;
    RECT host{};
    if (CWnd* parent = GetParent()) parent->GetWindowRect(&host);
    // In a host from 0 to 1000, a bar docked right changes sides when the outline's left edge is
    // below 200, and one docked left when the right edge is above 800. Otherwise the bar stays
    // where it was.
    const bool toLeft = OnRight() && m_dragRect.left < host.left + kSideChangeZone;
    const bool toRight = !OnRight() && m_dragRect.right > host.right - kSideChangeZone;
    if (toLeft || toRight) FlipSide();
    Invalidate(TRUE);
    return;
  }
  CWnd::OnLButtonUp(flags, point);
}
