/*
 * Sorts a drag into one kind when it enters the list, and the later steps work from that stored
 * kind. DropEffect judges a position for DragEnter, DragOver and Drop alike, so what the pointer
 * shows and what a drop does follow the same rules. While StartDragDropOfDataObject runs,
 * m_draggedPage holds the page's name; a set name means a move or copy within this list, an empty
 * one an import. The insertion mark and highlighted thumbnail are remembered between calls so that
 * ClearFeedback can take them away.
 */
#include "dialogs/side_drop_target.h"

#include "annotations/media/picture_loading.h"
#include "core/stats/stat_collector.h"
#include "document/page_list.h"
#include "exchange/interfaces/data_object_readers.h"
#include "platform/win/clock.h"

namespace {

// The names of the program's private drag formats.
constexpr const char16_t* kObjectsFormat = u"PGR_PRIVATE_CLIPBOARD";
constexpr const char16_t* kPagesFormat = u"PGR_PRIVATE_PAGE_CLIPBOARD";
constexpr const char16_t* kAllInkFormat = u"PGR_ALLITEMSAREINK";

// The rightmost page unit a drop may land on: the last 20 units of a thumbnail refuse it.
constexpr LONG kRightmostDropX = 780;
// The width above which the list lies across (the side bar at the bottom or top) and the depth
// of the zones at its ends that scroll it.
constexpr int kWideList = 160;
constexpr int kScrollZone = 15;

// The tick of the last automatic scroll step, shared by every list: one step per 500 ms.
DWORD g_lastScrollTick = 0;

// Registering a name again returns the same format number, so this can run on each query. Only
// S_OK counts as an offer, and null data offers nothing.
bool Offers(IDataObject* data, const char16_t* formatName) {
  FORMATETC format;
  format.cfFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(formatName));
  return data && data->QueryGetData(&format) == S_OK;
}

// The reader is looked up on each call; while none is set, data counts as having no rich text.
bool OffersRichText(IDataObject* data) {
  auto reader = DataObjectReaders().getRichTextFormat;
  return data && reader && reader(data) != 0;
}

}  // namespace

// The drop source is made once and serves each drag this list starts. The object owns that
// reference until the destructor releases it.
CoSideDropTarget::CoSideDropTarget(ISidePageSorter* sorter) : m_sorter(sorter) {
  if (ISideDropContent* content = sorter ? sorter->GetDropContent() : nullptr)
    m_dropSource = content->CreateGenericDropSource();
}

CoSideDropTarget::~CoSideDropTarget() {
  if (m_dropSource) m_dropSource->Release();
}

