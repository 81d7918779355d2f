// The gallery pane's folder tree.
#include "gallery/pane/gallery_tree_ctrl.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/ui/window_helpers.h"
#include "core/zd/zd_image.h"
#include "gallery/display/gallery_display_resources.h"
#include "gallery/pane/dialogs/gallery_rename_inline.h"
#include "gallery/store/gallery_content_location.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_node_operations.h"
#include "gallery/tasks/gallery_editing.h"
#include "gallery/tasks/gallery_events.h"
#include "gallery/tasks/gallery_interface.h"
#include "gallery/tasks/gallery_node_ref.h"
#include "gallery/tasks/gallery_root_nodes.h"
#include "gallery/tasks/gallery_search_results.h"
#include "platform/ui/winuser.h"
#include "platform/win/window_constants.h"

namespace {

// Shows the gallery's nodes as a tree and keeps one of them current in step with the pane. Rebuild
// fills the control from the model, and FindItem leads back from a node to its item by searching.
// A selection runs through OnSelectionChanged to the pane, which comes back through SelectNode to
// have the node shown. Gallery events are sent to the window, rebuild the tree and then choose
// what to select. A drag over the tree runs through OnDragEnter, OnDragOver and a timer that
// scrolls and expands, and ends in OnDragLeave or OnDrop. Rebuild deletes every item, so no item
// handle may be kept across it.
constexpr int kIconSize = 16;

// A placeholder folder counts as a folder here, and Refresh casts its node to CGalleryFolder on
// the strength of this test.
bool IsFolderType(int32_t type) { return type == kGalleryFolderNode || type == kGalleryPlaceholderFolderNode; }

// The node types that events 1, 2, 3 and 11 may select.
bool Selectable(const CGalleryObject* node) {
  // Gallery items fall to the default; HandleGalleryEvent looks for them separately once no node
  // of these types has given it a selection.
  switch (CGalleryObject::GetType(node)) {
    case kGalleryFolderNode:
    case kGalleryOrganizationNode:
    case kGalleryManifestNode:
    case kGallerySearchResultsNode:
    case kGalleryContentLocationNode:
    case kGalleryPlaceholderManifestNode:
    case kGalleryPlaceholderFolderNode: return true;
    default: return false;
  }
}

// The icon roles of the image list, in its order.
constexpr EGalleryImage kIconRoles[] = {EGalleryImage::kSmallFolder,     EGalleryImage::kSmallSearch,
                                        EGalleryImage::kSmallMyContent,  EGalleryImage::kSmallOnlineResources,
                                        EGalleryImage::kSmallOpenFolder, EGalleryImage::kSmallRepository};
// IconOf and BuildImageList use EIcon values as positions in this table. kRepositoryIcon is 5, so
// six roles are needed; the check covers the count only, and the order must be kept by hand.
static_assert(std::size(kIconRoles) == CGalleryTreeCtrl::kRepositoryIcon + 1);

}  // namespace

CGalleryTreeCtrl::~CGalleryTreeCtrl() {
  // The window must go while this class still exists: during the base destructor the virtual
  // OnDestroy would no longer reach the override here, and the observer and drop target would stay
  // registered. The control does not own its image list, so that is freed afterwards.
  if (m_hWnd) DestroyWindow();
  if (m_images) ImageList_Destroy(m_images);
}

bool CGalleryTreeCtrl::Create(const RECT& rect, CWnd* parent, IGalleryPaneHost* pane) {
  // Set before the image list is built, because BuildImageList asks the pane for its pictures.
  m_pane = pane;
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | TVS_HASBUTTONS |
                      TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
  if (!CreateEx(WS_EX_CLIENTEDGE, u"SysTreeView32", u"", style, rect, parent, 0)) return false;
  BuildImageList();
  RegisterDragDrop(m_hWnd, &m_dropTarget);
  // Comes after the window exists; OnDestroy undoes this and the drop registration.
  AddGalleryObserver(this);
  return true;
}

