// Qt events to messages: mouse, keyboard, focus, activation, sizes; capture, the cursor, key
// states; the default window procedure.
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <set>

#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/pointer_input.h"
#include "platform/ui/program_input.h"
#include "platform/ui/resources.h"
#include "platform/ui/tooltips.h"
#include "platform/ui/window_impl.h"
#include "platform/ui/wnd.h"
#include "platform/win/clock.h"
#include "platform/win/gdi.h"
#include "platform/win/text.h"

namespace platform::ui::detail {
namespace {

// The input state of the whole program, shared by the event translation and the Win32 calls below.
// The handles may be stale, so readers check them with Find before use, and WindowGone clears
// those of a window that goes away.
struct CInputState {
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  HCURSOR cursor = nullptr;
  QPoint cursorPos;
  // False until an event or SetCursorPos has given a position; until then GetCursorPos asks Qt.
  bool cursorKnown = false;
  std::optional<RECT> clip;
  // Virtual key codes now held. GetKeyState answers Shift, Control, Alt and the mouse buttons from
  // the two fields below instead.
  std::set<UINT> keysDown;
  // A counter, not a flag: below zero the cursor is hidden, so two hides need two shows.
  int cursorShown = 0;
  bool appActive = false;
  Qt::KeyboardModifiers modifiers;  // as the last input event had them
  Qt::MouseButtons buttons;
  // A stack with the innermost event last, since a window procedure can run another input message
  // before it returns.
  std::vector<CQtEventContext*> contexts;
};

CInputState& State() {
  // Allocated once and not freed, so the state still exists for calls made while static objects
  // are being destroyed at exit.
  static auto* s = new CInputState();
  return *s;
}

// A context for the Qt event being converted, so default processing can hand it back.
class CContextScope {
 public:
  // The stack holds a pointer into this object, so a scope must stay where it was built and scopes
  // must end in reverse order, as locals do.
  CContextScope(HWND window, UINT message, QEvent* event) : m_context{window, message, event, false} {
    State().contexts.push_back(&m_context);
  }
  ~CContextScope() { State().contexts.pop_back(); }
  bool PassToQt() const { return m_context.passToQt; }

 private:
  CQtEventContext m_context;
};

// Maps a position in the source widget to client coordinates of the window. In a right-to-left
// window x counts from the right edge: in a client 100 wide, 0 becomes 99 and 99 becomes 0.
QPoint ClientPoint(CWindow* w, QWidget* source, QPointF pos) {
  QPoint inWidget = source == w->widget ? pos.toPoint() : source->mapTo(w->widget, pos.toPoint());
  QRect client = ClientRectInWidget(w);
  QPoint p = inWidget - client.topLeft();
  if (w->exStyle & WS_EX_LAYOUTRTL) p.setX(client.width() - 1 - p.x());
  return p;
}

// Going through SHORT keeps negative coordinates, which occur while the mouse is captured: -1 is
// packed as 0xFFFF and GET_X_LPARAM reads it back as -1.
LPARAM PointParam(QPoint p) { return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(p.x())), static_cast<WORD>(static_cast<SHORT>(p.y()))); }

// The point is the last one noted, so callers that convert a mouse event must call NoteCursorPos
// first, or the message would carry the position of an earlier event.
MSG MakeMsg(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m;
  m.hwnd = h;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = GetTickCount();
  POINT pt;
  GetCursorPos(&pt);
  m.pt = pt;
  return m;
}

