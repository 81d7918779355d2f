// Board connections, the simulated boards and the desktop's contacts.
#include "platform/board/kbsdk.h"

#include <algorithm>
#include <map>

#include "platform/board/board_contacts.h"
#include "platform/board/board_simulator.h"
#include "platform/ui/winuser.h"
#include "platform/win/text.h"
#include "platform/win/window_constants.h"

// Carries pen, button, tool and annotation events from their sources to the handlers of the board
// connections. SimulateBoardEvents and ReceiveDesktopContact build events and pass them to the
// Queue of the registered connections; KBSDKProcessData later empties that queue through Dispatch.
// The registry is shared by the connections and has its own mutex, while each connection guards
// its window, queue and switches with m_mutex. Neither mutex is recursive, so both are released
// before ForEachConnection, Dispatch or a handler runs.
UINT CKBSDK2::KBSDK_NEW_MESSAGE = 0;

namespace platform::board {
namespace {

// Every connection, and the simulated boards that are connected.
struct CRegistry {
  std::mutex mutex;
  std::set<CKBSDK2*> connections;
  // Follows the status events of SimulateBoardEvents; desktop contacts do not add board 1 here.
  std::set<int> connectedBoards;
  // The desktop's contacts that are down: the source's id to the pointer id.
  std::map<long long, int> desktopPointers;
};

CRegistry& Registry() {
  // Allocated once and not deleted, so a connection destroyed during static destruction still
  // finds the registry and its mutex.
  static auto* registry = new CRegistry;
  return *registry;
}

template <class Fn>
void ForEachConnection(Fn fn) {
  std::vector<CKBSDK2*> all;
  {
    std::lock_guard lock(Registry().mutex);
    all.assign(Registry().connections.begin(), Registry().connections.end());
  }
  for (CKBSDK2* c : all) fn(*c);
}

// Picks one of two kinds by isProjected and derives the board from the pointer id: 513 is pen 1 of
// board 2. z stays 0 here, so a caller with a pressure sets it afterwards.
CBoardEvent Pen(CBoardEvent::Kind projected, CBoardEvent::Kind board, int pointerId, int x, int y, bool isProjected) {
  CBoardEvent e;
  e.kind = isProjected ? projected : board;
  e.pointerId = pointerId;
  e.board = pointerId / kPointersPerBoard;
  e.x = x;
  e.y = y;
  return e;
}

// The pointer id of a desktop contact: kept from press to release, the lowest free pen number.
int DesktopPointer(const CPointerContact& contact) {
  // The caller must hold the registry's mutex, since the map is searched and changed without
  // locking here.
  auto& pointers = Registry().desktopPointers;
  auto it = pointers.find(contact.id);
  if (it != pointers.end()) {
    const int id = it->second;
    if (contact.phase == CPointerContact::Phase::kUp || contact.phase == CPointerContact::Phase::kCancel)
      pointers.erase(it);
    return id;
  }
  int pen = 1;
  // Adding taken moves on only while the number is in use, so the loop stops on the first free
  // pen. With 257 and 258 down, a new contact gets 259; once 257 is released, the next one gets
  // 257 again. If pens 1 to 255 are all taken, pen reaches 256 and the min below brings it back to
  // 255.
  for (bool taken = true; taken && pen < kPointersPerBoard; pen += taken) {
    taken = std::any_of(pointers.begin(), pointers.end(),
                        [&](const auto& p) { return p.second == PointerId(kDesktopBoard, pen); });
  }
  const int id = PointerId(kDesktopBoard, std::min(pen, kPointersPerBoard - 1));
  // Only a press reserves the number. A hover, or a move without a known press, gets the lowest
  // free number for that one event and leaves the map as it was.
  if (contact.phase == CPointerContact::Phase::kDown) pointers[contact.id] = id;
  return id;
}

}  // namespace

CBoardEvent PenDown(int p, int x, int y, bool projected) {
  return Pen(CBoardEvent::kDown, CBoardEvent::kNonProjectedDown, p, x, y, projected);
}
CBoardEvent PenMove(int p, int x, int y, bool projected) {
  return Pen(CBoardEvent::kMove, CBoardEvent::kNonProjectedMove, p, x, y, projected);
}
CBoardEvent PenUp(int p, int x, int y, bool projected) {
  return Pen(CBoardEvent::kUp, CBoardEvent::kNonProjectedUp, p, x, y, projected);
}

CBoardEvent ToolChange(int pointerId, const QString& xml) {
  CBoardEvent e;
  e.kind = CBoardEvent::kToolChange;
  e.pointerId = pointerId;
  e.board = pointerId / kPointersPerBoard;
  e.xml = xml;
  return e;
}

CBoardEvent BoardObjects(const QString& xml) {
  CBoardEvent e;
  e.kind = CBoardEvent::kAnnotation;
  e.xml = xml;
  return e;
}

CBoardEvent Button(CBoardEvent::Kind button, int board) {
  CBoardEvent e;
  e.kind = button;
  e.board = board;
  return e;
}

CBoardEvent Connection(int board, bool connected) {
  CBoardEvent e;
  e.kind = CBoardEvent::kStatus;
  e.board = board;
  e.status = connected ? 1 : 0;
  return e;
}

// The script is only queued here; handlers see it when their windows process their data.
void SimulateBoardEvents(const std::vector<CBoardEvent>& script) {
  for (const CBoardEvent& e : script) {
    if (e.kind == CBoardEvent::kStatus) {
      // The registry changes before the event is queued, so a handler told of a change can already
      // ask KBSDKIsABoardConnected. The lock must end with this block, because ForEachConnection
      // takes the same mutex. The answer follows queuing, not delivery: after a script that
      // connects and then disconnects a board, it is already 0 for events still waiting.
      std::lock_guard lock(Registry().mutex);
      if (e.status) {
        Registry().connectedBoards.insert(e.board);
      } else {
        Registry().connectedBoards.erase(e.board);
      }
    }
    ForEachConnection([&](CKBSDK2& c) { c.Queue(e); });
  }
}

void ResetSimulatedBoards() {
  std::lock_guard lock(Registry().mutex);
  Registry().connectedBoards.clear();
  // Desktop contacts still down lose their numbers too, and pen numbering starts again at 1. No
  // status or release event is queued for what is forgotten.
  Registry().desktopPointers.clear();
}

namespace {

// The desktop's contacts as events of the desktop board, for the connections of their window.
void ReceiveDesktopContact(HWND window, const CPointerContact& contact) {
  int pointerId = 0;
  {
    // Covers only the choice of the number; ForEachConnection below locks the same mutex again.
    std::lock_guard lock(Registry().mutex);
    pointerId = DesktopPointer(contact);
  }
  const bool projected = !contact.boardCoordinates;
  QPoint at = contact.point;
  if (!projected) {
    // A board point of (5000, -3) becomes (4096, 0). Client pixels are left as they came and may
    // be negative or outside the window.
    at = QPoint(std::clamp(at.x(), 0, kBoardCoordinateMax), std::clamp(at.y(), 0, kBoardCoordinateMax));
  }
  CBoardEvent e;
  switch (contact.phase) {
    case CPointerContact::Phase::kDown: e = PenDown(pointerId, at.x(), at.y(), projected); break;
    case CPointerContact::Phase::kMove: e = PenMove(pointerId, at.x(), at.y(), projected); break;
    case CPointerContact::Phase::kUp: e = PenUp(pointerId, at.x(), at.y(), projected); break;
    case CPointerContact::Phase::kHover:
      e = Pen(CBoardEvent::kHover, CBoardEvent::kNonProjectedHover, pointerId, at.x(), at.y(), projected);
      break;
    case CPointerContact::Phase::kCancel:
      // Cancel has a single kind, so it is passed for both cases and the event does not tell which
      // coordinates it carries.
      e = Pen(CBoardEvent::kCancel, CBoardEvent::kCancel, pointerId, at.x(), at.y(), projected);
      break;
  }
  // Set after the switch, because each case replaces the whole event and would reset z to 0.
  e.z = std::clamp(contact.pressure, 0, 1023);
  ForEachConnection([&](CKBSDK2& c) {
    if (c.AttachedWindow() == window) c.Queue(e);
  });
}

}  // namespace

}  // namespace platform::board

