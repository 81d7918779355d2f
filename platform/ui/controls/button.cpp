// The "BUTTON" control: push and default buttons, check boxes, three-state boxes, radio buttons,
// group boxes and owner-drawn buttons, reporting BN_ notifications.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "platform/ui/controls/control_base.h"
#include "platform/win/gdi.h"
#include "platform/win/text.h"

namespace platform::ui::detail {
namespace {

// Stands in for a button whose picture the program draws. It keeps the window handle, not a
// pointer, and looks the window up on each paint, so a paint that arrives after the window has
// gone draws nothing.
class COwnerDrawButton final : public QAbstractButton {
 public:
  COwnerDrawButton(HWND window, QWidget* parent) : QAbstractButton(parent), m_window(window) {}
  QSize sizeHint() const override { return QSize(75, 23); }

 protected:
  void paintEvent(QPaintEvent*) override {
    CWindow* w = Find(m_window);
    if (!w) return;
    QPainter p(this);
    // Each Qt condition maps to one ODS_ bit, so a held-down button with the focus is reported as
    // ODS_SELECTED | ODS_FOCUS.
    UINT state = (isDown() ? ODS_SELECTED : 0) | (hasFocus() ? ODS_FOCUS : 0) | (isEnabled() ? 0 : ODS_DISABLED) |
                 (isChecked() ? ODS_CHECKED : 0) | (underMouse() ? ODS_HOTLIGHT : 0);
    DrawOwnerItem(w, &p, ODT_BUTTON, 0, ODA_DRAWENTIRE, state, rect(), rect(), 0);
  }

 private:
  HWND m_window;
};

// A check box or radio button whose check changes only when the program says so (the non-auto
// styles), or on a click (the auto styles).
template <class Base>
class CCheckable final : public Base {
 public:
  CCheckable(bool automatic, QWidget* parent) : Base(parent), m_automatic(automatic) {}

 protected:
  // Qt calls this during a click, before it emits clicked. Doing nothing leaves the check alone
  // while the click is still reported, so the parent can answer BN_CLICKED with its own
  // BM_SETCHECK.
  void nextCheckState() override {
    if (m_automatic) Base::nextCheckState();
  }

 private:
  bool m_automatic;
};

// Wraps one Qt widget, picked by the constructor from the style's type bits: either m_button or,
// for a group box, m_group is set, and the other stays null. Message handlers therefore test the
// pointer before using it.
class CButtonControl final : public CControlBase {
 public:
  CButtonControl(CWindow* w, QWidget* parent) : CControlBase(w) {
    // The type is a number, not a set of flags, so it must be masked and compared whole:
    // BS_AUTORADIOBUTTON (9) also contains the bit of BS_DEFPUSHBUTTON (1).
    const DWORD type = Style() & BS_TYPEMASK;
    const QString text = w->title;
    switch (type) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE:
        if (Style() & BS_PUSHLIKE) {
          auto* b = new QPushButton(text, parent);
          b->setCheckable(true);
          m_button = b;
        } else {
          auto* b = new CCheckable<QCheckBox>(type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE, parent);
          b->setText(text);
          b->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
          m_button = b;
        }
        break;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: {
        auto* b = new CCheckable<QRadioButton>(type == BS_AUTORADIOBUTTON, parent);
        b->setText(text);
        // Qt's own exclusion would cover all radio buttons under the same parent widget and would
        // refuse to uncheck the checked one. Groups here end at WS_GROUP, so Clicked does the work
        // through BM_SETCHECK.
        b->setAutoExclusive(false);
        m_button = b;
        break;
      }
      case BS_GROUPBOX:
        m_group = new QGroupBox(WithoutPrefixes(text), parent);
        // Mouse events pass through the frame to the widgets it overlaps.
        m_group->setAttribute(Qt::WA_TransparentForMouseEvents);
        break;
      case BS_OWNERDRAW: m_button = new COwnerDrawButton(w->handle, parent); break;
      default: {
        auto* b = new QPushButton(text, parent);
        b->setDefault(type == BS_DEFPUSHBUTTON);
        // Otherwise Qt may make a button in a dialog the default when it gets the focus; here only
        // the style decides.
        b->setAutoDefault(false);
        m_button = b;
        break;
      }
    }
    if (m_button) {
      // Push and default buttons can be reached with Tab even without WS_TABSTOP; the other types
      // need that style and otherwise take the focus only from a click.
      m_button->setFocusPolicy((Style() & WS_TABSTOP) || type <= BS_DEFPUSHBUTTON ? Qt::StrongFocus : Qt::ClickFocus);
      // The lambda holds the handle and finds the control again at each click, so a click for a
      // window that no longer exists is dropped.
      QObject::connect(m_button, &QAbstractButton::clicked, m_button, [h = w->handle] {
        CWindow* win = Find(h);
        if (!win) return;
        auto* self = static_cast<CButtonControl*>(win->control.get());
        self->Clicked();
      });
    }
  }