// Runs an input message: the PreTranslateMessage chain first, then the window's procedure
// under a context that lets default processing give the Qt event back. True when consumed.
// The menu bar spans the window's width whenever the window's size changes, not its first one.
void FitMenuBar(CWindow* w) {
  if (!w->menu) return;
  // Only direct children are searched, so a menu bar belonging to some nested widget is not
  // stretched by mistake.
  if (auto* bar = w->widget->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
    bar->setGeometry(0, 0, w->widget->width(), bar->sizeHint().height());
}

bool RunInput(CWindow* w, QEvent* event, MSG msg) {
  // While input is being queued, the message is only stored. Reporting it as consumed keeps Qt
  // from acting on the event as well.
  if (QueuingInput()) {
    QueueInput(msg, event);
    return true;
  }
  NoteMessageTime(msg);
  if (PreTranslateInput(&msg)) return true;
  // A PreTranslateMessage handler may have destroyed the window without claiming the message;
  // there is then nobody left to dispatch to, and Qt must not go on with the event either.
  if (!Find(msg.hwnd)) return true;
  CContextScope scope(msg.hwnd, msg.message, event);
  Dispatch(msg.hwnd, msg.message, msg.wParam, msg.lParam);
  (void)w;
  // The flag starts out false, so a message counts as consumed unless something reached the
  // context during the dispatch and set it.
  return !scope.PassToQt();
}

// The messages of a button come in threes: down, up, double click. Left starts at offset 0, right
// at 3 and middle at 6, so a right release is WM_LBUTTONDOWN + 3 + 1, which is WM_RBUTTONUP.
// Without CS_DBLCLKS the second press of a double click is a plain down. Other buttons give 0,
// which MouseEvent leaves to Qt.
UINT ButtonMessage(Qt::MouseButton b, QEvent::Type type, bool dblclks) {
  int base = b == Qt::LeftButton ? 0 : b == Qt::RightButton ? 3 : b == Qt::MiddleButton ? 6 : -1;
  if (base < 0) return 0;
  if (type == QEvent::MouseButtonRelease) return WM_LBUTTONDOWN + static_cast<UINT>(base) + 1;
  if (type == QEvent::MouseButtonDblClick && dblclks) return WM_LBUTTONDOWN + static_cast<UINT>(base) + 2;
  return WM_LBUTTONDOWN + static_cast<UINT>(base);
}

// A null cursor means no cursor, as with SetCursor(nullptr) in Win32, so it turns into the blank
// one rather than into a default arrow.
void ApplyCursor(QWidget* widget) {
  CInputState& s = State();
  QCursor c = s.cursor ? QtCursorOf(s.cursor) : QCursor(Qt::BlankCursor);
  if (s.cursorShown < 0) c = QCursor(Qt::BlankCursor);
  if (widget && widget->cursor().shape() != c.shape()) widget->setCursor(c);
}

// Notes position, modifiers and buttons before any message goes out, so that handlers calling
// GetCursorPos or GetKeyState see the state that belongs to this event.
bool MouseEvent(CWindow* w, QWidget* source, QMouseEvent* e) {
  NoteCursorPos(e->globalPosition().toPoint());
  State().modifiers = e->modifiers();
  State().buttons = e->buttons();
  // A window holding the capture takes every mouse message.
  HWND target = w->handle;
  CWindow* tw = w;
  QWidget* from = source;
  HWND capture = CaptureWindow();
  if (capture && capture != w->handle) {
    if (CWindow* c = Find(capture); c && c->widget) {
      target = capture;
      tw = c;
      from = c->widget;
    }
  }
  // When the capture redirects the event, its local position belongs to another widget, so the
  // point is worked out again from the global one. It can then lie outside the client area or be
  // negative.
  QPoint local = from == source ? e->position().toPoint() : from->mapFromGlobal(e->globalPosition().toPoint());
  QPoint client = ClientPoint(tw, from, local);
  WPARAM flags = MouseKeyFlags(e->buttons(), e->modifiers());
  UINT message;
  if (e->type() == QEvent::MouseMove) {
    message = WM_MOUSEMOVE;
  } else {
    message = ButtonMessage(e->button(), e->type(), (tw->cls->style & CS_DBLCLKS) != 0);
    if (!message) return false;
  }
  // The target is asked for its cursor ahead of the mouse message itself. This is skipped while a
  // window has the capture, so the cursor stays as the capturing window set it, and while input is
  // only being queued. The handler may destroy the target, hence the new lookups before the cursor
  // is applied and before the message is run.
  if (!capture && !QueuingInput()) {
    Dispatch(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, static_cast<WORD>(message)));
    if (CWindow* still = Find(target)) ApplyCursor(still->widget);
  }
  if (!Find(target)) return true;
  return RunInput(tw, e, MakeMsg(target, message, flags, PointParam(client)));
}

// Builds the key message's lParam: repeat count in the low 16 bits, bit 24 for extended keys, bit
// 29 for Alt, bit 30 for a key that was already down, bit 31 for a release. Releasing the left
// arrow gives 1 + bits 24, 30 and 31, that is 0xC1000001. The scan code bits stay zero.
LPARAM KeyParam(QKeyEvent* e, bool up) {
  UINT repeat = std::max(1, e->count());
  bool extended = false;
  switch (e->key()) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Home:
    case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Insert: case Qt::Key_Delete:
      extended = true;
      break;
    default:
      break;
  }
  DWORD v = repeat & 0xFFFF;
  if (extended) v |= 1u << 24;
  if (e->modifiers() & Qt::AltModifier) v |= 1u << 29;
  if (up || e->isAutoRepeat()) v |= 1u << 30;
  if (up) v |= 1u << 31;
  // The cast to LONG makes bit 31 the sign, so a release gives a negative lParam where LPARAM is
  // wider than 32 bits too.
  return static_cast<LPARAM>(static_cast<LONG>(v));
}