void CGalleryTreeCtrl::BuildImageList() {
  // The list starts with room for 5 pictures and grows by 1, so the sixth role makes it grow once.
  m_images = ImageList_Create(kIconSize, kIconSize, ILC_COLOR32 | ILC_MASK, 5, 1);
  CGalleryDisplayResources* resources = m_pane ? m_pane->Resources() : nullptr;
  for (EGalleryImage role : kIconRoles) {
    ZDBitmap* picture = resources ? resources->GetImage(role) : nullptr;
    HBITMAP bitmap = nullptr;
    if (picture) picture->GetHBITMAP(0, &bitmap);
    ImageList_Add(m_images, bitmap, nullptr);
    // ImageList_Add copies the picture, so the bitmap made for it can be deleted at once.
    if (bitmap) DeleteObject(bitmap);
  }
  SetImageList(m_images, TVSIL_NORMAL);
}

void CGalleryTreeCtrl::OnDestroy() {
  // The observer goes first, so that no event is sent to a window on its way out. Timer and drop
  // target still need the valid handle, hence both before the base call.
  RemoveGalleryObserver(this);
  KillTimer(kDragTimer);
  RevokeDragDrop(m_hWnd);
  CTreeCtrl::OnDestroy();
}

bool CGalleryTreeCtrl::HasFocus() const { return m_hWnd && ::GetFocus() == m_hWnd; }

CGalleryObject* CGalleryTreeCtrl::NodeOf(HTREEITEM item) const {
  // A null item gives a null node, so an empty selection can be passed in unchecked.
  return item ? reinterpret_cast<CGalleryObject*>(GetItemData(item)) : nullptr;
}

// --- Building ---------------------------------------------------------------------------------

int CGalleryTreeCtrl::IconOf(CGalleryObject* node) const {
  CGalleryDisplayResources* resources = m_pane ? m_pane->Resources() : nullptr;
  if (!resources) return IsFolderType(CGalleryObject::GetType(node)) ? kFolderIcon : kRepositoryIcon;
  // The resources answer with a picture, not a role, so the index is found by comparing addresses
  // with the picture of each role from 1 to 5. Index 4, the open folder, is passed over because it
  // is only the selected face of a folder. Without a match the plain folder, 0, is used.
  const ZDImage* icon = resources->GetNodeIcon(node, true);
  for (int i = kSearchIcon; i <= kRepositoryIcon; ++i)
    if (i != kOpenFolderIcon && icon && icon == resources->GetImage(kIconRoles[i])) return i;
  return kFolderIcon;
}

QString CGalleryTreeCtrl::NodeLabel(CGalleryObject* node) {
  switch (CGalleryObject::GetType(node)) {
    case kGalleryOnlineResourcesNode: return GalleryPaneText("Online Resources");
    case kGallerySearchResultsNode: {
      // The mark stays in the translated text, so a translation can put the search text wherever
      // its grammar wants it.
      QString label = GalleryPaneText("Search Results for %s");
      return label.replace(QStringLiteral("%s"),
                           QString::fromStdU16String(static_cast<CGallerySearchResults*>(node)->GetSearchText()));
    }
    case kGalleryOldContentNode: return GalleryPaneText("Earlier Pagora Content");
    default: return QString::fromStdU16String(GetNodeDisplayName(node));
  }
}

// Adds the node after its siblings and then its children below it, so the tree keeps the order in
// which CollectGalleryChildren lists them. Rebuild holds the gallery lock around the whole
// recursion. When an item cannot be inserted, its entire branch is left out.
void CGalleryTreeCtrl::InsertNode(CGalleryObject* node, HTREEITEM parent) {
  const int icon = IconOf(node);
  // Only the plain folder changes its face when selected: 0 becomes 4, while a search node keeps 1
  // for both.
  const int selected = icon == kFolderIcon ? kOpenFolderIcon : icon;
  HTREEITEM item = InsertItem(NodeLabel(node) + m_labelSuffix, icon, selected, parent ? parent : TVI_ROOT, TVI_LAST);
  if (!item) return;
  SetItemData(item, reinterpret_cast<DWORD_PTR>(node));
  CGalleryNodeList children;
  CollectGalleryChildren(node, children);
  for (CGalleryObject* child : children) InsertNode(child, item);
}