  QWidget* Widget() const override { return m_button ? static_cast<QWidget*>(m_button) : m_group; }
  std::vector<QWidget*> InputWidgets() override { return {Widget()}; }
  WORD FocusCode(bool gained) const override {
    if (!(Style() & BS_NOTIFY)) return 0;
    return gained ? BN_SETFOCUS : BN_KILLFOCUS;
  }

  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case BM_GETCHECK:
        // A partly checked QCheckBox also answers true to isChecked, so the partial state has to
        // be tested first.
        if (auto* c = qobject_cast<QCheckBox*>(m_button))
          return c->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                 : c->isChecked()                        ? BST_CHECKED
                                                         : BST_UNCHECKED;
        return m_button && m_button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
      case BM_SETCHECK:
        if (m_button) {
          // The program's own change must not come out as Qt signals.
          QSignalBlocker block(m_button);
          bool checkable = m_button->isCheckable();
          // Qt ignores setChecked on a button that is not checkable, so the button is made
          // checkable for the call.
          m_button->setCheckable(true);
          if (auto* c = qobject_cast<QCheckBox*>(m_button); c && wParam == BST_INDETERMINATE)
            c->setCheckState(Qt::PartiallyChecked);
          else
            m_button->setChecked(wParam == BST_CHECKED);
          // A plain push button goes back to not checkable when the check is cleared, and stays
          // checkable after a non-zero value so that the check remains.
          if (!checkable && !dynamic_cast<COwnerDrawButton*>(m_button))
            m_button->setCheckable(checkable || wParam != 0);
        }
        return 0;
      case BM_GETSTATE:
        // Adds the pushed and focus bits to the check value: a checked button that is held down
        // with the focus gives 1 | 4 | 8 = 13.
        return (m_button && m_button->isDown() ? BST_PUSHED : 0) | (m_button && m_button->hasFocus() ? BST_FOCUS : 0) |
               Proc(BM_GETCHECK, 0, 0);
      case BM_SETSTATE:
        if (m_button) m_button->setDown(wParam != 0);
        return 0;
      case BM_SETSTYLE: {
        DWORD old = m_window->style;
        // Only the low word holds button styles. The high word, with WS_TABSTOP and WS_GROUP, must
        // survive, because focus and radio grouping depend on it.
        m_window->style = (m_window->style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFFu);
        if (auto* p = qobject_cast<QPushButton*>(m_button))
          p->setDefault((m_window->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        (void)old;
        if (lParam && m_button) m_button->update();
        return 0;
      }
      case BM_CLICK:
        // Goes through Qt's click, so the parent gets the same BN_CLICKED as for a mouse click.
        if (m_button && m_button->isEnabled()) m_button->click();
        return 0;
      case BM_SETIMAGE: {
        // The control keeps the handle without freeing it, and hands the previous one back to the
        // sender.
        HANDLE old = std::exchange(m_image, reinterpret_cast<HANDLE>(lParam));
        if (m_button) {
          if (wParam == 1 /* IMAGE_ICON */ && m_image)
            m_button->setIcon(QIcon(QPixmap::fromImage(platform::IconImageOfSize(static_cast<HICON>(m_image), 0, 0))));
          else if (wParam == 0 /* IMAGE_BITMAP */ && m_image)
            m_button->setIcon(QIcon(QPixmap::fromImage(*platform::BitmapImage(static_cast<HBITMAP>(m_image)))));
          else
            m_button->setIcon(QIcon());
        }
        return reinterpret_cast<LRESULT>(old);
      }
      case BM_GETIMAGE: return reinterpret_cast<LRESULT>(m_image);
      case WM_SETTEXT:
        // The default handler runs first, because the widget's text is then taken from the
        // window's title.
        DefWindowProcW(Handle(), message, wParam, lParam);
        if (m_button) m_button->setText(m_window->title);
        if (m_group) m_group->setTitle(WithoutPrefixes(m_window->title));
        return TRUE;
      default: return Default(message, wParam, lParam);
    }
  }

  void StyleChanged(DWORD) override {
    if (auto* p = qobject_cast<QPushButton*>(m_button)) p->setDefault((Style() & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
  }

 private:
  // Settles the radio group before telling the parent, so a BN_CLICKED handler that asks for the
  // checks sees the new ones.
  void Clicked() {
    // An automatic radio button unchecks the others of its group.
    if ((Style() & BS_TYPEMASK) == BS_AUTORADIOBUTTON && m_window->parent) {
      std::vector<HWND> siblings;
      for (HWND c = GetWindow(m_window->parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) siblings.push_back(c);
      auto self = std::find(siblings.begin(), siblings.end(), Handle());
      // The group runs from the nearest WS_GROUP window at or before this one up to, but not
      // including, the next one after it. With A (WS_GROUP), B, C, D (WS_GROUP), a click on C
      // gives A to C and unchecks A and B.
      auto start = self;
      while (start != siblings.begin() && !(Find(*start)->style & WS_GROUP)) --start;
      auto end = std::next(self);
      while (end != siblings.end() && !(Find(*end)->style & WS_GROUP)) ++end;
      for (auto it = start; it != end; ++it) {
        CWindow* c = Find(*it);
        // The class is compared as well, since the same low style bits mean something else in
        // other controls.
        if (*it != Handle() && c->cls == m_window->cls && (c->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
          SendMessageW(*it, BM_SETCHECK, BST_UNCHECKED, 0);
      }
      SendMessageW(Handle(), BM_SETCHECK, BST_CHECKED, 0);
    }
    // This comes last because the parent's handler may destroy the window; no member is used
    // afterwards.
    NotifyParentCommand(m_window, BN_CLICKED);
  }

  QAbstractButton* m_button = nullptr;
  QGroupBox* m_group = nullptr;
  HANDLE m_image = nullptr;
};

}  // namespace

std::unique_ptr<CControlBase> MakeButton(CWindow* w, QWidget* parent) {
  return std::make_unique<CButtonControl>(w, parent);
}

}  // namespace platform::ui::detail