using platform::board::CBoardEvent;

CKBSDK2::CKBSDK2() {
  // Registering the same name gives the same number throughout the session, so one static value
  // serves all connections.
  if (!KBSDK_NEW_MESSAGE) KBSDK_NEW_MESSAGE = RegisterWindowMessageW(u"KBSDK_NEW_MESSAGE");
  // The static's initializer runs once, so the first connection installs the receiver and later
  // ones leave it alone.
  static const bool receiving = [] {
    platform::board::SetPointerContactReceiver(&platform::board::ReceiveDesktopContact);
    return true;
  }();
  (void)receiving;
  std::lock_guard lock(platform::board::Registry().mutex);
  platform::board::Registry().connections.insert(this);
}

CKBSDK2::~CKBSDK2() {
  std::lock_guard lock(platform::board::Registry().mutex);
  platform::board::Registry().connections.erase(this);
}

void CKBSDK2::SetEventHandler(CKBSDK2EventHandler* handler) { m_handler = handler; }

bool CKBSDK2::KBSDKAttach(const CKBSDKWnd& window, bool attach) {
  std::lock_guard lock(m_mutex);
  if (!attach) {
    m_window = nullptr;
    // Besides dropping undelivered events, this leaves the queue empty, so the first event after
    // the next attach posts a wake-up again.
    m_waiting.clear();
    return true;
  }
  // A null window changes nothing: an earlier attachment stays in force.
  if (!window.GetHwnd()) return false;
  m_window = window.GetHwnd();
  return true;
}

