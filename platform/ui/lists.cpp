// The list controls: combo boxes, list boxes, list views and tree views.
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTreeWidget>
#include <algorithm>
#include <unordered_set>

#include "platform/ui/controls_impl.h"
#include "platform/win/gdi.h"
#include "platform/win/text.h"

namespace platform::ui::detail {
namespace {

// Implements the Win32 list controls on Qt widgets. The control classes keep state such as texts,
// item data, heights and selection bits beside a Qt view; Proc turns messages into changes of
// both, and Qt signals come back through handlers that notify the parent. Changes made by the
// control itself can hold a CQuiet on m_quiet, which handlers test to tell them from the user's. A
// parent may destroy the window while it is notified, so several handlers look it up again with
// Find before going on. The Make functions at the end create a control and hand out its widget.
QString TextOf(LPARAM lParam) { return platform::QStr(reinterpret_cast<LPCWSTR>(lParam)); }

// Where a text goes in a sorted list (case ignored, as the system sorts list texts).
template <class Entries>
int SortedPosition(const Entries& entries, const QString& text) {
  // The text goes before the first entry greater than it, so equal texts keep the order in which
  // they were added: b put into a, B, c gets position 2. The scan relies on the entries being in
  // order already.
  int i = 0;
  for (const auto& e : entries) {
    if (QString::compare(text, e.text, Qt::CaseInsensitive) < 0) break;
    ++i;
  }
  return i;
}

// The first entry after start (wrapping) whose text begins with or equals a text, case ignored.
template <class Entries>
LRESULT FindEntry(const Entries& entries, int start, const QString& text, bool exact) {
  // k runs from 1 to n, so the search begins behind start, wraps and looks at start itself last:
  // with 4 entries and start 2 the order is 3, 0, 1, 2. A negative start gives 0, 1, 2, 3. An
  // empty list never enters the loop, so there is no division by zero, and the answer is -1.
  const int n = static_cast<int>(entries.size());
  for (int k = 1; k <= n; ++k) {
    int i = (start + k) % n;
    if (start < 0) i = k - 1;
    const QString& t = entries[static_cast<size_t>(i)].text;
    if (exact ? t.compare(text, Qt::CaseInsensitive) == 0 : t.startsWith(text, Qt::CaseInsensitive)) return i;
  }
  return -1;
}

// A height of -1 marks an item that has not been measured; ItemHeight asks the parent on first use
// and keeps the answer, unless a set-height message has stored one before.
struct CEntry {
  QString text;
  ULONG_PTR data = 0;
  int height = -1;  // measured height of a variable owner-drawn item
};

// The numbers of the messages combo boxes and list boxes share.
struct CEntryMessages {
  // Lets one EntryMessage serve both controls. The two tables below fill these members by
  // position, and as the types are alike, a changed order would compile and mix up messages.
  UINT add, insert, remove, reset, count, getText, getTextLength, find, findExact, getData, setData;
  DWORD sorted, hasStrings;
  LRESULT resetAnswer;
};

// What combo boxes and list boxes share: their entries (text, item data, measured height) and
// the messages that read or change only those. Both answer -1 (CB_ERR, LB_ERR) for errors.
class CEntryListControl : public CControlBase {
 public:
  CEntryListControl(CWindow* w, const CEntryMessages& messages) : CControlBase(w), m_messages(messages) {}

 protected:
  // Answers an entry message; false for the control's other messages.
  bool EntryMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const CEntryMessages& m = m_messages;
    // The detour through LONG reads an index of -1 as -1 even when the sender widened it without
    // its sign. valid covers existing entries only, so the insert branch, which also accepts
    // Count(), makes its own test.
    const int index = static_cast<int>(static_cast<LONG>(wParam));
    const bool valid = index >= 0 && index < Count();
    // Sorting needs texts to compare, so an owner-drawn control without strings appends even with
    // the sort style. The insert message below never sorts: a negative index appends, as does one
    // equal to Count(), and a larger one answers -1.
    if (message == m.add) {
      *result = Insert((Style() & m.sorted) && HasStrings() ? SortedPosition(m_entries, TextOf(lParam)) : Count(), lParam);
    } else if (message == m.insert) {
      *result = index > Count() ? -1 : Insert(index < 0 ? Count() : index, lParam);
    } else if (message == m.remove) {
      if (!valid) {
        *result = -1;
      } else {
        // Entry and row go together, so that row i of the widget stays m_entries[i]; the delegates
        // and the selection messages use one index for both.
        CQuiet quiet(m_quiet);
        m_entries.erase(m_entries.begin() + index);
        RemoveRow(index);
        *result = Count();
      }
    } else if (message == m.reset) {
      CQuiet quiet(m_quiet);
      m_entries.clear();
      ClearRows();
      *result = m.resetAnswer;
    } else if (message == m.count) {
      *result = Count();
    } else if (message == m.getText) {
      if (!valid) {
        *result = -1;
      } else {
        // This message carries no buffer size, so the text's whole length plus its zero serves as
        // the limit. The sender must have sized its buffer beforehand, for which there is the text
        // length message.
        const QString& t = m_entries[static_cast<size_t>(index)].text;
        *result = CopyText(t, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(t.size()) + 1);
      }
    } else if (message == m.getTextLength) {
      *result = valid ? m_entries[static_cast<size_t>(index)].text.size() : -1;
    } else if (message == m.find || message == m.findExact) {
      *result = FindEntry(m_entries, index, TextOf(lParam), message == m.findExact);
    } else if (message == m.getData) {
      *result = valid ? static_cast<LRESULT>(m_entries[static_cast<size_t>(index)].data) : -1;
    } else if (message == m.setData) {
      if (valid) m_entries[static_cast<size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
      *result = valid ? TRUE : -1;
    } else {
      return false;
    }
    return true;
  }
  virtual bool OwnerDrawn() const = 0;
  // False only for an owner-drawn control without the has-strings style; its add and insert
  // messages then carry a plain value instead of a pointer to text, and reading that value as a
  // pointer would be wrong.
  bool HasStrings() const { return !OwnerDrawn() || (Style() & m_messages.hasStrings); }
  int Count() const { return static_cast<int>(m_entries.size()); }
  // The widget's rows.
  virtual void InsertRow(int index, const QString& text) = 0;
  virtual void RemoveRow(int index) = 0;
  virtual void ClearRows() = 0;

  // The reference for texts and data. Owner-drawn rows have an empty text in the widget, so the
  // widget cannot be asked for them.
  std::vector<CEntry> m_entries;
  int m_quiet = 0;

 private:
  // The index must lie between 0 and Count(), which EntryMessage sees to. The entry is stored
  // before the row is made, because the widget may ask for the new row's size during the insertion
  // and ItemHeight then looks it up in m_entries.
  LRESULT Insert(int index, LPARAM lParam) {
    CEntry e;
    // An owner-drawn box without strings keeps the value as the item's data.
    if (HasStrings())
      e.text = TextOf(lParam);
    else
      e.data = static_cast<ULONG_PTR>(lParam);
    CQuiet quiet(m_quiet);
    m_entries.insert(m_entries.begin() + index, e);
    InsertRow(index, OwnerDrawn() ? QString() : e.text);
    return index;
  }

