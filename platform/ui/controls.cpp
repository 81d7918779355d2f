// The built-in controls' machinery (input, default processing, painting, notifications, owner
// drawing) and the simple controls: buttons, statics, edits, progress bars, scroll bars and the
// tooltip window; image lists; the MFC wrappers' helpers.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStylePainter>
#include <QStyleOptionButton>
#include <algorithm>

#include "platform/ui/controls_impl.h"
#include "platform/ui/live_set.h"
#include "platform/ui/resources.h"
#include "platform/win/errors.h"
#include "platform/win/gdi.h"
#include "platform/win/text.h"

namespace platform::ui::detail {

// Reads '&' as the system does in control text: the character after it is kept as it stands, so a
// doubled '&' yields one and a lone '&' at the end vanishes. "&Save && E&xit" becomes "Save &
// Exit".
QString WithoutPrefixes(const QString& text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      if (i + 1 < text.size()) out += text[++i];
      continue;
    }
    out += text[i];
  }
  return out;
}

// Copies at most size - 1 characters so that the ending null always fits, and returns the count
// without that null. "Hello" into a buffer of 4 stores "Hel" and returns 3; a null buffer or a
// size of 0 or less stores nothing.
LRESULT CopyText(const QString& text, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  int n = std::min<int>(static_cast<int>(text.size()), size - 1);
  std::copy(text.utf16(), text.utf16() + n, buffer);
  buffer[n] = 0;
  return n;
}

// Adds the width and height to the corner because QRect::right() and bottom() name the last pixel
// inside, while a RECT's right and bottom lie one past it. QRect(10, 5, 20, 8) gives {10, 5, 30,
// 13}.
RECT ToRECT(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Only the corner is mapped; the size carries over, since both widgets use the same pixels.
// Without a control widget, or when the rectangle is already in its coordinates, it comes back
// unchanged.
QRect ToClient(CWindow* control, QWidget* from, const QRect& rect) {
  if (!control->widget || from == control->widget) return rect;
  return QRect(from->mapTo(control->widget, rect.topLeft()), rect.size());
}

// Lets the parent draw one item through WM_DRAWITEM into an off-screen image, then copies that
// image to the target. The two rectangles differ in their coordinates: rect is the item in the
// control's client area, which the parent sees as rcItem, while targetRect is the place in the
// painter's own coordinates, of which only the corner is used.
void DrawOwnerItem(CWindow* w, QPainter* target, UINT type, int item, UINT action, UINT state, const QRect& targetRect,
                   const QRect& rect, ULONG_PTR data) {
  if (rect.isEmpty()) return;
  // The image is opaque and starts in the window colour, so whatever the parent leaves undrawn
  // shows that colour and not what lay under the item.
  QImage image(rect.size(), QImage::Format_RGB32);
  COLORREF back = GetSysColor(COLOR_WINDOW);
  image.fill(QColor(GetRValue(back), GetGValue(back), GetBValue(back)));
  // The item's image stands where the item is in the control's client area (mirrored there for a
  // right-to-left control).
  const bool rtl = (w->exStyle & WS_EX_LAYOUTRTL) != 0;
  const QSize client = ClientRectInWidget(w).size();
  QPainter painter(&image);
  // Moves the item's corner to the image's corner, so the parent can draw at client coordinates.
  // With a client 200 wide and an item at left 10, width 50, the shift is -10; right to left the
  // item really stands at 200 - 10 - 50 = 140, so the shift is -140.
  painter.translate(-(rtl ? client.width() - rect.left() - rect.width() : rect.left()), -rect.top());
  HDC dc = platform::CreatePainterDC(&painter, client);
  SetLayout(dc, rtl ? LAYOUT_RTL : 0);
  DRAWITEMSTRUCT dis;
  dis.CtlType = type;
  dis.CtlID = static_cast<UINT>(w->id);
  dis.itemID = static_cast<UINT>(item);
  dis.itemAction = action;
  dis.itemState = state;
  dis.hwndItem = w->handle;
  dis.hDC = dc;
  dis.rcItem = ToRECT(rect);
  dis.itemData = data;
  HWND parent = w->parent;
  // The message is sent, not posted: dis, the device context and the image live on this stack
  // frame and must outlast the parent's drawing.
  SendMessageW(parent, WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&dis));
  // The device context was made over the painter, so it goes first, then the painter ends, and
  // only then is the finished image drawn.
  DeleteDC(dc);
  painter.end();
  target->drawImage(targetRect.topLeft(), image);
}

// Asks the parent for an item's size with WM_MEASUREITEM. The height is filled in beforehand, so a
// parent that leaves the field alone gets defaultHeight; the width is handed back only when the
// caller passes a place for it.
UINT MeasureOwnerItem(CWindow* w, UINT type, int item, ULONG_PTR data, UINT defaultHeight, UINT* width) {
  MEASUREITEMSTRUCT mis;
  mis.CtlType = type;
  mis.CtlID = static_cast<UINT>(w->id);
  mis.itemID = static_cast<UINT>(item);
  mis.itemHeight = defaultHeight;
  mis.itemData = data;
  SendMessageW(w->parent, WM_MEASUREITEM, w->id, reinterpret_cast<LPARAM>(&mis));
  if (width) *width = mis.itemWidth;
  return mis.itemHeight;
}

// Packs the control's id in the low word and the notification code in the high word, with the
// control's handle in lParam. Id 1001 (0x3E9) with EN_CHANGE (0x0300) gives 0x030003E9. A control
// without a parent reports nothing and gets 0.
LRESULT NotifyParentCommand(CWindow* w, WORD code) {
  if (!w->parent) return 0;
  return SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code), reinterpret_cast<LPARAM>(w->handle));
}

// Completes the sender's handle and id in the header, so callers fill in just the code and any
// fields that follow it. The header is usually the start of a larger record, which the parent may
// write its answer into before this returns.
LRESULT NotifyParent(CWindow* w, NMHDR* header) {
  header->hwndFrom = w->handle;
  header->idFrom = w->id;
  if (!w->parent) return 0;
  return SendMessageW(w->parent, WM_NOTIFY, w->id, reinterpret_cast<LPARAM>(header));
}

namespace {

// Counted, not a flag, because such events can nest. While it is above 0 the filter lets events
// through untouched; otherwise an event made from a message would be turned back into that message
// without end.
thread_local int t_bypass = 0;  // Qt events the layer sends to a control's own handling

// Turns the events of a control's widgets into messages of the control's window.
class CControlFilter final : public QObject {
 public:
  // Keeps the window's handle and looks it up on each event, so an event that arrives after the
  // window is gone finds nothing and goes on to Qt.
  CControlFilter(HWND window, QObject* parent) : QObject(parent), m_window(window) {}

 protected:
  // Returning false hands the event to the widget's own handling, true ends it here. Just the
  // outer widget's paint event takes the WM_PAINT route; a paint event of an inner widget, such as
  // an edit's viewport, goes to TranslateQtEvent like the others.
  bool eventFilter(QObject* object, QEvent* e) override {
    if (t_bypass) return false;
    CWindow* w = Find(m_window);
    auto* widget = qobject_cast<QWidget*>(object);
    if (!w || !widget) return false;
    if (e->type() == QEvent::Paint && widget == w->widget) return PaintControl(w, widget, static_cast<QPaintEvent*>(e));
    return TranslateQtEvent(w, widget, e);
  }

