// The "SysTreeView32" control: items with images, states and item data, drag and drop-target
// highlighting, reporting TVN_ and NM_ notifications; and the CTreeCtrl wrapper.
#include <QHeaderView>
#include <QPainter>
#include <QTreeWidget>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/ui/controls/control_base.h"
#include "platform/ui/controls/item_views.h"
#include "platform/win/gdi.h"
#include "platform/win/text.h"

namespace platform::ui::detail {
namespace {

// Runs a tree control on a QTreeWidget and answers the TVM_ messages sent to its window. An item's
// CTvNode holds its data beyond the Qt item, and the node's address is the HTREEITEM that callers
// hold; m_nodes leads from the Qt item to its node. Proc checks an incoming handle with Valid
// before the node is used. User actions arrive as Qt signals and leave as notifications to the
// parent, while a CQuiet scope on m_quiet keeps changes made by messages from being reported as
// user actions. The CTreeCtrl methods at the end pack records and send those messages.
struct CTvNode {
  QTreeWidgetItem* item = nullptr;
  LPARAM param = 0;
  int image = 0;
  int selectedImage = 0;
  UINT state = 0;
  int children = 0;
};

// Keeps m_nodes and the Qt tree in step: Insert adds to both, and TVM_DELETEITEM removes from
// both. The control owns the nodes, the QTreeWidget owns the items.
class CTreeViewControl final : public CControlBase {
 public:
  CTreeViewControl(CWindow* w, QWidget* parent) : CControlBase(w) {
    m_tree = new CDragTree(parent);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    // Without TVS_LINESATROOT the top-level items get no expand arrow.
    m_tree->setRootIsDecorated((Style() & TVS_LINESATROOT) != 0);
    m_tree->setFrameShape((Style() & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel
                                                                                   : QFrame::NoFrame);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setDragEnabled(!(Style() & TVS_DISABLEDRAGDROP));
    // The dragged item is taken to be the current one; it travels in itemNew, and itemOld stays
    // blank.
    m_tree->onStartDrag = [this] { Notify(TVN_BEGINDRAGW, nullptr, NodeOf(m_tree->currentItem()), TVC_UNKNOWN); };
    QObject::connect(m_tree, &QTreeWidget::currentItemChanged, m_tree,
                     [this](QTreeWidgetItem* now, QTreeWidgetItem* before) {
                       // Message code that changes the current item under CQuiet calls Selected
                       // itself where a report is due, so reporting here too would notify the
                       // parent twice.
                       if (m_quiet) return;
                       Selected(NodeOf(now), NodeOf(before), Cause());
                     });
    QObject::connect(m_tree, &QTreeWidget::itemExpanded, m_tree,
                     [this](QTreeWidgetItem* item) { Expanded(item, true); });
    QObject::connect(m_tree, &QTreeWidget::itemCollapsed, m_tree,
                     [this](QTreeWidgetItem* item) { Expanded(item, false); });
    QObject::connect(m_tree, &QTreeWidget::itemClicked, m_tree, [this] { Plain(NM_CLICK); });
    QObject::connect(m_tree, &QTreeWidget::itemDoubleClicked, m_tree, [this] { Plain(NM_DBLCLK); });
  }
  ~CTreeViewControl() override {
    // Only the nodes are freed here, since the items go with the tree widget.
    for (auto& [item, node] : m_nodes) delete node;
  }

  QWidget* Widget() const override { return m_tree; }
  std::vector<QWidget*> InputWidgets() override { return {m_tree, m_tree->viewport()}; }

  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case TVM_INSERTITEMW: return reinterpret_cast<LRESULT>(Insert(reinterpret_cast<const TVINSERTSTRUCTW*>(lParam)));
      case TVM_DELETEITEM: {
        auto h = reinterpret_cast<HTREEITEM>(lParam);
        CQuiet quiet(m_quiet);
        // A null handle empties the tree just as TVI_ROOT does, so a caller must not pass null to
        // mean "nothing".
        if (!h || h == TVI_ROOT) {
          for (auto& [item, node] : m_nodes) delete node;
          // The map is emptied before the tree is cleared, so a signal raised meanwhile finds no
          // node instead of a deleted one.
          m_nodes.clear();
          m_tree->clear();
          m_dropHighlight = nullptr;
          return TRUE;
        }
        CTvNode* node = Valid(h);
        if (!node) return FALSE;
        QTreeWidgetItem* item = node->item;
        // Forget walks the item's children, so it must run before the delete, which destroys the
        // whole subtree.
        Forget(item);
        delete item;
        return TRUE;
      }
      case TVM_EXPAND: {
        CTvNode* node = Valid(reinterpret_cast<HTREEITEM>(lParam));
        if (!node) return FALSE;
        CQuiet quiet(m_quiet);
        // The low two bits carry the action. For TVE_TOGGLE (3) on an open item, expand comes out
        // false and the item closes; on a closed one it comes out true.
        UINT code = static_cast<UINT>(wParam) & 3;
        bool expand = code == TVE_EXPAND || (code == TVE_TOGGLE && !node->item->isExpanded());
        node->item->setExpanded(expand);
        node->state = expand ? (node->state | TVIS_EXPANDED) : (node->state & ~TVIS_EXPANDED);
        return TRUE;
      }
      case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(Next(static_cast<UINT>(wParam), Valid(reinterpret_cast<HTREEITEM>(lParam))));
      case TVM_SELECTITEM: {
        CTvNode* node = Valid(reinterpret_cast<HTREEITEM>(lParam));
        if (wParam == TVGN_DROPHILITE) {
          // At most one item is highlighted: the old one loses its state bit and background first,
          // and a null handle then leaves none. An empty brush brings back the default background.
          if (CTvNode* old = Valid(m_dropHighlight)) {
            old->state &= ~TVIS_DROPHILITED;
            old->item->setBackground(0, QBrush());
          }
          m_dropHighlight = node ? NodeHandle(node) : nullptr;
          if (node) {
            node->state |= TVIS_DROPHILITED;
            node->item->setBackground(0, m_tree->palette().highlight());
          }
          return TRUE;
        }
        if (wParam == TVGN_FIRSTVISIBLE) {
          if (node) m_tree->scrollToItem(node->item, QAbstractItemView::PositionAtTop);
          return node != nullptr;
        }
        CTvNode* before = NodeOf(m_tree->currentItem());
        // Selecting the item that is already current sends no notification. A null handle clears
        // the selection, which counts as a change if something was current.
        if (node == before) return TRUE;
        {
          // The change is made quietly and then reported by hand, so the parent sees TVC_UNKNOWN
          // even if this message was sent from within a key or mouse event.
          CQuiet quiet(m_quiet);
          m_tree->setCurrentItem(node ? node->item : nullptr);
        }
        Selected(node, before, TVC_UNKNOWN);
        return TRUE;
      }
      case TVM_GETITEMW: {
        auto* tv = reinterpret_cast<TVITEMW*>(lParam);
        // The handle is read from hItem whether or not TVIF_HANDLE is in the mask.
        CTvNode* node = tv ? Valid(tv->hItem) : nullptr;
        if (!node) return FALSE;
        Fill(node, tv, tv->mask);
        return TRUE;
      }
      case TVM_SETITEMW: {
        auto* tv = reinterpret_cast<const TVITEMW*>(lParam);
        CTvNode* node = tv ? Valid(tv->hItem) : nullptr;
        if (!node) return FALSE;
        Apply(node, *tv);
        return TRUE;
      }
      case TVM_GETCOUNT: return static_cast<LRESULT>(m_nodes.size());
      case TVM_SETIMAGELIST: {
        // The control only borrows the list: the previous one goes back to the caller and neither
        // is destroyed here. Items keep image indexes, so their icons are drawn anew from the new
        // list.
        HIMAGELIST old = std::exchange(m_images, reinterpret_cast<HIMAGELIST>(lParam));
        int cx, cy;
        if (ImageList_GetIconSize(m_images, &cx, &cy)) m_tree->setIconSize(QSize(cx, cy));
        for (auto& [item, node] : m_nodes) ShowIcon(node);
        return reinterpret_cast<LRESULT>(old);
      }
      case TVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        // On entry the start of the RECT holds the item's handle; it has to be read before the
        // result overwrites it.
        CTvNode* node = r ? Valid(*reinterpret_cast<HTREEITEM*>(r)) : nullptr;
        if (!node) return FALSE;
        QRect rect = m_tree->visualItemRect(node->item);
        // An item inside a collapsed parent has no rectangle, so the call fails for it.
        if (rect.isEmpty()) return FALSE;
        // Narrows the row to its text. With a row at left 40 and width 200, an icon size of 16 and
        // a text 50 wide, the left edge moves to 60, which leaves a width of 180, and the width
        // becomes min(180, 50 + 6) = 56.
        if (wParam) {
          int iconWidth = node->item->icon(0).isNull() ? 0 : m_tree->iconSize().width() + 4;
          rect.setLeft(rect.left() + iconWidth);
          rect.setWidth(std::min(rect.width(), m_tree->fontMetrics().horizontalAdvance(node->item->text(0)) + 6));
        }
        *r = ToRECT(ToClient(m_window, m_tree->viewport(), rect));
        return TRUE;
      }
      case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info) return 0;
        // The point comes relative to the tree widget, while itemAt expects viewport coordinates.
        QPoint p = m_tree->viewport()->mapFrom(m_tree, QPoint(info->pt.x, info->pt.y));
        CTvNode* node = NodeOf(m_tree->itemAt(p));
        info->hItem = node ? NodeHandle(node) : nullptr;
        // A hit anywhere on an item is reported as TVHT_ONITEMLABEL; icon and button are not told
        // apart.
        info->flags = node ? TVHT_ONITEMLABEL : TVHT_NOWHERE;
        return reinterpret_cast<LRESULT>(info->hItem);
      }
      case TVM_ENSUREVISIBLE: {
        CTvNode* node = Valid(reinterpret_cast<HTREEITEM>(lParam));
        if (!node) return FALSE;
        CQuiet quiet(m_quiet);
        // Opens the ancestors from the nearest one up, since an item in a closed branch cannot be
        // scrolled to. The quiet scope keeps this from sending expand notifications.
        for (QTreeWidgetItem* p = node->item->parent(); p; p = p->parent()) p->setExpanded(true);
        m_tree->scrollToItem(node->item);
        return TRUE;
      }
      case WM_KEYDOWN: {
        NMTVKEYDOWN n;
        n.hdr.code = TVN_KEYDOWN;
        n.wVKey = static_cast<WORD>(wParam);
        NotifyParent(m_window, &n.hdr);
        // The parent may destroy the window while it handles the notification, so the default
        // handling runs only if the handle still resolves.
        return Find(Handle()) ? Default(message, wParam, lParam) : 0;
      }
      case WM_RBUTTONUP: Plain(NM_RCLICK); return Find(Handle()) ? Default(message, wParam, lParam) : 0;
      default: return Default(message, wParam, lParam);
    }
  }

 private:
  static HTREEITEM NodeHandle(CTvNode* n) { return reinterpret_cast<HTREEITEM>(n); }
  // Compares the handle with the known nodes and never dereferences it, so a stale handle, null or
  // a TVI_ value gives null. The cost is a walk over the whole map on each call.
  CTvNode* Valid(HTREEITEM h) const {
    auto* n = reinterpret_cast<CTvNode*>(h);
    for (auto& [item, node] : m_nodes)
      if (node == n) return n;
    return nullptr;
  }
  // Gives null for a null item too, which lets callers pass currentItem() or itemAt() results
  // straight in.
  CTvNode* NodeOf(QTreeWidgetItem* item) const {
    auto it = m_nodes.find(item);
    return it == m_nodes.end() ? nullptr : it->second;
  }
  // Drops the nodes of a whole subtree, children first, but leaves the Qt items alone. It also
  // clears m_dropHighlight if that item goes, so the handle does not linger.
  void Forget(QTreeWidgetItem* item) {
    for (int i = 0; i < item->childCount(); ++i) Forget(item->child(i));
    auto it = m_nodes.find(item);
    if (it == m_nodes.end()) return;
    if (NodeHandle(it->second) == m_dropHighlight) m_dropHighlight = nullptr;
    delete it->second;
    m_nodes.erase(it);
  }
  // Derives the TVC_ cause from the Qt event being handled; anything but a key press or a mouse
  // press or release counts as unknown.
  UINT Cause() const {
    CQtEventContext* c = CurrentQtEvent();
    if (!c || !c->event) return TVC_UNKNOWN;
    QEvent::Type t = c->event->type();
    if (t == QEvent::KeyPress) return TVC_BYKEYBOARD;
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease) return TVC_BYMOUSE;
    return TVC_UNKNOWN;
  }
  // Picks the image by whether the item is current at this moment, so it must be called again for
  // both items after the selection moves.
  void ShowIcon(CTvNode* node) {
    bool selected = node->item == m_tree->currentItem();
    QImage image = platform::ui::ImageListImage(m_images, selected ? node->selectedImage : node->image);
    node->item->setIcon(0, image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
  }
  void Fill(CTvNode* node, TVITEMW* tv, UINT mask) const {
    if (mask & TVIF_TEXT) CopyText(node->item->text(0), tv->pszText, tv->cchTextMax);
    if (mask & TVIF_IMAGE) tv->iImage = node->image;
    if (mask & TVIF_SELECTEDIMAGE) tv->iSelectedImage = node->selectedImage;
    if (mask & TVIF_PARAM) tv->lParam = node->param;
    if (mask & TVIF_STATE) {
      // Selection and expansion are read from the widget, not from the stored bits, so the answer
      // matches what is on screen.
      UINT state = node->state & ~(TVIS_SELECTED | TVIS_EXPANDED);
      if (node->item == m_tree->currentItem()) state |= TVIS_SELECTED;
      if (node->item->isExpanded()) state |= TVIS_EXPANDED;
      // A zero stateMask asks for all bits.
      tv->state = state & (tv->stateMask ? tv->stateMask : 0xFFFFFFFF);
    }
    // Real children win over the stored hint: the hint counts only while the item has none.
    if (mask & TVIF_CHILDREN) tv->cChildren = node->item->childCount() > 0 ? 1 : node->children;
  }
  void Apply(CTvNode* node, const TVITEMW& tv) {
    CQuiet quiet(m_quiet);
    if (tv.mask & TVIF_TEXT) node->item->setText(0, platform::QStr(tv.pszText));
    if (tv.mask & TVIF_IMAGE) node->image = tv.iImage;
    if (tv.mask & TVIF_SELECTEDIMAGE) node->selectedImage = tv.iSelectedImage;
    if (tv.mask & TVIF_PARAM) node->param = tv.lParam;
    if (tv.mask & TVIF_CHILDREN) {
      node->children = tv.cChildren;
      // A nonzero hint shows the expand arrow even on an item without children, so a branch can be
      // filled later.
      node->item->setChildIndicatorPolicy(tv.cChildren ? QTreeWidgetItem::ShowIndicator
                                                       : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
    if (tv.mask & TVIF_STATE) {
      // Replaces only the masked bits. With state 0x20 (expanded), setting 0x10 (bold) under mask
      // 0x10 gives 0x20 | 0x10 = 0x30, so the item stays expanded.
      node->state = (node->state & ~tv.stateMask) | (tv.state & tv.stateMask);
      QFont f = node->item->font(0);
      f.setBold(node->state & TVIS_BOLD);
      node->item->setFont(0, f);
      if (tv.stateMask & TVIS_EXPANDED) node->item->setExpanded(node->state & TVIS_EXPANDED);
    }
    ShowIcon(node);
  }
  // Makes the node and item, places them and lets Apply fill in the masked fields. The result is
  // the new node, or null if the record is null or its parent handle is unknown.
  CTvNode* Insert(const TVINSERTSTRUCTW* in) {
    if (!in) return nullptr;
    CTvNode* parentNode = in->hParent && in->hParent != TVI_ROOT ? Valid(in->hParent) : nullptr;
    if (in->hParent && in->hParent != TVI_ROOT && !parentNode) return nullptr;
    QTreeWidgetItem* parent = parentNode ? parentNode->item : m_tree->invisibleRootItem();
    const QString text = (in->item.mask & TVIF_TEXT) ? platform::QStr(in->item.pszText) : QString();
    // Appending is the fallback: TVI_LAST, null, and a handle that is not a child of this parent
    // all end up here.
    int index = parent->childCount();
    if (in->hInsertAfter == TVI_FIRST) {
      index = 0;
    } else if (in->hInsertAfter == TVI_SORT) {
      index = 0;
      // Skips siblings that sort before or equal to the text, ignoring case. Adding "Beta" to
      // "Alpha", "beta", "Delta" stops at index 2, after its equal. This relies on the siblings
      // being in order already.
      while (index < parent->childCount() &&
             QString::compare(parent->child(index)->text(0), text, Qt::CaseInsensitive) <= 0)
        ++index;
    } else if (CTvNode* after = Valid(in->hInsertAfter);
               after && after->item->parent() == (parentNode ? parentNode->item : nullptr)) {
      index = parent->indexOfChild(after->item) + 1;
    }
    auto* item = new QTreeWidgetItem();
    auto* node = new CTvNode();
    node->item = item;
    // The item is in the map before it joins the tree, so signals raised by the insertion can find
    // its node.
    m_nodes[item] = node;
    {
      CQuiet quiet(m_quiet);
      parent->insertChild(index, item);
    }
    Apply(node, in->item);
    return node;
  }
  // Without a node, TVGN_CHILD gives the first top-level item, while the codes that move from an
  // item give null.
  CTvNode* Next(UINT code, CTvNode* node) const {
    QTreeWidgetItem* item = node ? node->item : nullptr;
    QTreeWidgetItem* result = nullptr;
    switch (code) {
      case TVGN_ROOT: result = m_tree->topLevelItem(0); break;
      case TVGN_CARET: result = m_tree->currentItem(); break;
      case TVGN_DROPHILITE: return Valid(m_dropHighlight);
      case TVGN_FIRSTVISIBLE: result = m_tree->itemAt(QPoint(1, 1)); break;
      case TVGN_NEXTVISIBLE: result = item ? m_tree->itemBelow(item) : nullptr; break;
      case TVGN_CHILD: result = item ? item->child(0) : m_tree->topLevelItem(0); break;
      case TVGN_PARENT: result = item ? item->parent() : nullptr; break;
      case TVGN_NEXT:
      case TVGN_PREVIOUS: {
        if (!item) break;
        // Top-level items have no parent() but are children of the invisible root, so siblings are
        // found there.
        QTreeWidgetItem* parent = item->parent() ? item->parent() : m_tree->invisibleRootItem();
        // Of three siblings, the last has index 2; TVGN_NEXT gives 3, which is out of range, so
        // the walk ends with null.
        int i = parent->indexOfChild(item) + (code == TVGN_NEXT ? 1 : -1);
        result = i >= 0 && i < parent->childCount() ? parent->child(i) : nullptr;
        break;
      }
      default: break;
    }
    return NodeOf(result);
  }
  // Fills in handle, item data and stored state only; a handler that needs the text asks for it
  // with TVM_GETITEMW. A null node leaves the record at its defaults.
  void Copy(CTvNode* node, TVITEMW* tv) const {
    if (!node) return;
    tv->hItem = NodeHandle(node);
    tv->mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    tv->lParam = node->param;
    tv->state = node->state;
  }
  // Sends one record for selection, expansion and drag alike, with the cursor position in client
  // coordinates, and returns the parent's answer, which Selected takes as a refusal if nonzero.
  LRESULT Notify(UINT code, CTvNode* before, CTvNode* after, UINT action) {
    NMTREEVIEWW n;
    n.hdr.code = code;
    n.action = action;
    Copy(before, &n.itemOld);
    Copy(after, &n.itemNew);
    GetCursorPos(&n.ptDrag);
    ScreenToClient(Handle(), &n.ptDrag);
    return NotifyParent(m_window, &n.hdr);
  }
  // Runs after the widget has already moved its current item, so a refusal means moving it back,
  // quietly so that the return is not reported as another change.
  void Selected(CTvNode* now, CTvNode* before, UINT cause) {
    if (Notify(TVN_SELCHANGINGW, before, now, cause)) {
      // The parent refused the change.
      CQuiet quiet(m_quiet);
      m_tree->setCurrentItem(before ? before->item : nullptr);
      return;
    }
    // The parent may have destroyed the window in its handler; nothing more is done then.
    if (!Find(Handle())) return;
    if (before) ShowIcon(before);
    if (now) ShowIcon(now);
    Notify(TVN_SELCHANGEDW, before, now, cause);
  }
  void Expanded(QTreeWidgetItem* item, bool expanded) {
    CTvNode* node = NodeOf(item);
    if (!node) return;
    // Recorded before the quiet test, so expansion by message keeps the bit right as well.
    node->state = expanded ? (node->state | TVIS_EXPANDED) : (node->state & ~TVIS_EXPANDED);
    if (m_quiet) return;
    UINT action = expanded ? TVE_EXPAND : TVE_COLLAPSE;
    Notify(TVN_ITEMEXPANDINGW, nullptr, node, action);
    if (Find(Handle())) Notify(TVN_ITEMEXPANDEDW, nullptr, node, action);
  }
  void Plain(UINT code) {
    NMHDR n;
    n.code = code;
    NotifyParent(m_window, &n);
  }

  CDragTree* m_tree;
  std::unordered_map<QTreeWidgetItem*, CTvNode*> m_nodes;
  HIMAGELIST m_images = nullptr;
  HTREEITEM m_dropHighlight = nullptr;
  int m_quiet = 0;
};

}  // namespace

std::unique_ptr<CControlBase> MakeTreeView(CWindow* w, QWidget* parent) {
  return std::make_unique<CTreeViewControl>(w, parent);
}

}  // namespace platform::ui::detail

