// The gallery pane's item view.
#include "gallery/pane/gallery_display_wnd.h"

#include <algorithm>

#include "core/lang/resource_manager.h"
#include "core/ui/window_helpers.h"
#include "core/zd/zd_backing_store.h"
#include "core/zd/zd_pen.h"
#include "exchange/data_object_formats.h"
#include "gallery/display/gallery_browse_display.h"
#include "gallery/display/gallery_convert_display.h"
#include "gallery/display/gallery_display_resources.h"
#include "gallery/display/gallery_unsuccessful_online_display.h"
#include "gallery/display/gallery_unsuccessful_search_display.h"
#include "gallery/display/gallery_wait_display.h"
#include "gallery/pane/dialogs/gallery_rename_inline.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/tasks/gallery_browse_thread.h"
#include "gallery/tasks/gallery_interface.h"
#include "gallery/tasks/gallery_root_nodes.h"
#include "gallery/tasks/gallery_search_results.h"
#include "platform/ui/resources.h"
#include "platform/ui/winuser.h"
#include "platform/win/window_constants.h"

// Shows one gallery node at a time in a scrolling child window and links its display with the pane
// and the gallery's events. ShowNode picks a display by node type; a node not loaded yet gets a
// wait display, and the browse-finished event leads back to ShowNode. The unique_ptr members own
// the displays, while m_current only points at the one on view and is null when there is none.
// Displays work in content coordinates, so the scroll position is added to incoming points and
// taken off outgoing rectangles. Texts stay English when there is no resource manager.
QString GalleryPaneText(const char* english) {
  IKavraResourceManager* manager = GetResourceManager();
  return manager ? manager->Translate(english) : QString::fromUtf8(english);
}

namespace {

constexpr const char* kLoadingTitle = "Loading Gallery...";
constexpr const char* kLoadingMessage = "Please wait while the Gallery loads.";
constexpr const char* kSearchingTitle = "Searching...";
constexpr const char* kConvertingTitle = "Converting Earlier Content";
constexpr const char* kConvertingMessage = "Please wait while Pagora software converts the earlier content...";

// The selection-moving codes of the browse display (Home, End, Page Up, Page Down; with Ctrl
// the whole page's ends).
constexpr int kMoveCodes[2][4] = {{10, 11, 6, 7}, {8, 9, 4, 5}};

// The search text goes in after translation, so a translation can place %s where its grammar needs
// it.
QString SearchTitle(const std::u16string& text) {
  QString title = GalleryPaneText("Search Results for %s");
  return title.replace(QStringLiteral("%s"), QString::fromStdU16String(text));
}

// GetKeyState sets the high bit while the key is down, which makes the value negative. The result
// also serves as the row index of kMoveCodes: End sends 11, Ctrl+End sends 9.
bool ControlDown() { return GetKeyState(VK_CONTROL) < 0; }

}  // namespace

// A positive delta moves towards the top. The lower bound is applied last because maximum - page
// is negative when the content is shorter than the page: a maximum of 100 and a page of 300 give
// -200, which becomes 0.
int GalleryWheelTarget(int position, int delta, int maximum, int page) {
  const int target =
      std::min(maximum - page, position - (delta / CGalleryDisplayWnd::kWheelNotch) * CGalleryDisplayWnd::kWheelStep);
  return std::max(target, 0);
}

CGalleryDisplayWnd::CGalleryDisplayWnd() = default;

CGalleryDisplayWnd::~CGalleryDisplayWnd() {
  // The displays go first, so messages that arrive while the window is destroyed find m_current
  // null and leave the displays alone.
  Clear();
  m_pendingSelection.clear();
  if (m_hWnd) {
    KillTimer(kSpinnerTimer);
    DestroyWindow();
  }
}

bool CGalleryDisplayWnd::Create(const RECT& rect, CWnd* parent, IGalleryPaneHost* pane) {
  m_pane = pane;
  if (!CWnd::Create(nullptr, u"Gallery Display",
                    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_VSCROLL, rect, parent,
                    0))
    return false;
  // These three need the window handle. OnDestroy undoes the drop target and the observer, the
  // destructor stops the timer.
  RegisterDragDrop(m_hWnd, &m_dropTarget);
  AddGalleryObserver(this);
  SetTimer(kSpinnerTimer, kSpinnerInterval);
  return true;
}

void CGalleryDisplayWnd::OnDestroy() {
  // Both registrations end while m_hWnd is still valid; after this no gallery event is sent to a
  // window that is going away.
  RemoveGalleryObserver(this);
  RevokeDragDrop(m_hWnd);
  CWnd::OnDestroy();
}