 private:
  // The control paints itself (WM_PAINT's default), then what was drawn into its device
  // context shows on top.
  static bool PaintControl(CWindow* w, QWidget* widget, QPaintEvent* e) {
    // The surface must match the widget before the program draws into it, and it is cleared to
    // transparent so that the control's own painting shows through where the program draws
    // nothing.
    if (w->surface.size() != widget->size()) SurfaceResized(w);
    w->surface.fill(Qt::transparent);
    HWND h = w->handle;
    {
      CDispatchScope scope;
      // Holds the paint event for ControlDefault, which finds it on the stack while WM_PAINT is
      // being dispatched. The last field, passToQt, starts false and becomes true once the control
      // has painted itself.
      CQtEventContext context{h, WM_PAINT, e, false};
      PushContext(&context);
      Dispatch(h, WM_PAINT, 0, 0);
      PopContext();
    }
    // The program's WM_PAINT handler may have destroyed the window, so the old pointer is not used
    // again before a fresh lookup. Returning true in either case keeps Qt from painting the
    // control a second time over the result.
    w = Find(h);
    if (!w) return true;
    QPainter p(widget);
    p.drawImage(0, 0, w->surface);
    return true;
  }

 public:
  // Sends the event straight to the widget with the filter switched off, so the control's own Qt
  // painting runs inside the dispatch of WM_PAINT.
  static void DrawQt(QWidget* widget, QEvent* e) {
    ++t_bypass;
    QCoreApplication::sendEvent(widget, e);
    --t_bypass;
  }
  static void PushContext(CQtEventContext* c);
  static void PopContext();

 private:
  HWND m_window;
};

// The paint events now being dispatched, innermost last, since painting one control can lead to
// painting another. The entries point into PaintControl's stack frames, so each push needs its pop
// before that frame ends.
std::vector<CQtEventContext*>& PaintContexts() {
  static std::vector<CQtEventContext*> contexts;
  return contexts;
}
void CControlFilter::PushContext(CQtEventContext* c) { PaintContexts().push_back(c); }
void CControlFilter::PopContext() { PaintContexts().pop_back(); }

// A Qt event equivalent to an input message the program sent to a control.
std::unique_ptr<QEvent> EventFor(CWindow* w, QWidget* target, UINT message, WPARAM wParam, LPARAM lParam) {
  Qt::KeyboardModifiers mods;
  if (GetKeyState(VK_SHIFT) < 0) mods |= Qt::ShiftModifier;
  if (GetKeyState(VK_CONTROL) < 0) mods |= Qt::ControlModifier;
  if (GetKeyState(VK_MENU) < 0) mods |= Qt::AltModifier;
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
      bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
      // The key event carries no text, so it moves the caret or triggers key handling but types
      // nothing. Typing comes from WM_CHAR, whose event has the character and no known key;
      // together they match the system's pair of messages.
      return std::make_unique<QKeyEvent>(down ? QEvent::KeyPress : QEvent::KeyRelease, QtKeyOf(static_cast<UINT>(wParam)), mods);
    }
    case WM_CHAR:
      return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_unknown, mods, QString(QChar(static_cast<char16_t>(wParam))));
    default:
      break;
  }
  // A null result means there is no equivalent event, and ControlDefault then falls back to
  // DefWindowProcW. That covers the wheel and the character messages other than WM_CHAR.
  if (message < WM_MOUSEFIRST || message > WM_MOUSELAST || message == WM_MOUSEWHEEL) return nullptr;
  QPoint client(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  // The message's position is in the client area of the control's outer widget; an inner widget
  // such as a viewport needs it in its own coordinates.
  QPoint local = target == w->widget ? client : target->mapFrom(w->widget, client);
  QPoint global = target->mapToGlobal(local);
  Qt::MouseButton button = Qt::NoButton;
  QEvent::Type type = QEvent::MouseMove;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      button = Qt::LeftButton;
      type = message == WM_LBUTTONDOWN ? QEvent::MouseButtonPress : QEvent::MouseButtonDblClick;
      break;
    case WM_RBUTTONDOWN:
      button = Qt::RightButton;
      type = QEvent::MouseButtonPress;
      break;
    case WM_LBUTTONUP:
      button = Qt::LeftButton;
      type = QEvent::MouseButtonRelease;
      break;
    case WM_RBUTTONUP:
      button = Qt::RightButton;
      type = QEvent::MouseButtonRelease;
      break;
    default:
      break;
  }
  // Qt keeps apart the button that caused the event and the buttons held down. The first comes
  // from the message, the second from the MK_ bits in wParam, which is what makes a move with
  // MK_LBUTTON a drag.
  Qt::MouseButtons buttons;
  if (wParam & MK_LBUTTON) buttons |= Qt::LeftButton;
  if (wParam & MK_RBUTTON) buttons |= Qt::RightButton;
  return std::make_unique<QMouseEvent>(type, QPointF(local), QPointF(global), button, buttons, mods);
}

}  // namespace

// The default processing behind the controls' window procedures. Painting is run through Qt or
// asked for, input is given to the Qt widget, and the rest goes to DefWindowProcW. Input arrives
// in two ways: from a Qt event already under way, which is merely marked, or from a message the
// program sent, which needs an event of its own.
LRESULT ControlDefault(CWindow* w, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool input = (message >= WM_KEYDOWN && message <= WM_SYSCHAR) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
  if (message == WM_PAINT) {
    if (!PaintContexts().empty() && PaintContexts().back()->window == w->handle) {
      CQtEventContext* c = PaintContexts().back();
      // Marked before drawing, so a handler that calls the default twice for one WM_PAINT paints
      // the control once.
      if (!c->passToQt) {
        c->passToQt = true;
        CControlFilter::DrawQt(w->widget, c->event);
      }
    } else if (w->widget) {
      // A WM_PAINT with no paint event behind it cannot draw at once, because Qt widgets paint
      // inside their paint events. A repaint is scheduled instead, and it comes back through
      // PaintControl.
      w->widget->update();
    }
    return 0;
  }
  if (!input) return DefWindowProcW(w->handle, message, wParam, lParam);
  CQtEventContext* c = CurrentQtEvent();
  // The message came from a Qt event that is still being handled. Setting passToQt leaves that
  // same event to the widget; sending a new one would make the control act twice.
  if (c && c->window == w->handle && c->message == message) {
    c->passToQt = true;
    return 0;
  }
  // A message the program sent: the control's widget gets an equivalent Qt event.
  if (!w->widget || !w->control) return 0;
  std::vector<QWidget*> targets = w->control->InputWidgets();
  QWidget* target = targets.empty() ? w->widget.data() : targets.front();
  // InputWidgets lists the widget for keys first and the one for the mouse last. A multi-line edit
  // returns itself and its viewport, so keys go to the edit and clicks to the viewport.
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && targets.size() > 1) target = targets.back();
  // A widget of this control that has the focus takes the keys in preference to the first in the
  // list.
  if (QWidget* focused = QApplication::focusWidget(); focused && message >= WM_KEYDOWN && message <= WM_SYSCHAR &&
                                                        FromWidget(focused) == w)
    target = focused;
  std::unique_ptr<QEvent> event = EventFor(w, target, message, wParam, lParam);
  if (!event) return DefWindowProcW(w->handle, message, wParam, lParam);
  ++t_bypass;
  QCoreApplication::sendEvent(target, event.get());
  --t_bypass;
  return 0;
}

