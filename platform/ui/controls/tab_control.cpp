// The "SysTabControl32" control over a QTabBar, and the CTabCtrl wrapper.
#include <QRegion>
#include <QTabBar>
#include <algorithm>
#include <vector>

#include "platform/ui/controls/control_base.h"
#include "platform/win/text.h"

namespace platform::ui::detail {
namespace {

// Runs a tab window on a QTabBar while keeping its own list of items and its own selection, which
// the bar is made to follow. Messages that insert, delete or select change the list or m_selection
// and then the bar, with m_quiet raised so that the bar's signal is not taken for user input. A
// user's change is undone first and then goes through ChangeWithConsent, as TCM_SETCURFOCUS does.
// The wrapper methods at the end reach all this by messages.
constexpr int kDisplayMargin = 4;  // between the display area and the control's edges

// The row of tabs. The control spans its display area too, where the dialog puts its pages as
// siblings: a tab bar that tall would draw its current tab down over them (the top of a page's
// first letters) and take their clicks, so it paints and takes the mouse only in its row.
class CTabRow final : public QTabBar {
 public:
  using QTabBar::QTabBar;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QTabBar::resizeEvent(event);
    KeepToRow();
  }
  void tabLayoutChange() override {
    QTabBar::tabLayoutChange();
    KeepToRow();
  }

