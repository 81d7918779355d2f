// Tablet and touch events as pointer contacts and pointer messages.
#include "platform/ui/pointer_input.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWidget>
#include <cmath>
#include <map>

#include "platform/ui/window_impl.h"
#include "platform/win/clock.h"

namespace platform::ui::detail {
namespace {

// FreeId counts up from here, so a tablet or touch contact can't take the id that GetPointerType
// reports as the mouse.
constexpr UINT32 kFirstContactId = 2;  // 1 is the mouse's

// One pen or finger from its first event until its id is reused. Qt identifies it by device and
// pointId, window code by contact.id; Active looks it up the first way, Known the second.
struct CContactState {
  CPointerContact contact;
  // Widget of the window that got the last message. It turns null when that widget is destroyed,
  // which CancelContactsOf checks before it maps coordinates through it.
  QPointer<QWidget> source;
  // Last position on the screen with its fractions, kept because a cancel brings no position of
  // its own and PointerDefault needs one for the mouse event.
  QPointF global;
  const QPointingDevice* device = nullptr;
  int pointId = 0;
  bool active = false;
  bool fresh = false;  // its first message is still to come
};

struct CPointerState {
  std::map<UINT32, CContactState> contacts;  // by id; an ended contact stays until its id is reused
};

// Allocated once and never freed, so no destructor runs at exit while something may still ask for
// a contact.
CPointerState& State() {
  static auto* s = new CPointerState();
  return *s;
}

// Ended contacts are skipped: they stay in the map with their old device and pointId, and would
// otherwise be taken up again when Qt reuses the point id.
CContactState* Active(const QPointingDevice* device, int pointId) {
  for (auto& [id, c] : State().contacts)
    if (c.active && c.device == device && c.pointId == pointId) return &c;
  return nullptr;
}

// Lowest id that is unused or belongs to an ended contact. It relies on the map's ascending order:
// with 2 active, 3 ended and 4 active, the loop passes 2, stops at 3 and returns 3.
UINT32 FreeId() {
  UINT32 id = kFirstContactId;
  for (const auto& [used, c] : State().contacts) {
    if (used < id) continue;
    if (used != id || !c.active) break;
    ++id;
  }
  return id;
}

bool AnyActiveTouch(const QPointingDevice* device) {
  for (const auto& [id, c] : State().contacts)
    if (c.active && c.device == device && c.contact.type == PT_TOUCH) return true;
  return false;
}

// Maps Qt's 0 to 1 onto 0 to 1024, so 0.5 gives 512; values outside the range are clamped first.
UINT32 Pressure(qreal p) { return static_cast<UINT32>(std::lround(std::clamp<qreal>(p, 0, 1) * 1024)); }

enum class Phase { Down, Move, Up, Cancel };

// High word of a pointer message's wParam. The first down of a primary finger carries in range,
// new, in contact, first button and primary; its up keeps only in range and primary, plus new if
// no message went before.
WORD MessageFlags(const CPointerContact& c, Phase phase, bool fresh) {
  WORD f = POINTER_MESSAGE_FLAG_INRANGE;
  if (fresh) f |= POINTER_MESSAGE_FLAG_NEW;
  if (c.inContact && phase != Phase::Up && phase != Phase::Cancel)
    f |= POINTER_MESSAGE_FLAG_INCONTACT | POINTER_MESSAGE_FLAG_FIRSTBUTTON;
  if (c.primary) f |= POINTER_MESSAGE_FLAG_PRIMARY;
  if (phase == Phase::Cancel) f |= POINTER_MESSAGE_FLAG_CANCELED;
  return f;
}

// The window that receives a contact's messages: the capture holder, else the window under it.
CWindow* Target(CWindow* w) {
  if (!w->widget) return w;
  HWND capture = CaptureWindow();
  // A capture holder without a widget is passed over, since Deliver maps the position through the
  // target's widget.
  if (capture && capture != w->handle)
    if (CWindow* c = Find(capture); c && c->widget) return c;
  return w;
}

// Records where the contact is, then sends the message. The local position is in source's
// coordinates, so it holds only while the target is w; for a capture holder it is worked out again
// from the global one.
void Deliver(CWindow* w, QWidget* source, CContactState& c, Phase phase, QPointF local, QPointF global) {
  CWindow* target = Target(w);
  QWidget* from = target == w ? source : target->widget.data();
  QPointF inFrom = target == w ? local : QPointF(from->mapFromGlobal(global.toPoint()));
  QWidget* widget = target->widget.data();
  QPoint inWidget = from == widget ? inFrom.toPoint() : from->mapTo(widget, inFrom.toPoint());
  QPoint client = inWidget - ClientRectInWidget(target).topLeft();
  // Client x counts from the right edge in right-to-left windows: in a client area 200 wide,
  // physical 0 becomes 199 and 199 becomes 0.
  if (target->exStyle & WS_EX_LAYOUTRTL) client.setX(ClientRectInWidget(target).width() - 1 - client.x());
  // The record is updated before the dispatch because the window procedure may ask for it through
  // GetPointerInfo, and PointerDefault reads the position from it.
  c.contact.window = target->handle;
  c.contact.client = POINT{client.x(), client.y()};
  c.contact.screen = POINT{static_cast<LONG>(std::lround(global.x())), static_cast<LONG>(std::lround(global.y()))};
  c.source = target->widget;
  c.global = global;
  NoteCursorPos(global.toPoint());
  // A cancel also goes out as WM_POINTERUP; only the cancelled flag in wParam tells it from a real
  // release.
  const UINT message = phase == Phase::Down ? WM_POINTERDOWN : phase == Phase::Move ? WM_POINTERUPDATE : WM_POINTERUP;
  const WPARAM wParam = MAKEWPARAM(static_cast<WORD>(c.contact.id), MessageFlags(c.contact, phase, c.fresh));
  // Each coordinate is cut to a signed 16-bit word, so a screen left of the primary one survives:
  // -5 is packed as 0xFFFB and reads back as -5.
  const LPARAM lParam = MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(c.contact.screen.x)),
                                   static_cast<WORD>(static_cast<SHORT>(c.contact.screen.y)));
  // Window code runs in here and may destroy the window or start other contacts, so nothing after
  // it may rely on target or c.
  Dispatch(target->handle, message, wParam, lParam);
}