// The filter is a child of the widget and is deleted with it. Mouse tracking is turned on because
// Qt otherwise reports moves only while a button is down, and the control's window expects
// WM_MOUSEMOVE without one.
void InstallControlFilter(CWindow* w, QWidget* widget) {
  widget->installEventFilter(new CControlFilter(w->handle, widget));
  widget->setMouseTracking(true);
  AssociateWidget(widget, w);
}

namespace {

// Buttons.

class COwnerDrawButton final : public QAbstractButton {
 public:
  // Has no look of its own: each paint event gathers the button's state into ODS_ flags and has
  // the parent draw the whole button through DrawOwnerItem.
  COwnerDrawButton(HWND window, QWidget* parent) : QAbstractButton(parent), m_window(window) {}
  QSize sizeHint() const override { return QSize(75, 23); }

 protected:
  void paintEvent(QPaintEvent*) override {
    CWindow* w = Find(m_window);
    if (!w) return;
    QPainter p(this);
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
  // Qt calls this on a click, before it emits clicked. Doing nothing here leaves the check as it
  // was while the click is still reported, so with a non-auto style the parent decides and sends
  // BM_SETCHECK.
  void nextCheckState() override {
    if (m_automatic) Base::nextCheckState();
  }

 private:
  bool m_automatic;
};

// A button of one of the system's styles. Exactly one of m_button and m_group is set: the group
// box is not a QAbstractButton, so code that works on m_button tests it first. Clicks come from
// Qt's clicked signal through Clicked to the parent as BN_CLICKED.
class CButtonControl final : public CControlBase {
 public:
  CButtonControl(CWindow* w, QWidget* parent) : CControlBase(w) {
    const DWORD type = Style() & BS_TYPEMASK;
    const QString text = w->title;
    switch (type) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE:
        if (Style() & BS_PUSHLIKE) {
          // The text goes in with its '&' marks, which Qt's buttons read as the system does, as
          // the sign for the access key. The group box below gets its title without them.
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
        // Qt's own exclusion would cover all radio buttons with the same parent widget and ignore
        // WS_GROUP. Clicked does the exclusion by group instead.
        b->setAutoExclusive(false);
        m_button = b;
        break;
      }
      case BS_GROUPBOX:
        m_group = new QGroupBox(WithoutPrefixes(text), parent);
        // The controls drawn inside a group box are its siblings, not its children, so the box
        // lets the mouse through to what lies beneath it.
        m_group->setAttribute(Qt::WA_TransparentForMouseEvents);
        break;
      case BS_OWNERDRAW:
        m_button = new COwnerDrawButton(w->handle, parent);
        break;
      default: {
        auto* b = new QPushButton(text, parent);
        b->setDefault(type == BS_DEFPUSHBUTTON);
        // Without this, a push button in a Qt dialog becomes the default button when it gets the
        // focus; here the style alone decides.
        b->setAutoDefault(false);
        m_button = b;
        break;
      }
    }
    if (m_button) {
      m_button->setFocusPolicy((Style() & WS_TABSTOP) || type <= BS_DEFPUSHBUTTON ? Qt::StrongFocus : Qt::ClickFocus);
      // Captures the handle, not the object, and looks the window up when the click comes, so a
      // click on a window already gone does nothing.
      QObject::connect(m_button, &QAbstractButton::clicked, m_button, [h = w->handle] {
        CWindow* win = Find(h);
        if (!win) return;
        auto* self = static_cast<CButtonControl*>(win->control.get());
        self->Clicked();
      });
    }
  }

