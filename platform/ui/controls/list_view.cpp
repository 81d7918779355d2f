// The "SysListView32" control: report and list views, columns, image lists and sorting,
// reporting LVN_ and NM_ notifications; and the CListCtrl wrapper.
#include <QHeaderView>
#include <QListWidget>
#include <QPainter>
#include <QTreeWidget>
#include <algorithm>

#include "platform/ui/controls/control_base.h"
#include "platform/ui/controls/item_views.h"
#include "platform/win/gdi.h"
#include "platform/win/text.h"

namespace platform::ui::detail {
namespace {

// One row as the control stores it. texts[0] is the item's own label and texts[n] the cell under
// column n; the vector may be shorter than the column list, since TextAt reads a missing cell as
// empty.
struct CLvItem {
  std::vector<QString> texts;
  int image = -1;
  LPARAM param = 0;
  // LVIS_ bits. The selected and focused bits are kept in step with the Qt selection model by
  // SelectionToView and SelectionFromView; other bits are only stored.
  UINT state = 0;
};

// Column data is kept here as well as in the tree, because Rebuild sets the header up again from
// these records. The width of 50 applies when an insert does not set LVCF_WIDTH.
struct CLvColumn {
  QString text;
  int width = 50;
  int format = LVCFMT_LEFT;
};

// Record for a header change. hdr has to stay the first member, because the receiver of WM_NOTIFY
// gets the address of the whole record and reads it as an NMHDR first.
struct NMHEADERW {
  NMHDR hdr;
  int iItem = 0;
  int iButton = 0;
  void* pitem = nullptr;
};

// Answers the list view messages on top of a Qt item view. m_items and m_columns hold the real
// data: messages change them first, then Rebuild, ShowItem or SelectionToView copies the result
// into the widget. Changes the user makes travel the other way, through Qt signals, into the
// records and on to the parent as notifications. The view mode is fixed in the constructor, which
// creates either a tree for report mode or a list for the other modes.
class CListViewControl final : public CControlBase {
 public:
  CListViewControl(CWindow* w, QWidget* parent) : CControlBase(w) {
    const bool framed = (Style() & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE);
    if ((Style() & LVS_TYPEMASK) == LVS_REPORT) {
      auto* tree = new CDragTree(parent);
      tree->setRootIsDecorated(false);
      tree->setUniformRowHeights(true);
      tree->setAllColumnsShowFocus(true);
      tree->setHeaderHidden(Style() & LVS_NOCOLUMNHEADER);
      tree->header()->setSectionsMovable(false);
      tree->header()->setStretchLastSection(false);
      tree->setColumnCount(0);
      tree->onStartDrag = [this] { BeginDrag(); };
      QObject::connect(tree->header(), &QHeaderView::sectionClicked, tree, [this](int column) {
        NMLISTVIEW n;
        n.hdr.code = LVN_COLUMNCLICK;
        n.iSubItem = column;
        NotifyParent(m_window, &n.hdr);
      });
      // A width dragged by the user is stored so that the next Rebuild keeps it, then reported to
      // the control's own window rather than to the parent. Widths set by code arrive here too,
      // and the m_quiet test drops them.
      QObject::connect(tree->header(), &QHeaderView::sectionResized, tree, [this](int column, int, int width) {
        if (m_quiet) return;
        // The tree shows one section even when m_columns is empty, so a section number may have no
        // record.
        if (column < static_cast<int>(m_columns.size())) m_columns[static_cast<size_t>(column)].width = width;
        NMHEADERW n;
        n.hdr.hwndFrom = Handle();
        n.hdr.code = HDN_ITEMCHANGEDW;
        n.iItem = column;
        SendMessageW(Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
      });
      m_view = tree;
      m_tree = tree;
    } else {
      auto* list = new CDragList(parent);
      // Only LVS_ICON gives icon mode. LVS_SMALLICON and LVS_LIST both use list mode, and only
      // LVS_LIST flows from top to bottom and wraps into further columns.
      list->setViewMode((Style() & LVS_TYPEMASK) == LVS_ICON ? QListView::IconMode : QListView::ListMode);
      if ((Style() & LVS_TYPEMASK) == LVS_LIST) {
        list->setFlow(QListView::TopToBottom);
        list->setWrapping(true);
      }
      list->setResizeMode(QListView::Adjust);
      list->setMovement(QListView::Static);
      list->onStartDrag = [this] { BeginDrag(); };
      m_view = list;
      m_list = list;
    }
    m_view->setFrameShape(framed ? QFrame::StyledPanel : QFrame::NoFrame);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode((Style() & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                       : QAbstractItemView::ExtendedSelection);
    // This has to follow setMovement above, because QListView turns dragging off when the movement
    // is set to Static, and onStartDrag would then not be reached.
    m_view->setDragEnabled(true);
    // Selection and current item changes share one handler, which compares every row with its
    // stored state, so a second signal for the same change finds nothing to report. The
    // connections belong to this selection model object; giving the view another one would cut
    // them.
    QObject::connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, m_view,
                     [this] { SelectionFromView(); });
    QObject::connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, m_view,
                     [this] { SelectionFromView(); });
    QObject::connect(m_view, &QAbstractItemView::clicked, m_view,
                     [this](const QModelIndex& i) { Activate(NM_CLICK, i.row()); });
    QObject::connect(m_view, &QAbstractItemView::doubleClicked, m_view,
                     [this](const QModelIndex& i) { Activate(NM_DBLCLK, i.row()); });
  }