// Looks at an item, then at everything below it, then at its next sibling, so the first match in
// display order wins. It compares addresses only and never reads the nodes.
HTREEITEM CGalleryTreeCtrl::FindIn(HTREEITEM first, const CGalleryObject* node) const {
  for (HTREEITEM item = first; item; item = GetNextSiblingItem(item)) {
    if (NodeOf(item) == node) return item;
    if (HTREEITEM found = FindIn(GetChildItem(item), node)) return found;
  }
  return nullptr;
}

HTREEITEM CGalleryTreeCtrl::FindItem(const CGalleryObject* node) const {
  // A null node is answered here, since an item without data would otherwise match it.
  return node ? FindIn(GetRootItem(), node) : nullptr;
}

void CGalleryTreeCtrl::Rebuild() {
  // Expanded folders, kept so that they are found in reloaded collections too.
  std::vector<CGalleryNodeRef> expanded;
  // The lambda receives itself as its first argument, because it has no name by which to recurse.
  const auto collect = [&](auto&& self, HTREEITEM first) -> void {
    for (HTREEITEM item = first; item; item = GetNextSiblingItem(item)) {
      if (GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) {
        expanded.emplace_back();
        expanded.back().Set(NodeOf(item));
      }
      // Collapsed items are entered too, as an expanded folder can lie hidden below a collapsed
      // one.
      self(self, GetChildItem(item));
    }
  };
  collect(collect, GetRootItem());
  CGalleryNodeRef current;
  // The current node is remembered only while an item still shows it; any other address is not
  // touched.
  if (FindItem(m_currentNode)) current.Set(m_currentNode);

  // Stops painting during the delete and refill. No return may be put between here and
  // UnlockWindowUpdate, or the tree would stay frozen.
  LockWindowUpdate();
  // Deleting and refilling can make the control report selection changes; with this flag off
  // OnSelectionChanged ignores them and the current node is kept.
  m_notifySelection = false;
  DeleteAllItems();
  {
    // The braces end the lock before items are expanded and selected, because a selection calls
    // out to the pane.
    const CGalleryLockHolder lock;
    CGalleryNodeList roots;
    CollectGalleryChildren(nullptr, roots);
    for (CGalleryObject* node : roots) InsertNode(node, nullptr);
  }
  CGallerySearchResults* search = GetSearchResults();
  // Notes the text that the search label now shows, which SelectNode later compares with the
  // running search.
  if (search && FindItem(search)) m_shownSearchText = search->GetSearchText();
  m_notifySelection = true;
  // A reference that resolves to no shown node finds no item and is passed over.
  for (const CGalleryNodeRef& ref : expanded)
    if (HTREEITEM item = FindItem(ref.Resolve())) Expand(item, TVE_EXPAND);
  if (!m_suppressSelection) {
    HTREEITEM item = FindItem(current.Resolve());
    if (!item) item = GetRootItem();
    if (item) {
      // Selecting an item that is already selected sends no notification, so the handler is called
      // directly; otherwise the pane would not hear of the node after this rebuild.
      if (GetSelectedItem() == item)
        OnSelectionChanged(item);
      else
        SelectItem(item);
      EnsureVisible(item);
    }
  }
  UnlockWindowUpdate();
}

// Marks a node as drop target or selects it. For a new selection the path is SelectItem,
// OnSelectionChanged, the pane's NavigateTo and back into this method; by then the item is
// selected, so the second pass calls ShowNode and the round ends. A node without an item changes
// nothing.
void CGalleryTreeCtrl::SelectNode(CGalleryObject* node, bool dropHighlight) {
  CGallerySearchResults* search = GetSearchResults();
  if (node && node == search && search->GetSearchText() != m_shownSearchText) {
    // The label of the search node is out of date, so the tree is rebuilt, and the flag leaves the
    // selecting to the code below.
    m_suppressSelection = true;
    Rebuild();
    m_suppressSelection = false;
  }
  HTREEITEM item = FindItem(node);
  if (!item) return;
  if (dropHighlight) {
    SelectDropTarget(item);
    return;
  }
  // Takes off a highlight left by a drag, or two items would look chosen.
  SelectDropTarget(nullptr);
  if (GetSelectedItem() == item) {
    if (m_pane) m_pane->ShowNode(node);
  } else {
    SelectItem(item);
  }
}

