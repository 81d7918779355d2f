// The "COMBOBOX" control: simple, drop-down and drop-down-list boxes, sorted, with item data and
// owner-drawn items, reporting CBN_ notifications; the extended combo box ("ComboBoxEx32"), the
// same control with item images and the end-of-editing notification; and the CComboBox wrapper.
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStylePainter>

#include "platform/ui/controls/combo_box_ex.h"
#include "platform/ui/controls/entry_list.h"
#include "platform/win/text.h"

namespace platform::ui::detail {
namespace {

// A QComboBox with hooks for the control: one before the list opens, one after it closes, and one
// to paint the selection field. An unset hook leaves Qt's behaviour as it is.
class CComboWidget final : public QComboBox {
 public:
  CComboWidget(HWND window, QWidget* parent) : QComboBox(parent), m_window(window) {}
  std::function<void()> onDropDown, onCloseUp;
  std::function<void(QPainter&, const QRect&)> paintField;

  void showPopup() override {
    // Runs before the list is shown, so a parent that fills the box on CBN_DROPDOWN has its items
    // in the list that opens.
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
    // The style is to draw only the frame and the arrow; the hook paints the content into the edit
    // field's rectangle.
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    paintField(p, style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this));
  }

 private:
  HWND m_window;
};

// Reports the end of editing in an extended combo box's field: focus lost, Return or Escape.
class CEndEditFilter final : public QObject {
 public:
  CEndEditFilter(std::function<void(int)> ended, QObject* parent) : QObject(parent), m_ended(std::move(ended)) {}

 protected:
  // Only watches: it returns false so that the line edit still handles the key or the focus change
  // itself.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusOut) {
      m_ended(CBENF_KILLFOCUS);
    } else if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) m_ended(CBENF_RETURN);
      if (key == Qt::Key_Escape) m_ended(CBENF_ESCAPE);
    }
    return false;
  }

 private:
  std::function<void(int)> m_ended;
};

// Keeps three lists in step: the entries of the base class, the rows of the Qt widget and the
// extended items. InsertRow, RemoveRow and ClearRows change the last two, so rows must be added or
// removed through the entry messages and not on m_combo directly.
class CComboControl final : public CEntryListControl {
 public:
  CComboControl(CWindow* w, QWidget* parent) : CEntryListControl(w, kComboMessages) {
    m_extended = w->cls && w->cls->name == u"ComboBoxEx32";
    m_combo = new CComboWidget(w->handle, parent);
    // The two low bits hold the kind as a number: 1 simple, 2 drop-down, 3 drop-down list. Only
    // the last has no edit field, so lineEdit() is null there and its users check for that.
    const DWORD kind = Style() & 3;
    m_combo->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    // By default Qt adds typed text as a new item on Return, which would make a row with no entry
    // behind it.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setMaxVisibleItems(30);
    if (OwnerDrawn()) {
      auto size = [this](int row) { return QSize(m_combo->width(), ItemHeight(row)); };
      // A row outside the entries yields 0, so the delegate may ask about any row.
      auto data = [this](int row) { return row >= 0 && row < Count() ? m_entries[static_cast<size_t>(row)].data : 0; };
      m_combo->setItemDelegate(new COwnerDrawDelegate(w->handle, ODT_COMBOBOX, size, data, nullptr, m_combo));
      m_combo->paintField = [this](QPainter& p, const QRect& field) {
        CWindow* win = Find(Handle());
        if (!win) return;
        // Without a selection this is -1; the field is still drawn, with item -1 and item data 0.
        int current = m_combo->currentIndex();
        UINT state = ODS_COMBOBOXEDIT | (m_combo->hasFocus() ? ODS_SELECTED | ODS_FOCUS : 0) |
                     (m_combo->isEnabled() ? 0 : ODS_DISABLED);
        DrawOwnerItem(win, &p, ODT_COMBOBOX, current, ODA_DRAWENTIRE, state, field, field,
                      current >= 0 ? m_entries[static_cast<size_t>(current)].data : 0);
      };
    }
    m_combo->onDropDown = [this] {
      // The parent is told first, so a width it sets with CB_SETDROPPEDWIDTH in its handler
      // already applies to this opening.
      NotifyParentCommand(m_window, CBN_DROPDOWN);
      if (m_droppedWidth > 0) m_combo->view()->setMinimumWidth(m_droppedWidth);
    };
    m_combo->onCloseUp = [this] { NotifyParentCommand(m_window, CBN_CLOSEUP); };
    // Qt emits activated for the user's choice, not for setCurrentIndex, which matches
    // CBN_SELCHANGE: a selection made by the program is not reported.
    QObject::connect(m_combo, qOverload<int>(&QComboBox::activated), m_combo, [this](int) {
      if (!m_quiet) NotifyParentCommand(m_window, CBN_SELCHANGE);
    });
    if (QLineEdit* edit = m_combo->lineEdit()) {
      // textEdited fires for the user's typing but not for setText, so only typing marks the field
      // as changed. CBN_EDITUPDATE goes out before CBN_EDITCHANGE.
      QObject::connect(edit, &QLineEdit::textEdited, edit, [this](const QString&) {
        m_editChanged = true;
        NotifyParentCommand(m_window, CBN_EDITUPDATE);
        if (Find(Handle())) NotifyParentCommand(m_window, CBN_EDITCHANGE);
      });
      // The line edit is the filter's parent and deletes it.
      if (m_extended) edit->installEventFilter(new CEndEditFilter([this](int why) { EndEdit(why); }, edit));
    }
  }