  QWidget* Widget() const { return m_button ? static_cast<QWidget*>(m_button) : m_group; }
  std::vector<QWidget*> InputWidgets() override { return {Widget()}; }
  // A code of 0 means no notification: BuiltinControlProc tells the parent of focus changes only
  // for buttons with BS_NOTIFY.
  WORD FocusCode(bool gained) const override {
    if (!(Style() & BS_NOTIFY)) return 0;
    return gained ? BN_SETFOCUS : BN_KILLFOCUS;
  }

  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case BM_GETCHECK:
        if (auto* c = qobject_cast<QCheckBox*>(m_button)) return c->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE : c->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        return m_button && m_button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
      case BM_SETCHECK:
        if (m_button) {
          // The program's own change of the check must not run code connected to the button's
          // signals.
          QSignalBlocker block(m_button);
          bool checkable = m_button->isCheckable();
          // Qt ignores setChecked on a button that is not checkable, so it is made checkable
          // first. An owner-drawn button stays so, which lets its next painting report
          // ODS_CHECKED.
          m_button->setCheckable(true);
          if (auto* c = qobject_cast<QCheckBox*>(m_button); c && wParam == BST_INDETERMINATE)
            c->setCheckState(Qt::PartiallyChecked);
          else
            m_button->setChecked(wParam == BST_CHECKED);
          if (!checkable && !dynamic_cast<COwnerDrawButton*>(m_button)) m_button->setCheckable(checkable || wParam != 0);
        }
        return 0;
      case BM_GETSTATE:
        // Joins the pressed and focus bits with the check state, which occupies other bits, by
        // asking BM_GETCHECK through the same procedure.
        return (m_button && m_button->isDown() ? BST_PUSHED : 0) | (m_button && m_button->hasFocus() ? BST_FOCUS : 0) |
               Proc(BM_GETCHECK, 0, 0);
      case BM_SETSTATE:
        if (m_button) m_button->setDown(wParam != 0);
        return 0;
      case BM_SETSTYLE: {
        DWORD old = m_window->style;
        // Replaces the low 16 bits, which hold the button's own styles, and keeps the high 16,
        // where the WS_ styles such as WS_VISIBLE and WS_GROUP are.
        m_window->style = (m_window->style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFFu);
        if (auto* p = qobject_cast<QPushButton*>(m_button)) p->setDefault((m_window->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        (void)old;
        if (lParam && m_button) m_button->update();
        return 0;
      }
      case BM_CLICK:
        // Takes the same path as a user's click: Qt changes the check where the style allows it,
        // then Clicked notifies the parent. A disabled button ignores it.
        if (m_button && m_button->isEnabled()) m_button->click();
        return 0;
      case BM_SETIMAGE: {
        // The button keeps the handle without owning it. The previous one is returned and nothing
        // is deleted here, so freeing either image is left to the program.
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
      case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(m_image);
      case WM_SETTEXT:
        // The default processing stores the new title, and the lines after it read it back, so
        // this call has to come first.
        DefWindowProcW(Handle(), message, wParam, lParam);
        if (m_button) m_button->setText(m_window->title);
        if (m_group) m_group->setTitle(WithoutPrefixes(m_window->title));
        return TRUE;
      default:
        return Default(message, wParam, lParam);
    }
  }

  void StyleChanged(DWORD) override {
    if (auto* p = qobject_cast<QPushButton*>(m_button)) p->setDefault((Style() & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
  }

 private:
  // The siblings are taken in window order. From the clicked button the search goes back to the
  // nearest one with WS_GROUP and forward to just before the next. With A (WS_GROUP), B, C and D
  // (WS_GROUP), a click on C unchecks A and B and leaves D alone.
  void Clicked() {
    // An automatic radio button unchecks the others of its group.
    if ((Style() & BS_TYPEMASK) == BS_AUTORADIOBUTTON && m_window->parent) {
      std::vector<HWND> siblings;
      for (HWND c = GetWindow(m_window->parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) siblings.push_back(c);
      auto self = std::find(siblings.begin(), siblings.end(), Handle());
      auto start = self;
      while (start != siblings.begin() && !(Find(*start)->style & WS_GROUP)) --start;
      auto end = std::next(self);
      while (end != siblings.end() && !(Find(*end)->style & WS_GROUP)) ++end;
      for (auto it = start; it != end; ++it) {
        CWindow* c = Find(*it);
        if (*it != Handle() && c->cls == m_window->cls && (c->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
          SendMessageW(*it, BM_SETCHECK, BST_UNCHECKED, 0);
      }
      // Qt toggles a radio button without auto-exclusion on each click, so clicking the checked
      // one has just cleared it. This sets it again, and the parent finds the group in its final
      // state when BN_CLICKED arrives.
      SendMessageW(Handle(), BM_SETCHECK, BST_CHECKED, 0);
    }
    NotifyParentCommand(m_window, BN_CLICKED);
  }

  QAbstractButton* m_button = nullptr;
  QGroupBox* m_group = nullptr;
  HANDLE m_image = nullptr;
};

// Statics.

class COwnerDrawStatic final : public QWidget {
 public:
  COwnerDrawStatic(HWND window, QWidget* parent) : QWidget(parent), m_window(window) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (CWindow* w = Find(m_window)) {
      QPainter p(this);
      DrawOwnerItem(w, &p, ODT_STATIC, 0, ODA_DRAWENTIRE, isEnabled() ? 0 : ODS_DISABLED, rect(), rect(), 0);
    }
  }

 private:
  HWND m_window;
};

// A static as one of three widgets: owner-drawn, an etched line, or a label showing text, an icon
// or a bitmap. m_label is set for the last kind only, so the image and text messages do nothing
// visible to the others.
class CStaticControl final : public CControlBase {
 public:
  CStaticControl(CWindow* w, QWidget* parent) : CControlBase(w) {
    const DWORD type = Style() & SS_TYPEMASK;
    if (type == SS_OWNERDRAW) {
      m_widget = new COwnerDrawStatic(w->handle, parent);
    } else if (type == SS_ETCHEDHORZ) {
      auto* f = new QFrame(parent);
      f->setFrameShape(QFrame::HLine);
      f->setFrameShadow(QFrame::Sunken);
      m_widget = f;
    } else {
      m_label = new QLabel(parent);
      m_widget = m_label;
      ApplyText();
    }
    // Without SS_NOTIFY the mouse passes through to whatever is behind the static; with it, the
    // release of the left button reaches Proc and becomes STN_CLICKED.
    m_widget->setAttribute(Qt::WA_TransparentForMouseEvents, !(Style() & SS_NOTIFY));
  }
  QWidget* Widget() const { return m_widget; }
  std::vector<QWidget*> InputWidgets() override { return {m_widget}; }

  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case STM_SETICON: {
        // Returns the icon that was there before, which the static neither owns nor deletes. A
        // null icon clears the picture.
        HICON old = std::exchange(m_icon, reinterpret_cast<HICON>(wParam));
        if (m_label) m_label->setPixmap(m_icon ? QPixmap::fromImage(platform::IconImageOfSize(m_icon, 0, 0)) : QPixmap());
        return reinterpret_cast<LRESULT>(old);
      }
      case STM_GETICON:
        return reinterpret_cast<LRESULT>(m_icon);
      case STM_SETIMAGE: {
        // Type 1 is an icon, whose handle comes in lParam here but in wParam for STM_SETICON,
        // hence the swap.
        if (wParam == 1) return Proc(STM_SETICON, static_cast<WPARAM>(lParam), 0);
        HBITMAP old = std::exchange(m_bitmap, reinterpret_cast<HBITMAP>(lParam));
        const QImage* image = platform::BitmapImage(m_bitmap);
        if (m_label) m_label->setPixmap(image ? QPixmap::fromImage(*image) : QPixmap());
        return reinterpret_cast<LRESULT>(old);
      }
      case STM_GETIMAGE:
        return wParam == 1 ? reinterpret_cast<LRESULT>(m_icon) : reinterpret_cast<LRESULT>(m_bitmap);
      case WM_SETTEXT:
        DefWindowProcW(Handle(), message, wParam, lParam);
        ApplyText();
        return TRUE;
      case WM_LBUTTONUP:
        if (Style() & SS_NOTIFY) NotifyParentCommand(m_window, STN_CLICKED);
        return Default(message, wParam, lParam);
      default:
        return Default(message, wParam, lParam);
    }
  }

  void StyleChanged(DWORD) override { ApplyText(); }

 private:
  // Does nothing while a picture is set, because setting text on a QLabel drops its pixmap. A
  // title change or style change therefore leaves the picture in place; icon and bitmap statics
  // have a title that is never shown.
  void ApplyText() {
    if (!m_label || m_icon || m_bitmap) return;
    const DWORD type = Style() & SS_TYPEMASK;
    if (type == SS_ICON || type == SS_BITMAP) return;
    QString text = (Style() & SS_NOPREFIX) ? m_window->title : WithoutPrefixes(m_window->title);
    // Titles are shown literally; by default QLabel would take text that looks like HTML as
    // markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setText(text);
    Qt::Alignment h = type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    m_label->setAlignment(h | ((Style() & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
    // The left, centre and right types are the three lowest values, and these wrap their lines.
    // Other types, and any with an end ellipsis, stay on one line.
    m_label->setWordWrap(type <= SS_RIGHT && !(Style() & SS_ENDELLIPSIS));
  }

  QWidget* m_widget = nullptr;
  QLabel* m_label = nullptr;
  HICON m_icon = nullptr;
  HBITMAP m_bitmap = nullptr;
};

// Edits.

class CEditControl final : public CControlBase {
 public:
  CEditControl(CWindow* w, QWidget* parent) : CControlBase(w) {
    const bool framed = (Style() & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE);
    if (Style() & ES_MULTILINE) {
      m_multi = new QPlainTextEdit(parent);
      m_multi->setFrameShape(framed ? QFrame::StyledPanel : QFrame::NoFrame);
      m_multi->setLineWrapMode((Style() & (ES_AUTOHSCROLL | WS_HSCROLL)) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
      m_multi->setVerticalScrollBarPolicy((Style() & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
      m_multi->setHorizontalScrollBarPolicy((Style() & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
      m_multi->setTabChangesFocus(true);
      m_multi->setPlainText(w->title);
      // Connected after the first text is set, so creating the control sends no EN_CHANGE. The
      // single-line edit gets its text in the constructor for the same result.
      QObject::connect(m_multi, &QPlainTextEdit::textChanged, m_multi, [this] { Changed(); });
    } else {
      m_line = new QLineEdit(w->title, parent);
      m_line->setFrame(framed);
      if (Style() & ES_PASSWORD) m_line->setEchoMode(QLineEdit::Password);
      if (Style() & ES_NUMBER) m_line->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_line));
      QObject::connect(m_line, &QLineEdit::textChanged, m_line, [this] { Changed(); });
    }
    // Applies the read-only state and alignment from the style at creation; later changes go
    // through the same method.
    StyleChanged(0);
  }
  QWidget* Widget() const { return m_line ? static_cast<QWidget*>(m_line) : m_multi; }
  // The edit for the keys comes first, its viewport for the mouse last, the order ControlDefault
  // relies on. In a QPlainTextEdit it is the viewport that receives the mouse events.
  std::vector<QWidget*> InputWidgets() override {
    return m_line ? std::vector<QWidget*>{m_line} : std::vector<QWidget*>{m_multi, m_multi->viewport()};
  }
  WORD FocusCode(bool gained) const override { return gained ? EN_SETFOCUS : EN_KILLFOCUS; }

  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_SETTEXT: {
        DefWindowProcW(Handle(), message, wParam, lParam);
        // A multi-line edit does not report text the program set.
        CQuiet quiet(m_multi ? m_quiet : m_unused);
        if (m_line) {
          m_line->setText(m_window->title);
          // Text set by the program counts as unmodified, so EM_GETMODIFY tells only of later
          // edits.
          m_line->setModified(false);
        } else {
          m_multi->setPlainText(QString(m_window->title).replace("\r\n", "\n"));
        }
        return TRUE;
      }
      case WM_GETTEXT:
        return CopyText(Text(), reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
      case WM_GETTEXTLENGTH:
        return Text().size();
      case EM_GETSEL: {
        auto [start, end] = Selection();
        // The full positions go out through the pointers. The return value has 16 bits for each,
        // so a start of 70000 comes back there as 4464; callers with long texts need the pointers.
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
      }
      case EM_SETSEL: {
        int start = static_cast<int>(static_cast<LONG>(wParam)), end = static_cast<int>(lParam);
        int length = static_cast<int>(Text().size());
        // A negative start removes the selection and leaves the caret at its end. Otherwise a
        // negative or too large end means the end of the text: in a single-line edit holding
        // "Hello", 0 and -1 select 0 to 5.
        if (start < 0) {
          start = end = std::get<1>(Selection());  // no selection: the caret stays
        } else {
          if (end < 0 || end > length) end = length;
          start = std::min(start, length);
        }
        Select(start, end);
        return 0;
      }
      case EM_LIMITTEXT:
        // A limit of 0 asks for the largest one. A single-line edit enforces the limit through Qt,
        // capped at 32767; a multi-line one has no such setting in Qt, so Changed enforces it.
        m_limit = wParam ? static_cast<int>(wParam) : 0x7FFFFFFE;
        if (m_line) m_line->setMaxLength(std::min(m_limit, 32767));
        return 0;
      case EM_GETLIMITTEXT:
        return m_limit;
      case EM_UNDO:
      case WM_UNDO:
        if (!Proc(EM_CANUNDO, 0, 0)) return FALSE;
        m_line ? m_line->undo() : m_multi->undo();
        return TRUE;
      case EM_CANUNDO:
        return m_line ? m_line->isUndoAvailable() : m_multi->document()->isUndoAvailable();
      case EM_SETREADONLY:
        // The style word is the one record of the read-only state. StyleChanged reads it back and
        // sets the widget, so the two agree.
        m_window->style = wParam ? (m_window->style | ES_READONLY) : (m_window->style & ~ES_READONLY);
        StyleChanged(0);
        return TRUE;
      case EM_REPLACESEL:
        if (m_line)
          m_line->insert(platform::QStr(reinterpret_cast<LPCWSTR>(lParam)));
        else
          m_multi->insertPlainText(platform::QStr(reinterpret_cast<LPCWSTR>(lParam)).replace("\r\n", "\n"));
        return 0;
      case EM_GETMODIFY:
        return m_line ? m_line->isModified() : m_multi->document()->isModified();
      case EM_SETMODIFY:
        m_line ? m_line->setModified(wParam != 0) : m_multi->document()->setModified(wParam != 0);
        return 0;
      case EM_GETLINECOUNT:
        return m_line ? 1 : m_multi->document()->blockCount();
      case WM_CUT:
        m_line ? m_line->cut() : m_multi->cut();
        return 0;
      case WM_COPY:
        m_line ? m_line->copy() : m_multi->copy();
        return 0;
      case WM_PASTE:
        m_line ? m_line->paste() : m_multi->paste();
        return 0;
      case WM_CLEAR:
        if (m_line)
          m_line->del();
        else
          m_multi->textCursor().removeSelectedText();
        return 0;
      default:
        return Default(message, wParam, lParam);
    }
  }

  void StyleChanged(DWORD) override {
    const bool readOnly = (Style() & ES_READONLY) != 0;
    Qt::Alignment align = (Style() & ES_RIGHT) ? Qt::AlignRight : (Style() & ES_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    if (m_line) {
      m_line->setReadOnly(readOnly);
      m_line->setAlignment(align | Qt::AlignVCenter);
    } else {
      m_multi->setReadOnly(readOnly);
    }
  }

 private:
  QString Text() const {
    if (m_line) return m_line->text();
    // Qt separates lines with a single "\n" and the program expects "\r\n". WM_SETTEXT and
    // EM_REPLACESEL convert the other way. The length message uses this same text, so it counts
    // both characters.
    return m_multi->toPlainText().replace("\n", "\r\n");
  }
  std::pair<int, int> Selection() const {
    if (m_line) {
      if (!m_line->hasSelectedText()) return {m_line->cursorPosition(), m_line->cursorPosition()};
      return {m_line->selectionStart(), m_line->selectionEnd()};
    }
    QTextCursor c = m_multi->textCursor();
    return {c.selectionStart(), c.selectionEnd()};
  }
  void Select(int start, int end) {
    if (m_line) {
      m_line->setSelection(start, end - start);
    } else {
      QTextCursor c = m_multi->textCursor();
      c.setPosition(start);
      c.setPosition(end, QTextCursor::KeepAnchor);
      m_multi->setTextCursor(c);
    }
  }
  // Runs on each change of the text. A change that takes a multi-line edit past its limit is
  // undone whole, under the quiet guard so that the undo does not come back here as a change, and
  // the parent hears nothing of it.
  void Changed() {
    if (m_quiet) return;
    if (m_multi && static_cast<int>(m_multi->toPlainText().size()) > m_limit) {
      CQuiet quiet(m_quiet);
      m_multi->undo();
      return;
    }
    NotifyParentCommand(m_window, EN_CHANGE);
  }

  QLineEdit* m_line = nullptr;
  QPlainTextEdit* m_multi = nullptr;
  int m_limit = 30000;
  int m_quiet = 0;
  int m_unused = 0;
};

// Progress bars.

class CProgressControl final : public CControlBase {
 public:
  // Keeps range, position and step itself and uses the Qt bar just for display, so the messages
  // answer from these fields and not from the widget.
  CProgressControl(CWindow* w, QWidget* parent) : CControlBase(w) {
    m_bar = new QProgressBar(parent);
    m_bar->setTextVisible(false);
    m_bar->setOrientation((Style() & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
    Show();
  }
  QWidget* Widget() const { return m_bar; }

  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case PBM_SETRANGE: {
        LRESULT old = MAKELONG(static_cast<WORD>(m_low), static_cast<WORD>(m_high));
        // The old form packs both limits in lParam as unsigned words, low limit first;
        // PBM_SETRANGE32 takes them as signed 32-bit numbers. Either returns the previous limits
        // packed in 16 bits each.
        SetRange(LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
        return old;
      }
      case PBM_SETRANGE32: {
        LRESULT old = MAKELONG(static_cast<WORD>(m_low), static_cast<WORD>(m_high));
        SetRange(static_cast<int>(static_cast<LONG>(wParam)), static_cast<int>(lParam));
        return old;
      }
      case PBM_GETRANGE:
        if (lParam) *reinterpret_cast<PBRANGE*>(lParam) = PBRANGE{m_low, m_high};
        return wParam ? m_low : m_high;
      case PBM_SETPOS:
        return SetPos(static_cast<int>(static_cast<LONG>(wParam)));
      case PBM_DELTAPOS:
        return SetPos(m_pos + static_cast<int>(static_cast<LONG>(wParam)));
      case PBM_SETSTEP:
        return std::exchange(m_step, static_cast<int>(static_cast<LONG>(wParam)));
      case PBM_STEPIT: {
        // With range 0 to 100, position 95 and step 10, next is 105, which is 5 past the end, so
        // the bar goes to 5. Landing exactly on 100 does not wrap.
        int next = m_pos + m_step;
        // Past the end the bar starts over from the beginning.
        if (next > m_high) next = m_low + (next - m_high);
        return SetPos(next);
      }
      case PBM_GETPOS:
        return m_pos;
      default:
        return Default(message, wParam, lParam);
    }
  }

 private:
  void SetRange(int low, int high) {
    m_low = low;
    m_high = high;
    // The position is pulled into the new range: at 80, a range of 0 to 50 moves it to 50. Taking
    // the smaller and larger limit keeps std::clamp's bounds in order if the program gives them
    // reversed.
    m_pos = std::clamp(m_pos, std::min(low, high), std::max(low, high));
    Show();
  }
  LRESULT SetPos(int pos) {
    int old = m_pos;
    m_pos = std::clamp(pos, std::min(m_low, m_high), std::max(m_low, m_high));
    Show();
    return old;
  }
  void Show() {
    // The range goes first, because QProgressBar ignores a value outside the range it has at that
    // moment.
    m_bar->setRange(m_low, std::max(m_low, m_high));
    m_bar->setValue(m_pos);
  }

  QProgressBar* m_bar;
  int m_low = 0;
  int m_high = 100;
  int m_pos = 0;
  int m_step = 10;
};

// Scroll-bar controls.

class CScrollBarControl final : public CControlBase {
 public:
  // The scrolling state lives in this object, and ControlScrollState hands it out. The SBM_
  // messages go through the general scroll functions with SB_CTL, so a message and a direct call
  // have the same effect.
  CScrollBarControl(CWindow* w, QWidget* parent) : CControlBase(w) {
    m_bar = new QScrollBar((Style() & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    m_state.info.nMax = 100;
    BindScrollBar(m_state, m_bar, w->handle, SB_CTL);
  }
  QWidget* Widget() const { return m_bar; }
  CScrollState* State() { return &m_state; }

  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case SBM_SETSCROLLINFO:
        return SetScrollInfo(Handle(), SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lParam), static_cast<BOOL>(wParam));
      case SBM_GETSCROLLINFO:
        return GetScrollInfo(Handle(), SB_CTL, reinterpret_cast<LPSCROLLINFO>(lParam));
      case SBM_SETPOS:
        return SetScrollPos(Handle(), SB_CTL, static_cast<int>(wParam), static_cast<BOOL>(lParam));
      case SBM_GETPOS:
        return GetScrollPos(Handle(), SB_CTL);
      case SBM_SETRANGE:
        return SetScrollRange(Handle(), SB_CTL, static_cast<int>(wParam), static_cast<int>(lParam), FALSE);
      case SBM_GETRANGE:
        return GetScrollRange(Handle(), SB_CTL, reinterpret_cast<LPINT>(wParam), reinterpret_cast<LPINT>(lParam));
      case WM_KEYDOWN:
      case WM_KEYUP: {
        // The arrows, page keys, Home and End scroll as on the system (Qt turns a horizontal
        // scroll bar's arrows round).
        int code = -1;
        switch (wParam) {
          case VK_LEFT:
          case VK_UP: code = SB_LINEUP; break;
          case VK_RIGHT:
          case VK_DOWN: code = SB_LINEDOWN; break;
          case VK_PRIOR: code = SB_PAGEUP; break;
          case VK_NEXT: code = SB_PAGEDOWN; break;
          case VK_HOME: code = SB_TOP; break;
          case VK_END: code = SB_BOTTOM; break;
          default: break;
        }
        // Keys that do not scroll, Tab among them, take the ordinary route to the Qt widget.
        if (code < 0) return Default(message, wParam, lParam);
        HWND parent = m_window->parent;
        UINT scroll = (Style() & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
        // Pressing a key sends its scroll code, releasing it SB_ENDSCROLL. The bar itself is not
        // moved here: the parent answers the message by setting the new position, as it does on
        // the system.
        SendMessageW(parent, scroll, MAKEWPARAM(message == WM_KEYDOWN ? code : SB_ENDSCROLL, 0),
                     reinterpret_cast<LPARAM>(Handle()));
        return 0;
      }
      default:
        return Default(message, wParam, lParam);
    }
  }

 private:
  QScrollBar* m_bar;
  CScrollState m_state;
};

// The tooltip window: it carries the styles and shows the texts CWnd::EnableToolTips finds.
class CToolTipControl final : public CControlBase {
 public:
  // An empty widget that stays hidden gives the tooltip window something to stand on, so messages
  // and styles work as for other controls.
  CToolTipControl(CWindow* w, QWidget* parent) : CControlBase(w) {
    m_widget = new QWidget(parent);
    m_widget->hide();
  }
  QWidget* Widget() const { return m_widget; }
  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override { return Default(message, wParam, lParam); }

 private:
  QWidget* m_widget;
};

}  // namespace

// Makes the control object and Qt widget for a window of a built-in class and stores both in the
// window. The parent widget owns the new widget, the window owns the control object. A class with
// no case here gets a bare widget and no control object, and BuiltinControlProc then uses the
// default processing.
QWidget* CreateControlWidget(CWindow* w, QWidget* parent) {
  std::unique_ptr<CControlBase> control;
  QWidget* widget = nullptr;
  switch (w->cls->builtin) {
    case Builtin::Button: {
      auto c = std::make_unique<CButtonControl>(w, parent);
      widget = c->Widget();
      control = std::move(c);
      break;
    }
    case Builtin::Static: {
      auto c = std::make_unique<CStaticControl>(w, parent);
      widget = c->Widget();
      control = std::move(c);
      break;
    }
    case Builtin::Edit: {
      auto c = std::make_unique<CEditControl>(w, parent);
      widget = c->Widget();
      control = std::move(c);
      break;
    }
    case Builtin::Progress: {
      auto c = std::make_unique<CProgressControl>(w, parent);
      widget = c->Widget();
      control = std::move(c);
      break;
    }
    case Builtin::ScrollBar: {
      auto c = std::make_unique<CScrollBarControl>(w, parent);
      widget = c->Widget();
      control = std::move(c);
      break;
    }
    case Builtin::ToolTip: {
      auto c = std::make_unique<CToolTipControl>(w, parent);
      widget = c->Widget();
      control = std::move(c);
      break;
    }
    case Builtin::ComboBox:
      control = MakeComboBox(w, parent, &widget);
      break;
    case Builtin::ListBox:
      control = MakeListBox(w, parent, &widget);
      break;
    case Builtin::ListView:
      control = MakeListView(w, parent, &widget);
      break;
    case Builtin::TreeView:
      control = MakeTreeView(w, parent, &widget);
      break;
    default:
      widget = new QWidget(parent);
      break;
  }
  w->control = std::move(control);
  w->widget = widget;
  widget->setAttribute(Qt::WA_Hover);
  // Hidden explicitly, so that Qt does not show it along with its parent; it appears when its
  // window is shown.
  widget->hide();
  const std::vector<QWidget*> inputs = w->control ? w->control->InputWidgets() : std::vector<QWidget*>();
  for (QWidget* input : inputs) InstallControlFilter(w, input);
  // The outer widget needs the filter too, since WM_PAINT comes from its paint event. It is added
  // only when not already among the input widgets, or each event would be translated twice.
  if (std::find(inputs.begin(), inputs.end(), widget) == inputs.end()) InstallControlFilter(w, widget);
  return widget;
}

// The window procedure of the built-in classes. It answers what is common to them (focus, font,
// enabling, format queries) and hands the rest to the control's Proc, which in turn passes what it
// does not know to Default.
LRESULT BuiltinControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CWindow* w = Find(window);
  if (!w) return 0;
  auto* control = static_cast<CControlBase*>(w->control.get());
  if (!control) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (WORD code = control->FocusCode(message == WM_SETFOCUS)) NotifyParentCommand(w, code);
      return 0;
    case WM_SETFONT:
      DefWindowProcW(window, message, wParam, lParam);
      if (w->widget && wParam) {
        LOGFONTW lf;
        // A handle that does not give a full LOGFONTW is not a font, and the widgets then keep the
        // one they have. The font is set on the input widgets as well as on the outer one.
        if (GetObjectW(reinterpret_cast<HFONT>(wParam), sizeof lf, &lf) == sizeof lf) {
          QFont font = platform::QFontFromLogFont(lf);
          w->widget->setFont(font);
          for (QWidget* input : control->InputWidgets()) input->setFont(font);
        }
      }
      return 0;
    case WM_ENABLE:
      return 0;
    case CCM_SETUNICODEFORMAT:
    case WM_NOTIFYFORMAT:
      return TRUE;
    case CCM_SETVERSION:
      // Answers 6 whatever version the program asks for, and stores nothing.
      return 6;
    default:
      return control->Proc(message, wParam, lParam);
  }
}

void ControlStyleChanged(CWindow* w, DWORD oldStyle) {
  if (auto* control = static_cast<CControlBase*>(w->control.get())) control->StyleChanged(oldStyle);
}

CScrollState* ControlScrollState(CWindow* w) {
  // The class is tested first because the cast below is unchecked: on another kind of control it
  // would read a scroll state that is not there.
  if (w->cls->builtin != Builtin::ScrollBar || !w->control) return nullptr;
  return static_cast<CScrollBarControl*>(w->control.get())->State();
}

}  // namespace platform::ui::detail

// Image lists.

namespace {

// All images in a list are meant for the one size, cx by cy, and an image's place in the vector is
// the index the program uses.
struct CImageList {
  int cx = 16;
  int cy = 16;
  std::vector<QImage> images;
};

// Holds the lists that exist, so a handle can be looked up before it is used as a pointer. The set
// is allocated once and not freed, so it still works for static objects that destroy their lists
// at program exit.
platform::CLiveSet<CImageList>& Lists() {
  static auto* live = new platform::CLiveSet<CImageList>();
  return *live;
}

CImageList* ListOf(HIMAGELIST h) { return Lists().Find(h); }

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto* l = new CImageList();
  l->cx = cx;
  l->cy = cy;
  return reinterpret_cast<HIMAGELIST>(Lists().Insert(l));
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  CImageList* l = ListOf(list);
  if (!l) return FALSE;
  // Taken out of the set before it is deleted, so the handle stops being valid first. Destroying
  // it again then finds nothing and returns FALSE.
  Lists().Erase(l);
  delete l;
  return TRUE;
}

// Cuts a strip into images of the list's width from left to right and returns the index of the
// first one. A strip 50 wide with cx 16 gives three, at 0, 16 and 32, and the last 2 columns are
// left out. A strip narrower than cx adds nothing and returns -1.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  CImageList* l = ListOf(list);
  const QImage* strip = platform::BitmapImage(image);
  if (!l || !strip) return -1;
  const QImage* maskImage = platform::BitmapImage(mask);
  int first = static_cast<int>(l->images.size());
  for (int x = 0; x + l->cx <= strip->width(); x += l->cx) {
    // The list keeps its own copy with an alpha channel, which the mask needs, so the program may
    // delete its bitmaps afterwards.
    QImage piece = strip->copy(x, 0, l->cx, l->cy).convertToFormat(QImage::Format_ARGB32);
    if (maskImage) {
      // White in the mask is transparent.
      for (int row = 0; row < piece.height(); ++row)
        for (int col = 0; col < piece.width(); ++col)
          if ((maskImage->pixel(x + col, row) & 0xFFFFFF) == 0xFFFFFF) piece.setPixel(col, row, 0);
    }
    l->images.push_back(piece);
  }
  return static_cast<int>(l->images.size()) > first ? first : -1;
}

// A negative index appends; one within the list replaces that image. An index past the end fails
// with -1 and does not extend the list. The icon is fetched in the list's size.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
  CImageList* l = ListOf(list);
  QImage image = platform::IconImageOfSize(icon, l ? l->cx : 0, l ? l->cy : 0);
  if (!l || image.isNull()) return -1;
  if (index < 0) {
    l->images.push_back(image);
    return static_cast<int>(l->images.size()) - 1;
  }
  if (static_cast<size_t>(index) >= l->images.size()) return -1;
  l->images[static_cast<size_t>(index)] = image;
  return index;
}

// A negative index empties the list. Removing one image moves the later ones down, so after
// removing 1 of 4 the old 2 and 3 are 1 and 2, and indexes stored elsewhere must follow.
BOOL ImageList_Remove(HIMAGELIST list, int index) {
  CImageList* l = ListOf(list);
  if (!l) return FALSE;
  if (index < 0) {
    l->images.clear();
    return TRUE;
  }
  if (static_cast<size_t>(index) >= l->images.size()) return FALSE;
  l->images.erase(l->images.begin() + index);
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  CImageList* l = ListOf(list);
  return l ? static_cast<int>(l->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  CImageList* l = ListOf(list);
  if (!l || !cx || !cy) return FALSE;
  *cx = l->cx;
  *cy = l->cy;
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT) {
  QImage image = platform::ui::ImageListImage(list, index);
  if (image.isNull()) return FALSE;
  // Wraps the image in a temporary icon so that DrawIconEx does the drawing with its transparency.
  // Sizes of 0 draw it in its own size, and the icon is destroyed on success or failure alike.
  HICON icon = platform::CreateIconFromImages({image});
  BOOL ok = DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
  DestroyIcon(icon);
  return ok;
}

namespace platform::ui {
// Returns a null image for an unknown list or an index out of range, which ImageList_Draw tests.
// Otherwise the result shares its pixels with the list until either is changed, so returning it by
// value is cheap.
QImage ImageListImage(HIMAGELIST list, int index) {
  CImageList* l = ListOf(list);
  if (!l || index < 0 || static_cast<size_t>(index) >= l->images.size()) return {};
  return l->images[static_cast<size_t>(index)];
}
}  // namespace platform::ui

// The controls need no registration through this call, so it accepts any set of classes and fails
// only for a null pointer.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls) { return controls ? TRUE : FALSE; }

// MFC wrappers.

void CEdit::GetSel(int& start, int& end) const {
  // Uses the pointers and ignores the returned value, which has just 16 bits for each position.
  DWORD s = 0, e = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  start = static_cast<int>(s);
  end = static_cast<int>(e);
}

void CEdit::ReplaceSel(const QString& text, BOOL canUndo) {
  SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(platform::WStr(text)));
}

namespace {
// Fetches an item's text in two messages: first the length, then the text into a buffer with one
// more place for the null. A negative length is the controls' error answer for a bad index and
// gives an empty string. The result is read up to the null, not to the length first reported.
QString TextBy(const CWnd* w, UINT lengthMessage, UINT textMessage, int index) {
  LRESULT n = w->SendMessage(lengthMessage, static_cast<WPARAM>(index));
  if (n < 0) return {};
  std::u16string buffer(static_cast<size_t>(n) + 1, u'\0');
  w->SendMessage(textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
  return QString::fromUtf16(buffer.data(), static_cast<qsizetype>(platform::WideLength(buffer.data())));
}
}  // namespace

int CComboBox::AddString(const QString& text) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(platform::WStr(text)))); }
int CComboBox::InsertString(int index, const QString& text) {
  return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(platform::WStr(text))));
}
QString CComboBox::GetLBText(int index) const { return TextBy(this, CB_GETLBTEXTLEN, CB_GETLBTEXT, index); }
int CComboBox::FindString(int start, const QString& text) const {
  return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(platform::WStr(text))));
}
int CComboBox::FindStringExact(int start, const QString& text) const {
  return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(platform::WStr(text))));
}
int CComboBox::SelectString(int start, const QString& text) {
  return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(platform::WStr(text))));
}