// One point of a tablet or touch event.
void Point(CWindow* w, QWidget* source, const QPointingDevice* device, const QEventPoint& p, Phase phase, bool pen,
           bool inContact, bool eraser) {
  CContactState* c = Active(device, p.id());
  if (!c) {
    if (phase != Phase::Down && !(pen && phase == Phase::Move)) return;  // a contact we never saw begin
    // Must be asked before the new contact enters the map, or a finger would find itself and never
    // be primary. A second finger on the same device is not primary; a pen is regardless of
    // others.
    const bool primary = pen || !AnyActiveTouch(device);
    UINT32 id = FreeId();
    CContactState fresh;
    fresh.contact.id = id;
    fresh.contact.type = pen ? PT_PEN : PT_TOUCH;
    fresh.contact.primary = primary;
    fresh.device = device;
    fresh.pointId = p.id();
    fresh.active = true;
    // Overwrites an ended contact that had this id. The pointer stays good while other contacts
    // are added, as map nodes do not move.
    c = &(State().contacts[id] = fresh);
    // A pen that comes into range hovering starts with an update (flagged new), as the system's
    // pens do; its press then comes as the same contact's down.
    c->fresh = true;
  }
  // A device that senses no pressure presses fully while it touches.
  const bool sensed = device && device->capabilities().testFlag(QInputDevice::Capability::Pressure);
  // A hovering or lifted contact reports 0 whatever the device says.
  c->contact.pressure = !inContact ? 0 : sensed ? Pressure(p.pressure()) : 1024;
  c->contact.inContact = inContact;
  c->contact.eraser = eraser;
  // Copied out because after Deliver the contact is looked up again by id instead of through c.
  const UINT32 id = c->contact.id;
  Deliver(w, source, *c, phase, source->mapFromGlobal(p.globalPosition()), p.globalPosition());
  if (auto it = State().contacts.find(id); it != State().contacts.end()) it->second.fresh = false;
  // The window may have gone, or the map changed, meanwhile.
  auto it = State().contacts.find(id);
  // Done after delivery, so the contact is still active while its last message is handled. A pen
  // that goes on hovering after a release therefore starts a new contact with its next move.
  if (it != State().contacts.end() && (phase == Phase::Up || phase == Phase::Cancel)) it->second.active = false;
}

// Ends every contact of the device as cancelled (a touch sequence the system took back, a pen
// that left the tablet's range while it was down). A pen hovering in range only ends: it pressed
// nothing that a release would have to finish.
void CancelContactsOf(const QPointingDevice* device, bool pensOnly) {
  // Ids are collected first because each Deliver runs window code that can change the map during
  // the walk; the active check below skips those that ended meanwhile.
  std::vector<UINT32> ids;
  for (const auto& [id, c] : State().contacts)
    if (c.active && c.device == device && (!pensOnly || c.contact.type == PT_PEN)) ids.push_back(id);
  for (UINT32 id : ids) {
    CContactState& c = State().contacts[id];
    if (!c.active) continue;
    const bool pressed = c.contact.inContact || c.contact.type == PT_TOUCH;
    c.contact.inContact = false;
    CWindow* window = Find(c.contact.window);
    // With the window or its widget gone there is nobody to tell, and the contact just ends.
    if (pressed && window && c.source)
      Deliver(window, c.source, c, Phase::Cancel, c.source->mapFromGlobal(c.global), c.global);
    State().contacts[id].active = false;
  }
}

