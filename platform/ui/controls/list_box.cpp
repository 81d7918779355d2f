// The "LISTBOX" control: sorted lists, multiple and extended selection, several columns and
// owner-drawn items, reporting LBN_ notifications; and the CListBox wrapper.
#include <QAbstractItemView>
#include <QListWidget>

#include "platform/ui/controls/entry_list.h"
#include "platform/win/text.h"

namespace platform::ui::detail {
namespace {

// Runs a list box window on a QListWidget. Proc first offers each message to the shared entry
// code, which changes m_entries and calls back to InsertRow, RemoveRow or ClearRows; selection,
// geometry and height messages are handled here. Selection changes by the user travel from Qt's
// signal to the parent as LBN_SELCHANGE, while m_quiet holds back those the program causes.
// Owner-drawn items take their size and data from this object through a delegate. The CListBox
// methods at the end turn calls into messages.
class CListBoxControl final : public CEntryListControl {
 public:
  CListBoxControl(CWindow* w, QWidget* parent) : CEntryListControl(w, kListBoxMessages) {
    m_list = new QListWidget(parent);
    m_list->setFrameShape((Style() & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel
                                                                                   : QFrame::NoFrame);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The first matching style wins: LBS_NOSEL over LBS_EXTENDEDSEL over LBS_MULTIPLESEL.
    m_list->setSelectionMode((Style() & LBS_NOSEL)         ? QAbstractItemView::NoSelection
                             : (Style() & LBS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                             : (Style() & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                           : QAbstractItemView::SingleSelection);
    // Items fill a column from top to bottom, then wrap into the next; Adjust lays them out again
    // when the list is resized.
    if (Style() & LBS_MULTICOLUMN) {
      m_list->setFlow(QListView::TopToBottom);
      m_list->setWrapping(true);
      m_list->setResizeMode(QListView::Adjust);
    }
    m_list->setVerticalScrollBarPolicy((Style() & WS_VSCROLL) && !(Style() & LBS_MULTICOLUMN) ? Qt::ScrollBarAsNeeded
                                                                                              : Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy((Style() & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // With uniform sizes Qt applies one item's size to all, so this must be off when heights vary.
    m_list->setUniformItemSizes(!(Style() & LBS_OWNERDRAWVARIABLE));
    auto size = [this](int row) {
      int width = (Style() & LBS_MULTICOLUMN) ? (m_columnWidth > 0 ? m_columnWidth : 100) : m_list->viewport()->width();
      return QSize(width, ItemHeight(row));
    };
    // The row is checked because Qt supplies it; a row without an entry gets 0.
    auto data = [this](int row) { return row >= 0 && row < Count() ? m_entries[static_cast<size_t>(row)].data : 0; };
    if (OwnerDrawn())
      m_list->setItemDelegate(new COwnerDrawDelegate(w->handle, ODT_LISTBOX, size, data, m_list->viewport(), m_list));
    QObject::connect(m_list, &QListWidget::itemSelectionChanged, m_list, [this] {
      if (!m_quiet && (Style() & LBS_NOTIFY)) NotifyParentCommand(m_window, LBN_SELCHANGE);
    });
    QObject::connect(m_list, &QListWidget::itemDoubleClicked, m_list, [this](QListWidgetItem*) {
      if (Style() & LBS_NOTIFY) NotifyParentCommand(m_window, LBN_DBLCLK);
    });
  }

  QWidget* Widget() const override { return m_list; }
  std::vector<QWidget*> InputWidgets() override { return {m_list, m_list->viewport()}; }
  WORD FocusCode(bool gained) const override {
    // Without LBS_NOTIFY there is no focus code to report, just as selection and double-click
    // notifications are left out.
    if (!(Style() & LBS_NOTIFY)) return 0;
    return gained ? LBN_SETFOCUS : LBN_KILLFOCUS;
  }

  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (LRESULT result = 0; EntryMessage(message, wParam, lParam, &result)) return result;
    switch (message) {
      case LB_GETCURSEL: {
        // In single selection the current row can remain after the selection is cleared, so the
        // selected item decides. The other modes answer the current row, selected or not.
        if (m_list->selectionMode() == QAbstractItemView::SingleSelection) {
          auto selected = m_list->selectedItems();
          return selected.isEmpty() ? LB_ERR : m_list->row(selected.front());
        }
        return m_list->currentRow();
      }
      case LB_SETCURSEL: {
        int index = static_cast<int>(static_cast<LONG>(wParam));
        CQuiet quiet(m_quiet);
        // Runs before the index check, so any index outside the list leaves nothing selected; -1
        // is the regular way to clear and returns 0, not LB_ERR.
        m_list->clearSelection();
        if (index < 0 || index >= Count()) return index < 0 ? 0 : LB_ERR;
        m_list->setCurrentRow(index);
        // Making a row current selects it only in some selection modes, so it is selected
        // explicitly as well.
        m_list->item(index)->setSelected(true);
        m_list->scrollToItem(m_list->item(index));
        return index;
      }
      case LB_GETSEL: {
        int index = static_cast<int>(wParam);
        return index < 0 || index >= Count() ? LB_ERR : (m_list->item(index)->isSelected() ? 1 : 0);
      }
      case LB_SETSEL: {
        // Here the index is in lParam and the new state in wParam. A negative index applies the
        // state to every item.
        int index = static_cast<int>(static_cast<LONG>(lParam));
        CQuiet quiet(m_quiet);
        if (index < 0) {
          for (int i = 0; i < Count(); ++i) m_list->item(i)->setSelected(wParam != 0);
          return 0;
        }
        if (index >= Count()) return LB_ERR;
        m_list->item(index)->setSelected(wParam != 0);
        return 0;
      }
      case LB_GETSELCOUNT: return m_list->selectedItems().size();
      case LB_GETSELITEMS: {
        auto* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        // wParam is the capacity of the caller's array: with items 1, 3 and 4 selected and a
        // capacity of 2, it receives 1 and 3 and the answer is 2.
        for (int i = 0; i < Count() && n < static_cast<int>(wParam); ++i)
          if (m_list->item(i)->isSelected()) out[n++] = i;
        return n;
      }
      case LB_GETITEMRECT: {
        int index = static_cast<int>(wParam);
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || index < 0 || index >= Count()) return LB_ERR;
        // Qt postpones layout, so without this the rectangle could date from before the latest
        // change.
        m_list->doItemsLayout();
        *r = ToRECT(ToClient(m_window, m_list->viewport(), m_list->visualItemRect(m_list->item(index))));
        return 1;
      }
      case LB_ITEMFROMPOINT: {
        // The point is relative to the control, but itemAt expects viewport coordinates, which
        // differ by the frame.
        QPoint p = m_list->viewport()->mapFrom(m_list, QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        QListWidgetItem* item = m_list->itemAt(p);
        if (item) return MAKELONG(static_cast<WORD>(m_list->row(item)), 0);
        // The high word 1 means the point is on no item. The low word is then the last index, such
        // as 4 for five entries, or 0 for an empty list.
        return MAKELONG(static_cast<WORD>(std::max(0, Count() - 1)), 1);
      }
      case LB_GETTOPINDEX: {
        QListWidgetItem* item = m_list->itemAt(QPoint(1, 1));
        return item ? m_list->row(item) : 0;
      }
      case LB_SETTOPINDEX: {
        int index = static_cast<int>(wParam);
        if (index < 0 || index >= Count()) return LB_ERR;
        m_list->scrollToItem(m_list->item(index), QAbstractItemView::PositionAtTop);
        return 0;
      }
      case LB_GETITEMHEIGHT: return ItemHeight(static_cast<int>(wParam));
      case LB_SETITEMHEIGHT: {
        int index = static_cast<int>(wParam);
        // With variable heights the value belongs to one entry; otherwise the index is ignored and
        // one height serves all rows.
        if (Style() & LBS_OWNERDRAWVARIABLE) {
          if (index < 0 || index >= Count()) return LB_ERR;
          m_entries[static_cast<size_t>(index)].height = static_cast<int>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        } else {
          m_itemHeight = static_cast<int>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        }
        Relayout();
        return 0;
      }
      case LB_SETCOLUMNWIDTH:
        m_columnWidth = static_cast<int>(wParam);
        Relayout();
        return 0;
      default: return Default(message, wParam, lParam);
    }
  }

 private:
  bool OwnerDrawn() const override { return (Style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
  void InsertRow(int index, const QString& text) override {
    m_list->insertItem(index, text);
    // The grid cell is set in Relayout, so a multi-column list refreshes it with each new row.
    if (Style() & LBS_MULTICOLUMN) Relayout();
  }
  // takeItem hands ownership to the caller, so the item has to be deleted here.
  void RemoveRow(int index) override { delete m_list->takeItem(index); }
  void ClearRows() override { m_list->clear(); }
  void Relayout() {
    // All cells share one size: the height of row 0 and the set column width, or 100 while none is
    // set.
    if (Style() & LBS_MULTICOLUMN) m_list->setGridSize(QSize(m_columnWidth > 0 ? m_columnWidth : 100, ItemHeight(0)));
    m_list->doItemsLayout();
    m_list->viewport()->update();
  }
  int ItemHeight(int row) {
    if (Style() & LBS_OWNERDRAWVARIABLE) {
      if (row < 0 || row >= Count()) return 16;
      CEntry& e = m_entries[static_cast<size_t>(row)];
      // A negative height means not yet measured. The parent is asked once, with 16 as the
      // default, and the answer is kept until LB_SETITEMHEIGHT replaces it.
      if (e.height < 0) e.height = static_cast<int>(MeasureOwnerItem(m_window, ODT_LISTBOX, row, e.data, 16));
      return e.height;
    }
    if (m_itemHeight < 0)
      m_itemHeight = OwnerDrawn() ? static_cast<int>(MeasureOwnerItem(m_window, ODT_LISTBOX, 0, 0, 16))
                                  : m_list->fontMetrics().height() + 2;
    return m_itemHeight;
  }

  QListWidget* m_list;
  int m_itemHeight = -1;
  int m_columnWidth = 0;
};

}  // namespace

std::unique_ptr<CControlBase> MakeListBox(CWindow* w, QWidget* parent) {
  return std::make_unique<CListBoxControl>(w, parent);
}

}  // namespace platform::ui::detail

// The MFC wrapper.

int CListBox::AddString(const QString& text) {
  // Returns the entry's position, which in a sorted list need not be the last.
  return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(platform::WStr(text))));
}
int CListBox::InsertString(int index, const QString& text) {
  return static_cast<int>(
      SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(platform::WStr(text))));
}
QString CListBox::GetText(int index) const {
  return platform::ui::detail::EntryText(this, LB_GETTEXTLEN, LB_GETTEXT, index);
}
UINT CListBox::ItemFromPoint(CPoint point, BOOL& outside) const {
  // Each coordinate travels as 16 bits. The answer has the index in its low word and the outside
  // flag in its high word.
  LRESULT r = SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
  outside = HIWORD(static_cast<DWORD_PTR>(r)) != 0;
  return LOWORD(static_cast<DWORD_PTR>(r));
}
int CListBox::FindString(int start, const QString& text) const {
  // The search begins after start and wraps round: with five entries and start 2 it tries 3, 4, 0,
  // 1, 2. A start of -1 begins at the first entry.
  return static_cast<int>(
      SendMessage(LB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(platform::WStr(text))));
}