void CGalleryTreeCtrl::OnSelectionChanged(HTREEITEM item) {
  // While either flag forbids it, a change leaves the current node as it was, which is what lets
  // Rebuild find it again.
  if (m_suppressSelection || !m_notifySelection) return;
  CGalleryObject* node = NodeOf(item);
  m_currentNode = node;
  m_selectedNode = node;
  if (!m_pane || !node) return;
  m_pane->OnSelectionChanged(node);
  m_pane->NavigateTo(node);
}

BOOL CGalleryTreeCtrl::OnReflectedNotify(NMHDR* header, LRESULT* result) {
  switch (header->code) {
    case TVN_SELCHANGEDW: OnSelectionChanged(reinterpret_cast<NMTREEVIEWW*>(header)->itemNew.hItem); return FALSE;
    case TVN_KEYDOWN:
      if (reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey == kRefreshKey) Refresh();
      return FALSE;
    case NM_RCLICK: {
      const DWORD pos = GetMessagePos();
      // The casts to short keep the sign of screen coordinates on a monitor left of or above the
      // main one: 0xFFF6 is -10, not 65526. The result 1 stops the control's default handling of
      // the click.
      SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd),
                  MAKELPARAM(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))));
      *result = 1;
      return TRUE;
    }
    default: return CTreeCtrl::OnReflectedNotify(header, result);
  }
}

// --- Keys, mouse, menu ------------------------------------------------------------------------

bool CGalleryTreeCtrl::KeyDown(UINT key) {
  // The arrow keys move among siblings only. At the first or last sibling nothing moves, yet the
  // key counts as handled.
  HTREEITEM selected = GetSelectedItem();
  HTREEITEM next = nullptr;
  switch (key) {
    case VK_LEFT:
    case VK_UP: next = selected ? GetNextItem(selected, TVGN_PREVIOUS) : nullptr; break;
    case VK_RIGHT:
    case VK_DOWN: next = selected ? GetNextSiblingItem(selected) : nullptr; break;
    default: return false;
  }
  if (next) SelectItem(next);
  return true;
}

bool CGalleryTreeCtrl::Refresh() {
  CGalleryObject* node = m_currentNode;
  if (!IsFolderType(CGalleryObject::GetType(node))) return true;
  auto* folder = static_cast<CGalleryFolder*>(node);
  CGalleryManifest* manifest = folder->GetManifest();
  // Only the top folder of a collection, with a manifest and no parent, is read again. The other
  // cases change nothing and still answer true, so the key counts as used.
  if (!manifest || folder->GetParent()) return true;
  LogGalleryUsage(m_pane, "Refresh", "s");
  const CGalleryLockHolder lock;
  RefreshChangedGalleryManifest(manifest);
  return true;
}

void CGalleryTreeCtrl::OnLButtonDown(UINT flags, CPoint point) {
  // The item is taken before the control handles the press, since expanding or scrolling there can
  // move another item under the point.
  HTREEITEM item = HitTest(point);
  CTreeCtrl::OnLButtonDown(flags, point);
  // Selecting updates m_currentNode, so the drag test below works with the folder just pressed.
  if (item && item != GetSelectedItem()) SelectItem(item);
  // A folder pressed and pulled away starts a drag of that folder.
  if (IsFolderType(CGalleryObject::GetType(m_currentNode)) &&
      CGalleryObject::GetType(m_currentNode) == kGalleryFolderNode && (GetAsyncKeyState(VK_LBUTTON) & 0x8000) &&
      DetectDrag(m_hWnd))
    DragOwnNode();
}

UINT CGalleryTreeCtrl::OwnNodeFormat() {
  // Windows gives the same number to every program that registers this name, so the format alone
  // does not show where the data comes from.
  static const UINT format = RegisterClipboardFormatW(u"Pagora Gallery Content/GalleryObject*");
  return format;
}

// Accepts only data of exactly one pointer's size and copies it out without following it. The
// caller must compare the result with DraggedOwnNode before using it, as ImportDataObject does.
CGalleryObject* CGalleryTreeCtrl::OwnDraggedNode(IDataObject* data) {
  std::vector<BYTE> bytes;
  if (!data || !GetDataObjectBytes(data, static_cast<CLIPFORMAT>(OwnNodeFormat()), &bytes) ||
      bytes.size() != sizeof(CGalleryObject*))
    return nullptr;
  CGalleryObject* node = nullptr;
  std::memcpy(&node, bytes.data(), sizeof node);
  return node;
}