HRESULT CoSideDropTarget::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IUnknown::kIID || riid == IDropTarget::kIID) {
    *ppv = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG CoSideDropTarget::Release() {
  // The count is copied to a local because the member is gone after delete.
  const int refs = --m_refs;
  if (refs == 0) delete this;
  return static_cast<ULONG>(refs);
}

POINT CoSideDropTarget::ToClient(POINTL point) const {
  POINT p{point.x, point.y};
  ScreenToClient(m_sorter->GetSorterWindow(), &p);
  return p;
}

// Looks the page up by name each time, so the index follows changes to the list; -1 when no drag
// of this list's own is running.
int CoSideDropTarget::DraggedPageIndex() {
  IPageListModel* model = m_sorter->GetPageListModel();
  return model && PageDragRunning() ? model->IndexOfPage(m_draggedPage) : -1;
}

DWORD CoSideDropTarget::DropEffect(POINT clientPoint, DWORD keyState) {
  const int item = m_sorter->ItemFromPoint(clientPoint);
  const POINT page = m_sorter->PointToPageCoords(item, clientPoint);
  // Measured in page units, not pixels: 780 is still accepted and 781 is refused, for every kind
  // of drag.
  if (page.x < 0 || page.x > kRightmostDropX) return DROPEFFECT_NONE;
  const bool control = keyState & MK_CONTROL;
  const int count = m_sorter->GetItemCount();
  if (m_dragKind == DRAG_PAGES) {
    // Comes before the position checks on purpose: a copy, or a page from elsewhere, may land on
    // any thumbnail, even the dragged page's own.
    if (!PageDragRunning() || control) return DROPEFFECT_COPY;
    const int index = item == -1 ? count : item;
    QString name;
    IPageListModel* model = m_sorter->GetPageListModel();
    if (model && SUCCEEDED(model->GetPageNameAt(index, &name)) && name == m_draggedPage) return DROPEFFECT_NONE;
    // Dropping on a thumbnail inserts before it, so page 3 dropped on 4 would stay where it is.
    if (index == DraggedPageIndex() + 1) return DROPEFFECT_NONE;  // right behind itself
    return DROPEFFECT_MOVE;
  }
  // Objects need a thumbnail to land on; the empty space around the list refuses them, unlike
  // pages.
  if (IsObjectKind() && item != -1 && item != count) return control ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
  return DROPEFFECT_NONE;
}

HRESULT CoSideDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
  m_preview.reset();
  m_recognised = false;
  ISideDropContent* content = m_sorter->GetDropContent();
  const bool fromHere = content && content->IsFromThisProcess(data);
  const bool pages = Offers(data, kPagesFormat);
  if (fromHere && (Offers(data, kObjectsFormat) || pages)) {
    m_recognised = true;
    // The order decides when several formats are offered: rich text wins over pages, and ink is
    // asked for only when neither is there.
    m_dragKind = OffersRichText(data)          ? DRAG_RICH_TEXT
                 : pages                       ? DRAG_PAGES
                 : Offers(data, kAllInkFormat) ? DRAG_INK
                                               : DRAG_OBJECTS;
  } else {
    m_dragKind = DRAG_NONE;
  }
  if (IsObjectKind()) {
    if (ZDImage* image = LoadImageFromDataObject(data)) {
      // A tenth of the image's size, so 800 by 600 becomes 80 by 60. Multiplying first keeps the
      // integer division from losing more than the last fraction.
      const INT width = static_cast<INT>(image->GetWidth()) * 80 / 800;
      const INT height = static_cast<INT>(image->GetHeight()) * 80 / 800;
      m_preview.reset(CreateScaledBitmap(width, height, image));
      // The loaded image belongs to this method and is needed only for scaling; m_preview owns the
      // small bitmap.
      delete image;
    }
  }
  if (effect) *effect = m_dragKind == DRAG_NONE ? DROPEFFECT_NONE : DropEffect(ToClient(point), keyState);
  return S_OK;
}

bool CoSideDropTarget::AutoScroll(POINT screen) {
  const DWORD now = GetTickCount();
  // The unsigned difference stays right when the tick counter wraps round to 0.
  if (now - g_lastScrollTick < kScrollInterval) return false;
  RECT r;
  GetWindowRect(m_sorter->GetSorterWindow(), &r);
  // A list wider than 160 pixels is taken to lie across and is tested by x against its left and
  // right ends; a narrower one by y against top and bottom.
  const bool wide = r.right - r.left > kWideList;
  const bool inStart = wide ? screen.x < r.left + kScrollZone : screen.y < r.top + kScrollZone;
  const bool inEnd = wide ? screen.x >= r.right - kScrollZone : screen.y >= r.bottom - kScrollZone;
  int target = -1;
  if (inStart && m_sorter->GetTopIndex() > 0) {
    target = m_sorter->GetTopIndex() - 1;
  } else if (inEnd) {
    const int next = m_sorter->GetLastVisibleIndex() + 1;
    if (next <= m_sorter->GetItemCount() - 1) target = next;
  }
  if (target < 0) return false;
  // Takes the insertion mark away before the thumbnails move. This also resets m_insertMark, so
  // the next DragOver that does not scroll draws it anew.
  if (m_dragKind == DRAG_PAGES) ClearFeedback();
  m_sorter->ScrollIndexIntoView(target, false);
  g_lastScrollTick = now;
  return true;
}

HRESULT CoSideDropTarget::DragOver(DWORD keyState, POINTL point, DWORD* effect) {
  DWORD result = DROPEFFECT_NONE;
  if (m_dragKind == DRAG_NONE) {
    if (effect) *effect = result;
    return S_OK;
  }
  // A scroll step uses up this call: the effect is DROPEFFECT_SCROLL and the mark or preview waits
  // for the next one.
  if (AutoScroll(POINT{point.x, point.y})) {
    if (effect) *effect = DROPEFFECT_SCROLL;
    return S_OK;
  }
  const POINT client = ToClient(point);
  result = DropEffect(client, keyState);
  if (result == DROPEFFECT_NONE) {
    ClearFeedback();
  } else if (m_dragKind == DRAG_PAGES) {
    int mark = m_sorter->ItemFromPoint(client);
    const int count = m_sorter->GetItemCount();
    // Below the last thumbnail the mark goes behind it: with 5 pages, mark 5. Elsewhere between
    // thumbnails it stays -1, which shows none.
    if (mark == -1 && count > 0 && client.y >= m_sorter->GetItemRect(count - 1).bottom) mark = count;
    if (mark != m_insertMark) {
      m_sorter->MoveInsertMark(m_insertMark, mark);
      m_insertMark = mark;
    }
  } else if (m_preview) {
    const int item = m_sorter->ItemFromPoint(client);
    // The thumbnail the pointer has left is repainted to remove the preview drawn over it.
    if (m_highlighted != -1 && m_highlighted != item) m_sorter->InvalidateItem(m_highlighted);
    m_highlighted = item;
    m_sorter->DrawDragImageOnItem(item, m_preview.get(), client);
  }
  if (effect) *effect = result;
  return S_OK;
}