  QWidget* Widget() const override { return m_view; }
  // Qt delivers mouse events to the viewport and key events to the view itself, so both are
  // listed.
  std::vector<QWidget*> InputWidgets() override { return {m_view, m_view->viewport()}; }

  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case LVM_INSERTCOLUMNW: {
        auto* c = reinterpret_cast<const LVCOLUMNW*>(lParam);
        if (!c) return -1;
        // An index out of range is moved to the nearest end instead of failing: with 3 columns, 10
        // inserts at 3 and -1 at 0. The index really used is returned.
        int index = std::clamp(static_cast<int>(wParam), 0, static_cast<int>(m_columns.size()));
        CLvColumn column;
        if (c->mask & LVCF_TEXT) column.text = platform::QStr(c->pszText);
        if (c->mask & LVCF_WIDTH) column.width = c->cx;
        if (c->mask & LVCF_FMT) column.format = c->fmt;
        m_columns.insert(m_columns.begin() + index, column);
        // Cells at and after the new column move right with their headings: {a, b} with an insert
        // at 1 becomes {a, empty, b}. Shorter rows need no change.
        for (CLvItem& item : m_items)
          if (item.texts.size() > static_cast<size_t>(index)) item.texts.insert(item.texts.begin() + index, QString());
        Rebuild();
        return index;
      }
      case LVM_SETCOLUMNW: {
        auto* c = reinterpret_cast<const LVCOLUMNW*>(lParam);
        // A negative column number turns into a huge unsigned value here, so the single upper
        // bound test rejects it as well.
        size_t index = wParam;
        if (!c || index >= m_columns.size()) return FALSE;
        if (c->mask & LVCF_TEXT) m_columns[index].text = platform::QStr(c->pszText);
        if (c->mask & LVCF_WIDTH) m_columns[index].width = c->cx;
        if (c->mask & LVCF_FMT) m_columns[index].format = c->fmt;
        Rebuild();
        return TRUE;
      }
      case LVM_DELETECOLUMN: {
        size_t index = wParam;
        if (index >= m_columns.size()) return FALSE;
        m_columns.erase(m_columns.begin() + static_cast<std::ptrdiff_t>(index));
        // The column's cell goes with it in each row; otherwise the later texts would show under
        // the wrong headings.
        for (CLvItem& item : m_items)
          if (item.texts.size() > index) item.texts.erase(item.texts.begin() + static_cast<std::ptrdiff_t>(index));
        Rebuild();
        return TRUE;
      }
      case LVM_SETCOLUMNWIDTH: {
        size_t index = wParam;
        if (m_tree && index >= m_columns.size()) return FALSE;
        // The width is the signed low word of lParam: -1 arrives as 0xFFFF and becomes -1 again,
        // while 120 stays 120.
        int width = static_cast<int>(static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))));
        if (m_tree) {
          // Both resize calls below make the header emit sectionResized. With m_quiet set that
          // handler returns at once, so a width set by message is not reported as a user's change.
          CQuiet quiet(m_quiet);
          // Any negative width means fit to contents. The width Qt chose is read back so that the
          // record holds a real number.
          if (width < 0) {
            m_tree->resizeColumnToContents(static_cast<int>(index));
            width = m_tree->columnWidth(static_cast<int>(index));
          }
          m_columns[index].width = width;
          m_tree->setColumnWidth(static_cast<int>(index), width);
        }
        return TRUE;
      }
      case LVM_GETCOLUMNWIDTH: {
        size_t index = wParam;
        return index < m_columns.size() ? m_columns[index].width : 0;
      }
      case LVM_INSERTITEMW: {
        auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (!item) return -1;
        // Inserting past the end appends: with 2 items, index 99 becomes 2. Setting or reading an
        // item, by contrast, fails on an index out of range.
        int index = std::clamp(item->iItem, 0, Count());
        CLvItem e;
        // At least one cell is made, because the list modes work without any columns and still
        // need a label.
        e.texts.resize(std::max<size_t>(1, m_columns.size()));
        Apply(e, *item);
        m_items.insert(m_items.begin() + index, e);
        Rebuild();
        return index;
      }
      case LVM_SETITEMW: {
        auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (!item || item->iItem < 0 || item->iItem >= Count()) return FALSE;
        CLvItem& e = m_items[static_cast<size_t>(item->iItem)];
        UINT oldState = e.state;
        Apply(e, *item);
        ShowItem(item->iItem);
        if (oldState != e.state) ChangedState(item->iItem, oldState);
        return TRUE;
      }
      case LVM_GETITEMW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        if (!item || item->iItem < 0 || item->iItem >= Count()) return FALSE;
        const CLvItem& e = m_items[static_cast<size_t>(item->iItem)];
        // Only the fields named in mask are filled in; the rest of the caller's record is left
        // alone. State bits also pass through stateMask, so a zero stateMask reads as state 0.
        if (item->mask & LVIF_TEXT) CopyText(TextAt(e, item->iSubItem), item->pszText, item->cchTextMax);
        if (item->mask & LVIF_IMAGE) item->iImage = e.image;
        if (item->mask & LVIF_PARAM) item->lParam = e.param;
        if (item->mask & LVIF_STATE) item->state = e.state & item->stateMask;
        return TRUE;
      }
      case LVM_SETITEMTEXTW: {
        auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        int index = static_cast<int>(wParam);
        if (!item || index < 0 || index >= Count() || item->iSubItem < 0) return FALSE;
        CLvItem& e = m_items[static_cast<size_t>(index)];
        // The row grows to reach the cell, leaving those in between empty: writing subitem 3 into
        // a row with one text makes it four long. Negative subitems were refused above, before the
        // cast to an unsigned size could make them huge.
        if (e.texts.size() <= static_cast<size_t>(item->iSubItem))
          e.texts.resize(static_cast<size_t>(item->iSubItem) + 1);
        e.texts[static_cast<size_t>(item->iSubItem)] = platform::QStr(item->pszText);
        ShowItem(index);
        return TRUE;
      }
      case LVM_GETITEMTEXTW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        int index = static_cast<int>(wParam);
        if (!item || index < 0 || index >= Count()) return 0;
        return CopyText(TextAt(m_items[static_cast<size_t>(index)], item->iSubItem), item->pszText, item->cchTextMax);
      }
      case LVM_DELETEITEM: {
        int index = static_cast<int>(wParam);
        if (index < 0 || index >= Count()) return FALSE;
        // State bits live in the row's record, so after the rebuild the remaining selected rows
        // are still selected at their new indexes.
        m_items.erase(m_items.begin() + index);
        Rebuild();
        return TRUE;
      }
      case LVM_DELETEALLITEMS:
        m_items.clear();
        Rebuild();
        return TRUE;
      case LVM_GETITEMCOUNT: return Count();
      case LVM_GETSELECTEDCOUNT:
        return std::count_if(m_items.begin(), m_items.end(),
                             [](const CLvItem& e) { return (e.state & LVIS_SELECTED) != 0; });
      case LVM_GETNEXTITEM: {
        // The search begins after start, so start 2 looks at row 3 first and start -1 at row 0.
        // That lets a caller pass the last result back in to walk through all matches.
        int start = static_cast<int>(static_cast<LONG>(wParam));
        // Other flags are dropped. A row has to carry every flag that is left, and with none left
        // the next row matches whatever its state.
        UINT flags = static_cast<UINT>(lParam) & (LVNI_SELECTED | LVNI_FOCUSED);
        for (int i = std::max(0, start + 1); i < Count(); ++i)
          if ((m_items[static_cast<size_t>(i)].state & flags) == flags) return i;
        return -1;
      }
      case LVM_SETITEMSTATE: {
        auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (!item) return FALSE;
        // A negative index applies the change to all rows; the loop below skips rows only when one
        // was named.
        int index = static_cast<int>(static_cast<LONG>(wParam));
        for (int i = 0; i < Count(); ++i) {
          if (index >= 0 && i != index) continue;
          CLvItem& e = m_items[static_cast<size_t>(i)];
          UINT old = e.state;
          // Bits outside stateMask survive. With state 3, stateMask 2 and a new state of 0, the
          // row is deselected but stays focused, giving 1.
          e.state = (e.state & ~item->stateMask) | (item->state & item->stateMask);
          if (old != e.state) {
            // The widget is updated before the parent is told, so a handler that looks at the
            // control finds the new selection.
            SelectionToView();
            ChangedState(i, old);
          }
        }
        return TRUE;
      }
      case LVM_GETITEMSTATE: {
        int index = static_cast<int>(wParam);
        return index < 0 || index >= Count() ? 0
                                             : m_items[static_cast<size_t>(index)].state & static_cast<UINT>(lParam);
      }
      case LVM_SETIMAGELIST: {
        // Any value other than LVSIL_SMALL replaces the normal list. The previous list is handed
        // back to the sender and not freed here.
        HIMAGELIST old = wParam == LVSIL_SMALL ? std::exchange(m_small, reinterpret_cast<HIMAGELIST>(lParam))
                                               : std::exchange(m_normal, reinterpret_cast<HIMAGELIST>(lParam));
        Rebuild();
        return reinterpret_cast<LRESULT>(old);
      }
      case LVM_SORTITEMS: {
        auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
        if (!compare) return FALSE;
        // The callback receives the two items' param values, not their indexes, with wParam as its
        // third argument. It must order items consistently, as std::stable_sort requires; items
        // comparing as 0 keep their present order. Whole records move, so selection and focus
        // follow their rows.
        std::stable_sort(m_items.begin(), m_items.end(), [&](const CLvItem& a, const CLvItem& b) {
          return compare(a.param, b.param, static_cast<LPARAM>(wParam)) < 0;
        });
        Rebuild();
        return TRUE;
      }
      case LVM_ENSUREVISIBLE: {
        int index = static_cast<int>(wParam);
        if (index < 0 || index >= Count()) return FALSE;
        m_view->scrollTo(ModelIndex(index));
        return TRUE;
      }
      case LVM_GETITEMRECT: {
        int index = static_cast<int>(wParam);
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || index < 0 || index >= Count()) return FALSE;
        QRect rect = m_view->visualRect(ModelIndex(index));
        // visualRect covers a single cell, so in report mode the other cells are joined to that of
        // column 0 to give the whole row.
        if (m_tree)
          for (int c = 1; c < m_tree->columnCount(); ++c) rect |= m_tree->visualRect(m_tree->model()->index(index, c));
        *r = ToRECT(ToClient(m_window, m_view->viewport(), rect));
        return TRUE;
      }
      case LVM_HITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info) return -1;
        // The point comes in relative to the view, but indexAt expects viewport coordinates, which
        // differ by the frame and the header.
        QModelIndex at = m_view->indexAt(m_view->viewport()->mapFrom(m_view, QPoint(info->pt.x, info->pt.y)));
        info->iItem = at.isValid() ? at.row() : -1;
        info->iSubItem = at.isValid() ? at.column() : 0;
        info->flags = at.isValid() ? LVHT_ONITEM : 1;
        return info->iItem;
      }
      case WM_KEYDOWN: {
        NMLVKEYDOWN n;
        n.hdr.code = LVN_KEYDOWN;
        n.wVKey = static_cast<WORD>(wParam);
        NotifyParent(m_window, &n.hdr);
        // The parent's handler may have destroyed the control, so its handle is looked up again
        // before default handling goes on.
        return Find(Handle()) ? Default(message, wParam, lParam) : 0;
      }
      case WM_RBUTTONUP: {
        QModelIndex at =
            m_view->indexAt(m_view->viewport()->mapFrom(m_view, QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))));
        // Reported on release of the button, with the row under the pointer, or -1 over empty
        // space.
        Activate(NM_RCLICK, at.isValid() ? at.row() : -1);
        return Find(Handle()) ? Default(message, wParam, lParam) : 0;
      }
      default: return Default(message, wParam, lParam);
    }
  }

  WORD FocusCode(bool) const override { return 0; }

 private:
  int Count() const { return static_cast<int>(m_items.size()); }
  static QString TextAt(const CLvItem& e, int sub) {
    return sub >= 0 && static_cast<size_t>(sub) < e.texts.size() ? e.texts[static_cast<size_t>(sub)] : QString();
  }
  // Shared by insert and set: only fields named in mask are written, so the rest keep their
  // defaults or earlier values. A negative subitem is taken as 0, and the row grows if the cell
  // does not exist yet.
  void Apply(CLvItem& e, const LVITEMW& item) {
    if (item.mask & LVIF_TEXT) {
      if (e.texts.size() <= static_cast<size_t>(std::max(0, item.iSubItem)))
        e.texts.resize(static_cast<size_t>(std::max(0, item.iSubItem)) + 1);
      e.texts[static_cast<size_t>(std::max(0, item.iSubItem))] = platform::QStr(item.pszText);
    }
    if (item.mask & LVIF_IMAGE) e.image = item.iImage;
    if (item.mask & LVIF_PARAM) e.param = item.lParam;
    if (item.mask & LVIF_STATE) e.state = (e.state & ~item.stateMask) | (item.state & item.stateMask);
  }
  QModelIndex ModelIndex(int row) const { return m_view->model()->index(row, 0); }
  QIcon IconOf(const CLvItem& e) const {
    // The small list is used in every view mode when there is one; the normal list serves only in
    // its absence.
    HIMAGELIST list = m_small ? m_small : m_normal;
    QImage image = platform::ui::ImageListImage(list, e.image);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
  }
  // Copies one record into its widget row. The row must already exist in the widget, which is why
  // Rebuild adds blank rows before calling this.
  void ShowItem(int row) {
    const CLvItem& e = m_items[static_cast<size_t>(row)];
    if (m_tree) {
      QTreeWidgetItem* item = m_tree->topLevelItem(row);
      if (!item) return;
      for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
        item->setText(c, TextAt(e, c));
        // Only the two lowest bits select the alignment, so further format bits do not disturb the
        // comparison. A value matching neither right nor center is shown left aligned.
        int f = m_columns[static_cast<size_t>(c)].format & 3;
        item->setTextAlignment(c, (f == LVCFMT_RIGHT    ? Qt::AlignRight
                                   : f == LVCFMT_CENTER ? Qt::AlignHCenter
                                                        : Qt::AlignLeft) |
                                      Qt::AlignVCenter);
      }
      item->setIcon(0, IconOf(e));
    } else if (QListWidgetItem* item = m_list->item(row)) {
      item->setText(TextAt(e, 0));
      item->setIcon(IconOf(e));
    }
  }
  void Rebuild() {
    // While m_quiet is set, a selection signal raised on the way cannot make SelectionFromView
    // copy the state of a half-built view back over m_items.
    CQuiet quiet(m_quiet);
    if (m_tree) {
      m_tree->clear();
      // One column is kept even when none is defined; it stays blank, since ShowItem fills only
      // columns that have a record.
      m_tree->setColumnCount(std::max<int>(1, static_cast<int>(m_columns.size())));
      QStringList labels;
      for (const CLvColumn& c : m_columns) labels << c.text;
      m_tree->setHeaderLabels(labels);
      for (int c = 0; c < static_cast<int>(m_columns.size()); ++c)
        m_tree->setColumnWidth(c, m_columns[static_cast<size_t>(c)].width);
      for (int i = 0; i < Count(); ++i) m_tree->addTopLevelItem(new QTreeWidgetItem());
      if (HIMAGELIST list = m_small) {
        int cx, cy;
        if (ImageList_GetIconSize(list, &cx, &cy)) m_tree->setIconSize(QSize(cx, cy));
      }
    } else {
      m_list->clear();
      for (int i = 0; i < Count(); ++i) m_list->addItem(QString());
    }
    for (int i = 0; i < Count(); ++i) ShowItem(i);
    // Comes last because clearing the view lost its selection, and the stored one can be applied
    // only to rows that exist.
    SelectionToView();
  }
  void SelectionToView() {
    CQuiet quiet(m_quiet);
    QItemSelectionModel* model = m_view->selectionModel();
    QItemSelection selection;
    for (int i = 0; i < Count(); ++i)
      if (m_items[static_cast<size_t>(i)].state & LVIS_SELECTED) selection.select(ModelIndex(i), ModelIndex(i));
    // Rows widens each index from column 0 to its full row. SelectionFromView depends on this,
    // because isRowSelected is true only when all cells of a row are selected.
    model->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the current item without touching the selection just made. If several rows
    // carry the focused bit, the last one ends up current.
    for (int i = 0; i < Count(); ++i)
      if (m_items[static_cast<size_t>(i)].state & LVIS_FOCUSED)
        model->setCurrentIndex(ModelIndex(i), QItemSelectionModel::NoUpdate);
  }
  // The user changed the selection: every item whose state changed is reported.
  void SelectionFromView() {
    if (m_quiet) return;
    QItemSelectionModel* model = m_view->selectionModel();
    for (int i = 0; i < Count(); ++i) {
      CLvItem& e = m_items[static_cast<size_t>(i)];
      UINT old = e.state;
      // Only these two bits are recomputed from the view. A row in state 3 that is deselected but
      // still current becomes 1.
      UINT state = e.state & ~(LVIS_SELECTED | LVIS_FOCUSED);
      if (model->isRowSelected(i, QModelIndex())) state |= LVIS_SELECTED;
      if (model->currentIndex().isValid() && model->currentIndex().row() == i) state |= LVIS_FOCUSED;
      if (state == old) continue;
      // Stored before the parent is told, so a handler that reads the item sees the new state, and
      // a nested call finds this row already up to date.
      e.state = state;
      ChangedState(i, old);
      // A handler may destroy the control, and then the loop must not touch the members again. If
      // it only deletes rows, the loop copes by reading Count() on each pass.
      if (!Find(Handle())) return;
    }
  }
  // Reads the new state from the record, so callers must have stored it already and pass in the
  // state from before.
  void ChangedState(int row, UINT old) {
    NMLISTVIEW n;
    n.hdr.code = LVN_ITEMCHANGED;
    n.iItem = row;
    n.uChanged = LVIF_STATE;
    n.uOldState = old;
    n.uNewState = m_items[static_cast<size_t>(row)].state;
    n.lParam = m_items[static_cast<size_t>(row)].param;
    NotifyParent(m_window, &n.hdr);
  }
  void Activate(UINT code, int row) {
    NMITEMACTIVATE n;
    n.hdr.code = code;
    n.iItem = row;
    NotifyParent(m_window, &n.hdr);
  }
  // The item reported is the view's current one, not one looked up from the pointer position;
  // without a current item it is -1.
  void BeginDrag() {
    QModelIndex current = m_view->currentIndex();
    NMLISTVIEW n;
    n.hdr.code = LVN_BEGINDRAG;
    n.iItem = current.isValid() ? current.row() : -1;
    NotifyParent(m_window, &n.hdr);
  }

  // The same object as m_tree or m_list, for calls that work on either kind of view.
  QAbstractItemView* m_view = nullptr;
  // Null in the list modes; testing it is how the other methods recognize report mode.
  CDragTree* m_tree = nullptr;
  CDragList* m_list = nullptr;
  std::vector<CLvColumn> m_columns;
  std::vector<CLvItem> m_items;
  HIMAGELIST m_small = nullptr;
  HIMAGELIST m_normal = nullptr;
  // Nonzero while code, not the user, is changing the view. Uses nest: Rebuild still holds its
  // CQuiet when SelectionToView takes another.
  int m_quiet = 0;
};

}  // namespace