void CKBSDK2::KBSDKSendXMLToolChanges(bool send) {
  std::lock_guard lock(m_mutex);
  m_toolChanges = send;
}

int CKBSDK2::KBSDKIsABoardConnected() {
  std::lock_guard lock(platform::board::Registry().mutex);
  return platform::board::Registry().connectedBoards.empty() ? 0 : 1;
}

int CKBSDK2::KBSDKGetBoardNumberFromPointerID(int pointerId) {
  // Pointer id 258 gives board 1; zero and negative ids give 0, the mouse's contact.
  return pointerId > 0 ? pointerId / platform::board::kPointersPerBoard : 0;
}

void CKBSDK2::KBSDKSendMouseEvents(const CKBSDKWnd&, int mouseEvents, int contact) {
  std::lock_guard lock(m_mutex);
  if (mouseEvents) {
    m_mouseContacts.insert(contact);
  } else {
    // Removes just this number. Turning off board 2 leaves a separate entry for pointer id 513 in
    // force.
    m_mouseContacts.erase(contact);
  }
}

HWND CKBSDK2::AttachedWindow() const {
  std::lock_guard lock(m_mutex);
  return m_window;
}

void CKBSDK2::Queue(const CBoardEvent& event) {
  HWND wake = nullptr;
  {
    std::lock_guard lock(m_mutex);
    if (!m_window) return;
    if (event.kind == CBoardEvent::kToolChange && !m_toolChanges) return;
    // Only the step from empty to non-empty posts a message, so a burst of events costs one. This
    // relies on KBSDKProcessData draining the queue completely: events left behind would get no
    // message of their own.
    if (m_waiting.empty()) wake = m_window;
    m_waiting.push_back(event);
  }
  if (wake) PostMessageW(wake, KBSDK_NEW_MESSAGE, 0, 0);
}

bool CKBSDK2::MouseEventsFor(int pointerId) const {
  std::lock_guard lock(m_mutex);
  // A pen matches by its own id or by its board: 513 matches an entry of 513 or of 2.
  return m_mouseContacts.count(pointerId) || m_mouseContacts.count(pointerId / platform::board::kPointersPerBoard);
}