namespace {
// Drops when the button is let go, cancels on Escape.
class CTreeDropSource final : public CUnknownImpl<IDropSource> {
 public:
  HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override {
    // Escape is tested first, so it cancels even when the button is released at the same moment.
    if (escape) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};
}  // namespace

void CGalleryTreeCtrl::DragOwnNode() {
  auto* data = new CGlobalDataObject();
  CGalleryObject* node = m_currentNode;
  if (FAILED(data->SetBytes(static_cast<CLIPFORMAT>(OwnNodeFormat()), &node, sizeof node))) {
    data->Release();
    MessageBeep(MB_ICONHAND);
    return;
  }
  auto* source = new CTreeDropSource();
  // DoDragDrop returns only when the drag has ended, so these two members describe the drag
  // exactly while it runs; a drop handler called from inside it reads them.
  m_draggingOwnNode = true;
  m_draggedOwnNode = node;
  LogGalleryUsage(m_pane, "Drag", "sii", 3, 1);
  DWORD effect = DROPEFFECT_NONE;
  DoDragDrop(data, source, DROPEFFECT_COPY, &effect);
  m_draggingOwnNode = false;
  m_draggedOwnNode = nullptr;
  source->Release();
  data->Release();
}

void CGalleryTreeCtrl::OnContextMenu(CWnd*, CPoint screenPoint) {
  CPoint client = screenPoint;
  ScreenToClient(&client);
  HTREEITEM item = HitTest(client);
  // A right click on another item selects it first, so the menu acts on what was clicked.
  if (item && item != GetSelectedItem()) SelectItem(item);
  if (m_currentNode && m_pane)
    m_pane->ShowContextMenu(kGalleryContextTree, this, client, m_currentNode, {m_currentNode});
}

// --- Renaming and new folders ----------------------------------------------------------------

namespace {
// The command state of one slot for the tree's current node.
bool TreeCommandEnabled(CGalleryObject* node, int32_t slot) {
  if (!node) return false;
  CGalleryCommandStates states;
  // The states are computed anew on each call for a selection of just this node, so no stored
  // state can be out of date.
  states.Compute(kGalleryContextTree, node, {node}, false);
  return IsGalleryCommandEnabled(states[slot]);
}
}  // namespace

bool CGalleryTreeCtrl::BeginRename() {
  HTREEITEM item = GetSelectedItem();
  if (!item || !TreeCommandEnabled(m_currentNode, kGallerySlotRename)) return false;
  LogGalleryUsage(m_pane, "Rename", "si", 3);
  if (!m_rename) {
    CGalleryDialogServices services;
    services.resources = m_pane ? m_pane->Resources() : nullptr;
    auto editor = std::make_unique<CGalleryRenameInline>(EGalleryRenameKind::kTree, this, std::move(services));
    if (!editor->Create(CGalleryRenameInline::kTemplateId, this)) return false;
    // Kept only after Create has succeeded, so a failed attempt is made again at the next rename.
    m_rename = std::move(editor);
  }
  // Over the label's text, a little taller and as wide as the label with its menu box.
  CRect rect;
  if (!GetItemRect(item, &rect, TRUE)) return false;
  // The height is read before the rectangle grows: a label 80 wide and 18 high gives an editor 98
  // wide and 21 high.
  const int box = rect.Height();
  rect.bottom += 3;
  rect.right += box;
  if (!m_rename->Start(m_currentNode, rect)) return false;
  m_rename->SelectAllText();
  return true;
}

HRESULT CGalleryTreeCtrl::NewFolder(CGalleryObject* parent) {
  // S_FALSE says that nothing was done, without counting as a failure.
  if (!TreeCommandEnabled(m_currentNode, kGallerySlotNewFolder)) return S_FALSE;
  SelectNode(parent, false);
  CGalleryFolder* folder = nullptr;
  const HRESULT hr = AddNewGalleryFolder(parent, &folder);
  // A success code without a folder is turned into E_FAIL, as the steps below need the folder.
  if (FAILED(hr) || !folder) {
    MessageBeep(MB_ICONHAND);
    return FAILED(hr) ? hr : E_FAIL;
  }
  // The order matters: the new folder has no item before the rebuild, and BeginRename works on the
  // selected item. A rename that does not start still leaves S_OK, because the folder exists.
  Rebuild();
  SelectNode(folder, false);
  BeginRename();
  return S_OK;
}

void CGalleryTreeCtrl::OnRenamed(CGalleryObject* node) {
  // The tree is an observer itself, so this event rebuilds it with the new label before the
  // selection below.
  NotifyGalleryObservers(kGalleryEventNodeChanged, {node});
  SelectNode(node, false);
}

// --- Events -----------------------------------------------------------------------------------

HRESULT CGalleryTreeCtrl::OnGalleryEvent(int event, const CGalleryNodeList& nodes) {
  // The event is sent, not posted: the sender waits until it is handled, which keeps the node list
  // behind the passed address alive and runs the work on the window's own thread.
  if (!m_hWnd) return S_OK;
  ::SendMessageW(m_hWnd, kGalleryEventMessage, static_cast<WPARAM>(event),
                 reinterpret_cast<LPARAM>(const_cast<CGalleryNodeList*>(&nodes)));
  return S_OK;
}

LRESULT CGalleryTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kGalleryEventMessage) {
    HandleGalleryEvent(static_cast<int>(wParam), *reinterpret_cast<const CGalleryNodeList*>(lParam));
    return 0;
  }
  return CTreeCtrl::WindowProc(message, wParam, lParam);
}