// Qt sends a pen's leaving the tablet's range to the application object, not to a window.
class CProximityWatcher final : public QObject {
 public:
  using QObject::QObject;
  // A filter on the application object sees the events of other objects too, hence the check of
  // watched. Returning false lets the event go on its way.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::TabletLeaveProximity && watched == QCoreApplication::instance())
      CancelContactsOf(static_cast<QTabletEvent*>(e)->pointingDevice(), true);
    return false;
  }
};

bool TabletEvent(CWindow* w, QWidget* source, QTabletEvent* e) {
  if (e->points().isEmpty()) return false;
  const bool eraser = e->pointerType() == QPointingDevice::PointerType::Eraser;
  Phase phase = e->type() == QEvent::TabletPress     ? Phase::Down
                : e->type() == QEvent::TabletRelease ? Phase::Up
                                                     : Phase::Move;
  // A move counts as touching only with the left button down, which stands for the tip; with just
  // another pen button held it is a hover. A release is never touching, so its pressure is 0.
  const bool touching =
      e->type() == QEvent::TabletPress || (e->type() == QEvent::TabletMove && (e->buttons() & Qt::LeftButton));
  // A press is the down of the contact of the pen that hovered in range.
  const QEventPoint& p = e->points().front();
  Point(w, source, e->pointingDevice(), p, phase, true, touching, eraser);
  e->accept();
  return true;
}

bool TouchEvent(CWindow* w, QWidget* source, QTouchEvent* e) {
  const QPointingDevice* device = e->pointingDevice();
  if (e->type() == QEvent::TouchCancel) {
    CancelContactsOf(device, false);
    e->accept();
    return true;
  }
  // One event carries all fingers of the device, each with its own state, so a single event can
  // send a down for one and an up for another.
  for (const QEventPoint& p : e->points()) {
    switch (p.state()) {
      case QEventPoint::State::Pressed: Point(w, source, device, p, Phase::Down, false, true, false); break;
      case QEventPoint::State::Updated: Point(w, source, device, p, Phase::Move, false, true, false); break;
      case QEventPoint::State::Released: Point(w, source, device, p, Phase::Up, false, false, false); break;
      default: break;  // a finger that did not move
    }
    if (!Find(w->handle)) break;
  }
  e->accept();
  return true;
}

// Unlike Active it also finds ended contacts, so window code can still query an id after its up
// message, until the id is reused.
const CContactState* Known(UINT32 id) {
  auto it = State().contacts.find(id);
  return it == State().contacts.end() ? nullptr : &it->second;
}

void FillInfo(const CContactState& c, POINTER_INFO* info) {
  *info = POINTER_INFO();
  info->pointerType = c.contact.type;
  info->pointerId = c.contact.id;
  info->hwndTarget = c.contact.window;
  info->ptPixelLocation = info->ptPixelLocationRaw = c.contact.screen;
  // Hundredths of a millimetre at the layer's 96 units an inch.
  info->ptHimetricLocation = info->ptHimetricLocationRaw =
      POINT{c.contact.screen.x * 2540 / 96, c.contact.screen.y * 2540 / 96};
  // Time of the query, not of the event, so two queries about one message can differ.
  info->dwTime = GetTickCount();
  POINTER_FLAGS f = POINTER_FLAG_INRANGE;
  if (c.contact.inContact) f |= POINTER_FLAG_INCONTACT | POINTER_FLAG_FIRSTBUTTON;
  if (c.contact.primary) f |= POINTER_FLAG_PRIMARY;
  // Set once the contact has ended; in range stays set beside it.
  if (!c.active) f |= POINTER_FLAG_UP;
  info->pointerFlags = f;
}

}  // namespace

// The application is the watcher's parent and deletes it.
void WatchTabletProximity(QCoreApplication* app) { app->installEventFilter(new CProximityWatcher(app)); }

// True means the event was taken; false leaves it to the caller, as for other event types or a
// tablet event without points.
bool PointerEvent(CWindow* w, QWidget* source, QEvent* e) {
  switch (e->type()) {
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: return TabletEvent(w, source, static_cast<QTabletEvent*>(e));
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: return TouchEvent(w, source, static_cast<QTouchEvent*>(e));
    default: return false;
  }
}