void CKBSDK2::KBSDKProcessData() {
  for (;;) {
    CBoardEvent e;
    {
      // Held only to take one event, since Dispatch locks m_mutex itself and a handler may call
      // back into the connection. A handler that detaches empties the queue and so ends the loop.
      std::lock_guard lock(m_mutex);
      if (m_waiting.empty()) return;
      e = std::move(m_waiting.front());
      m_waiting.pop_front();
    }
    Dispatch(e);
  }
}

void CKBSDK2::Dispatch(const CBoardEvent& e) {
  // Relies on the order of Kind: kDown, kMove, kUp and kHover must stay its first four values.
  // Non-projected strokes are left out, as their coordinates are not client pixels. The mouse
  // setting is looked up at delivery, so a change also affects events already waiting.
  const bool pen = e.kind <= CBoardEvent::kHover || e.kind == CBoardEvent::kCancel;
  if (pen && e.kind != CBoardEvent::kHover && MouseEventsFor(e.pointerId)) {
    // The pen works as the mouse: left-button messages at the client point (the mouse knows no
    // cancel, so a cancelled contact lifts).
    const bool lift = e.kind == CBoardEvent::kUp || e.kind == CBoardEvent::kCancel;
    const UINT message = lift ? WM_LBUTTONUP : e.kind == CBoardEvent::kDown ? WM_LBUTTONDOWN : WM_MOUSEMOVE;
    const HWND window = AttachedWindow();
    // The casts keep the low 16 bits, so an x of -5 travels as 65531 and reads back as -5 when
    // taken as a signed short. Without a window the event is dropped, not given to the handler.
    if (window)
      PostMessageW(window, message, lift ? 0 : MK_LBUTTON, MAKELPARAM(static_cast<WORD>(e.x), static_cast<WORD>(e.y)));
    return;
  }
  CKBSDK2EventHandler* h = m_handler;
  if (!h) return;
  // Lives until Dispatch returns, so a handler that needs the text later must copy it.
  const std::u16string xml = platform::U16(e.xml);
  switch (e.kind) {
    case CBoardEvent::kDown: h->OnXYDown(e.x, e.y, e.z, e.pointerId); break;
    case CBoardEvent::kMove: h->OnXYMove(e.x, e.y, e.z, e.pointerId); break;
    case CBoardEvent::kUp: h->OnXYUp(e.x, e.y, e.z, e.pointerId); break;
    case CBoardEvent::kHover: h->OnXYHover(e.x, e.y, e.z, e.pointerId); break;
    case CBoardEvent::kCancel: h->OnXYCancel(e.pointerId); break;
    case CBoardEvent::kNonProjectedDown: h->OnXYNonProjectedDown(e.x, e.y, e.z, e.pointerId); break;
    case CBoardEvent::kNonProjectedMove: h->OnXYNonProjectedMove(e.x, e.y, e.z, e.pointerId); break;
    case CBoardEvent::kNonProjectedUp: h->OnXYNonProjectedUp(e.x, e.y, e.z, e.pointerId); break;
    case CBoardEvent::kNonProjectedHover: h->OnXYNonProjectedHover(e.x, e.y, e.z, e.pointerId); break;
    case CBoardEvent::kAnnotation: {
      h->OnXMLAnnotW(xml.c_str());
      // An annotation is reported twice, first as UTF-16 and then as UTF-8; a handler that
      // overrides both callbacks gets the same one in each.
      const std::string narrow = e.xml.toStdString();
      h->OnXMLAnnotA(narrow.c_str());
      break;
    }
    case CBoardEvent::kToolChange: h->OnXMLToolChangeW(e.pointerId, xml.c_str()); break;
    case CBoardEvent::kPrint: h->OnPrint(e.board); break;
    case CBoardEvent::kNext: h->OnNext(e.board); break;
    case CBoardEvent::kPrevious: h->OnPrevious(e.board); break;
    case CBoardEvent::kClear: h->OnClear(e.board); break;
    case CBoardEvent::kStatus: h->OnBoardStatusChange(e.board, e.status); break;
  }
}