// --- Showing ---------------------------------------------------------------------------------

void CGalleryDisplayWnd::ReleaseLists() {
  if (m_items) ReleaseGalleryItemList(&m_items);
  if (m_folders) ReleaseGalleryFolderList(&m_folders);
  m_items = nullptr;
  m_folders = nullptr;
}

// m_current is cleared before the displays it may point at are destroyed, and the lists go after
// the displays that were given them. m_pendingSelection is left alone, so a selection asked for
// during loading survives the change from the wait display to the real one.
void CGalleryDisplayWnd::Clear() {
  m_shownNode = nullptr;
  m_current = nullptr;
  m_browseDisplay.reset();
  m_searchDisplay.reset();
  m_noResultsDisplay.reset();
  m_notConnectedDisplay.reset();
  m_waitDisplay.reset();
  m_convertDisplay.reset();
  ReleaseLists();
}

// Makes a display current without taking ownership; the caller has stored it in its member first.
// Host and reading direction are set here, so this comes before the display is given content or
// laid out.
void CGalleryDisplayWnd::ShowDisplay(CGalleryDisplay* display) {
  m_current = display;
  if (display) {
    display->SetHostWnd(this);
    CGalleryDisplayResources* resources = m_pane ? m_pane->Resources() : nullptr;
    display->SetRightToLeft(resources && resources->IsRightToLeft());
  }
}