// Turns one Qt key event into a key message and, for a press, the character messages that follow
// from it. Both are made here, so no later translation step is needed.
bool KeyEvent(CWindow* w, QKeyEvent* e) {
  const bool up = e->type() == QEvent::KeyRelease;
  State().modifiers = e->modifiers();
  UINT vk = VirtualKeyOf(e->key(), e->modifiers());
  const bool alt = (e->modifiers() & Qt::AltModifier) != 0;
  // Noted before the message runs, so that GetKeyState inside the handler already shows the new
  // state.
  if (vk) NoteKey(vk, !up);
  // The key goes to the window with the focus when that lies inside the same top-level window;
  // otherwise it goes to the window whose widget received the event.
  HWND target = GetFocus() && IsChild(GetAncestor(w->handle, GA_ROOT), GetFocus()) ? GetFocus() : w->handle;
  if (target != w->handle && !Find(target)) target = w->handle;
  // Qt handles the key only when every message it made was left to default processing.
  bool pass = true;
  if (vk) {
    // Alt combinations and F10 use the WM_SYS variants: Alt+A comes as WM_SYSKEYDOWN and then
    // WM_SYSCHAR, plain A as WM_KEYDOWN and WM_CHAR.
    UINT message = (alt || vk == VK_F10) ? (up ? WM_SYSKEYUP : WM_SYSKEYDOWN) : (up ? WM_KEYUP : WM_KEYDOWN);
    pass = !RunInput(w, e, MakeMsg(target, message, vk, KeyParam(e, up)));
  }
  if (up) return !pass;
  // The characters of the key, as TranslateMessage makes them.
  std::u16string chars;
  const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
  // Control with a letter makes the matching control character, whatever text Qt reports: Ctrl+A
  // gives 1, Ctrl+C gives 3 and Ctrl+Z gives 26.
  if (ctrl && !alt && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) {
    chars.push_back(static_cast<char16_t>(e->key() - Qt::Key_A + 1));
  } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    chars.push_back(u'\r');
  } else if (e->key() == Qt::Key_Escape) {
    chars.push_back(0x1B);
  } else if (e->key() == Qt::Key_Backspace) {
    chars.push_back(0x08);
  } else if (e->key() == Qt::Key_Tab) {
    chars.push_back(u'\t');
  } else if (e->key() == Qt::Key_Delete) {
    // Qt gives the Delete key the text DEL; it makes no character, as TranslateMessage has it.
  } else if (!ctrl || alt) {
    // With Control held this is reached only if Alt is down too, which is how AltGr characters can
    // arrive. Control alone with a non-letter such as Ctrl+1 makes no character.
    chars = platform::U16(e->text());
  }
  for (char16_t c : chars) {
    // Drops control characters found in Qt's text, except those the branches above make on
    // purpose.
    if (c < 0x20 && c != u'\r' && c != 0x1B && c != 0x08 && c != u'\t' && !(ctrl && c <= 26)) continue;
    // The key-down handler or an earlier character may have destroyed the target.
    if (!Find(target)) break;
    // RunInput stands to the left of the && so that each character is sent even when an earlier
    // message was already consumed.
    pass = !RunInput(w, e, MakeMsg(target, alt ? WM_SYSCHAR : WM_CHAR, c, KeyParam(e, false))) && pass;
  }
  return !pass;
}

// The window that loses activation hears it first. Each handle is looked up just before its own
// message, because the first handler may destroy the second window. The high word tells a
// minimized window not to take the focus; see WM_ACTIVATE in DefWindowProcW.
void NotifyActivation(HWND gained, HWND lost) {
  if (lost && Find(lost))
    Dispatch(lost, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(gained));
  if (gained && Find(gained))
    Dispatch(gained, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(gained) ? 1 : 0), reinterpret_cast<LPARAM>(lost));
}

void WatchApplicationState() {
  static bool watching = false;
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  // Called for each translated event, because the application object may not exist earlier; the
  // flag keeps the connection from being made twice.
  if (watching || !app) return;
  watching = true;
  WatchTabletProximity(app);
  QObject::connect(app, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState state) {
    bool active = state == Qt::ApplicationActive;
    CInputState& s = State();
    // Qt has several states that are not active. Going from inactive to hidden changes nothing
    // here, so the windows hear only real changes between active and not active.
    if (active == s.appActive) return;
    s.appActive = active;
    // The handles are collected before anything is dispatched, since a handler may create or
    // destroy windows, which would disturb the enumeration. Windows gone by their turn are
    // skipped.
    std::vector<HWND> tops;
    EnumWindows([](HWND h, LPARAM p) { return reinterpret_cast<std::vector<HWND>*>(p)->push_back(h), TRUE; },
                reinterpret_cast<LPARAM>(&tops));
    for (HWND h : tops)
      if (Find(h)) Dispatch(h, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
  });
}

// What a person does with the mouse, the pen, a finger or the keyboard.
bool IsInputEvent(QEvent::Type type) {
  // TouchCancel is left out on purpose of the list: a cancelled touch still reaches PointerEvent
  // when its widget has been disabled meanwhile.
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu: return true;
    default: return false;
  }
}

}  // namespace

// Gives the innermost Qt event being converted, or null when the running message did not come from
// RunInput.
CQtEventContext* CurrentQtEvent() {
  auto& c = State().contexts;
  return c.empty() ? nullptr : c.back();
}