int CListBox::AddString(const QString& text) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(platform::WStr(text)))); }
int CListBox::InsertString(int index, const QString& text) {
  return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(platform::WStr(text))));
}
QString CListBox::GetText(int index) const { return TextBy(this, LB_GETTEXTLEN, LB_GETTEXT, index); }
UINT CListBox::ItemFromPoint(CPoint point, BOOL& outside) const {
  // The point travels as two 16-bit words. The answer has the nearest item's index in its low word
  // and, in its high word, 1 when the point lies outside the client area.
  LRESULT r = SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
  outside = HIWORD(static_cast<DWORD_PTR>(r)) != 0;
  return LOWORD(static_cast<DWORD_PTR>(r));
}
int CListBox::FindString(int start, const QString& text) const {
  return static_cast<int>(SendMessage(LB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(platform::WStr(text))));
}

void CProgressCtrl::GetRange(int& lower, int& upper) const {
  PBRANGE r;
  SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r));
  lower = r.iLow;
  upper = r.iHigh;
}

int CListCtrl::InsertColumn(int column, const QString& heading, int format, int width) {
  LVCOLUMNW c;
  // A negative width leaves LVCF_WIDTH out of the mask, so the control picks the column's width
  // and does not read cx.
  c.mask = LVCF_TEXT | LVCF_FMT | (width >= 0 ? LVCF_WIDTH : 0);
  c.fmt = format;
  c.cx = width;
  // The record wants a writable pointer, so the text is copied to a local string that lives until
  // the message returns. The other methods that set a text do the same.
  std::u16string text = platform::U16(heading);
  c.pszText = text.data();
  return static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c)));
}