// Chooses what to erase by m_dragKind, so it must run while the kind still belongs to the drag
// that drew the feedback. A second call finds both members at -1 and erases nothing.
void CoSideDropTarget::ClearFeedback() {
  if (m_dragKind == DRAG_PAGES) {
    if (m_insertMark != -1) m_sorter->MoveInsertMark(m_insertMark, -1);
  } else if (m_highlighted != -1) {
    m_sorter->InvalidateItem(m_highlighted);
  }
  m_insertMark = -1;
  m_highlighted = -1;
}

HRESULT CoSideDropTarget::DragLeave() {
  ClearFeedback();
  return S_OK;
}

HRESULT CoSideDropTarget::Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
  // Told to the sorter before any check, so it also happens for a drop that is then refused.
  m_sorter->SetDroppedHere();
  ClearFeedback();
  const POINT client = ToClient(point);
  // Taken before anything changes the list, as the steps below compare against the old position.
  const int draggedIndex = DraggedPageIndex();
  int target = m_sorter->ItemFromPoint(client);
  // Taking the page out moves the later ones up by one, so page 2 dropped on 5 goes to 4. Dropped
  // on 3 it gets target 2, its own place, and is turned away below.
  if (PageDragRunning() && target >= 0 && draggedIndex >= 0 && draggedIndex < target) --target;
  DWORD result = m_dragKind == DRAG_NONE ? DROPEFFECT_NONE : DropEffect(client, keyState);
  // A refused drop (another program's data, the right edge of a thumbnail) does nothing.
  if (result == DROPEFFECT_NONE || (PageDragRunning() && target == draggedIndex && result != DROPEFFECT_COPY)) {
    if (effect) *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  ISideDropContent* content = m_sorter->GetDropContent();
  IPageListController* controller = m_sorter->GetPageListController();
  const int lastIndex = m_sorter->GetItemCount() - 1;
  // Pages from elsewhere and objects are imported, and the thumbnail and the point on it go along.
  if (!PageDragRunning()) {
    if (content) content->ImportAsPages(data, kImportFlags, m_sorter->PointToPageCoords(target, client), target);
  } else if (result == DROPEFFECT_MOVE) {
    GetStatCollector()->Log(13, "s", "Page Drag");
    if (target == -1) {
      // The last index, not the count, since the moved page leaves a gap first: with 5 pages it
      // ends at 4.
      target = lastIndex;
      // Past the list's end only below its last thumbnail.
      if (client.y < m_sorter->GetItemRect(lastIndex).bottom) result = DROPEFFECT_NONE;
    }
    if (result == DROPEFFECT_MOVE && controller) {
      // Recorded before the move, so that undo has the old order to return to.
      controller->RecordPageListUndo(30);
      controller->MovePage(m_draggedPage, target);
    }
  } else {
    if (controller) controller->RecordPageListUndo(47);
    if (target == -1) target = lastIndex;
    if (content) content->ImportAsPages(data, kImportFlags, POINT{0, 0}, target);
  }
  if (effect) *effect = result;
  return S_OK;
}

// DoDragDrop returns only when the drag has ended, so DragOver and Drop on this list run while
// m_draggedPage is set. Clearing it afterwards makes the next drag from elsewhere count as
// foreign. The final effect is not used, because Drop has already moved the page.
void CoSideDropTarget::StartDragDropOfDataObject(const QString& pageName, IDataObject* data) {
  m_draggedPage = pageName;
  DWORD effect = DROPEFFECT_NONE;
  DoDragDrop(data, m_dropSource, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
  m_draggedPage.clear();
}