// Builds a mouse event from the given values and sends it down the same path as a real one, so
// capture, cursor and double-click rules apply alike. A move names no button; presses and releases
// are the left button's, while the buttons argument tells which are held.
bool EmulatedMouseEvent(CWindow* w, QWidget* source, int type, int buttons, const QPointF& local,
                        const QPointF& global) {
  auto t = static_cast<QEvent::Type>(type);
  Qt::MouseButton button = t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(t, local, global, button, Qt::MouseButtons(buttons), QGuiApplication::keyboardModifiers());
  return MouseEvent(w, source, &e);
}

// Converts one Qt event of a window or of a widget inside it. True means the event is finished;
// false lets Qt carry on with it. Several cases return !w->control, because the Qt widget behind a
// control needs the event for its own work while a plain window does not.
bool TranslateQtEvent(CWindow* w, QWidget* source, QEvent* e) {
  // A control's parent swallows what the program sent the control and the control ignored.
  if (IsProgramSentInput(e)) return true;
  WatchApplicationState();
  // A disabled window (or one inside a disabled window, such as the owner of a modal box) takes
  // no input: Qt would drop it in QWidget::event, which comes too late for the layer's windows.
  if (IsInputEvent(e->type()) && source && !source->isEnabled()) return true;
  CDispatchScope scope;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return MouseEvent(w, source, static_cast<QMouseEvent*>(e));
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: return PointerEvent(w, source, e);
    case QEvent::Wheel: {
      auto* we = static_cast<QWheelEvent*>(e);
      NoteCursorPos(we->globalPosition().toPoint());
      int delta = we->angleDelta().y();
      // Only vertical turning makes a message; a purely horizontal one goes back to Qt. One notch
      // is 120 in both systems, so the value passes unscaled.
      if (delta == 0) return false;
      WPARAM flags = MouseKeyFlags(we->buttons(), we->modifiers());
      QPoint g = we->globalPosition().toPoint();
      // Unlike the other mouse messages, the wheel's lParam holds screen coordinates.
      return RunInput(w, e, MakeMsg(w->handle, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(flags), static_cast<WORD>(static_cast<SHORT>(delta))), PointParam(g)));
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return KeyEvent(w, static_cast<QKeyEvent*>(e));
    case QEvent::ShortcutOverride:
      // Keys go to the windows, not to Qt's shortcuts, while one of the layer's windows has the focus.
      if (!w->control) e->accept();
      return false;
    case QEvent::FocusIn:
      FocusChangedByQt(w);
      return !w->control;
    case QEvent::FocusOut: {
      QWidget* next = QApplication::focusWidget();
      CWindow* gaining = FromWidget(next);
      // A loss is reported only when no window of the layer takes the focus over. Otherwise the
      // gaining window's FocusIn sends WM_KILLFOCUS and WM_SETFOCUS as a pair, each with the right
      // other handle.
      if (!gaining && State().focus == w->handle) FocusChangedByQt(nullptr);
      return !w->control;
    }
    case QEvent::Leave:
      if (w->trackLeave) {
        // The request is good for one message. It is cleared before the dispatch so that the
        // handler can call TrackMouseEvent again without losing the new request.
        w->trackLeave = false;
        Dispatch(w->handle, WM_MOUSELEAVE, 0, 0);
      }
      return !w->control;
    case QEvent::Resize:
      // Widgets inside the window resize too, and those events say nothing about the window
      // itself.
      if (source != w->widget) return false;
      // Menu bar, surface and scroll bars are fitted before WM_SIZE goes out, so its handler finds
      // them in their new places.
      FitMenuBar(w);
      SurfaceResized(w);
      LayOutScrollBars(w);
      NotifySizeAndMove(w);
      return !w->control;
    case QEvent::Move:
      if (source != w->widget) return false;
      NotifySizeAndMove(w);
      return !w->control;
    case QEvent::Close:
      if (source != w->widget) return false;
      // Qt must not close the widget by itself. The request travels as SC_CLOSE, then WM_CLOSE,
      // and by default ends in DestroyWindow, so a program can refuse it at either step.
      e->ignore();
      Dispatch(w->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: {
      if (source != w->widget || !IsTopLevel(w)) return false;
      CInputState& s = State();
      // If SetActiveWindow has already recorded this window, nothing is sent a second time. A
      // deactivation counts only when no window of the layer becomes active; otherwise the other
      // window's WindowActivate reports both sides.
      if (e->type() == QEvent::WindowActivate && s.active != w->handle) {
        HWND old = std::exchange(s.active, w->handle);
        NotifyActivation(w->handle, old);
      } else if (e->type() == QEvent::WindowDeactivate && s.active == w->handle &&
                 !FromWidget(QApplication::activeWindow())) {
        s.active = nullptr;
        NotifyActivation(nullptr, w->handle);
      }
      return false;
    }
    case QEvent::ContextMenu: {
      auto* ce = static_cast<QContextMenuEvent*>(e);
      if (ce->reason() != QContextMenuEvent::Keyboard) return true;  // WM_RBUTTONUP makes it
      HWND target = GetFocus() ? GetFocus() : w->handle;
      // A request from the keyboard has no point, which an lParam of -1 says, as in Win32.
      Dispatch(target, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target), static_cast<LPARAM>(-1));
      return true;
    }
    case QEvent::ToolTip:
      return ShowToolTipFor(w, source, static_cast<QHelpEvent*>(e));
    default:
      return false;
  }
}