void CGalleryTreeCtrl::HandleGalleryEvent(int event, const CGalleryNodeList& nodes) {
  switch (event) {
    case kGalleryEventInitialized:
    case kGalleryEventLanguageChanged: Rebuild(); return;
    case kGalleryEventNodesRemoved:
      // Nodes unnamed: a collection read again replaces its records, which go after this event,
      // so the tree lets go of them now and finds its folders again in the new records.
      if (nodes.empty()) {
        Rebuild();
        return;
      }
      break;
    case kGalleryEventNodesAdded:
    case kGalleryEventNodeChanged:
    case kGalleryEventManifestsReloaded: break;
    default: return;
  }
  CGalleryObject* toSelect = nullptr;
  bool rebuilt = false;
  // Goes through the nodes until one yields something to select. An added or changed node is taken
  // itself; for a removed one GetGalleryNodeToSelect names another, and if it names none the next
  // node is tried.
  for (size_t i = 0; i < nodes.size() && !toSelect; ++i) {
    CGalleryObject* node = nodes[i];
    if (!Selectable(node)) continue;
    if (event == kGalleryEventNodesAdded || event == kGalleryEventNodeChanged) {
      toSelect = node;
    } else if (event == kGalleryEventNodesRemoved) {
      // No search has this text, so the next selection of the search node rebuilds its label.
      m_shownSearchText = std::u16string(1, u'\xFEFF');
      toSelect = GetGalleryNodeToSelect(node);
    } else {
      const int32_t type = CGalleryObject::GetType(node);
      const bool manifest = type == kGalleryManifestNode || type == kGalleryPlaceholderManifestNode;
      if (manifest && IsFolderType(CGalleryObject::GetType(m_currentNode)))
        toSelect = static_cast<CGalleryManifest*>(node)->FindPathToNode(m_currentNode);
      // Without a match the rebuild waits for a later collection, and the last one rebuilds
      // regardless: with three reloaded collections and no match, only the third does.
      if (!toSelect && i + 1 < nodes.size()) continue;
    }
    Rebuild();
    rebuilt = true;
  }
  if (!toSelect) {
    const auto item = std::find_if(nodes.begin(), nodes.end(), [](const CGalleryObject* node) {
      return CGalleryObject::GetType(node) == kGalleryItemNode;
    });
    // Without an item there is nothing more to select; a rebuild done above has already chosen for
    // itself.
    if (item == nodes.end()) return;
    // Added items lead to the folder of the first of them, while changed or removed items keep the
    // current node.
    toSelect = event == kGalleryEventNodesAdded ? static_cast<CGalleryItem*>(*item)->GetFolder() : m_currentNode;
    if (!rebuilt) Rebuild();
  }
  SelectNode(toSelect, false);
}