// The MFC wrapper.

HTREEITEM CTreeCtrl::InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCTW insert;
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  // Holds the UTF-16 text until the message has been handled, as the record only points to it.
  std::u16string t = platform::U16(text);
  insert.item.pszText = t.data();
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  return InsertItem(&insert);
}

// Reads at most what fits into 1024 units including the terminator; an unknown item gives an empty
// string.
QString CTreeCtrl::GetItemText(HTREEITEM item) const {
  WCHAR buffer[1024] = {};
  TVITEMW tv;
  tv.mask = TVIF_TEXT | TVIF_HANDLE;
  tv.hItem = item;
  tv.pszText = buffer;
  tv.cchTextMax = 1024;
  if (!SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return {};
  return platform::QStr(buffer);
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, const QString& text) {
  TVITEMW tv;
  tv.mask = TVIF_TEXT | TVIF_HANDLE;
  tv.hItem = item;
  std::u16string t = platform::U16(text);
  tv.pszText = t.data();
  return static_cast<BOOL>(SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv)));
}

// The record starts at zero, so an unknown item gives 0, the same as an item whose data was never
// set.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEMW tv;
  tv.mask = TVIF_PARAM | TVIF_HANDLE;
  tv.hItem = item;
  SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  return static_cast<DWORD_PTR>(tv.lParam);
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  TVITEMW tv;
  tv.mask = TVIF_PARAM | TVIF_HANDLE;
  tv.hItem = item;
  tv.lParam = static_cast<LPARAM>(data);
  return static_cast<BOOL>(SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv)));
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  TVITEMW tv;
  tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
  tv.hItem = item;
  tv.iImage = image;
  tv.iSelectedImage = selectedImage;
  return static_cast<BOOL>(SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv)));
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
  TVITEMW tv;
  tv.mask = TVIF_STATE | TVIF_HANDLE;
  tv.hItem = item;
  tv.stateMask = mask;
  SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  // Masks again because the control treats a zero stateMask as "all bits"; a mask of 0 thus still
  // gives 0.
  return tv.state & mask;
}

// Bits outside the mask keep their value, so a state given without its mask bit has no effect.
BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
  TVITEMW tv;
  tv.mask = TVIF_STATE | TVIF_HANDLE;
  tv.hItem = item;
  tv.state = state;
  tv.stateMask = mask;
  return static_cast<BOOL>(SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv)));
}

// Passes the item inside the caller's rectangle, as TVM_GETITEMRECT expects. After FALSE the
// rectangle holds the handle's bytes and must not be used.
BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const {
  if (!rect) return FALSE;
  *reinterpret_cast<HTREEITEM*>(rect) = item;
  return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(rect)));
}

// The point is in the control's client coordinates; over empty space the result is null and the
// flags are TVHT_NOWHERE.
HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const {
  TVHITTESTINFO info;
  info.pt = point;
  auto r = reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  if (flags) *flags = info.flags;
  return r;
}