  QWidget* Widget() const override { return m_combo; }
  // In an editable box the line edit is a widget of its own that receives the typing, so it is
  // listed beside the box.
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
    // The widget is 6 pixels taller than the field height, as in CB_SETITEMHEIGHT. For a drop-down
    // box placed at 200 x 300 with a field height of 18, the widget becomes 200 x 24.
    int field = m_fieldHeight > 0 ? m_fieldHeight + 6 : m_combo->sizeHint().height();
    return QRect(r.topLeft(), QSize(r.width(), (Style() & 3) == CBS_SIMPLE ? r.height() : field));
  }

  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Messages are offered first to the extended set, if the class has it, then to the entry
    // messages shared through the base class, and only then to the cases below.
    if (LRESULT result = 0; m_extended && ExtendedMessage(message, wParam, lParam, &result)) return result;
    if (LRESULT result = 0; EntryMessage(message, wParam, lParam, &result)) return result;
    switch (message) {
      case CB_GETCURSEL: return m_combo->currentIndex();
      case CB_SETCURSEL: {
        // The index arrives in an unsigned WPARAM; the cast through LONG turns it back into a
        // signed number, so that -1 is recognised.
        int index = static_cast<int>(static_cast<LONG>(wParam));
        CQuiet quiet(m_quiet);
        QSignalBlocker block(m_combo);
        // Clears the selection for -1 and for an index past the end. CB_ERR is the answer in both
        // cases, even when clearing was what the caller wanted.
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
        // Selecting through CB_SETCURSEL keeps it silent; when nothing matches, the current
        // selection stays.
        if (found >= 0) Proc(CB_SETCURSEL, static_cast<WPARAM>(found), 0);
        return found;
      }
      case CB_SETITEMHEIGHT: {
        int index = static_cast<int>(static_cast<LONG>(wParam));
        // A negative index means the selection field, not an item of the list.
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
        // Takes off the 6 pixels that were added to the widget, so a height that was set is read
        // back unchanged.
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
        // The list is never reported narrower than the box; with no width set, m_droppedWidth is 0
        // and the box's width wins.
        return std::max(m_droppedWidth, m_combo->width());
      case CB_GETDROPPEDWIDTH: return std::max(m_droppedWidth, m_combo->width());
      case CB_LIMITTEXT:
        // A limit of 0 asks for the largest one, which for QLineEdit is 32767.
        if (QLineEdit* e = m_combo->lineEdit()) e->setMaxLength(wParam ? static_cast<int>(wParam) : 32767);
        return TRUE;
      case CB_GETEDITSEL: {
        QLineEdit* e = m_combo->lineEdit();
        // Without a selection both ends are the caret position. With the third to fifth characters
        // selected they are 2 and 5, and the packed result is 0x00050002.
        int start = e ? (e->hasSelectedText() ? e->selectionStart() : e->cursorPosition()) : 0;
        int end = e ? (e->hasSelectedText() ? e->selectionEnd() : start) : 0;
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
      }
      case CB_SETEDITSEL: {
        QLineEdit* e = m_combo->lineEdit();
        if (!e) return CB_ERR;
        // Each half is read as a signed 16-bit number, so 0xFFFF becomes -1: as the start it
        // removes the selection, as the end it means the end of the text.
        int start = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        int end = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
        int length = static_cast<int>(e->text().size());
        if (start < 0) {
          e->deselect();
        } else {
          // With five characters in the field, start 1 and end -1 give end 5 and a selection of
          // four characters.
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
        // A drop-down list has no field to write to, so the text picks an entry instead. If none
        // matches, the negative result passed on to CB_SETCURSEL clears the selection.
        LRESULT found = FindEntry(m_entries, -1, m_window->title, true);
        Proc(CB_SETCURSEL, static_cast<WPARAM>(found), 0);
        return found >= 0 ? TRUE : CB_ERR;
      }
      // Answers from the live field or the chosen entry rather than the window's title, which
      // typing and choosing here do not update.
      case WM_GETTEXT: return CopyText(CurrentText(), reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
      case WM_GETTEXTLENGTH: return CurrentText().size();
      case WM_CTLCOLOREDIT:
      // Sends the colour request on to the parent, with the same parameters, and returns its
      // answer.
      case WM_CTLCOLORLISTBOX: return m_window->parent ? SendMessageW(m_window->parent, message, wParam, lParam) : 0;
      default: return Default(message, wParam, lParam);
    }
  }

 private:
  bool OwnerDrawn() const override { return (Style() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
  void InsertRow(int index, const QString& text) override {
    // Inserting into an empty box changes Qt's current index for a moment; blocking the signals
    // hides that.
    QSignalBlocker block(m_combo);
    // Qt selects the first item of an empty box; the system leaves the box without a selection.
    const bool none = m_combo->currentIndex() < 0;
    m_combo->insertItem(index, text);
    if (none) m_combo->setCurrentIndex(-1);
    // Clamps as Qt does, which prepends for a negative index and appends for one past the end, so
    // the new record lands beside its row.
    m_items.insert(m_items.begin() + std::clamp<int>(index, 0, static_cast<int>(m_items.size())), CExtendedItem{});
  }
  void RemoveRow(int index) override {
    m_combo->removeItem(index);
    // The later records move up by one, as the rows do.
    if (index >= 0 && index < static_cast<int>(m_items.size())) m_items.erase(m_items.begin() + index);
  }
  void ClearRows() override {
    m_combo->clear();
    m_items.clear();
  }

  // What an extended combo box's item holds beside its entry.
  struct CExtendedItem {
    // An image of -1 means that the item shows none.
    int image = -1, selectedImage = -1, overlay = 0, indent = 0;
    LPARAM value = 0;
  };

  bool ExtendedMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
      case CBEM_SETIMAGELIST: {
        *result = reinterpret_cast<LRESULT>(std::exchange(m_images, reinterpret_cast<HIMAGELIST>(lParam)));
        // Images set before the list existed, or meant for another list, are looked up again in
        // the new one.
        for (int i = 0; i < Count(); ++i) ShowImage(i);
        return true;
      }
      case CBEM_GETIMAGELIST: *result = reinterpret_cast<LRESULT>(m_images); return true;
      case CBEM_GETCOMBOCONTROL: *result = reinterpret_cast<LRESULT>(Handle()); return true;
      case CBEM_GETEDITCONTROL: *result = 0; return true;  // the field has no window of its own
      case CBEM_GETEXTENDEDSTYLE: *result = m_exStyle; return true;
      case CBEM_SETEXTENDEDSTYLE: {
        // A mask of 0 means that all bits are replaced. With style 5, mask 4 and value 0, only bit
        // 4 is cleared and the style becomes 1.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : ~DWORD{0};
        *result = std::exchange(m_exStyle, (m_exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask));
        return true;
      }
      case CBEM_HASEDITCHANGED: *result = m_editChanged; return true;
      case CBEM_INSERTITEMW: *result = InsertItem(reinterpret_cast<const COMBOBOXEXITEMW*>(lParam)); return true;
      case CBEM_SETITEMW: *result = SetItem(reinterpret_cast<const COMBOBOXEXITEMW*>(lParam)); return true;
      case CBEM_GETITEMW: *result = GetItem(reinterpret_cast<COMBOBOXEXITEMW*>(lParam)); return true;
      default: return false;
    }
  }

  // Adds the text through CB_INSERTSTRING, so that the entry, the Qt row and the extended record
  // are created together, and then lets SetItem fill in the remaining fields.
  LRESULT InsertItem(const COMBOBOXEXITEMW* item) {
    if (!item) return CB_ERR;
    const QString text = (item->mask & CBEIF_TEXT) && item->pszText ? QString::fromUtf16(item->pszText) : QString();
    // A negative position, or one past the end, appends.
    const int at = item->iItem < 0 || item->iItem > Count() ? Count() : static_cast<int>(item->iItem);
    // This local holds the characters that the message points to, so it must live until Proc
    // returns.
    const std::u16string units = text.toStdU16String();
    const LRESULT index = Proc(CB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(units.c_str()));
    if (index < 0) return CB_ERR;
    COMBOBOXEXITEMW rest = *item;
    // SetItem works on the row that the insertion reported. The text flag is dropped because the
    // text is already in place.
    rest.iItem = index;
    rest.mask &= ~CBEIF_TEXT;
    SetItem(&rest);
    return index;
  }

  LRESULT SetItem(const COMBOBOXEXITEMW* item) {
    // Item -1 is the field: its text is the box's text.
    if (!item || item->iItem < -1 || item->iItem >= Count()) return FALSE;
    if (item->iItem == -1) {
      if ((item->mask & CBEIF_TEXT) && item->pszText) SetWindowTextW(Handle(), item->pszText);
      return TRUE;
    }
    const int row = static_cast<int>(item->iItem);
    if ((item->mask & CBEIF_TEXT) && item->pszText) {
      // The text is stored twice, in the entry that searches and reads use and in the Qt row that
      // is shown; both must change together.
      m_entries[static_cast<size_t>(row)].text = QString::fromUtf16(item->pszText);
      m_combo->setItemText(row, m_entries[static_cast<size_t>(row)].text);
    }
    CExtendedItem& x = m_items[static_cast<size_t>(row)];
    // Only the fields named in the mask change; the others keep their values.
    if (item->mask & CBEIF_IMAGE) x.image = item->iImage;
    if (item->mask & CBEIF_SELECTEDIMAGE) x.selectedImage = item->iSelectedImage;
    if (item->mask & CBEIF_OVERLAY) x.overlay = item->iOverlay;
    if (item->mask & CBEIF_INDENT) x.indent = item->iIndent;
    if (item->mask & CBEIF_LPARAM) x.value = item->lParam;
    ShowImage(row);
    return TRUE;
  }

  // The counterpart of SetItem: fills in just the fields that the mask asks for and leaves the
  // rest of the caller's record alone.
  LRESULT GetItem(COMBOBOXEXITEMW* item) const {
    if (!item || item->iItem < -1 || item->iItem >= Count()) return FALSE;
    const int row = static_cast<int>(item->iItem);
    if (item->mask & CBEIF_TEXT)
      CopyText(row < 0 ? CurrentText() : m_entries[static_cast<size_t>(row)].text, item->pszText, item->cchTextMax);
    // The field has no extended record, so for item -1 only the text is answered, and m_items must
    // not be indexed.
    if (row < 0) return TRUE;
    const CExtendedItem& x = m_items[static_cast<size_t>(row)];
    if (item->mask & CBEIF_IMAGE) item->iImage = x.image;
    if (item->mask & CBEIF_SELECTEDIMAGE) item->iSelectedImage = x.selectedImage;
    if (item->mask & CBEIF_OVERLAY) item->iOverlay = x.overlay;
    if (item->mask & CBEIF_INDENT) item->iIndent = x.indent;
    if (item->mask & CBEIF_LPARAM) item->lParam = x.value;
    return TRUE;
  }

  // Sets an empty icon when there is no list or the index lies outside it, which also removes an
  // earlier picture. The index itself is kept, so a later image list can still show it.
  void ShowImage(int row) {
    const int image = m_items[static_cast<size_t>(row)].image;
    QIcon icon;
    if (m_images && image >= 0 && image < ImageList_GetImageCount(m_images))
      icon = QIcon(QPixmap::fromImage(ImageListImage(m_images, image)));
    m_combo->setItemIcon(row, icon);
  }

  void EndEdit(int why) {
    NMCBEENDEDITW ended{};
    ended.hdr.code = CBEN_ENDEDITW;
    ended.fChanged = m_editChanged;
    ended.iNewSelection = m_combo->currentIndex();
    CopyText(CurrentText(), ended.szText, CBEMAXSTRLEN);
    ended.iWhy = why;
    // Cleared after it is copied into the record and before the parent is told. If Return ends the
    // edit and the focus then leaves without more typing, the second notification says that
    // nothing changed.
    m_editChanged = false;
    NotifyParent(m_window, &ended.hdr);
  }
  // The field's text if there is one, otherwise that of the selected entry; an empty string
  // without a selection.
  QString CurrentText() const {
    if (QLineEdit* e = m_combo->lineEdit()) return e->text();
    int i = m_combo->currentIndex();
    return i >= 0 && i < Count() ? m_entries[static_cast<size_t>(i)].text : QString();
  }
  // Measures on first use and remembers the result: a negative stored height means not yet known.
  // With the variable style the owner is asked once per entry, otherwise once for the whole box.
  int ItemHeight(int row) {
    if (Style() & CBS_OWNERDRAWVARIABLE) {
      // A row without an entry gets the same 16 that is handed to the measuring call below.
      if (row < 0 || row >= Count()) return 16;
      CEntry& e = m_entries[static_cast<size_t>(row)];
      if (e.height < 0) e.height = static_cast<int>(MeasureOwnerItem(m_window, ODT_COMBOBOX, row, e.data, 16));
      return e.height;
    }
    if (m_itemHeight < 0) {
      // With a fixed height the owner is asked about item 0 with data 0, whatever the row. A box
      // that is not owner-drawn uses the font height plus 2, so 13 becomes 15.
      m_itemHeight = OwnerDrawn() ? static_cast<int>(MeasureOwnerItem(m_window, ODT_COMBOBOX, 0, 0, 16))
                                  : m_combo->fontMetrics().height() + 2;
    }
    return m_itemHeight;
  }

  CComboWidget* m_combo;
  bool m_extended = false;
  std::vector<CExtendedItem> m_items;  // beside m_entries, row for row
  // Not freed here: CBEM_SETIMAGELIST returns the old list to the sender.
  HIMAGELIST m_images = nullptr;
  DWORD m_exStyle = 0;
  // Set by typing and cleared by EndEdit; CBEM_HASEDITCHANGED reads it in between.
  bool m_editChanged = false;
  int m_itemHeight = -1;
  // Not positive until CB_SETITEMHEIGHT sets it for index -1; until then the widget's own size
  // hint decides.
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
  // The result is the index the text was given, which in a sorted box need not be the last; use it
  // for further calls on the item.
  return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(platform::WStr(text))));
}
int CComboBox::InsertString(int index, const QString& text) {
  return static_cast<int>(
      SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(platform::WStr(text))));
}
// Needs two messages, one for the length and one for the characters.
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
// Selects as well as finds. The control does this through CB_SETCURSEL, so the parent gets no
// CBN_SELCHANGE and the caller has to react to the new selection itself.
int CComboBox::SelectString(int start, const QString& text) {
  return static_cast<int>(
      SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(platform::WStr(text))));
}
