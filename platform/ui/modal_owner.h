// The window a modal box or dialog keeps from taking input while it runs: its owner's top-level
// window, or the program's main window when the box has no owner (an ownerless box stays on top of
// everything, but a click on the main window must still not reach a page behind a question).
//
// Rules: a window that was already disabled (a box over a box) is left as it is and not enabled
// again at the end; the window is enabled again when the box has ended, before the caller goes on.
#pragma once

#include "platform/ui/winuser.h"

namespace platform::ui {

class CModalOwner {
 public:
  // owner: the box's owner as its caller gave it, or null. The box itself (when it exists
  // already) is never the window disabled.
  explicit CModalOwner(HWND owner, HWND box = nullptr);
  ~CModalOwner();
  CModalOwner(const CModalOwner&) = delete;
  CModalOwner& operator=(const CModalOwner&) = delete;

  // The window disabled, or null.
  HWND Disabled() const { return m_disabled; }
  // After the box has ended: the window it disabled becomes the active one again.
  void ActivateAfterwards() { m_activate = true; }

 private:
  HWND m_disabled = nullptr;
  bool m_activate = false;
};

}  // namespace platform::ui