// Compares with what was last sent, so repeated Qt events with the same geometry make no messages.
// The new value is stored before the dispatch, so a nested call from the handler does not send it
// again.
void NotifySizeAndMove(CWindow* w) {
  if (!w->widget) return;
  QSize client = ClientRectInWidget(w).size();
  if (client != w->sentSize) {
    w->sentSize = client;
    Dispatch(w->handle, WM_SIZE, IsZoomed(w->handle) ? SIZE_MAXIMIZED : IsIconic(w->handle) ? SIZE_MINIMIZED : SIZE_RESTORED,
             MAKELPARAM(static_cast<WORD>(client.width()), static_cast<WORD>(client.height())));
  }
  if (!Find(w->handle)) return;
  QPoint pos = LogicalRect(w).topLeft();
  if (pos != w->sentPos) {
    w->sentPos = pos;
    Dispatch(w->handle, WM_MOVE, 0, PointParam(pos));
  }
}

// Records the new focus before sending anything, so GetFocus already names the gaining window
// during WM_KILLFOCUS. A call for the window that has the focus does nothing, which also swallows
// Qt's FocusIn after SetFocus has sent the messages.
void FocusChangedByQt(CWindow* gained) {
  CInputState& s = State();
  HWND h = gained ? gained->handle : nullptr;
  if (s.focus == h) return;
  HWND old = std::exchange(s.focus, h);
  if (old && Find(old)) Dispatch(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
  if (h && Find(h)) Dispatch(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

// Clears the handles without sending messages. It must run while Find still resolves the window,
// or the mouse grab would not be released here.
void WindowGone(HWND window) {
  CInputState& s = State();
  if (s.focus == window) s.focus = nullptr;
  if (s.active == window) s.active = nullptr;
  if (s.capture == window) {
    s.capture = nullptr;
    if (CWindow* w = Find(window); w && w->widget) w->widget->releaseMouse();
  }
}

HWND CaptureWindow() { return State().capture; }

void NoteCursorPos(QPoint global) {
  CInputState& s = State();
  if (s.clip) {
    // The right and bottom edges lie outside the rectangle: a clip from 0 to 100 keeps x within 0
    // to 99.
    global.setX(std::clamp<int>(global.x(), s.clip->left, s.clip->right - 1));
    global.setY(std::clamp<int>(global.y(), s.clip->top, s.clip->bottom - 1));
  }
  s.cursorPos = global;
  s.cursorKnown = true;
}

WPARAM MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  WPARAM f = 0;
  if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
  if (buttons & Qt::RightButton) f |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) f |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) f |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) f |= MK_CONTROL;
  return f;
}

namespace {
struct CKeyPair {
  int qt;
  UINT vk;
};
// Order matters where two Qt keys share a code, as QtKeyOf takes the first match: VK_RETURN gives
// Key_Return, not Key_Enter, VK_TAB gives Key_Tab, not Key_Backtab, and 0xBB gives Key_Plus.
constexpr CKeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},        {Qt::Key_Backtab, VK_TAB},   {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT},    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Escape, VK_ESCAPE},  {Qt::Key_Space, VK_SPACE},    {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},        {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},      {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Menu, VK_APPS},      {Qt::Key_Plus, 0xBB},         {Qt::Key_Equal, 0xBB},       {Qt::Key_Comma, 0xBC},
    {Qt::Key_Minus, 0xBD},        {Qt::Key_Period, 0xBE},       {Qt::Key_Slash, 0xBF}};
}  // namespace

// Qt's codes for digits and letters equal the virtual key codes, so they pass unchanged: 5 gives
// 0x35, but 5 on the keypad gives 0x65. A key without a code gives 0; KeyEvent then sends no key
// message but still sends its characters.
UINT VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
    return (modifiers & Qt::KeypadModifier) ? 0x60 + static_cast<UINT>(qtKey - Qt::Key_0) : static_cast<UINT>(qtKey);
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<UINT>(qtKey);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(qtKey - Qt::Key_F1);
  for (const CKeyPair& k : kKeys)
    if (k.qt == qtKey) return k.vk;
  return 0;
}

// The way back loses the keypad: 0x35 and 0x65 both give Key_5. A code with no Qt key gives 0.
int QtKeyOf(UINT vk) {
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return static_cast<int>(vk);
  if (vk >= VK_F1 && vk <= VK_F1 + 23) return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
  if (vk >= 0x60 && vk <= 0x69) return Qt::Key_0 + static_cast<int>(vk - 0x60);
  for (const CKeyPair& k : kKeys)
    if (k.vk == vk) return k.qt;
  return 0;
}