  // Only a reference is kept, so the table has to outlive the control; the two tables are
  // constants at namespace scope.
  const CEntryMessages& m_messages;
};

// The values follow the order of CEntryMessages. The last one is the answer to the reset message,
// and it differs: TRUE here, 0 for list boxes.
constexpr CEntryMessages kComboMessages{CB_ADDSTRING,     CB_INSERTSTRING, CB_DELETESTRING,    CB_RESETCONTENT,
                                        CB_GETCOUNT,      CB_GETLBTEXT,    CB_GETLBTEXTLEN,    CB_FINDSTRING,
                                        CB_FINDSTRINGEXACT, CB_GETITEMDATA, CB_SETITEMDATA,    CBS_SORT,
                                        CBS_HASSTRINGS,   TRUE};
constexpr CEntryMessages kListBoxMessages{LB_ADDSTRING,     LB_INSERTSTRING, LB_DELETESTRING,    LB_RESETCONTENT,
                                          LB_GETCOUNT,      LB_GETTEXT,      LB_GETTEXTLEN,      LB_FINDSTRING,
                                          LB_FINDSTRINGEXACT, LB_GETITEMDATA, LB_SETITEMDATA,    LBS_SORT,
                                          LBS_HASSTRINGS,   0};

// Owner-drawn items of combo boxes and list boxes.
class COwnerDrawDelegate final : public QStyledItemDelegate {
 public:
  // Sizes and item data come through functions, so one delegate serves both controls without
  // knowing their classes. It keeps the window's handle rather than a pointer, and paint looks it
  // up each time, so a repaint after the window is gone draws nothing.
  COwnerDrawDelegate(HWND window, UINT type, std::function<QSize(int)> size, std::function<ULONG_PTR(int)> data,
                     QWidget* clientOf, QObject* parent)
      : QStyledItemDelegate(parent), m_window(window), m_type(type), m_size(std::move(size)), m_data(std::move(data)),
        m_clientOf(clientOf) {}
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override { return m_size(index.row()); }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    CWindow* w = Find(m_window);
    if (!w) return;
    UINT state = ((option.state & QStyle::State_Selected) ? ODS_SELECTED : 0) |
                 ((option.state & QStyle::State_HasFocus) ? ODS_FOCUS : 0) |
                 ((option.state & QStyle::State_Enabled) ? 0 : ODS_DISABLED);
    // Rows of a list box are given in viewport coordinates and converted to the control's for the
    // parent. The combo box passes no viewport, as its rows lie in the popup, outside the control;
    // its rectangle is used as it stands.
    QRect client = m_clientOf ? ToClient(w, m_clientOf, option.rect) : option.rect;
    DrawOwnerItem(w, painter, m_type, index.row(), ODA_DRAWENTIRE, state, option.rect, client, m_data(index.row()));
  }

 private:
  HWND m_window;
  UINT m_type;
  std::function<QSize(int)> m_size;
  std::function<ULONG_PTR(int)> m_data;
  QWidget* m_clientOf;  // the viewport whose coordinates become the control's, or none
};

// Combo boxes.

class CComboWidget final : public QComboBox {
 public:
  CComboWidget(HWND window, QWidget* parent) : QComboBox(parent), m_window(window) {}
  std::function<void()> onDropDown, onCloseUp;
  // When set, paintEvent draws the box and leaves its field to this function. When empty, Qt
  // paints the whole widget.
  std::function<void(QPainter&, const QRect&)> paintField;

  // The notice goes out before the list opens, so the parent can still fill the box while handling
  // it. On closing the order is reversed: the list is hidden by the time the parent hears of it.
  void showPopup() override {
    if (onDropDown) onDropDown();
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    if (onCloseUp) onCloseUp();
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (!paintField) return QComboBox::paintEvent(e);
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // Without text and icon the style draws only frame and arrow, so nothing of Qt's shows under
    // what the owner paints in the field.
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    paintField(p, style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this));
  }

 private:
  HWND m_window;
};

class CComboControl final : public CEntryListControl {
 public:
  CComboControl(CWindow* w, QWidget* parent) : CEntryListControl(w, kComboMessages) {
    m_combo = new CComboWidget(w->handle, parent);
    // The low two bits are a number naming the kind, not separate flags, so they are compared as a
    // whole. Only the two kinds named here get an edit line; the others pick from the list.
    const DWORD kind = Style() & 3;
    m_combo->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    // By default Enter in the edit line would add a row to the widget with no entry in m_entries,
    // and the indexes of the two would drift apart.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setMaxVisibleItems(30);
    if (OwnerDrawn()) {
      auto size = [this](int row) { return QSize(m_combo->width(), ItemHeight(row)); };
      auto data = [this](int row) { return row >= 0 && row < Count() ? m_entries[static_cast<size_t>(row)].data : 0; };
      m_combo->setItemDelegate(new COwnerDrawDelegate(w->handle, ODT_COMBOBOX, size, data, nullptr, m_combo));
      // Paints the closed box's selection field through the parent. ODS_COMBOBOXEDIT tells the
      // parent that this is the field and not a row of the list. With nothing selected the index
      // is -1 and the data 0, so the parent has to expect both.
      m_combo->paintField = [this](QPainter& p, const QRect& field) {
        CWindow* win = Find(Handle());
        if (!win) return;
        int current = m_combo->currentIndex();
        UINT state = ODS_COMBOBOXEDIT | (m_combo->hasFocus() ? ODS_SELECTED | ODS_FOCUS : 0) | (m_combo->isEnabled() ? 0 : ODS_DISABLED);
        DrawOwnerItem(win, &p, ODT_COMBOBOX, current, ODA_DRAWENTIRE, state, field, field,
                      current >= 0 ? m_entries[static_cast<size_t>(current)].data : 0);
      };
    }
    // The width is applied after the notice, so a CB_SETDROPPEDWIDTH sent by the parent while it
    // handles CBN_DROPDOWN counts for this very opening.
    m_combo->onDropDown = [this] {
      NotifyParentCommand(m_window, CBN_DROPDOWN);
      if (m_droppedWidth > 0) m_combo->view()->setMinimumWidth(m_droppedWidth);
    };
    m_combo->onCloseUp = [this] { NotifyParentCommand(m_window, CBN_CLOSEUP); };
    // Qt emits activated for the user's choices, even when the same row is picked again, and not
    // for setCurrentIndex, so CB_SETCURSEL sends the parent no CBN_SELCHANGE.
    QObject::connect(m_combo, qOverload<int>(&QComboBox::activated), m_combo, [this](int) {
      if (!m_quiet) NotifyParentCommand(m_window, CBN_SELCHANGE);
    });
    if (QLineEdit* edit = m_combo->lineEdit()) {
      // textEdited follows typing, not setText, so WM_SETTEXT does not come back as an edit. The
      // second notice is sent only if the window outlived the first.
      QObject::connect(edit, &QLineEdit::textEdited, edit, [this](const QString&) {
        NotifyParentCommand(m_window, CBN_EDITUPDATE);
        if (Find(Handle())) NotifyParentCommand(m_window, CBN_EDITCHANGE);
      });
    }
  }