// Turns the primary contact's messages into mouse events, so windows that know only the mouse work
// with pen and finger. Further fingers and cancelled contacts yield none, which keeps two fingers
// from pulling one cursor about.
LRESULT PointerDefault(HWND window, UINT message, WPARAM wParam, LPARAM) {
  const CContactState* c = Known(GET_POINTERID_WPARAM(wParam));
  CWindow* w = Find(window);
  if (!c || !w || !w->widget || !c->contact.primary ||
      IS_POINTER_FLAG_SET_WPARAM(wParam, POINTER_MESSAGE_FLAG_CANCELED))
    return 0;
  // Taken from the message, while the position comes from the contact's record, which holds the
  // last delivered point.
  const bool touching = IS_POINTER_FLAG_SET_WPARAM(wParam, POINTER_MESSAGE_FLAG_INCONTACT);
  const QPointF global = c->global;
  const QPointF local = w->widget->mapFromGlobal(global);
  switch (message) {
    case WM_POINTERDOWN:
      // A pen coming into range hovering only moves the mouse.
      if (!touching) return EmulatedMouseEvent(w, w->widget, QEvent::MouseMove, Qt::NoButton, local, global), 0;
      EmulatedMouseEvent(w, w->widget, QEvent::MouseButtonPress, Qt::LeftButton, local, global);
      return 0;
    case WM_POINTERUPDATE:
      EmulatedMouseEvent(w, w->widget, QEvent::MouseMove, touching ? Qt::LeftButton : Qt::NoButton, local, global);
      return 0;
    case WM_POINTERUP:
      EmulatedMouseEvent(w, w->widget, QEvent::MouseButtonRelease, Qt::NoButton, local, global);
      return 0;
    default: return 0;
  }
}

}  // namespace platform::ui::detail

namespace platform::ui {

// Hands out a copy, for ended contacts too; false for an unknown id or a null contact.
bool GetPointerContact(UINT32 pointerId, CPointerContact* contact) {
  const detail::CContactState* c = detail::Known(pointerId);
  if (!c || !contact) return false;
  *contact = c->contact;
  return true;
}

// Copies in ascending order of id. Pens that only hover are included; check inContact to tell them
// apart.
std::vector<CPointerContact> ActiveContacts() {
  std::vector<CPointerContact> all;
  for (const auto& [id, c] : detail::State().contacts)
    if (c.active) all.push_back(c.contact);
  return all;
}

}  // namespace platform::ui

BOOL GetPointerType(UINT32 pointerId, POINTER_INPUT_TYPE* type) {
  // The mouse has no entry in the map, so its id is answered here; with a null type it falls
  // through and fails below.
  if (pointerId == 1 && type) {
    *type = PT_MOUSE;
    return TRUE;
  }
  const auto* c = platform::ui::detail::Known(pointerId);
  if (!c || !type) return FALSE;
  *type = c->contact.type;
  return TRUE;
}

BOOL GetPointerInfo(UINT32 pointerId, POINTER_INFO* info) {
  const auto* c = platform::ui::detail::Known(pointerId);
  if (!c || !info) return FALSE;
  platform::ui::detail::FillInfo(*c, info);
  return TRUE;
}

// Fails for a finger's id, as GetPointerTouchInfo does for a pen's.
BOOL GetPointerPenInfo(UINT32 pointerId, POINTER_PEN_INFO* info) {
  const auto* c = platform::ui::detail::Known(pointerId);
  if (!c || !info || c->contact.type != PT_PEN) return FALSE;
  *info = POINTER_PEN_INFO();
  platform::ui::detail::FillInfo(*c, &info->pointerInfo);
  // The mask names the optional fields that are filled, here the pressure alone; the rest stay
  // zero.
  info->penMask = PEN_MASK_PRESSURE;
  info->pressure = c->contact.pressure;
  if (c->contact.eraser) info->penFlags |= PEN_FLAG_ERASER | PEN_FLAG_INVERTED;
  return TRUE;
}

BOOL GetPointerTouchInfo(UINT32 pointerId, POINTER_TOUCH_INFO* info) {
  const auto* c = platform::ui::detail::Known(pointerId);
  if (!c || !info || c->contact.type != PT_TOUCH) return FALSE;
  *info = POINTER_TOUCH_INFO();
  platform::ui::detail::FillInfo(*c, &info->pointerInfo);
  info->touchMask = TOUCH_MASK_PRESSURE;
  // From 0 to 1024; a finger on a device that senses no pressure gives 1024 while down and 0 once
  // lifted.
  info->pressure = c->contact.pressure;
  return TRUE;
}