// Being a set, auto-repeated presses leave one entry, and a single release removes it.
void NoteKey(UINT vk, bool down) {
  if (down)
    State().keysDown.insert(vk);
  else
    State().keysDown.erase(vk);
}

bool PreTranslateInput(MSG* msg) {
  // Dialogs without an object of their own navigate as the system's modal loop makes them, and
  // that loop asks no window's accelerators first: Escape ends a box even when the window that
  // owns it has Escape as a command.
  const bool key = msg->message == WM_KEYDOWN || msg->message == WM_CHAR;
  HWND root = key ? GetAncestor(msg->hwnd, GA_ROOT) : nullptr;
  CWindow* r = root ? Find(root) : nullptr;
  const bool plainDialog = r && r->cls->builtin == Builtin::Dialog && !r->object;
  if (plainDialog && IsDialogMessageW(root, msg)) return true;
  // An application object runs the whole chain itself; without one, the tree of windows is walked
  // directly.
  if (CWinApp* app = AfxGetApp()) {
    if (app->PreTranslateMessage(msg)) return true;
  } else if (CWnd::WalkPreTranslateTree(nullptr, msg)) {
    return true;
  }
  return false;
}

}  // namespace platform::ui::detail

using namespace platform::ui::detail;

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CWindow* w = Find(window);
  if (!w) return 0;
  const bool child = (w->style & WS_CHILD) != 0;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are reserved, so they are masked off: 0xF063 is
      // still SC_CLOSE, 0xF060.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          // Sent as WM_CLOSE rather than destroying the window here, so the window's own handler
          // decides.
          SendMessageW(window, WM_CLOSE, 0, 0);
          break;
        case 0xF020:  // SC_MINIMIZE
          ShowWindow(window, SW_MINIMIZE);
          break;
        case 0xF030:  // SC_MAXIMIZE
          ShowWindow(window, SW_SHOWMAXIMIZED);
          break;
        case 0xF120:  // SC_RESTORE
          ShowWindow(window, SW_RESTORE);
          break;
        default:
          break;
      }
      return 0;
    // The test of bit 29 reads the Alt bit that KeyParam sets. The close is posted, not sent, so
    // it runs after the handling of this key has ended.
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the top-level window, also when a child has the focus.
      if (wParam == VK_F4 && (lParam & (1 << 29)))
        PostMessageW(GetAncestor(window, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SETTEXT: {
      w->title = platform::QStr(reinterpret_cast<LPCWSTR>(lParam));
      if (w->widget && IsTopLevel(w)) w->widget->setWindowTitle(w->title);
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPWSTR>(lParam);
      int size = static_cast<int>(wParam);
      if (!buffer || size <= 0) return 0;
      // The size counts the terminating null: a title of 10 characters with a size of 5 copies 4,
      // adds the null and returns 4.
      int n = std::min<int>(static_cast<int>(w->title.size()), size - 1);
      std::copy(w->title.utf16(), w->title.utf16() + n, buffer);
      buffer[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH:
      return w->title.size();
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->font);
    case WM_SETICON: {
      int which = wParam == ICON_BIG ? 1 : 0;
      // Slot 1 holds the big icon and slot 0 the other one. The handle replaced is returned, so
      // the caller can still dispose of it.
      HICON old = std::exchange(w->icons[which], reinterpret_cast<HICON>(lParam));
      if (w->widget && IsTopLevel(w)) {
        // The Qt icon is rebuilt from both slots, so setting one size does not drop the other.
        QIcon icon;
        for (HICON h : w->icons)
          if (h) icon.addPixmap(QPixmap::fromImage(platform::IconImageOfSize(h, 0, 0)));
        w->widget->setWindowIcon(icon);
      }
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
      return reinterpret_cast<LRESULT>(w->icons[wParam == ICON_BIG ? 1 : 0]);
    case WM_SETCURSOR:
      // The parent is asked first and its TRUE ends the matter. As parents that are children do
      // the same, the outermost window gets the first say and the window under the pointer the
      // last.
      if (child && w->parent && SendMessageW(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(w->cls->cursor ? w->cls->cursor : LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
      }
      return FALSE;
    case WM_MOUSEWHEEL:
      // An unhandled wheel message climbs from child to parent until a window handles it or the
      // top is reached.
      return child && w->parent ? SendMessageW(w->parent, message, wParam, lParam) : 0;
    case WM_POINTERDOWN:
    case WM_POINTERUPDATE:
    case WM_POINTERUP: return PointerDefault(window, message, wParam, lParam);
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The button message carries client coordinates, while WM_CONTEXTMENU expects screen
      // coordinates.
      ClientToScreen(window, &p);
      SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_HELP:
      if (child && w->parent) SendMessageW(w->parent, message, wParam, lParam);
      return 0;
    case WM_ERASEBKGND: {
      HBRUSH brush = w->cls->background;
      if (!brush) return 0;
      // A small number stands for a system colour plus one.
      auto value = reinterpret_cast<ULONG_PTR>(brush);
      // With the value 6, system colour 5 is used; a value above kSystemColorCount is taken as a
      // real brush handle.
      if (value > 0 && value <= kSystemColorCount) brush = GetSysColorBrush(static_cast<int>(value - 1));
      RECT r;
      GetClientRect(window, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
      return 1;
    }
    case WM_PAINT: {
      // The empty pair marks the window as painted, as in Win32, where WM_PAINT would otherwise
      // keep coming.
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ACTIVATE:
      // A minimized window takes no focus, and a child that already has it keeps it.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && !IsChild(window, GetFocus())) SetFocus(window);
      return 0;
    case WM_NOTIFYFORMAT:
      return 2;  // NFR_UNICODE
    case WM_QUERYENDSESSION:
      return TRUE;
    default:
      return 0;
  }
}

// Sends the focus messages first and moves Qt's focus afterwards; Qt's FocusIn then finds the
// focus already recorded. Returns the previous window, or null for an unknown or disabled one,
// which leaves the focus unchanged.
HWND SetFocus(HWND window) {
  CInputState& s = State();
  HWND old = s.focus && Find(s.focus) ? s.focus : nullptr;
  if (window && !Find(window)) return nullptr;
  if (window == old) return old;
  if (window && !IsWindowEnabled(window)) return nullptr;
  FocusChangedByQt(window ? Find(window) : nullptr);
  // A window that hands the focus on while it is told it has it (SetFocus in its WM_SETFOCUS)
  // keeps it handed on, as the last SetFocus wins.
  if (window && s.focus != window) return old;
  if (window) {
    CWindow* w = Find(window);
    if (w && w->widget) {
      QWidget* target = w->widget;
      // A control may take its typing in an inner widget, so the first of those gets Qt's focus,
      // unless it accepts none.
      if (w->control) {
        auto inputs = w->control->InputWidgets();
        if (!inputs.empty() && inputs.front()->focusPolicy() != Qt::NoFocus) target = inputs.front();
      }
      target->setFocus(Qt::OtherFocusReason);
    }
  } else if (QWidget* f = QApplication::focusWidget(); f && FromWidget(f)) {
    // Only a widget belonging to the layer is cleared; a plain Qt widget keeps its focus.
    f->clearFocus();
  }
  return old;
}

HWND GetFocus() {
  HWND f = State().focus;
  return Find(f) ? f : nullptr;
}

HWND GetActiveWindow() {
  HWND a = State().active;
  return Find(a) ? a : nullptr;
}

HWND SetActiveWindow(HWND window) {
  CInputState& s = State();
  HWND old = GetActiveWindow();
  CWindow* w = Find(window);
  if (!w || !IsTopLevel(w)) return old;
  // The state is changed before activateWindow, so the WindowActivate that Qt sends later finds
  // nothing new and the messages go out once.
  if (old != window) {
    s.active = window;
    NotifyActivation(window, old);
  }
  if (w->widget && w->widget->isVisible()) w->widget->activateWindow();
  return old;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

// The window that loses the capture hears it (lParam: the window that has it now), whoever took
// it away, so a window that follows a press can end what the release would have ended.
void NotifyCaptureLost(HWND lost, HWND now) {
  if (lost && lost != now && Find(lost)) Dispatch(lost, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(now));
}

// An unknown or null window leaves the capture alone. Otherwise the old grab ends before the new
// one begins, and the new holder is recorded before the old one hears WM_CAPTURECHANGED, so
// GetCapture in that handler names the new window.
HWND SetCapture(HWND window) {
  CInputState& s = State();
  HWND old = s.capture;
  CWindow* w = Find(window);
  if (!w) return old;
  if (old && old != window) {
    if (CWindow* o = Find(old); o && o->widget) o->widget->releaseMouse();
  }
  s.capture = window;
  // The layer routes the mouse to the capture within the program; the window system's grab
  // brings it also from outside (the offscreen and minimal platforms have none).
  static const bool grabs = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                            QGuiApplication::platformName() != QLatin1String("minimal");
  if (grabs && w->widget && w->widget->isVisible()) w->widget->grabMouse();
  NotifyCaptureLost(old, window);
  return old;
}

BOOL ReleaseCapture() {
  CInputState& s = State();
  // Cleared before the message, so a handler of WM_CAPTURECHANGED that calls ReleaseCapture again
  // finds no holder and sends nothing more.
  const HWND old = std::exchange(s.capture, nullptr);
  if (CWindow* w = Find(old); w && w->widget) w->widget->releaseMouse();
  NotifyCaptureLost(old, nullptr);
  return TRUE;
}

HWND GetCapture() {
  HWND c = State().capture;
  return Find(c) ? c : nullptr;
}

// Answers from what the translated events recorded. Only the high bit is set, which makes the
// SHORT negative, so a test for below zero works; the toggle bit in the low position stays 0.
SHORT GetKeyState(int key) {
  bool down = false;
  Qt::MouseButtons b = State().buttons;
  Qt::KeyboardModifiers m = State().modifiers;
  switch (key) {
    case VK_LBUTTON:
      down = b & Qt::LeftButton;
      break;
    case VK_RBUTTON:
      down = b & Qt::RightButton;
      break;
    case VK_MBUTTON:
      down = b & Qt::MiddleButton;
      break;
    case VK_SHIFT:
      down = m & Qt::ShiftModifier;
      break;
    case VK_CONTROL:
      down = m & Qt::ControlModifier;
      break;
    case VK_MENU:
      down = m & Qt::AltModifier;
      break;
    default:
      down = State().keysDown.count(static_cast<UINT>(key)) != 0;
      break;
  }
  return down ? static_cast<SHORT>(0x8000) : 0;
}

// Both calls share one source, so this one too tells the state as of the last event handled, not
// that of the hardware at this moment.
SHORT GetAsyncKeyState(int key) { return GetKeyState(key); }

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) return FALSE;
  CWindow* w = Find(track->hwndTrack);
  if (!w) return FALSE;
  // TME_LEAVE arms the single WM_MOUSELEAVE, and together with TME_CANCEL disarms it. Other flags
  // change nothing.
  if (track->dwFlags & TME_LEAVE) w->trackLeave = !(track->dwFlags & TME_CANCEL);
  return TRUE;
}

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  CInputState& s = State();
  QPoint p = s.cursorKnown ? s.cursorPos : QCursor::pos();
  *point = POINT{p.x(), p.y()};
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  // Noting the position first applies the clip rectangle, so the pointer is moved to the clipped
  // point rather than to the one asked for.
  NoteCursorPos(QPoint(x, y));
  QCursor::setPos(State().cursorPos);
  return TRUE;
}

BOOL ClipCursor(const RECT* rect) {
  CInputState& s = State();
  if (rect)
    s.clip = *rect;
  else
    s.clip.reset();
  return TRUE;
}

BOOL GetClipCursor(LPRECT rect) {
  if (!rect) return FALSE;
  CInputState& s = State();
  if (s.clip) {
    *rect = *s.clip;
  } else {
    const auto& m = platform::DisplayFacts();
    (void)m;
    *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
  CInputState& s = State();
  HCURSOR old = std::exchange(s.cursor, cursor);
  // The cursor shows over the window under the pointer (or the one holding the capture).
  HWND target = s.capture;
  if (!target) {
    POINT p;
    GetCursorPos(&p);
    target = WindowFromPoint(p);
  }
  if (CWindow* w = Find(target)) ApplyCursor(w->widget);
  return old;
}

HCURSOR GetCursor() { return State().cursor; }

// Returns the new count. ApplyCursor reads it the next time it runs.
int ShowCursor(BOOL show) {
  CInputState& s = State();
  s.cursorShown += show ? 1 : -1;
  return s.cursorShown;
}

// Waits until the mouse has moved far enough for a drag or a button is released. The start point
// is turned into screen coordinates because msg.pt holds those.
BOOL DragDetect(HWND window, POINT point) {
  if (!Find(window)) return FALSE;
  ClientToScreen(window, &point);
  HWND previous = GetCapture();
  SetCapture(window);
  const int dx = GetSystemMetrics(SM_CXDRAG), dy = GetSystemMetrics(SM_CYDRAG);
  BOOL result = FALSE;
  for (;;) {
    MSG msg;
    // Messages are only looked at first, so the button release that ends the wait stays queued for
    // the caller.
    if (!PeekMessageW(&msg, window, 0, 0, PM_NOREMOVE)) {
      if (!Find(window)) break;
      WaitForMessages();
      continue;
    }
    if (msg.message == WM_MOUSEMOVE) {
      PeekMessageW(&msg, window, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
      // The distance must be exceeded: with a limit of 4, a move of 4 is still a click and 5 is a
      // drag.
      if (std::abs(msg.pt.x - point.x) > dx || std::abs(msg.pt.y - point.y) > dy) {
        result = TRUE;
        break;
      }
    } else if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP) {
      break;
    } else {
      // Anything else is removed and dispatched, or the next look would find the same message
      // forever.
      PeekMessageW(&msg, window, msg.message, msg.message, PM_REMOVE);
      DispatchMessageW(&msg);
    }
  }
  // Gives the capture back to its earlier holder, whichever way the loop ended.
  if (previous)
    SetCapture(previous);
  else
    ReleaseCapture();
  return result;
}

BOOL MessageBeep(UINT) {
  QApplication::beep();
  return TRUE;
}