// --- Drops ------------------------------------------------------------------------------------

HRESULT CGalleryTreeCtrl::OnDragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) {
  // Held as a bare pointer for OnDragOver, which is not given the data; it counts only until
  // OnDragLeave clears it.
  m_dragData = data;
  m_dragOver = true;
  return OnDragOver(keys, point, effect);
}

HRESULT CGalleryTreeCtrl::OnDragOver(DWORD keys, POINTL point, DWORD* effect) {
  // Every call starts the wait afresh, so the first tick comes 500 ms after the last call.
  KillTimer(kDragTimer);
  CPoint client(point.x, point.y);
  ScreenToClient(&client);
  HTREEITEM item = HitTest(client);
  CRect area;
  GetClientRect(&area);
  // In a client area 200 high, y from 0 to 6 and from 194 to 200 lies in a scrolling band.
  const bool edge =
      (client.y >= 0 && client.y <= kEdgeBand) || (client.y >= area.bottom - kEdgeBand && client.y <= area.bottom);
  const bool collapsed = item && ItemHasChildren(item) && !(GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED);
  if (edge || collapsed) SetTimer(kDragTimer, kDragFirstDelay);
  if (!item) {
    SelectDropTarget(nullptr);
    if (effect) *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  // The current node follows the drag, and OnDrop takes it as its target. The selection stays
  // where it was; only the highlight moves.
  m_currentNode = NodeOf(item);
  SelectNode(m_currentNode, true);
  if (m_pane) m_pane->EvaluateDrop(m_currentNode, m_dragData, keys, effect);
  return S_OK;
}

void CGalleryTreeCtrl::OnTimer(UINT_PTR id) {
  if (id != kDragTimer) return CTreeCtrl::OnTimer(id);
  KillTimer(kDragTimer);
  if (!m_dragOver) return;
  const DWORD pos = GetMessagePos();
  CPoint client(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)));
  ScreenToClient(&client);
  CRect area;
  GetClientRect(&area);
  HTREEITEM firstVisible = GetNextItem(nullptr, TVGN_FIRSTVISIBLE);
  if (client.y >= 0 && client.y <= kEdgeBand)
    SendMessage(WM_VSCROLL, SB_LINEUP);
  else if (client.y >= area.bottom - kEdgeBand && client.y <= area.bottom)
    SendMessage(WM_VSCROLL, SB_LINEDOWN);
  // A changed first visible item shows that the tree has scrolled. It then goes on every 200 ms,
  // and hovering is not counted meanwhile.
  if (GetNextItem(nullptr, TVGN_FIRSTVISIBLE) != firstVisible) {
    SetTimer(kDragTimer, kDragRepeatDelay);
    return;
  }
  HTREEITEM item = HitTest(client);
  // The first tick over a new item sets the count to 0, and the sixth after it passes the limit of
  // 5. With ticks at 500 ms and then every 200 ms, the item opens after about 1700 ms. Expanding
  // leaves the timer off until OnDragOver sets it again.
  if (item != m_hoveredItem) {
    m_hoveredItem = item;
    m_hoverCount = 0;
  } else if (++m_hoverCount > kHoverTicksToExpand && item && ItemHasChildren(item) &&
             !(GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED)) {
    Expand(item, TVE_EXPAND);
    return;
  }
  SetTimer(kDragTimer, kDragRepeatDelay);
}

HRESULT CGalleryTreeCtrl::OnDragLeave() {
  KillTimer(kDragTimer);
  m_dragData = nullptr;
  // A tick already in the message queue survives KillTimer; OnTimer sees this flag and ignores it.
  m_dragOver = false;
  SelectDropTarget(nullptr);
  return S_OK;
}

HRESULT CGalleryTreeCtrl::OnDrop(IDataObject* data, DWORD keys, POINTL, DWORD* effect) {
  LogGalleryUsage(m_pane, "Drop", "si", 3);
  // OLE sends no leave after a drop, so the drag state is cleared here. The current node is not
  // part of that state and remains the target.
  OnDragLeave();
  return m_pane ? m_pane->DropInto(m_currentNode, data, keys, effect) : E_FAIL;
}