// Because Clear also resets m_shownNode, no node counts as shown while the message is up. The
// redraw is immediate, so the message appears even if the thread is busy afterwards.
void CGalleryDisplayWnd::ShowWaitMessage(const QString& title, const QString& message) {
  Clear();
  m_waitDisplay = std::make_unique<CGalleryWaitDisplay>(title, nullptr, m_pane ? m_pane->Resources() : nullptr);
  m_waitDisplay->SetMessage(message);
  ShowDisplay(m_waitDisplay.get());
  Layout();
  ScrollTo(0);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Expects a completed search, which ShowNode has checked. Without results the view offers the
// non-empty suggestions instead, and the search is not added to the history.
void CGalleryDisplayWnd::ShowSearchResults(CGalleryObject* node, ZDImage* icon) {
  auto* search = static_cast<CGallerySearchResults*>(node);
  const QString title = SearchTitle(search->GetSearchText());
  CGalleryDisplayResources* resources = m_pane ? m_pane->Resources() : nullptr;
  if (!search->HasResults()) {
    std::vector<QString> suggestions;
    for (const std::u16string& text : search->GetSuggestions())
      if (!text.empty()) suggestions.push_back(QString::fromStdU16String(text));
    m_noResultsDisplay = std::make_unique<CGalleryUnsuccessfulSearchDisplay>(title, icon, resources);
    ShowDisplay(m_noResultsDisplay.get());
    m_noResultsDisplay->SetSearch(QString::fromStdU16String(search->GetSearchText()), suggestions);
    return;
  }
  // If only the first list could be made, ReleaseLists frees it; m_current stays null and the view
  // is empty.
  if (FAILED(CreateGalleryItemList(&m_items)) || FAILED(CreateGalleryFolderList(&m_folders))) return ReleaseLists();
  for (CGalleryObject* found : search->GetResults()) {
    // Results of other types are left out; items and folders go to separate lists because
    // SetContent takes them apart.
    if (CGalleryObject::GetType(found) == kGalleryItemNode) m_items->Add(static_cast<CGalleryItem*>(found));
    if (CGalleryObject::GetType(found) == kGalleryFolderNode) m_folders->Add(static_cast<CGalleryFolder*>(found));
  }
  m_searchDisplay = std::make_unique<CGalleryBrowseDisplay>(title, icon, resources);
  ShowDisplay(m_searchDisplay.get());
  m_searchDisplay->SetContent(m_folders, m_items);
  if (m_pane && !m_pane->AddSearchHistory(QString::fromStdU16String(search->GetSearchText())))
    MessageBeep(MB_ICONEXCLAMATION);
}

// Takes over the results of a finished browse task. Only items are shown, so the folder list
// passed to SetContent is null.
void CGalleryDisplayWnd::ShowBrowseResults(CGalleryObject* node, ZDImage* icon) {
  CGalleryBrowseThread* browse = GetGalleryBrowseThread();
  if (FAILED(CreateGalleryItemList(&m_items))) return;
  for (CGalleryObject* found : browse->GetResults())
    if (CGalleryObject::GetType(found) == kGalleryItemNode) m_items->Add(static_cast<CGalleryItem*>(found));
  const QString title = QString::fromStdU16String(browse->GetTitle());
  // Results and title are copied out before this, since a reset task no longer holds them for this
  // node.
  browse->Reset();
  m_browseDisplay = std::make_unique<CGalleryBrowseDisplay>(title, icon, m_pane ? m_pane->Resources() : nullptr);
  ShowDisplay(m_browseDisplay.get());
  m_browseDisplay->SetContent(nullptr, m_items);
  (void)node;
}

void CGalleryDisplayWnd::ShowNode(CGalleryObject* node) {
  // Redrawing, selecting or starting a browse below can lead back here. A nested call is dropped,
  // as it would destroy the display that the outer call is still setting up.
  if (m_showing) return;
  m_showing = true;
  Clear();
  CGalleryDisplayResources* resources = m_pane ? m_pane->Resources() : nullptr;
  ZDImage* icon = resources && node ? resources->GetNodeLargeIcon(node, true) : nullptr;
  // Stays true for the branches that leave a final view, even an empty one. The wait branches set
  // it to false because ShowWaitMessage has already done the layout and m_shownNode must stay
  // null.
  bool shown = true;
  switch (node ? CGalleryObject::GetType(node) : 0) {
    case 0:
    case kGalleryContentLocationNode: break;
    case kGallerySearchResultsNode:
      if (!static_cast<CGallerySearchResults*>(node)->IsComplete()) {
        ShowWaitMessage(GalleryPaneText(kSearchingTitle), QString());
        shown = false;
      } else {
        ShowSearchResults(node, icon);
      }
      break;
    case kGalleryOldContentNode:
      m_convertDisplay =
          std::make_unique<CGalleryConvertDisplay>(GalleryPaneText("Convert Earlier Content"), icon, resources);
      ShowDisplay(m_convertDisplay.get());
      break;
    case kGalleryOnlineResourcesNode:
      m_notConnectedDisplay =
          std::make_unique<CGalleryUnsuccessfulOnlineDisplay>(GalleryPaneText("Online Resources"), icon, resources);
      ShowDisplay(m_notConnectedDisplay.get());
      break;
    default: {
      CGalleryBrowseThread* browse = GetGalleryBrowseThread();
      // Finished results count only if they belong to this node. Otherwise a browse is started,
      // and its finished event calls ShowNode again with the same node, which then takes the first
      // branch.
      if (browse && browse->IsDone() && browse->GetNode() == node) {
        ShowBrowseResults(node, icon);
      } else {
        BrowseGalleryNode(node, nullptr);
        ShowWaitMessage(GalleryPaneText(kLoadingTitle), GalleryPaneText(kLoadingMessage));
        shown = false;
      }
    }
  }
  if (shown) {
    m_shownNode = node;
    Layout();
    ScrollTo(0);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    if (!m_pendingSelection.empty()) {
      // The list is moved out first because SelectNodes can write m_pendingSelection itself.
      const CGalleryNodeList pending = std::move(m_pendingSelection);
      m_pendingSelection.clear();
      SelectNodes(pending);
    }
  }
  m_showing = false;
}

// The null test matters in these five: with no display at all, m_current and the member would both
// be null and compare equal.
bool CGalleryDisplayWnd::IsWaitShown() const { return m_current && m_current == m_waitDisplay.get(); }
bool CGalleryDisplayWnd::IsBrowseShown() const { return m_current && m_current == m_browseDisplay.get(); }
bool CGalleryDisplayWnd::IsSearchShown() const { return m_current && m_current == m_searchDisplay.get(); }
bool CGalleryDisplayWnd::IsNoResultsShown() const { return m_current && m_current == m_noResultsDisplay.get(); }
bool CGalleryDisplayWnd::IsConvertShown() const { return m_current && m_current == m_convertDisplay.get(); }

// The wait, no-results, convert and offline displays have no command context, which also keeps
// ShowContextMenu from opening a menu over them.
int CGalleryDisplayWnd::CommandContext() const {
  if (IsBrowseShown()) return kGalleryContextBrowse;
  if (IsSearchShown()) return kGalleryContextSearch;
  return kGalleryContextNone;
}

void CGalleryDisplayWnd::UpdateNode(CGalleryObject* item) {
  if (!m_current || !item) return;
  // The one-pixel store is never drawn to the window; it only supplies a graphics context to
  // measure with. The new size can move other nodes, hence the layout after it.
  ZDBackingStore measure(1, 1, false);
  m_current->UpdateNode(measure.GetContext(), item);
  Layout();
}

// While the wait display is up the list is kept for ShowNode to apply, and the call still returns
// E_FAIL. S_OK means the display was asked, not that it found the nodes.
HRESULT CGalleryDisplayWnd::SelectNodes(const CGalleryNodeList& list) {
  if (list.empty() || !m_current) return E_FAIL;
  if (IsWaitShown()) {
    m_pendingSelection = list;
    return E_FAIL;
  }
  if (SUCCEEDED(m_current->SelectNodes(list))) {
    ScrollToSelection(true);
    if (m_pane && m_pane->HasFocus()) Activate();
  }
  return S_OK;
}

void CGalleryDisplayWnd::CollectNodes(CGalleryNodeList& list, bool itemsOnly) {
  if (m_current) m_current->CollectNodes(list, itemsOnly);
}

// The display is told first, so it already counts as focused when the focus messages arrive;
// OnKillFocus takes the mark away again.
void CGalleryDisplayWnd::Activate() {
  if (m_current) m_current->SetFocused(true);
  SetFocus();
}

bool CGalleryDisplayWnd::HasFocus() const { return m_hWnd && ::GetFocus() == m_hWnd; }

// --- Layout, painting and scrolling ----------------------------------------------------------

void CGalleryDisplayWnd::Layout() {
  if (!m_hWnd) return;
  if (!m_current) {
    m_contentHeight = 0;
    ShowScrollBar(SB_VERT, FALSE);
    return;
  }
  ShowScrollBar(SB_VERT, TRUE);
  ZDBackingStore measure(1, 1, false);
  // No height equals -1, so a second pass follows the first. The loop ends once a height repeats:
  // 900, 940, 940 stops in the third pass, and four passes are the limit if the height keeps
  // changing.
  int previous = -1;
  // A scroll bar shown or hidden changes the width, and with it perhaps the height.
  for (int pass = 0; pass < 4; ++pass) {
    CRect client;
    GetClientRect(&client);
    Gdiplus::SizeF size{0, 0};
    m_current->Layout(measure.GetContext(),
                      Gdiplus::RectF{0, 0, static_cast<float>(client.Width()), static_cast<float>(client.Height())},
                      &size);
    m_contentHeight = static_cast<int>(size.Height);
    SCROLLINFO info;
    // SIF_DISABLENOSCROLL greys the bar out instead of hiding it when everything fits, which keeps
    // the client width steady.
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = m_contentHeight;
    info.nPage = static_cast<UINT>(std::max(0, client.Height()));
    SetScrollInfo(SB_VERT, &info, TRUE);
    if (m_contentHeight == previous) break;
    previous = m_contentHeight;
  }
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CGalleryDisplayWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Layout();
}

void CGalleryDisplayWnd::OnPaint() {
  CPaintDC dc(this);
  const CRect area = dc.m_ps.rcPaint;
  if (area.IsRectEmpty()) return;
  // The store is only as large as the area to repaint, so its origin stands for the area's corner.
  ZDBackingStore store(area.Width(), area.Height(), false);
  ZDGraphicsContext* graphics = store.GetContext();
  if (!graphics) return;
  CGalleryDisplayResources* resources = m_pane ? m_pane->Resources() : nullptr;
  store.FillRect(resources ? resources->GetColour(EGalleryColour::kBackground) : 0xFFFFFFFFu);
  if (m_current) {
    const int position = GetScrollPos(SB_VERT);
    // Content is shifted by the area's corner and the scroll position. With area.top 40 and
    // position 100 the shift is -140: content row 140 lands in store row 0 and is copied to window
    // row 40.
    graphics->TranslateTransform(static_cast<float>(-area.left), static_cast<float>(-area.top - position));
    m_current->Paint(graphics, Gdiplus::RectF{static_cast<float>(area.left), static_cast<float>(area.top + position),
                                              static_cast<float>(area.Width()), static_cast<float>(area.Height())});
  }
  store.BlitTo(dc, area.left, area.top, area.right, area.bottom, 0, 0);
}

void CGalleryDisplayWnd::ScrollTo(int target) {
  const int old = GetScrollPos(SB_VERT);
  SetScrollPos(SB_VERT, target, TRUE);
  // The bar may limit the target to its range, so the position is read back and the pixels move by
  // the real difference: from 100 to 130 they move up by 30. Only the uncovered strip has to be
  // painted.
  const int now = GetScrollPos(SB_VERT);
  if (now != old) ScrollWindowEx(m_hWnd, 0, old - now, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
  UpdateWindow();
}

BOOL CGalleryDisplayWnd::OnMouseWheel(UINT, short delta, CPoint) {
  // TRUE marks the message as handled, here and below.
  if (delta == 0) return TRUE;
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  GetScrollInfo(SB_VERT, &info);
  ScrollTo(GalleryWheelTarget(info.nPos, delta, info.nMax, static_cast<int>(info.nPage)));
  return TRUE;
}

void CGalleryDisplayWnd::OnVScroll(UINT code, UINT, CScrollBar*) {
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  GetScrollInfo(SB_VERT, &info);
  CRect client;
  GetClientRect(&client);
  const int height = client.Height();
  int target = info.nPos;
  switch (code) {
    case SB_LINEUP: target = std::max(info.nMin, info.nPos - kLineStep); break;
    case SB_LINEDOWN: target = std::min(info.nMax - height + 1, info.nPos + kLineStep); break;
    case SB_PAGEUP: target = std::max(info.nMin, info.nPos - height); break;
    case SB_PAGEDOWN: target = std::min(info.nMax, info.nPos + height); break;
    case SB_TOP: target = info.nMin; break;
    case SB_BOTTOM: target = info.nMax - height; break;
    case SB_THUMBPOSITION:
    // The track position comes from the scroll info because the message itself carries only 16
    // bits, too few for long content.
    case SB_THUMBTRACK: target = info.nTrackPos; break;
    // The target is still the current position, so ScrollTo only brings the painting up to date.
    case SB_ENDSCROLL: break;
    default: UpdateWindow(); return;
  }
  ScrollTo(target);
}

// The visible part in content coordinates. Only Y and Height carry values; X and Width are 0, so
// callees can use it for vertical tests only.
Gdiplus::RectF CGalleryDisplayWnd::ViewRect() const {
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  GetScrollInfo(SB_VERT, &info);
  return {0, static_cast<float>(info.nPos), 0, static_cast<float>(info.nPage)};
}

void CGalleryDisplayWnd::ScrollToSelection(bool alignTop) {
  if (!m_current) return;
  const int position = m_current->ScrollToSelection(ViewRect(), static_cast<float>(m_contentHeight), alignTop);
  // -1 means the display asks for no scrolling.
  if (position == -1) return;
  ScrollTo(position);
  Layout();
}

void CGalleryDisplayWnd::MoveSelection(int code) {
  if (!m_current) return;
  int position = 0;
  if (FAILED(m_current->MoveSelection(code, ViewRect(), static_cast<float>(m_contentHeight), &position))) return;
  // Here -1 means the move itself gave no scroll position, so the selection is brought into view
  // in the ordinary way.
  if (position == -1) return ScrollToSelection(false);
  ScrollTo(position);
  Layout();
}

// --- Input -----------------------------------------------------------------------------------

Gdiplus::PointF CGalleryDisplayWnd::ToDisplay(CPoint point) const {
  // With the view scrolled by 300, a click at window row 20 becomes content row 320.
  // InvalidateDisplayRect and ShowContextMenu do the reverse.
  return {static_cast<float>(point.x), static_cast<float>(point.y + GetScrollPos(SB_VERT))};
}

void CGalleryDisplayWnd::EndBatch() {
  // While the depth is above zero InvalidateDisplayRect only marks areas; the outermost EndBatch
  // then paints them together. The test keeps an unmatched call from driving the depth below zero.
  if (m_batchDepth > 0) --m_batchDepth;
  if (m_batchDepth == 0) UpdateWindow();
}

void CGalleryDisplayWnd::OnLButtonDown(UINT flags, CPoint point) {
  BeginBatch();
  Activate();
  // Asked before the press is passed on, because the display is told whether the press begins a
  // drag.
  const bool dragging = DetectDrag(m_hWnd);
  if (m_current) {
    m_current->OnLButtonDown(ToDisplay(point), (flags & MK_CONTROL) == 0, dragging);
    // A display that tracks the mouse itself gets the capture, and then no item drag starts.
    // Otherwise the selection is read after the press, so it includes what the press has just
    // selected.
    if (m_current->IsCapturing()) {
      SetCapture();
    } else if (dragging && m_shownNode) {
      CGalleryNodeList selection;
      m_current->GetSelection(selection);
      if (!selection.empty() && m_pane) {
        LogGalleryUsage(m_pane, "Drag", "sii", 3, static_cast<int>(selection.size()));
        m_pane->DragItems(m_shownNode, selection);
      }
    }
  }
  EndBatch();
}

void CGalleryDisplayWnd::OnLButtonUp(UINT, CPoint point) {
  BeginBatch();
  if (m_current) {
    // Asked before the release is passed on, since handling it may end the display's capturing
    // state.
    if (m_current->IsCapturing()) ReleaseCapture();
    m_current->OnLButtonUp(ToDisplay(point));
  }
  EndBatch();
}

void CGalleryDisplayWnd::OnLButtonDblClk(UINT, CPoint point) {
  BeginBatch();
  if (m_current) m_current->OnLButtonDblClk(ToDisplay(point));
  EndBatch();
}

void CGalleryDisplayWnd::OnRButtonDown(UINT, CPoint point) {
  BeginBatch();
  if (m_current) m_current->OnRButtonDown(ToDisplay(point));
  EndBatch();
}

void CGalleryDisplayWnd::OnRButtonUp(UINT, CPoint point) {
  BeginBatch();
  if (m_current) m_current->OnRButtonUp(ToDisplay(point));
  EndBatch();
}

void CGalleryDisplayWnd::OnMouseMove(UINT, CPoint point) {
  BeginBatch();
  if (m_current) m_current->OnMouseMove(ToDisplay(point));
  EndBatch();
}

BOOL CGalleryDisplayWnd::OnSetCursor(CWnd*, UINT, UINT) {
  // The display sets the shape through SetCursorShape as the mouse moves.
  return TRUE;
}

void CGalleryDisplayWnd::OnChar(UINT ch, UINT, UINT) {
  LogGalleryUsage(m_pane, "DispChar", "s");
  if (m_current && SUCCEEDED(m_current->SelectByChar(static_cast<char16_t>(ch)))) ScrollToSelection(true);
}

void CGalleryDisplayWnd::OnKillFocus(CWnd* next) {
  CWnd::OnKillFocus(next);
  if (m_current) m_current->SetFocused(false);
}

void CGalleryDisplayWnd::OnTimer(UINT_PTR id) {
  // The timer runs as long as the window does, so ticks are ignored unless a visible wait display
  // is there to animate. IsWaitShown also ensures that m_waitDisplay is set.
  if (id == kSpinnerTimer && IsWindowVisible() && IsWaitShown()) m_waitDisplay->Animate();
}

// True means the key was used, even if the selection could not move; false leaves it to the
// caller. The codes 0 to 3 share one numbering with kMoveCodes.
bool CGalleryDisplayWnd::KeyDown(UINT key) {
  static constexpr struct {
    UINT key;
    int code;
  } kArrows[] = {{VK_LEFT, 0}, {VK_RIGHT, 1}, {VK_UP, 2}, {VK_DOWN, 3}};
  for (const auto& arrow : kArrows) {
    if (arrow.key != key) continue;
    MoveSelection(arrow.code);
    return true;
  }
  return false;
}

bool CGalleryDisplayWnd::Home() {
  MoveSelection(kMoveCodes[ControlDown()][0]);
  return true;
}
bool CGalleryDisplayWnd::End() {
  MoveSelection(kMoveCodes[ControlDown()][1]);
  return true;
}
bool CGalleryDisplayWnd::PageUp() {
  MoveSelection(kMoveCodes[ControlDown()][2]);
  return true;
}
bool CGalleryDisplayWnd::PageDown() {
  MoveSelection(kMoveCodes[ControlDown()][3]);
  return true;
}

bool CGalleryDisplayWnd::SelectAll() {
  if (m_current) m_current->SelectAll();
  return true;
}

// Returns false only when there is no display. In a mixed selection the items are inserted and the
// folders ignored; without any item, only the first node is opened.
bool CGalleryDisplayWnd::Enter() {
  if (!m_current) return false;
  CGalleryNodeList selection;
  m_current->GetSelection(selection);
  if (selection.empty() || !m_pane) return true;
  // Items go into the document; a folder (or anything else) is opened.
  std::vector<QString> files;
  for (CGalleryObject* node : selection)
    if (CGalleryObject::GetType(node) == kGalleryItemNode)
      files.push_back(static_cast<CGalleryItem*>(node)->GetFilePath().ToString());
  if (!files.empty())
    m_pane->InsertItemFiles(files);
  else
    m_pane->ShowNode(selection.front());
  return true;
}

// --- The display's host ----------------------------------------------------------------------

void CGalleryDisplayWnd::InvalidateDisplayRect(float x, float y, float width, float height) {
  const int position = GetScrollPos(SB_VERT);
  // Right and bottom are rounded up so that partly covered pixels are repainted: y 10.4 with
  // height 5.2 ends at 15.6 and gives rows 10 to 16. The whole-number position is taken off after
  // rounding.
  const CRect rect(static_cast<int>(x), static_cast<int>(y) - position, static_cast<int>(x + width + 0.999f),
                   static_cast<int>(y + height + 0.999f) - position);
  InvalidateRect(&rect, TRUE);
  if (m_batchDepth == 0) UpdateWindow();
}

void CGalleryDisplayWnd::OpenNode(CGalleryObject* node) {
  if (m_pane) m_pane->NavigateTo(node);
}

void CGalleryDisplayWnd::InsertItem(CGalleryItem* item) {
  if (m_pane && item) m_pane->InsertItemFiles({item->GetFilePath().ToString()});
}

void CGalleryDisplayWnd::ShowContextMenu(const Gdiplus::PointF& point, CGalleryObject* node) {
  const int context = CommandContext();
  // A context other than none also guarantees that m_current is set for the code below.
  if (!m_pane || context == kGalleryContextNone) return;
  CGalleryNodeList list;
  // On a node the menu acts on the whole selection, on empty space it acts on the shown node
  // itself.
  if (node)
    m_current->GetSelection(list);
  else if (m_shownNode)
    list.push_back(m_shownNode);
  const CPoint client(static_cast<int>(point.X), static_cast<int>(point.Y) - GetScrollPos(SB_VERT));
  m_pane->ShowContextMenu(context, this, client, m_shownNode, list);
}

void CGalleryDisplayWnd::OnSelectionChanged(CGalleryObject* node) {
  if (m_pane && node) m_pane->OnSelectionChanged(node);
}

void CGalleryDisplayWnd::SetCursorShape(int kind) {
  ::SetCursor(LoadCursorW(nullptr, kind == kGalleryCursorHand ? IDC_HAND : IDC_ARROW));
}

void CGalleryDisplayWnd::SearchFor(const QString& text) {
  LogGalleryUsage(m_pane, "Suggest", "ss", GalleryUsageText(text));
  if (!m_pane) return;
  // A suggestion of several words is searched as its phrase.
  m_pane->StartSearch(text.contains(u' ') ? QStringLiteral("\"%1\"").arg(text) : text);
}

void CGalleryDisplayWnd::ExecuteLink(const QString& target, const QString& arguments) {
  // This command is handled in the window and does not reach the pane's OpenLink.
  if (target == QStringLiteral("cmd:convert")) {
    ShowWaitMessage(GalleryPaneText(kConvertingTitle), GalleryPaneText(kConvertingMessage));
    return;
  }
  LogGalleryUsage(m_pane, "ExecUrl", "ss", GalleryUsageText(target));
  if (m_pane) m_pane->OpenLink(target, arguments);
}

void CGalleryDisplayWnd::OpenControlPanel(const QString&) {
  // The desktop has no control panel program to start.
}

// The rectangle is in content coordinates. The command state is checked here as well, so every way
// into renaming obeys the same rule as the menu command.
void CGalleryDisplayWnd::BeginRename(CGalleryObject* node, const Gdiplus::RectF& rect) {
  if (!node || !IsGalleryCommandEnabled(GetCommandStates()[kGallerySlotRename])) return;
  LogGalleryUsage(m_pane, "Rename", "si", 1);
  if (!m_rename) {
    CGalleryDialogServices services;
    services.resources = m_pane ? m_pane->Resources() : nullptr;
    auto editor = std::make_unique<CGalleryRenameInline>(EGalleryRenameKind::kItemView, this, std::move(services));
    if (!editor->Create(CGalleryRenameInline::kTemplateId, this)) return;
    // The editor is kept for later renames, but only once its window exists; after a failed Create
    // the next rename tries again.
    m_rename = std::move(editor);
  }
  // The bottom is built from the converted top, so the scroll position is taken off just once.
  const int top = static_cast<int>(rect.Y) - GetScrollPos(SB_VERT);
  const RECT client{static_cast<int>(rect.X), top, static_cast<int>(rect.X + rect.Width),
                    top + static_cast<int>(rect.Height)};
  if (m_rename->Start(node, client)) m_rename->SelectAllText();
}

void CGalleryDisplayWnd::BeginRenameSelection() {
  if (!m_current) return;
  Gdiplus::RectF rect;
  if (CGalleryObject* node = m_current->GetRenameTarget(&rect)) BeginRename(node, rect);
}

void CGalleryDisplayWnd::OnNodeRenamed(CGalleryObject* node) { UpdateNode(node); }

// Computed afresh on each call from the context, the shown node, the selection and the clipboard.
CGalleryCommandStates CGalleryDisplayWnd::GetCommandStates() const {
  CGalleryCommandStates states;
  const int context = CommandContext();
  CGalleryNodeList selection;
  if (m_current) m_current->GetSelection(selection);
  bool clipboard = false;
  // Without a context the clipboard is not opened at all, and pasting counts as unavailable.
  if (context != kGalleryContextNone) {
    IDataObject* data = nullptr;
    if (SUCCEEDED(OleGetClipboard(&data)) && data) {
      clipboard = FindFirstImportableFormat(data) != 0;
      // OleGetClipboard returns a reference that the caller has to give back.
      data->Release();
    }
  }
  states.Compute(context, m_shownNode, selection, clipboard);
  return states;
}

// --- Events and drops ------------------------------------------------------------------------

HRESULT CGalleryDisplayWnd::OnGalleryEvent(int event, const CGalleryNodeList& nodes) {
  // The event is sent, not posted: the window's own thread handles it, and the sender waits. That
  // keeps the caller's node list alive while its address travels in lParam; a posted message could
  // arrive after the list is gone.
  if (!m_hWnd) return S_OK;
  ::SendMessageW(m_hWnd, kGalleryEventMessage, static_cast<WPARAM>(event),
                 reinterpret_cast<LPARAM>(const_cast<CGalleryNodeList*>(&nodes)));
  return S_OK;
}

LRESULT CGalleryDisplayWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kGalleryEventMessage) {
    HandleGalleryEvent(static_cast<int>(wParam), *reinterpret_cast<const CGalleryNodeList*>(lParam));
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CGalleryDisplayWnd::HandleGalleryEvent(int event, const CGalleryNodeList& nodes) {
  switch (event) {
    case kGalleryEventInitialized:
      if (IsWaitShown()) {
        // m_current is cleared first so that it does not point at the deleted display, and Layout
        // then treats the view as empty.
        m_current = nullptr;
        m_waitDisplay.reset();
        Layout();
      }
      break;
    case kGalleryEventBrowseFinished:
      // The task sets its done flag before its event reaches this window, so a ShowNode in
      // between may already have taken the results and reset the task: a reset task names no
      // node, and showing that would leave the view empty until the next selection.
      if (CGalleryBrowseThread* browse = GetGalleryBrowseThread(); browse && browse->GetNode())
        ShowNode(browse->GetNode());
      break;
    case kGalleryEventLanguageChanged:
      // Showing the same display again renews its reading direction.
      if (m_current) ShowDisplay(m_current);
      break;
    case kGalleryEventNodesAdded:
      // New nodes replace any selection still waiting. They are not selected at once; the next
      // ShowNode that ends in a final view does it. Nodes that are neither items nor folders are
      // left out.
      m_pendingSelection.clear();
      for (CGalleryObject* node : nodes) {
        const int32_t type = CGalleryObject::GetType(node);
        if (type == kGalleryItemNode || type == kGalleryFolderNode) m_pendingSelection.push_back(node);
      }
      break;
    case kGalleryEventNodeChanged:
      // Only the first node of the event is looked at, and only if it is an item.
      if (!nodes.empty() && CGalleryObject::GetType(nodes.front()) == kGalleryItemNode) UpdateNode(nodes.front());
      break;
    default: break;
  }
}

HRESULT CGalleryDisplayWnd::OnDragEnter(IDataObject* data, DWORD keys, POINTL, DWORD* effect) {
  if (m_pane) m_pane->EvaluateDrop(m_shownNode, data, keys, effect);
  // The pane judges the data once, on entry; OnDragOver repeats this answer for each move.
  m_dropEffect = effect ? *effect : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT CGalleryDisplayWnd::OnDragOver(DWORD, POINTL, DWORD* effect) {
  if (effect) *effect = m_dropEffect;
  return S_OK;
}

HRESULT CGalleryDisplayWnd::OnDragLeave() {
  m_dropEffect = DROPEFFECT_NONE;
  return S_OK;
}

HRESULT CGalleryDisplayWnd::OnDrop(IDataObject* data, DWORD keys, POINTL, DWORD* effect) {
  // Forgets the remembered effect first, as no leave call follows a drop.
  OnDragLeave();
  LogGalleryUsage(m_pane, "Drop", "si", 1);
  return m_pane ? m_pane->DropInto(m_shownNode, data, keys, effect) : E_FAIL;
}