BOOL CListCtrl::SetColumnText(int column, const QString& heading) {
  LVCOLUMNW c;
  c.mask = LVCF_TEXT;
  std::u16string text = platform::U16(heading);
  c.pszText = text.data();
  return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c)));
}

int CListCtrl::InsertItem(int index, const QString& text, int image) {
  LVITEMW item;
  // A negative image index means the item has none: without LVIF_IMAGE the control does not look
  // at iImage.
  item.mask = LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0);
  item.iItem = index;
  std::u16string t = platform::U16(text);
  item.pszText = t.data();
  item.iImage = image;
  return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::SetItemText(int index, int subItem, const QString& text) {
  // The row goes in wParam with this message, so the record needs only the column and the text.
  LVITEMW item;
  item.iSubItem = subItem;
  std::u16string t = platform::U16(text);
  item.pszText = t.data();
  return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

// Gets at most 1023 characters and the null; longer text is cut off. The message returns the
// number of characters copied, which becomes the string's length.
QString CListCtrl::GetItemText(int index, int subItem) const {
  WCHAR buffer[1024] = {};
  LVITEMW item;
  item.iSubItem = subItem;
  item.pszText = buffer;
  item.cchTextMax = 1024;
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
  SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return static_cast<DWORD_PTR>(item.lParam);
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  LVITEMW item;
  // The mask says which state bits to change, and bits outside it keep their value. State 0 with
  // LVIS_SELECTED in the mask deselects the item.
  item.state = state;
  item.stateMask = mask;
  return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::GetItemRect(int index, LPRECT rect, UINT code) const {
  if (!rect) return FALSE;
  // The message takes its code, which part of the item is wanted, in the left field of the
  // rectangle it then fills in, so this must be set before sending.
  rect->left = static_cast<LONG>(code);
  return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

int CListCtrl::HitTest(CPoint point, UINT* flags) const {
  LVHITTESTINFO info;
  info.pt = point;
  int r = static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  // The item, or -1 where there is none, is the returned value; the flags tell which part was hit
  // and are copied out only when asked for.
  if (flags) *flags = info.flags;
  return r;
}

HTREEITEM CTreeCtrl::InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCTW insert;
  insert.hParent = parent;
  insert.hInsertAfter = after;
  // All three fields are always marked as given, so the two image indexes are passed on even if
  // the caller means no image.
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  std::u16string t = platform::U16(text);
  insert.item.pszText = t.data();
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  return InsertItem(&insert);
}

QString CTreeCtrl::GetItemText(HTREEITEM item) const {
  WCHAR buffer[1024] = {};
  TVITEMW tv;
  tv.mask = TVIF_TEXT | TVIF_HANDLE;
  tv.hItem = item;
  tv.pszText = buffer;
  tv.cchTextMax = 1024;
  // The message fails for an item the tree does not have, and the buffer is then not read. Text of
  // more than 1023 characters is cut to fit.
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
  // Both indexes are written together, so changing one image means passing the other's current
  // index as well.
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
  // Masked once more, so bits the caller did not ask for cannot slip into the result.
  return tv.state & mask;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
  TVITEMW tv;
  tv.mask = TVIF_STATE | TVIF_HANDLE;
  tv.hItem = item;
  tv.state = state;
  tv.stateMask = mask;
  return static_cast<BOOL>(SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv)));
}

// The message reads the item's handle from the start of the rectangle and then overwrites it with
// the answer, so the rectangle is input and output at once. On a 64-bit system the handle covers
// both left and top. textOnly picks the label's rectangle over the whole row's.
BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const {
  if (!rect) return FALSE;
  *reinterpret_cast<HTREEITEM*>(rect) = item;
  return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(rect)));
}

HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const {
  TVHITTESTINFO info;
  info.pt = point;
  auto r = reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  if (flags) *flags = info.flags;
  return r;
}
