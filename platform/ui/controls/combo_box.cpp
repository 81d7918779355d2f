// The "COMBOBOX" control: simple, drop-down and drop-down-list boxes, sorted, with item data and
// owner-drawn items, reporting CBN_ notifications; and the CComboBox wrapper.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QStylePainter>

#include "platform/ui/controls/entry_list.h"
#include "platform/win/text.h"

namespace platform::ui::detail {
namespace {

class CComboWidget final : public QComboBox {
 public:
  CComboWidget(HWND window, QWidget* parent) : QComboBox(parent), m_window(window) {}
  std::function<void()> onDropDown, onCloseUp;
  std::function<void(QPainter&, const QRect&)> paintField;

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
    const DWORD kind = Style() & 3;
    m_combo->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setMaxVisibleItems(30);
    if (OwnerDrawn()) {
      auto size = [this](int row) { return QSize(m_combo->width(), ItemHeight(row)); };
      auto data = [this](int row) { return row >= 0 && row < Count() ? m_entries[static_cast<size_t>(row)].data : 0; };
      m_combo->setItemDelegate(new COwnerDrawDelegate(w->handle, ODT_COMBOBOX, size, data, nullptr, m_combo));
      m_combo->paintField = [this](QPainter& p, const QRect& field) {
        CWindow* win = Find(Handle());
        if (!win) return;
        int current = m_combo->currentIndex();
        UINT state = ODS_COMBOBOXEDIT | (m_combo->hasFocus() ? ODS_SELECTED | ODS_FOCUS : 0) |
                     (m_combo->isEnabled() ? 0 : ODS_DISABLED);
        DrawOwnerItem(win, &p, ODT_COMBOBOX, current, ODA_DRAWENTIRE, state, field, field,
                      current >= 0 ? m_entries[static_cast<size_t>(current)].data : 0);
      };
    }
    m_combo->onDropDown = [this] {
      NotifyParentCommand(m_window, CBN_DROPDOWN);
      if (m_droppedWidth > 0) m_combo->view()->setMinimumWidth(m_droppedWidth);
    };
    m_combo->onCloseUp = [this] { NotifyParentCommand(m_window, CBN_CLOSEUP); };
    QObject::connect(m_combo, qOverload<int>(&QComboBox::activated), m_combo, [this](int) {
      if (!m_quiet) NotifyParentCommand(m_window, CBN_SELCHANGE);
    });
    if (QLineEdit* edit = m_combo->lineEdit()) {
      QObject::connect(edit, &QLineEdit::textEdited, edit, [this](const QString&) {
        NotifyParentCommand(m_window, CBN_EDITUPDATE);
        if (Find(Handle())) NotifyParentCommand(m_window, CBN_EDITCHANGE);
      });
    }
  }

  QWidget* Widget() const override { return m_combo; }
  std::vector<QWidget*> InputWidgets() override {
    std::vector<QWidget*> w{m_combo};
    if (m_combo->lineEdit()) w.push_back(m_combo->lineEdit());
    return w;
  }
  WORD FocusCode(bool gained) const override { return gained ? CBN_SETFOCUS : CBN_KILLFOCUS; }
  // The edit field asks the combo box, which passes the request on to its own parent.
  UINT ColorMessage() const override { return m_combo->lineEdit() ? WM_CTLCOLOREDIT : 0; }
  HWND ColorOwner() const override { return Handle(); }
  QWidget* ColorWidget() const override { return m_combo->lineEdit(); }
  // The window's height is the dropped-down list's; the widget shows the selection field.
  QRect PlaceFor(const QRect& r) override {
    m_droppedHeight = r.height();
    int field = m_fieldHeight > 0 ? m_fieldHeight + 6 : m_combo->sizeHint().height();
    return QRect(r.topLeft(), QSize(r.width(), (Style() & 3) == CBS_SIMPLE ? r.height() : field));
  }

  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (LRESULT result = 0; EntryMessage(message, wParam, lParam, &result)) return result;
    switch (message) {
      case CB_GETCURSEL: return m_combo->currentIndex();
      case CB_SETCURSEL: {
        int index = static_cast<int>(static_cast<LONG>(wParam));
        CQuiet quiet(m_quiet);
        QSignalBlocker block(m_combo);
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
        LRESULT found = FindEntry(m_entries, static_cast<int>(static_cast<LONG>(wParam)), TextOf(lParam), false);
        if (found >= 0) Proc(CB_SETCURSEL, static_cast<WPARAM>(found), 0);
        return found;
      }
      case CB_SETITEMHEIGHT: {
        int index = static_cast<int>(static_cast<LONG>(wParam));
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
      case CB_GETDROPPEDSTATE: return m_combo->view()->isVisible() ? TRUE : FALSE;
      case CB_SETDROPPEDWIDTH:
        m_droppedWidth = static_cast<int>(wParam);
        return std::max(m_droppedWidth, m_combo->width());
      case CB_GETDROPPEDWIDTH: return std::max(m_droppedWidth, m_combo->width());
      case CB_LIMITTEXT:
        if (QLineEdit* e = m_combo->lineEdit()) e->setMaxLength(wParam ? static_cast<int>(wParam) : 32767);
        return TRUE;
      case CB_GETEDITSEL: {
        QLineEdit* e = m_combo->lineEdit();
        int start = e ? (e->hasSelectedText() ? e->selectionStart() : e->cursorPosition()) : 0;
        int end = e ? (e->hasSelectedText() ? e->selectionEnd() : start) : 0;
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
      }
      case CB_SETEDITSEL: {
        QLineEdit* e = m_combo->lineEdit();
        if (!e) return CB_ERR;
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
      case WM_GETTEXT: return CopyText(CurrentText(), reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
      case WM_GETTEXTLENGTH: return CurrentText().size();
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX: return m_window->parent ? SendMessageW(m_window->parent, message, wParam, lParam) : 0;
      default: return Default(message, wParam, lParam);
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
  QString CurrentText() const {
    if (QLineEdit* e = m_combo->lineEdit()) return e->text();
    int i = m_combo->currentIndex();
    return i >= 0 && i < Count() ? m_entries[static_cast<size_t>(i)].text : QString();
  }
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

}  // namespace

std::unique_ptr<CControlBase> MakeComboBox(CWindow* w, QWidget* parent) {
  return std::make_unique<CComboControl>(w, parent);
}

}  // namespace platform::ui::detail

// The MFC wrapper.

int CComboBox::AddString(const QString& text) {
  return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(platform::WStr(text))));
}
int CComboBox::InsertString(int index, const QString& text) {
  return static_cast<int>(
      SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(platform::WStr(text))));
}
QString CComboBox::GetLBText(int index) const {
  return platform::ui::detail::EntryText(this, CB_GETLBTEXTLEN, CB_GETLBTEXT, index);
}
int CComboBox::FindString(int start, const QString& text) const {
  return static_cast<int>(
      SendMessage(CB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(platform::WStr(text))));
}
int CComboBox::FindStringExact(int start, const QString& text) const {
  return static_cast<int>(
      SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(platform::WStr(text))));
}
int CComboBox::SelectString(int start, const QString& text) {
  return static_cast<int>(
      SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(platform::WStr(text))));
}