 private:
  // Runs after a resize and after a tab layout change, since either can alter the result. A bar
  // 300 high with a size hint of 24 gets a mask 24 high; a bar shorter than its hint keeps its own
  // height.
  void KeepToRow() { setMask(QRegion(0, 0, width(), std::min(height(), sizeHint().height()))); }
};

class CTabControl final : public CControlBase {
 public:
  CTabControl(CWindow* w, QWidget* parent) : CControlBase(w) {
    m_bar = new CTabRow(parent);
    m_bar->setDrawBase(true);
    m_bar->setExpanding(false);
    m_bar->setUsesScrollButtons(!(Style() & TCS_MULTILINE));
    QObject::connect(m_bar, &QTabBar::currentChanged, m_bar, [this](int) {
      // Setting the current index emits this signal again, so changes made by the code itself must
      // leave here, or they would ask the parent for consent.
      if (m_quiet) return;
      // A click or a key changed the tab: put it back until the parent agrees.
      CQuiet quiet(m_quiet);
      // The wanted tab has to be read before the next line puts the old one back.
      int wanted = m_bar->currentIndex();
      m_bar->setCurrentIndex(m_selection);
      ChangeWithConsent(wanted);
    });
  }
  QWidget* Widget() const override { return m_bar; }

  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Going through LONG recovers negative positions: 0xFFFFFFFF in wParam becomes -1, which the
    // range checks then turn down.
    const int index = static_cast<int>(static_cast<LONG>(wParam));
    switch (message) {
      case TCM_GETITEMCOUNT: return static_cast<LRESULT>(m_items.size());
      case TCM_INSERTITEMW: return Insert(index, reinterpret_cast<const TCITEMW*>(lParam));
      case TCM_SETITEMW: return SetItem(index, reinterpret_cast<const TCITEMW*>(lParam));
      case TCM_GETITEMW: return GetItem(index, reinterpret_cast<TCITEMW*>(lParam));
      case TCM_DELETEITEM: return Delete(index);
      case TCM_DELETEALLITEMS: {
        while (!m_items.empty()) Delete(0);
        return TRUE;
      }
      case TCM_GETCURSEL: return m_selection;
      case TCM_GETCURFOCUS: return m_selection;
      case TCM_SETCURSEL: {
        if (index < 0 || index >= Count()) return -1;
        // Returns the previous selection and sends no notification; ChangeWithConsent is the path
        // that does.
        return Select(index);
      }
      case TCM_SETCURFOCUS:
        if (index >= 0 && index < Count()) ChangeWithConsent(index);
        return 0;
      case TCM_GETROWCOUNT: return Count() ? 1 : 0;
      case TCM_GETITEMRECT: {
        if (index < 0 || index >= Count() || !lParam) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = ToRECT(m_bar->tabRect(index));
        return TRUE;
      }
      case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (!info) return -1;
        int hit = m_bar->tabAt(QPoint(info->pt.x, info->pt.y));
        info->flags = hit < 0 ? TCHT_NOWHERE : TCHT_ONITEM;
        return hit;
      }
      case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return 0;
        // With a row of 21, top is 23. A zero wParam turns the window rectangle (0, 0, 200, 100)
        // into the display area (4, 23, 196, 96), and a nonzero one reverses the signs and gives
        // the first back.
        const int top = RowHeight() + kDisplayMargin / 2;
        const int sign = wParam ? -1 : 1;
        r->left += sign * kDisplayMargin;
        r->right -= sign * kDisplayMargin;
        r->top += sign * top;
        r->bottom -= sign * kDisplayMargin;
        return 0;
      }
      default: return Default(message, wParam, lParam);
    }
  }

 private:
  struct CItem {
    QString text;
    int image = -1;
    LPARAM param = 0;
  };

  int Count() const { return static_cast<int>(m_items.size()); }
  int RowHeight() const { return std::max(m_bar->sizeHint().height(), 21); }

  LRESULT Insert(int index, const TCITEMW* item) {
    if (!item || index < 0) return -1;
    // A position past the end appends, while a negative one was refused above.
    index = std::min(index, Count());
    CItem entry;
    Apply(entry, item);
    m_items.insert(m_items.begin() + index, entry);
    CQuiet quiet(m_quiet);
    m_bar->insertTab(index, WithoutPrefixes(entry.text));
    // Keeps the same item selected when one goes in at or before it: with item 1 selected, an
    // insert at 0 makes the selection 2. Count() already includes the new item here.
    if (m_selection >= index && m_selection >= 0 && Count() > 1) ++m_selection;
    if (m_selection < 0) m_selection = 0;  // the first item is selected
    m_bar->setCurrentIndex(m_selection);
    return index;
  }
  // Copies just the fields named in the mask, so SetItem leaves the others as they were. A null
  // text pointer also keeps the old text.
  static void Apply(CItem& entry, const TCITEMW* item) {
    if ((item->mask & TCIF_TEXT) && item->pszText) entry.text = QString::fromUtf16(item->pszText);
    if (item->mask & TCIF_IMAGE) entry.image = item->iImage;
    if (item->mask & TCIF_PARAM) entry.param = item->lParam;
  }
  LRESULT SetItem(int index, const TCITEMW* item) {
    if (!item || index < 0 || index >= Count()) return FALSE;
    CItem& entry = m_items[static_cast<size_t>(index)];
    Apply(entry, item);
    m_bar->setTabText(index, WithoutPrefixes(entry.text));
    return TRUE;
  }
  LRESULT GetItem(int index, TCITEMW* item) const {
    if (!item || index < 0 || index >= Count()) return FALSE;
    const CItem& entry = m_items[static_cast<size_t>(index)];
    if (item->mask & TCIF_TEXT) CopyText(entry.text, item->pszText, item->cchTextMax);
    if (item->mask & TCIF_IMAGE) item->iImage = entry.image;
    if (item->mask & TCIF_PARAM) item->lParam = entry.param;
    return TRUE;
  }
  LRESULT Delete(int index) {
    if (index < 0 || index >= Count()) return FALSE;
    m_items.erase(m_items.begin() + index);
    // Removing a tab can make the bar pick another current one by itself. The signal is silenced,
    // and the selection worked out below is then imposed on the bar.
    CQuiet quiet(m_quiet);
    m_bar->removeTab(index);
    // With three items and 2 selected, deleting 0 gives 1. Deleting the selected item 1 leaves 1,
    // now the following item, and deleting the selected last item 2 steps back to 1.
    if (Count() == 0)
      m_selection = -1;
    else if (m_selection > index || m_selection >= Count())
      m_selection = std::max(0, m_selection - 1);
    if (m_selection >= 0) m_bar->setCurrentIndex(m_selection);
    return TRUE;
  }
  LRESULT Select(int index) {
    int old = m_selection;
    m_selection = index;
    CQuiet quiet(m_quiet);
    m_bar->setCurrentIndex(index);
    return old;
  }
  void ChangeWithConsent(int index) {
    if (index == m_selection) return;
    // The handle is copied because the parent's answer may destroy this object. Find(self) is
    // therefore tested before Count(), which reads a member.
    HWND self = Handle();
    NMHDR asking;
    asking.code = TCN_SELCHANGING;
    if (NotifyParent(m_window, &asking)) return;
    if (!Find(self) || index >= Count()) return;  // the parent may have destroyed or emptied us
    // The selection changes before TCN_SELCHANGE goes out, so a parent that asks for the current
    // tab in its handler gets the new one.
    Select(index);
    NMHDR told;
    told.code = TCN_SELCHANGE;
    NotifyParent(m_window, &told);
  }

  QTabBar* m_bar;
  std::vector<CItem> m_items;
  // -1 exactly when there are no items, otherwise a valid position in m_items.
  int m_selection = -1;
  int m_quiet = 0;
};

}  // namespace

std::unique_ptr<CControlBase> MakeTabControl(CWindow* w, QWidget* parent) {
  return std::make_unique<CTabControl>(w, parent);
}

}  // namespace platform::ui::detail

// The MFC wrapper.

LONG CTabCtrl::InsertItem(int index, const QString& text) {
  TCITEMW item;
  item.mask = TCIF_TEXT;
  // The cast only fits the record's type, which serves reading and writing; an insert reads the
  // text and doesn't write to it.
  item.pszText = const_cast<LPWSTR>(platform::WStr(text));
  return static_cast<LONG>(SendMessage(TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

QString CTabCtrl::GetItemText(int index) const {
  WCHAR buffer[256] = {};
  TCITEMW item;
  item.mask = TCIF_TEXT;
  item.pszText = buffer;
  item.cchTextMax = 256;
  // A failed call, such as one with a position out of range, gives an empty string. The copy is
  // limited by the 256 characters stated in cchTextMax, which must match the buffer.
  return GetItem(index, &item) ? QString::fromUtf16(buffer) : QString();
}
