// The interactive board's connection as the view uses it: CKBSDK2 with its event handler
// CKBSDK2EventHandler and the window wrapper CKBSDKWnd.
//
// Where events come from: the simulated boards of the tests (platform/board/board_simulator.h)
// and, on a desktop, the pen and touch contacts of the window a connection is attached to
// (FeedPointerContact in board_contacts.h). Every source queues events on the connections;
// a connection that gets its first waiting event posts the registered message
// KBSDK_NEW_MESSAGE to its window, and the window's KBSDKProcessData then calls the handler for
// each waiting event, in order, on the UI thread. A connection delivers nothing before
// KBSDKAttach; tool changes only while KBSDKSendXMLToolChanges is on.
//
// Numbers: boards count from 1 (0 is the mouse's contact); a pen's pointer id is
// board × 256 + the pen's number on its board (1 to 255), so KBSDKGetBoardNumberFromPointerID is
// the pointer id / 256. Projected events carry client pixels of the attached window;
// non-projected ones board coordinates, 0 to 4096 on both axes. While mouse events are on for a
// contact (KBSDKSendMouseEvents, contact = a board number or a pointer id), that contact's pen
// reaches the window as left-button mouse messages instead of pen events.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

#include "platform/win/types.h"

class CKBSDKWnd {
 public:
  CKBSDKWnd() = default;
  explicit CKBSDKWnd(HWND window) : m_hWnd(window) {}
  HWND GetHwnd() const { return m_hWnd; }
  HWND m_hWnd = nullptr;
};

// The callbacks; every operation does nothing unless a derived class overrides it.
class CKBSDK2EventHandler {
 public:
  virtual ~CKBSDK2EventHandler() = default;
  virtual void OnXYDown(int /*x*/, int /*y*/, int /*z*/, int /*pointerId*/) {}
  virtual void OnXYMove(int /*x*/, int /*y*/, int /*z*/, int /*pointerId*/) {}
  virtual void OnXYUp(int /*x*/, int /*y*/, int /*z*/, int /*pointerId*/) {}
  virtual void OnXYHover(int /*x*/, int /*y*/, int /*z*/, int /*pointerId*/) {}
  // The contact ended without lifting (a cancelled touch): nothing it did is to be finished.
  virtual void OnXYCancel(int /*pointerId*/) {}
  virtual void OnXYNonProjectedDown(int /*x*/, int /*y*/, int /*z*/, int /*pointerId*/) {}
  virtual void OnXYNonProjectedMove(int /*x*/, int /*y*/, int /*z*/, int /*pointerId*/) {}
  virtual void OnXYNonProjectedUp(int /*x*/, int /*y*/, int /*z*/, int /*pointerId*/) {}
  virtual void OnXYNonProjectedHover(int /*x*/, int /*y*/, int /*z*/, int /*pointerId*/) {}
  virtual void OnXMLAnnotW(LPCWSTR /*xml*/) {}
  virtual void OnXMLAnnotA(LPCSTR /*xml*/) {}
  virtual void OnXMLToolChangeW(int /*pointerId*/, LPCWSTR /*xml*/) {}
  virtual void OnPrint(int /*board*/) {}
  virtual void OnNext(int /*board*/) {}
  virtual void OnPrevious(int /*board*/) {}
  virtual void OnClear(int /*board*/) {}
  // status: 1 the board is connected, 0 it went away.
  virtual void OnBoardStatusChange(int /*board*/, int /*status*/) {}
};

namespace platform::board {

// One event as the sources queue it.
struct CBoardEvent {
  enum Kind {
    kDown,
    kMove,
    kUp,
    kHover,
    kNonProjectedDown,
    kNonProjectedMove,
    kNonProjectedUp,
    kNonProjectedHover,
    kAnnotation,
    kToolChange,
    kPrint,
    kNext,
    kPrevious,
    kClear,
    kStatus,
    kCancel
  };
  Kind kind = kDown;
  int x = 0, y = 0, z = 0;
  int pointerId = 0;
  int board = 0;   // buttons and status
  int status = 0;  // kStatus
  QString xml;     // kAnnotation, kToolChange
};

constexpr int kPointersPerBoard = 256;
constexpr int kBoardCoordinateMax = 4096;

}  // namespace platform::board

class CKBSDK2 {
 public:
  // The registered message "KBSDK_NEW_MESSAGE".
  static UINT KBSDK_NEW_MESSAGE;

  CKBSDK2();
  ~CKBSDK2();
  CKBSDK2(const CKBSDK2&) = delete;
  CKBSDK2& operator=(const CKBSDK2&) = delete;

  void SetEventHandler(CKBSDK2EventHandler* handler);
  // Events for the window from now on; false for a null window.
  bool KBSDKAttach(const CKBSDKWnd& window, bool attach);
  void KBSDKSendXMLToolChanges(bool send);
  // 1 when a board is connected, else 0.
  int KBSDKIsABoardConnected();
  int KBSDKGetBoardNumberFromPointerID(int pointerId);
  // Calls the handler for every waiting event.
  void KBSDKProcessData();
  void KBSDKSendMouseEvents(const CKBSDKWnd& window, int mouseEvents, int contact);

  // For the event sources: queues an event (any thread).
  void Queue(const platform::board::CBoardEvent& event);
  HWND AttachedWindow() const;

 private:
  bool MouseEventsFor(int pointerId) const;
  void Dispatch(const platform::board::CBoardEvent& event);

  mutable std::mutex m_mutex;
  std::deque<platform::board::CBoardEvent> m_waiting;
  CKBSDK2EventHandler* m_handler = nullptr;
  HWND m_window = nullptr;
  bool m_toolChanges = false;
  std::set<int> m_mouseContacts;
};