  QWidget* Widget() const { return m_combo; }
  std::vector<QWidget*> InputWidgets() override {
    std::vector<QWidget*> w{m_combo};
    if (m_combo->lineEdit()) w.push_back(m_combo->lineEdit());
    return w;
  }
  WORD FocusCode(bool gained) const override { return gained ? CBN_SETFOCUS : CBN_KILLFOCUS; }
  // The window's height is the dropped-down list's; the widget shows the selection field.
  QRect PlaceFor(const QRect& r) override {
    m_droppedHeight = r.height();
    // The field is 6 pixels higher than the height the program set: 20 gives a widget of 26, and
    // CB_GETITEMHEIGHT takes the same 6 off again. Only CBS_SIMPLE uses the full height of the
    // window.
    int field = m_fieldHeight > 0 ? m_fieldHeight + 6 : m_combo->sizeHint().height();
    return QRect(r.topLeft(), QSize(r.width(), (Style() & 3) == CBS_SIMPLE ? r.height() : field));
  }

  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (LRESULT result = 0; EntryMessage(message, wParam, lParam, &result)) return result;
    switch (message) {
      case CB_GETCURSEL:
        return m_combo->currentIndex();
      case CB_SETCURSEL: {
        int index = static_cast<int>(static_cast<LONG>(wParam));
        CQuiet quiet(m_quiet);
        QSignalBlocker block(m_combo);
        // An index outside the list clears the selection and answers CB_ERR. That includes -1, the
        // usual way to ask for no selection, so CB_ERR does not mean here that nothing was done.
        if (index < 0 || index >= Count()) {
          m_combo->setCurrentIndex(-1);
          m_combo->update();
          return CB_ERR;
        }
        m_combo->setCurrentIndex(index);
        m_combo->update();
        return index;
      }
      case CB_SELECTSTRING: {
        // Looks for a beginning, not a whole text, starting behind the entry in wParam. A miss
        // leaves the current selection alone and answers -1.
        LRESULT found = FindEntry(m_entries, static_cast<int>(static_cast<LONG>(wParam)), TextOf(lParam), false);
        if (found >= 0) Proc(CB_SETCURSEL, static_cast<WPARAM>(found), 0);
        return found;
      }
      case CB_SETITEMHEIGHT: {
        int index = static_cast<int>(static_cast<LONG>(wParam));
        // An index of -1 means the selection field. Other indexes set one row when heights are
        // variable; otherwise they set the height shared by all rows, whatever the index.
        if (index < 0) {
          m_fieldHeight = static_cast<int>(lParam);
          m_combo->setFixedHeight(m_fieldHeight + 6);
        } else if (Style() & CBS_OWNERDRAWVARIABLE) {
          if (index >= Count()) return CB_ERR;
          m_entries[static_cast<size_t>(index)].height = static_cast<int>(lParam);
        } else {
          m_itemHeight = static_cast<int>(lParam);
        }
        m_combo->update();
        return 0;
      }
      case CB_GETITEMHEIGHT: {
        int index = static_cast<int>(static_cast<LONG>(wParam));
        if (index < 0) return m_fieldHeight > 0 ? m_fieldHeight : m_combo->height() - 6;
        return ItemHeight(index);
      }
      case CB_SHOWDROPDOWN:
        if (wParam)
          m_combo->showPopup();
        else
          m_combo->hidePopup();
        return TRUE;
      case CB_GETDROPPEDSTATE:
        return m_combo->view()->isVisible() ? TRUE : FALSE;
      case CB_SETDROPPEDWIDTH:
        m_droppedWidth = static_cast<int>(wParam);
        return std::max(m_droppedWidth, m_combo->width());
      case CB_GETDROPPEDWIDTH:
        return std::max(m_droppedWidth, m_combo->width());
      case CB_LIMITTEXT:
        // Zero lifts the limit as far as it goes: 32767 is the length a QLineEdit allows by
        // default.
        if (QLineEdit* e = m_combo->lineEdit()) e->setMaxLength(wParam ? static_cast<int>(wParam) : 32767);
        return TRUE;
      case CB_GETEDITSEL: {
        QLineEdit* e = m_combo->lineEdit();
        // Without a selection both ends are the cursor's position, so a cursor behind the third
        // character answers 3 and 3. Both pointers may be null, as the return value packs the same
        // two numbers into its low and high words.
        int start = e ? (e->hasSelectedText() ? e->selectionStart() : e->cursorPosition()) : 0;
        int end = e ? (e->hasSelectedText() ? e->selectionEnd() : start) : 0;
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
      }
      case CB_SETEDITSEL: {
        QLineEdit* e = m_combo->lineEdit();
        if (!e) return CB_ERR;
        // The words are read as signed numbers, which makes 0xFFFF a -1. A negative start removes
        // the selection and a negative end means the end of the text: lParam 0xFFFF0000 has start
        // 0 and end -1 and so selects everything.
        int start = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        int end = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
        int length = static_cast<int>(e->text().size());
        if (start < 0) {
          e->deselect();
        } else {
          if (end < 0 || end > length) end = length;
          e->setSelection(start, end - start);
        }
        return TRUE;
      }
      case WM_SETTEXT: {
        // The default handling comes first because the lines below read the text from
        // m_window->title. A box with an edit line shows the text there; one without can only
        // select the entry equal to it, and if there is none, the -1 passed on clears the
        // selection.
        DefWindowProcW(Handle(), message, wParam, lParam);
        if (QLineEdit* e = m_combo->lineEdit()) {
          QSignalBlocker block(e);
          e->setText(m_window->title);
          return TRUE;
        }
        LRESULT found = FindEntry(m_entries, -1, m_window->title, true);
        Proc(CB_SETCURSEL, static_cast<WPARAM>(found), 0);
        return found >= 0 ? TRUE : CB_ERR;
      }
      case WM_GETTEXT:
        return CopyText(CurrentText(), reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
      case WM_GETTEXTLENGTH:
        return CurrentText().size();
      default:
        return Default(message, wParam, lParam);
    }
  }