std::unique_ptr<CControlBase> MakeListView(CWindow* w, QWidget* parent) {
  return std::make_unique<CListViewControl>(w, parent);
}

}  // namespace platform::ui::detail

// The MFC wrapper.

int CListCtrl::InsertColumn(int column, const QString& heading, int format, int width) {
  LVCOLUMNW c;
  // A negative width leaves LVCF_WIDTH out, so the control's own default of 50 applies.
  c.mask = LVCF_TEXT | LVCF_FMT | (width >= 0 ? LVCF_WIDTH : 0);
  c.fmt = format;
  c.cx = width;
  // Kept in a named local because the message carries only a pointer, which must stay valid until
  // SendMessage returns.
  std::u16string text = platform::U16(heading);
  c.pszText = text.data();
  return static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c)));
}

BOOL CListCtrl::SetColumnText(int column, const QString& heading) {
  LVCOLUMNW c;
  // Width and format are not in the mask, so the column keeps both.
  c.mask = LVCF_TEXT;
  std::u16string text = platform::U16(heading);
  c.pszText = text.data();
  return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c)));
}

int CListCtrl::InsertItem(int index, const QString& text, int image) {
  LVITEMW item;
  item.mask = LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0);
  item.iItem = index;
  std::u16string t = platform::U16(text);
  item.pszText = t.data();
  item.iImage = image;
  return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::SetItemText(int index, int subItem, const QString& text) {
  LVITEMW item;
  // No mask is set: the handler takes the row from wParam and reads only iSubItem and pszText.
  item.iSubItem = subItem;
  std::u16string t = platform::U16(text);
  item.pszText = t.data();
  return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

QString CListCtrl::GetItemText(int index, int subItem) const {
  WCHAR buffer[1024] = {};
  LVITEMW item;
  item.iSubItem = subItem;
  item.pszText = buffer;
  item.cchTextMax = 1024;
  // The result is used as the text's length. A row out of range gives 0 and so an empty string,
  // and longer texts are limited by the buffer of 1024 units.
  LRESULT n = SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  return QString::fromUtf16(buffer, static_cast<qsizetype>(n));
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) {
  LVITEMW item;
  item.mask = LVIF_PARAM;
  item.iItem = index;
  item.lParam = static_cast<LPARAM>(data);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

DWORD_PTR CListCtrl::GetItemData(int index) const {
  LVITEMW item;
  item.mask = LVIF_PARAM;
  item.iItem = index;
  // On a bad index the handler leaves the record untouched, so the result is the initial 0, the
  // same as for an item whose data is 0.
  SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return static_cast<DWORD_PTR>(item.lParam);
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  LVITEMW item;
  item.state = state;
  item.stateMask = mask;
  // An index of -1 survives the casts to WPARAM and back, and makes the handler change all rows.
  return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::GetItemRect(int index, LPRECT rect, UINT code) const {
  if (!rect) return FALSE;
  // The requested part goes in through rect->left, the same field that later receives the result,
  // so null has to be refused first.
  rect->left = static_cast<LONG>(code);
  return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

int CListCtrl::HitTest(CPoint point, UINT* flags) const {
  LVHITTESTINFO info;
  info.pt = point;
  int r = static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  if (flags) *flags = info.flags;
  return r;
}