 private:
  bool OwnerDrawn() const override { return (Style() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
  void InsertRow(int index, const QString& text) override {
    QSignalBlocker block(m_combo);
    // Qt selects the first item of an empty box; the system leaves the box without a selection.
    const bool none = m_combo->currentIndex() < 0;
    m_combo->insertItem(index, text);
    if (none) m_combo->setCurrentIndex(-1);
  }
  void RemoveRow(int index) override { m_combo->removeItem(index); }
  void ClearRows() override { m_combo->clear(); }
  // Reads the entry and not the widget's row, whose text is empty for owner-drawn items. With an
  // edit line, what the user typed counts, whether or not it matches an entry.
  QString CurrentText() const {
    if (QLineEdit* e = m_combo->lineEdit()) return e->text();
    int i = m_combo->currentIndex();
    return i >= 0 && i < Count() ? m_entries[static_cast<size_t>(i)].text : QString();
  }
  // With variable heights each row is measured once, by the parent, and a row outside the list
  // counts as 16. Otherwise one height serves all rows, taken on first need: from the parent when
  // owner-drawn, else from the font, so a font 15 pixels high gives 17.
  int ItemHeight(int row) {
    if (Style() & CBS_OWNERDRAWVARIABLE) {
      if (row < 0 || row >= Count()) return 16;
      CEntry& e = m_entries[static_cast<size_t>(row)];
      if (e.height < 0) e.height = static_cast<int>(MeasureOwnerItem(m_window, ODT_COMBOBOX, row, e.data, 16));
      return e.height;
    }
    if (m_itemHeight < 0) {
      m_itemHeight = OwnerDrawn() ? static_cast<int>(MeasureOwnerItem(m_window, ODT_COMBOBOX, 0, 0, 16))
                                  : m_combo->fontMetrics().height() + 2;
    }
    return m_itemHeight;
  }

  CComboWidget* m_combo;
  int m_itemHeight = -1;
  int m_fieldHeight = -1;
  int m_droppedWidth = 0;
  int m_droppedHeight = 0;
};

// List boxes.

class CListBoxControl final : public CEntryListControl {
 public:
  CListBoxControl(CWindow* w, QWidget* parent) : CEntryListControl(w, kListBoxMessages) {
    m_list = new QListWidget(parent);
    m_list->setFrameShape((Style() & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel : QFrame::NoFrame);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The styles may be combined, and the first match wins: LBS_NOSEL beats both others, and
    // LBS_EXTENDEDSEL beats LBS_MULTIPLESEL.
    m_list->setSelectionMode((Style() & LBS_NOSEL)          ? QAbstractItemView::NoSelection
                             : (Style() & LBS_EXTENDEDSEL)  ? QAbstractItemView::ExtendedSelection
                             : (Style() & LBS_MULTIPLESEL)  ? QAbstractItemView::MultiSelection
                                                            : QAbstractItemView::SingleSelection);
    // Items run down a column and go on in the next one when the height is used up; Adjust
    // arranges them anew when the size changes. Columns grow sideways, so the vertical scroll bar
    // below stays off even with WS_VSCROLL.
    if (Style() & LBS_MULTICOLUMN) {
      m_list->setFlow(QListView::TopToBottom);
      m_list->setWrapping(true);
      m_list->setResizeMode(QListView::Adjust);
    }
    m_list->setVerticalScrollBarPolicy((Style() & WS_VSCROLL) && !(Style() & LBS_MULTICOLUMN) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy((Style() & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Uniform sizes let Qt measure one row and use it for the rest, which would give wrong places
    // when rows differ in height.
    m_list->setUniformItemSizes(!(Style() & LBS_OWNERDRAWVARIABLE));
    auto size = [this](int row) {
      // A column is 100 pixels wide until LB_SETCOLUMNWIDTH gives a positive width. In a
      // single-column box an item fills the viewport, however wide that is at the moment.
      int width = (Style() & LBS_MULTICOLUMN) ? (m_columnWidth > 0 ? m_columnWidth : 100) : m_list->viewport()->width();
      return QSize(width, ItemHeight(row));
    };
    auto data = [this](int row) { return row >= 0 && row < Count() ? m_entries[static_cast<size_t>(row)].data : 0; };
    if (OwnerDrawn())
      m_list->setItemDelegate(new COwnerDrawDelegate(w->handle, ODT_LISTBOX, size, data, m_list->viewport(), m_list));
    // Two conditions keep the parent from hearing too much: changes made under m_quiet are not the
    // user's, and a box without LBS_NOTIFY reports no selection changes.
    QObject::connect(m_list, &QListWidget::itemSelectionChanged, m_list, [this] {
      if (!m_quiet && (Style() & LBS_NOTIFY)) NotifyParentCommand(m_window, LBN_SELCHANGE);
    });
    QObject::connect(m_list, &QListWidget::itemDoubleClicked, m_list, [this](QListWidgetItem*) {
      if (Style() & LBS_NOTIFY) NotifyParentCommand(m_window, LBN_DBLCLK);
    });
  }

  QWidget* Widget() const { return m_list; }
  std::vector<QWidget*> InputWidgets() override { return {m_list, m_list->viewport()}; }
  WORD FocusCode(bool gained) const override {
    if (!(Style() & LBS_NOTIFY)) return 0;
    return gained ? LBN_SETFOCUS : LBN_KILLFOCUS;
  }

  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (LRESULT result = 0; EntryMessage(message, wParam, lParam, &result)) return result;
    switch (message) {
      case LB_GETCURSEL: {
        // In Qt the current row can exist without being selected, as after LB_SETCURSEL with -1,
        // so a single-selection box asks for the selected item. In the other modes several rows
        // may be selected, and the current row is the answer.
        if (m_list->selectionMode() == QAbstractItemView::SingleSelection) {
          auto selected = m_list->selectedItems();
          return selected.isEmpty() ? LB_ERR : m_list->row(selected.front());
        }
        return m_list->currentRow();
      }
      case LB_SETCURSEL: {
        int index = static_cast<int>(static_cast<LONG>(wParam));
        CQuiet quiet(m_quiet);
        // Clearing comes before the range check, so a bad index also drops the old selection. A
        // negative index is a request for no selection and answers 0, while one at or beyond
        // Count() answers LB_ERR.
        m_list->clearSelection();
        if (index < 0 || index >= Count()) return index < 0 ? 0 : LB_ERR;
        m_list->setCurrentRow(index);
        m_list->item(index)->setSelected(true);
        m_list->scrollToItem(m_list->item(index));
        return index;
      }
      case LB_GETSEL: {
        int index = static_cast<int>(wParam);
        return index < 0 || index >= Count() ? LB_ERR : (m_list->item(index)->isSelected() ? 1 : 0);
      }
      case LB_SETSEL: {
        // Here the index is in lParam and wParam says whether to select or deselect. A negative
        // index applies that to every item.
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
      case LB_GETSELCOUNT:
        return m_list->selectedItems().size();
      case LB_GETSELITEMS: {
        auto* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        // wParam is the room in the caller's array. With rows 2, 5 and 7 selected and room for
        // two, it writes 2 and 5 and answers 2; the caller must provide a valid array whenever
        // there is something to write.
        for (int i = 0; i < Count() && n < static_cast<int>(wParam); ++i)
          if (m_list->item(i)->isSelected()) out[n++] = i;
        return n;
      }
      case LB_GETITEMRECT: {
        int index = static_cast<int>(wParam);
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || index < 0 || index >= Count()) return LB_ERR;
        // Qt puts off its layout until it is needed, so it is forced here; otherwise a rectangle
        // asked for right after an insertion could be out of date.
        m_list->doItemsLayout();
        *r = ToRECT(ToClient(m_window, m_list->viewport(), m_list->visualItemRect(m_list->item(index))));
        return 1;
      }
      case LB_ITEMFROMPOINT: {
        // Answers two things in one number: the row in the low word and, in the high word, whether
        // the point missed. Below the last of 5 items the words are 4 and 1. An empty box gives
        // row 0 with the same 1.
        QPoint p = m_list->viewport()->mapFrom(m_list, QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        QListWidgetItem* item = m_list->itemAt(p);
        if (item) return MAKELONG(static_cast<WORD>(m_list->row(item)), 0);
        return MAKELONG(static_cast<WORD>(std::max(0, Count() - 1)), 1);
      }
      case LB_GETTOPINDEX: {
        // Takes the item just inside the upper left corner as the top one, and row 0 when there is
        // none.
        QListWidgetItem* item = m_list->itemAt(QPoint(1, 1));
        return item ? m_list->row(item) : 0;
      }
      case LB_SETTOPINDEX: {
        int index = static_cast<int>(wParam);
        if (index < 0 || index >= Count()) return LB_ERR;
        m_list->scrollToItem(m_list->item(index), QAbstractItemView::PositionAtTop);
        return 0;
      }
      case LB_GETITEMHEIGHT:
        return ItemHeight(static_cast<int>(wParam));
      case LB_SETITEMHEIGHT: {
        int index = static_cast<int>(wParam);
        // With variable heights the height goes to the one row and the index must exist; otherwise
        // it is shared and the index plays no part. Either way the rows must be placed anew, as Qt
        // has already measured them.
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
      default:
        return Default(message, wParam, lParam);
    }
  }

 private:
  bool OwnerDrawn() const override { return (Style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
  void InsertRow(int index, const QString& text) override {
    m_list->insertItem(index, text);
    if (Style() & LBS_MULTICOLUMN) Relayout();
  }
  // takeItem gives the item up to the caller, so without the delete each removed row would leak.
  void RemoveRow(int index) override { delete m_list->takeItem(index); }
  void ClearRows() override { m_list->clear(); }
  void Relayout() {
    // In several columns all cells have one size, the column width by the height of row 0, so
    // single heights do not show there. An empty box with variable heights uses the 16 that
    // ItemHeight gives for a missing row.
    if (Style() & LBS_MULTICOLUMN) m_list->setGridSize(QSize(m_columnWidth > 0 ? m_columnWidth : 100, ItemHeight(0)));
    m_list->doItemsLayout();
    m_list->viewport()->update();
  }
  // Works as in the combo box: variable rows are measured one by one and remembered in their
  // entry, others share m_itemHeight, where -1 means not measured yet.
  int ItemHeight(int row) {
    if (Style() & LBS_OWNERDRAWVARIABLE) {
      if (row < 0 || row >= Count()) return 16;
      CEntry& e = m_entries[static_cast<size_t>(row)];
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

// List views.

class CDragTree final : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;
  std::function<void()> onStartDrag;

 protected:
  // Replaces Qt's own drag, which would carry the view's items as data. Only the callback runs,
  // and what a drag does is left to the parent that gets the notice.
  void startDrag(Qt::DropActions) override {
    if (onStartDrag) onStartDrag();
  }
};

class CDragList final : public QListWidget {
 public:
  using QListWidget::QListWidget;
  std::function<void()> onStartDrag;

 protected:
  void startDrag(Qt::DropActions) override {
    if (onStartDrag) onStartDrag();
  }
};

// One row as the program knows it, from which Rebuild can fill the view at any time. texts[0] is
// the item's own text and texts[i] belongs to column i. The vector may be shorter or longer than
// the list of columns, so reads go through TextAt, which gives an empty text outside it.
struct CLvItem {
  std::vector<QString> texts;
  int image = -1;
  LPARAM param = 0;
  UINT state = 0;
};

struct CLvColumn {
  QString text;
  int width = 50;
  int format = LVCFMT_LEFT;
};

// hdr has to stay first, because WM_NOTIFY passes the address and its receiver reads it as an
// NMHDR before it knows which structure it holds.
struct NMHEADERW {
  NMHDR hdr;
  int iItem = 0;
  int iButton = 0;
  void* pitem = nullptr;
};

class CListViewControl final : public CControlBase {
 public:
  CListViewControl(CWindow* w, QWidget* parent) : CControlBase(w) {
    const bool framed = (Style() & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE);
    // Only the report style has columns and a header, so it gets a tree widget and the other
    // styles a list widget. Exactly one of m_tree and m_list is set from here on; m_view points to
    // the same widget for what both can do.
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
      QObject::connect(tree->header(), &QHeaderView::sectionResized, tree, [this](int column, int, int width) {
        // Rebuild and LVM_SETCOLUMNWIDTH also resize sections, but under m_quiet. A width the user
        // dragged is stored in m_columns, because the next Rebuild would otherwise put the old one
        // back.
        if (m_quiet) return;
        if (column < static_cast<int>(m_columns.size())) m_columns[static_cast<size_t>(column)].width = width;
        NMHEADERW n;
        n.hdr.hwndFrom = Handle();
        n.hdr.code = HDN_ITEMCHANGEDW;
        n.iItem = column;
        // Sent to the list view itself and not to its parent: in Win32 the header is a child of
        // the list view, and its notices arrive there.
        SendMessageW(Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
      });
      m_view = tree;
      m_tree = tree;
    } else {
      auto* list = new CDragList(parent);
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
    m_view->setSelectionMode((Style() & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    m_view->setDragEnabled(true);
    // Selection and current row change by separate signals, yet both lead to one routine. It
    // compares against the stored states and reports only differences, so a click that raises both
    // signals is not reported twice.
    QObject::connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, m_view, [this] { SelectionFromView(); });
    QObject::connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, m_view, [this] { SelectionFromView(); });
    QObject::connect(m_view, &QAbstractItemView::clicked, m_view, [this](const QModelIndex& i) { Activate(NM_CLICK, i.row()); });
    QObject::connect(m_view, &QAbstractItemView::doubleClicked, m_view, [this](const QModelIndex& i) { Activate(NM_DBLCLK, i.row()); });
  }

  QWidget* Widget() const { return m_view; }
  std::vector<QWidget*> InputWidgets() override { return {m_view, m_view->viewport()}; }

  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case LVM_INSERTCOLUMNW: {
        auto* c = reinterpret_cast<const LVCOLUMNW*>(lParam);
        if (!c) return -1;
        // An index beyond the last column appends, and a negative one inserts at the front; the
        // answer is the index really used.
        int index = std::clamp(static_cast<int>(wParam), 0, static_cast<int>(m_columns.size()));
        CLvColumn column;
        if (c->mask & LVCF_TEXT) column.text = platform::QStr(c->pszText);
        if (c->mask & LVCF_WIDTH) column.width = c->cx;
        if (c->mask & LVCF_FMT) column.format = c->fmt;
        m_columns.insert(m_columns.begin() + index, column);
        // Moves the texts from this column on one place to the right, so they stay under their
        // headings. Items with fewer texts have nothing there to move.
        for (CLvItem& item : m_items)
          if (item.texts.size() > static_cast<size_t>(index)) item.texts.insert(item.texts.begin() + index, QString());
        Rebuild();
        return index;
      }
      case LVM_SETCOLUMNW: {
        auto* c = reinterpret_cast<const LVCOLUMNW*>(lParam);
        // Kept unsigned, so a -1 becomes a huge number and fails the one test against the size.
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
        for (CLvItem& item : m_items)
          if (item.texts.size() > index) item.texts.erase(item.texts.begin() + static_cast<std::ptrdiff_t>(index));
        Rebuild();
        return TRUE;
      }
      case LVM_SETCOLUMNWIDTH: {
        size_t index = wParam;
        if (m_tree && index >= m_columns.size()) return FALSE;
        int width = static_cast<int>(static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))));
        if (m_tree) {
          CQuiet quiet(m_quiet);
          // A negative width asks for one that fits the contents. Qt works it out, and the result
          // is read back so that m_columns holds a real width for the next Rebuild. Outside the
          // report style nothing is changed and the answer is still TRUE.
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
        int index = std::clamp(item->iItem, 0, Count());
        CLvItem e;
        // One text at least, even without columns, since the views without a header show texts[0].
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
        // The old state is kept for the notice, which names both. Changes to text, image or param
        // alone send no LVN_ITEMCHANGED.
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
        // The item grows to reach the subitem, so texts may be set for a column that is not there
        // yet; they show once it is added.
        if (e.texts.size() <= static_cast<size_t>(item->iSubItem)) e.texts.resize(static_cast<size_t>(item->iSubItem) + 1);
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
        m_items.erase(m_items.begin() + index);
        Rebuild();
        return TRUE;
      }
      case LVM_DELETEALLITEMS:
        m_items.clear();
        Rebuild();
        return TRUE;
      case LVM_GETITEMCOUNT:
        return Count();
      case LVM_GETSELECTEDCOUNT:
        return std::count_if(m_items.begin(), m_items.end(), [](const CLvItem& e) { return (e.state & LVIS_SELECTED) != 0; });
      case LVM_GETNEXTITEM: {
        int start = static_cast<int>(static_cast<LONG>(wParam));
        // The search starts behind the given row, so -1 begins at row 0 and a loop can pass back
        // the last answer. An item must have all the bits asked for; with none set, the next row
        // matches whatever its state.
        UINT flags = static_cast<UINT>(lParam) & (LVNI_SELECTED | LVNI_FOCUSED);
        for (int i = std::max(0, start + 1); i < Count(); ++i)
          if ((m_items[static_cast<size_t>(i)].state & flags) == flags) return i;
        return -1;
      }
      case LVM_SETITEMSTATE: {
        auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (!item) return FALSE;
        int index = static_cast<int>(static_cast<LONG>(wParam));
        for (int i = 0; i < Count(); ++i) {
          // A negative index applies the change to every row, and each row that really changes is
          // reported on its own.
          if (index >= 0 && i != index) continue;
          CLvItem& e = m_items[static_cast<size_t>(i)];
          UINT old = e.state;
          // Only bits named in stateMask change. With stateMask LVIS_SELECTED and state 0, an item
          // that is selected and focused loses its selection and keeps the focus.
          e.state = (e.state & ~item->stateMask) | (item->state & item->stateMask);
          if (old != e.state) {
            SelectionToView();
            ChangedState(i, old);
          }
        }
        return TRUE;
      }
      case LVM_GETITEMSTATE: {
        int index = static_cast<int>(wParam);
        return index < 0 || index >= Count() ? 0 : m_items[static_cast<size_t>(index)].state & static_cast<UINT>(lParam);
      }
      case LVM_SETIMAGELIST: {
        // The replaced list goes back to the caller. No image list is freed by this control, so
        // each remains its creator's to destroy.
        HIMAGELIST old = wParam == LVSIL_SMALL ? std::exchange(m_small, reinterpret_cast<HIMAGELIST>(lParam))
                                               : std::exchange(m_normal, reinterpret_cast<HIMAGELIST>(lParam));
        Rebuild();
        return reinterpret_cast<LRESULT>(old);
      }
      case LVM_SORTITEMS: {
        auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
        if (!compare) return FALSE;
        // The callback gets the params of two items, not their rows, and wParam unchanged as its
        // third argument. Equal items keep their order. Its answers must be consistent, because
        // std::stable_sort requires a proper ordering.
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
        // visualRect covers a single cell, so in the report style the cells of the other columns
        // are joined to it to give the whole row.
        QRect rect = m_view->visualRect(ModelIndex(index));
        if (m_tree)
          for (int c = 1; c < m_tree->columnCount(); ++c) rect |= m_tree->visualRect(m_tree->model()->index(index, c));
        *r = ToRECT(ToClient(m_window, m_view->viewport(), rect));
        return TRUE;
      }
      case LVM_HITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info) return -1;
        // The point counts from the control's corner, but a report's viewport starts below the
        // header; without mapFrom the hit would be off by the header's height.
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
        // The parent hears of the key first and may close the window in response, so the default
        // handling runs only if the handle is still known. WM_RBUTTONUP below does the same.
        return Find(Handle()) ? Default(message, wParam, lParam) : 0;
      }
      case WM_RBUTTONUP: {
        QModelIndex at = m_view->indexAt(m_view->viewport()->mapFrom(m_view, QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))));
        Activate(NM_RCLICK, at.isValid() ? at.row() : -1);
        return Find(Handle()) ? Default(message, wParam, lParam) : 0;
      }
      default:
        return Default(message, wParam, lParam);
    }
  }

  WORD FocusCode(bool) const override { return 0; }

 private:
  int Count() const { return static_cast<int>(m_items.size()); }
  static QString TextAt(const CLvItem& e, int sub) {
    return sub >= 0 && static_cast<size_t>(sub) < e.texts.size() ? e.texts[static_cast<size_t>(sub)] : QString();
  }
  // Copies only what the mask names and leaves the rest of the item as it was, so it serves new
  // items and changes alike. A negative subitem counts as 0.
  void Apply(CLvItem& e, const LVITEMW& item) {
    if (item.mask & LVIF_TEXT) {
      if (e.texts.size() <= static_cast<size_t>(std::max(0, item.iSubItem))) e.texts.resize(static_cast<size_t>(std::max(0, item.iSubItem)) + 1);
      e.texts[static_cast<size_t>(std::max(0, item.iSubItem))] = platform::QStr(item.pszText);
    }
    if (item.mask & LVIF_IMAGE) e.image = item.iImage;
    if (item.mask & LVIF_PARAM) e.param = item.lParam;
    if (item.mask & LVIF_STATE) e.state = (e.state & ~item.stateMask) | (item.state & item.stateMask);
  }
  QModelIndex ModelIndex(int row) const { return m_view->model()->index(row, 0); }
  QIcon IconOf(const CLvItem& e) const {
    // The small list is preferred in every view style, and the normal one is used only when no
    // small one was set.
    HIMAGELIST list = m_small ? m_small : m_normal;
    QImage image = platform::ui::ImageListImage(list, e.image);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
  }
  // Brings one row of the view in line with its item; the row must exist already, otherwise
  // nothing happens. A column the item has no text for is shown empty, which also wipes what stood
  // there before.
  void ShowItem(int row) {
    const CLvItem& e = m_items[static_cast<size_t>(row)];
    if (m_tree) {
      QTreeWidgetItem* item = m_tree->topLevelItem(row);
      if (!item) return;
      for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
        item->setText(c, TextAt(e, c));
        // The alignment is a number in the low two bits; other format flags must be masked off
        // before comparing.
        int f = m_columns[static_cast<size_t>(c)].format & 3;
        item->setTextAlignment(c, (f == LVCFMT_RIGHT ? Qt::AlignRight : f == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
      }
      item->setIcon(0, IconOf(e));
    } else if (QListWidgetItem* item = m_list->item(row)) {
      item->setText(TextAt(e, 0));
      item->setIcon(IconOf(e));
    }
  }
  void Rebuild() {
    // Clearing the view changes its selection. Without the quiet, SelectionFromView would take
    // that for the user's doing and erase the selected bits in m_items, which SelectionToView
    // needs at the end to restore them.
    CQuiet quiet(m_quiet);
    if (m_tree) {
      m_tree->clear();
      // Rows need at least one column to show a text, so there is one even before the program adds
      // any. The columns are in place before the rows, and the rows before ShowItem fills them.
      m_tree->setColumnCount(std::max<int>(1, static_cast<int>(m_columns.size())));
      QStringList labels;
      for (const CLvColumn& c : m_columns) labels << c.text;
      m_tree->setHeaderLabels(labels);
      for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) m_tree->setColumnWidth(c, m_columns[static_cast<size_t>(c)].width);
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
    SelectionToView();
  }
  void SelectionToView() {
    CQuiet quiet(m_quiet);
    QItemSelectionModel* model = m_view->selectionModel();
    QItemSelection selection;
    for (int i = 0; i < Count(); ++i)
      if (m_items[static_cast<size_t>(i)].state & LVIS_SELECTED) selection.select(ModelIndex(i), ModelIndex(i));
    // The whole selection is replaced in one step, and Rows extends it across all columns. The
    // focused row is set afterwards with NoUpdate, as moving the current index would otherwise be
    // free to change the selection again.
    model->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    for (int i = 0; i < Count(); ++i)
      if (m_items[static_cast<size_t>(i)].state & LVIS_FOCUSED) model->setCurrentIndex(ModelIndex(i), QItemSelectionModel::NoUpdate);
  }
  // The user changed the selection: every item whose state changed is reported.
  void SelectionFromView() {
    if (m_quiet) return;
    QItemSelectionModel* model = m_view->selectionModel();
    for (int i = 0; i < Count(); ++i) {
      CLvItem& e = m_items[static_cast<size_t>(i)];
      UINT old = e.state;
      // Starts from the stored state and works out only the selected and focused bits anew, so the
      // program's other state bits survive a click.
      UINT state = e.state & ~(LVIS_SELECTED | LVIS_FOCUSED);
      if (model->isRowSelected(i, QModelIndex())) state |= LVIS_SELECTED;
      if (model->currentIndex().isValid() && model->currentIndex().row() == i) state |= LVIS_FOCUSED;
      if (state == old) continue;
      e.state = state;
      ChangedState(i, old);
      // The notice just sent may have ended the window; the loop must not touch m_items again in
      // that case.
      if (!Find(Handle())) return;
    }
  }
  // Reads the new state from m_items, so callers store it first and pass the old one along.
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
  // The row is the current one at the start of the drag, or -1 when there is none.
  void BeginDrag() {
    QModelIndex current = m_view->currentIndex();
    NMLISTVIEW n;
    n.hdr.code = LVN_BEGINDRAG;
    n.iItem = current.isValid() ? current.row() : -1;
    NotifyParent(m_window, &n.hdr);
  }

  QAbstractItemView* m_view = nullptr;
  CDragTree* m_tree = nullptr;
  CDragList* m_list = nullptr;
  std::vector<CLvColumn> m_columns;
  std::vector<CLvItem> m_items;
  HIMAGELIST m_small = nullptr;
  HIMAGELIST m_normal = nullptr;
  int m_quiet = 0;
};

// Tree views.

struct CTvNode {
  // The address of the node is the HTREEITEM the program holds, so a node must not move during its
  // life; that is why each is allocated on its own.
  QTreeWidgetItem* item = nullptr;
  LPARAM param = 0;
  int image = 0;
  int selectedImage = 0;
  UINT state = 0;
  // The program's word that the item has children, used while none have been inserted. Once there
  // are real ones, Fill answers from them.
  int children = 0;
};

class CTreeViewControl final : public CControlBase {
 public:
  CTreeViewControl(CWindow* w, QWidget* parent) : CControlBase(w) {
    m_tree = new CDragTree(parent);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setRootIsDecorated((Style() & TVS_LINESATROOT) != 0);
    m_tree->setFrameShape((Style() & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel : QFrame::NoFrame);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setDragEnabled(!(Style() & TVS_DISABLEDRAGDROP));
    m_tree->onStartDrag = [this] { Notify(TVN_BEGINDRAGW, nullptr, NodeOf(m_tree->currentItem()), TVC_UNKNOWN); };
    QObject::connect(m_tree, &QTreeWidget::currentItemChanged, m_tree, [this](QTreeWidgetItem* now, QTreeWidgetItem* before) {
      if (m_quiet) return;
      Selected(NodeOf(now), NodeOf(before), Cause());
    });
    QObject::connect(m_tree, &QTreeWidget::itemExpanded, m_tree, [this](QTreeWidgetItem* item) { Expanded(item, true); });
    QObject::connect(m_tree, &QTreeWidget::itemCollapsed, m_tree, [this](QTreeWidgetItem* item) { Expanded(item, false); });
    QObject::connect(m_tree, &QTreeWidget::itemClicked, m_tree, [this] { Plain(NM_CLICK); });
    QObject::connect(m_tree, &QTreeWidget::itemDoubleClicked, m_tree, [this] { Plain(NM_DBLCLK); });
  }
  // Only the nodes belong to the control. The Qt items are the tree widget's, which deletes them
  // itself.
  ~CTreeViewControl() override {
    for (auto& [item, node] : m_nodes) delete node;
  }

  QWidget* Widget() const { return m_tree; }
  std::vector<QWidget*> InputWidgets() override { return {m_tree, m_tree->viewport()}; }

  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case TVM_INSERTITEMW:
        return reinterpret_cast<LRESULT>(Insert(reinterpret_cast<const TVINSERTSTRUCTW*>(lParam)));
      case TVM_DELETEITEM: {
        auto h = reinterpret_cast<HTREEITEM>(lParam);
        CQuiet quiet(m_quiet);
        // No handle and TVI_ROOT both mean everything. The map is emptied before the widget, so a
        // signal raised by clear() finds no node that has just been deleted.
        if (!h || h == TVI_ROOT) {
          for (auto& [item, node] : m_nodes) delete node;
          m_nodes.clear();
          m_tree->clear();
          m_dropHilite = nullptr;
          return TRUE;
        }
        CTvNode* node = Valid(h);
        if (!node) return FALSE;
        QTreeWidgetItem* item = node->item;
        // Forget walks the item's children to free their nodes, so it has to come before the
        // delete, which takes the child items along.
        Forget(item);
        delete item;
        return TRUE;
      }
      case TVM_EXPAND: {
        CTvNode* node = Valid(reinterpret_cast<HTREEITEM>(lParam));
        if (!node) return FALSE;
        CQuiet quiet(m_quiet);
        // The action is the number in the low two bits. TVE_TOGGLE goes by what the widget shows
        // at the moment. Because of the quiet, the program gets no expanding notices for what it
        // asked for itself.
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
          // The old target loses its mark before the new one gets it, so at most one item is
          // marked. A null or unknown handle only takes the mark away. The selection is not
          // touched.
          if (CTvNode* old = Valid(m_dropHilite)) {
            old->state &= ~TVIS_DROPHILITED;
            old->item->setBackground(0, QBrush());
          }
          m_dropHilite = node ? NodeHandle(node) : nullptr;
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
        // Selecting the current item again sends no notices. Otherwise the widget is changed
        // quietly and Selected is called once by hand, which lets the cause be TVC_UNKNOWN instead
        // of the input event that happens to be in progress.
        if (node == before) return TRUE;
        {
          CQuiet quiet(m_quiet);
          m_tree->setCurrentItem(node ? node->item : nullptr);
        }
        Selected(node, before, TVC_UNKNOWN);
        return TRUE;
      }
      case TVM_GETITEMW: {
        auto* tv = reinterpret_cast<TVITEMW*>(lParam);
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
      case TVM_GETCOUNT:
        return static_cast<LRESULT>(m_nodes.size());
      case TVM_SETIMAGELIST: {
        HIMAGELIST old = std::exchange(m_images, reinterpret_cast<HIMAGELIST>(lParam));
        int cx, cy;
        if (ImageList_GetIconSize(m_images, &cx, &cy)) m_tree->setIconSize(QSize(cx, cy));
        for (auto& [item, node] : m_nodes) ShowIcon(node);
        return reinterpret_cast<LRESULT>(old);
      }
      case TVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        // By the rules of this message the item's handle comes in the first bytes of the RECT that
        // receives the answer, so it must be read before the rectangle is written.
        CTvNode* node = r ? Valid(*reinterpret_cast<HTREEITEM*>(r)) : nullptr;
        if (!node) return FALSE;
        QRect rect = m_tree->visualItemRect(node->item);
        if (rect.isEmpty()) return FALSE;
        // wParam asks for the text alone. With an icon 16 wide and a text of 40 pixels the left
        // edge moves by 20 and the width is at most 46; without an icon the edge stays.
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
        QPoint p = m_tree->viewport()->mapFrom(m_tree, QPoint(info->pt.x, info->pt.y));
        CTvNode* node = NodeOf(m_tree->itemAt(p));
        info->hItem = node ? NodeHandle(node) : nullptr;
        info->flags = node ? TVHT_ONITEMLABEL : TVHT_NOWHERE;
        return reinterpret_cast<LRESULT>(info->hItem);
      }
      case TVM_ENSUREVISIBLE: {
        CTvNode* node = Valid(reinterpret_cast<HTREEITEM>(lParam));
        if (!node) return FALSE;
        CQuiet quiet(m_quiet);
        // A row inside a closed branch has no place on the screen, so all parents are opened
        // before scrolling, quietly, as the user did not open them.
        for (QTreeWidgetItem* p = node->item->parent(); p; p = p->parent()) p->setExpanded(true);
        m_tree->scrollToItem(node->item);
        return TRUE;
      }
      case WM_KEYDOWN: {
        NMTVKEYDOWN n;
        n.hdr.code = TVN_KEYDOWN;
        n.wVKey = static_cast<WORD>(wParam);
        NotifyParent(m_window, &n.hdr);
        return Find(Handle()) ? Default(message, wParam, lParam) : 0;
      }
      case WM_RBUTTONUP:
        Plain(NM_RCLICK);
        return Find(Handle()) ? Default(message, wParam, lParam) : 0;
      default:
        return Default(message, wParam, lParam);
    }
  }

 private:
  static HTREEITEM NodeHandle(CTvNode* n) { return reinterpret_cast<HTREEITEM>(n); }
  // Looks for the address among the known nodes and does not follow it, so an old handle or a
  // constant such as TVI_FIRST gives null instead of a read from foreign memory. The price is a
  // walk over all nodes on each call.
  CTvNode* Valid(HTREEITEM h) const {
    auto* n = reinterpret_cast<CTvNode*>(h);
    for (auto& [item, node] : m_nodes)
      if (node == n) return n;
    return nullptr;
  }
  CTvNode* NodeOf(QTreeWidgetItem* item) const {
    auto it = m_nodes.find(item);
    return it == m_nodes.end() ? nullptr : it->second;
  }
  // Frees the nodes of the item and of everything below it, children first. The Qt items stay for
  // the caller to delete. A drop target among them is cleared, so m_dropHilite does not keep a
  // freed address.
  void Forget(QTreeWidgetItem* item) {
    for (int i = 0; i < item->childCount(); ++i) Forget(item->child(i));
    auto it = m_nodes.find(item);
    if (it == m_nodes.end()) return;
    if (NodeHandle(it->second) == m_dropHilite) m_dropHilite = nullptr;
    delete it->second;
    m_nodes.erase(it);
  }
  UINT Cause() const {
    // The cause is taken from the Qt event being handled at this moment, so this has to be called
    // from within the signal handler and not later.
    CQtEventContext* c = CurrentQtEvent();
    if (!c || !c->event) return TVC_UNKNOWN;
    QEvent::Type t = c->event->type();
    if (t == QEvent::KeyPress) return TVC_BYKEYBOARD;
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease) return TVC_BYMOUSE;
    return TVC_UNKNOWN;
  }
  void ShowIcon(CTvNode* node) {
    // Selected items may have a picture of their own, so the icon depends on the current item;
    // Selected calls this for the item that lost the selection and for the one that gained it.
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
      // Selected and expanded are taken from the widget, which knows them best, and replace the
      // stored bits. A stateMask of 0 is read as a request for all bits.
      UINT state = node->state & ~(TVIS_SELECTED | TVIS_EXPANDED);
      if (node->item == m_tree->currentItem()) state |= TVIS_SELECTED;
      if (node->item->isExpanded()) state |= TVIS_EXPANDED;
      tv->state = state & (tv->stateMask ? tv->stateMask : 0xFFFFFFFF);
    }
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
      // ShowIndicator draws the expander though nothing has been inserted below, so a parent can
      // add the children only when TVN_ITEMEXPANDINGW tells it that they are wanted.
      node->item->setChildIndicatorPolicy(tv.cChildren ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
    if (tv.mask & TVIF_STATE) {
      node->state = (node->state & ~tv.stateMask) | (tv.state & tv.stateMask);
      QFont f = node->item->font(0);
      f.setBold(node->state & TVIS_BOLD);
      node->item->setFont(0, f);
      // Only when the mask names the bit; a change of, say, the bold bit must not open or close
      // the branch.
      if (tv.stateMask & TVIS_EXPANDED) node->item->setExpanded(node->state & TVIS_EXPANDED);
    }
    ShowIcon(node);
  }
  CTvNode* Insert(const TVINSERTSTRUCTW* in) {
    if (!in) return nullptr;
    CTvNode* parentNode = in->hParent && in->hParent != TVI_ROOT ? Valid(in->hParent) : nullptr;
    // A parent that is given but unknown refuses the insertion, so the item does not turn up at
    // the top level by mistake. No parent and TVI_ROOT both mean the top level.
    if (in->hParent && in->hParent != TVI_ROOT && !parentNode) return nullptr;
    QTreeWidgetItem* parent = parentNode ? parentNode->item : m_tree->invisibleRootItem();
    const QString text = (in->item.mask & TVIF_TEXT) ? platform::QStr(in->item.pszText) : QString();
    // The end is the default and remains for TVI_LAST and for an anchor that is unknown or lies
    // under another parent. TVI_SORT passes over entries that compare lower or equal, so a new
    // text goes behind its equals: b into a, B, c gets index 2.
    int index = parent->childCount();
    if (in->hInsertAfter == TVI_FIRST) {
      index = 0;
    } else if (in->hInsertAfter == TVI_SORT) {
      index = 0;
      while (index < parent->childCount() && QString::compare(parent->child(index)->text(0), text, Qt::CaseInsensitive) <= 0) ++index;
    } else if (CTvNode* after = Valid(in->hInsertAfter); after && after->item->parent() == (parentNode ? parentNode->item : nullptr)) {
      index = parent->indexOfChild(after->item) + 1;
    }
    auto* item = new QTreeWidgetItem();
    auto* node = new CTvNode();
    node->item = item;
    // Entered before the item joins the tree, so a signal raised by the insertion already finds
    // the node. Apply runs only after it, because Qt can expand an item only once it is in a tree.
    m_nodes[item] = node;
    {
      CQuiet quiet(m_quiet);
      parent->insertChild(index, item);
    }
    Apply(node, in->item);
    return node;
  }
  CTvNode* Next(UINT code, CTvNode* node) const {
    QTreeWidgetItem* item = node ? node->item : nullptr;
    QTreeWidgetItem* result = nullptr;
    switch (code) {
      case TVGN_ROOT:
        result = m_tree->topLevelItem(0);
        break;
      case TVGN_CARET:
        result = m_tree->currentItem();
        break;
      case TVGN_DROPHILITE:
        return Valid(m_dropHilite);
      case TVGN_FIRSTVISIBLE:
        result = m_tree->itemAt(QPoint(1, 1));
        break;
      case TVGN_NEXTVISIBLE:
        result = item ? m_tree->itemBelow(item) : nullptr;
        break;
      case TVGN_CHILD:
        // Without an item the first child asked for is that of the root, which is the first
        // top-level item.
        result = item ? item->child(0) : m_tree->topLevelItem(0);
        break;
      case TVGN_PARENT:
        result = item ? item->parent() : nullptr;
        break;
      case TVGN_NEXT:
      case TVGN_PREVIOUS: {
        if (!item) break;
        // Top-level items report no parent, but Qt keeps them under an invisible root, where their
        // neighbours can be found by index like those of other items.
        QTreeWidgetItem* parent = item->parent() ? item->parent() : m_tree->invisibleRootItem();
        int i = parent->indexOfChild(item) + (code == TVGN_NEXT ? 1 : -1);
        result = i >= 0 && i < parent->childCount() ? parent->child(i) : nullptr;
        break;
      }
      default:
        break;
    }
    return NodeOf(result);
  }
  // A missing node leaves the structure as it was created, so a notice about a first selection has
  // no old item and one about an expansion none either.
  void Copy(CTvNode* node, TVITEMW* tv) const {
    if (!node) return;
    tv->hItem = NodeHandle(node);
    tv->mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    tv->lParam = node->param;
    tv->state = node->state;
  }
  LRESULT Notify(UINT code, CTvNode* before, CTvNode* after, UINT action) {
    NMTREEVIEWW n;
    n.hdr.code = code;
    n.action = action;
    Copy(before, &n.itemOld);
    Copy(after, &n.itemNew);
    // The point is where the cursor is now, turned from screen into client coordinates; it is
    // filled in for each notice, not only for a drag.
    GetCursorPos(&n.ptDrag);
    ScreenToClient(Handle(), &n.ptDrag);
    return NotifyParent(m_window, &n.hdr);
  }
  // Runs after the widget has already moved to the new item. If the parent refuses, the old item
  // is made current again, quietly, or the next handler would ask the parent about the way back.
  // When it agrees, both icons are updated before TVN_SELCHANGEDW is sent.
  void Selected(CTvNode* now, CTvNode* before, UINT cause) {
    if (Notify(TVN_SELCHANGINGW, before, now, cause)) {
      // The parent refused the change.
      CQuiet quiet(m_quiet);
      m_tree->setCurrentItem(before ? before->item : nullptr);
      return;
    }
    if (!Find(Handle())) return;
    if (before) ShowIcon(before);
    if (now) ShowIcon(now);
    Notify(TVN_SELCHANGEDW, before, now, cause);
  }
  void Expanded(QTreeWidgetItem* item, bool expanded) {
    CTvNode* node = NodeOf(item);
    if (!node) return;
    // Recorded before the quiet test, so the stored state follows changes made by the program as
    // well; only the notices are left out for those.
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
  // Finds the node for an item that Qt names in a signal, and owns the nodes: whoever removes an
  // entry also deletes its node.
  std::unordered_map<QTreeWidgetItem*, CTvNode*> m_nodes;
  HIMAGELIST m_images = nullptr;
  HTREEITEM m_dropHilite = nullptr;
  int m_quiet = 0;
};

}  // namespace

// The control and its widget have separate owners: the caller gets the control, while the widget,
// created under parent, is deleted by Qt along with that parent.
std::unique_ptr<CControlBase> MakeComboBox(CWindow* w, QWidget* parent, QWidget** widget) {
  auto c = std::make_unique<CComboControl>(w, parent);
  *widget = c->Widget();
  return c;
}

std::unique_ptr<CControlBase> MakeListBox(CWindow* w, QWidget* parent, QWidget** widget) {
  auto c = std::make_unique<CListBoxControl>(w, parent);
  *widget = c->Widget();
  return c;
}

std::unique_ptr<CControlBase> MakeListView(CWindow* w, QWidget* parent, QWidget** widget) {
  auto c = std::make_unique<CListViewControl>(w, parent);
  *widget = c->Widget();
  return c;
}

std::unique_ptr<CControlBase> MakeTreeView(CWindow* w, QWidget* parent, QWidget** widget) {
  auto c = std::make_unique<CTreeViewControl>(w, parent);
  *widget = c->Widget();
  return c;
}

}  // namespace platform::ui::detail
