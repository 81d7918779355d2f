// CWndOneInstance: the hidden window whose presence tells a second copy of the viewer, started by
// the same user, that one is already running. It answers no message of its own.
//
// Rules: found through the user's message endpoint (platform/ui/ipc.h), so only the same user's
// programs see it; created once at start-up, never shown, destroyed with its owner. UI thread.
#pragma once

#include "platform/ui/wnd.h"

inline constexpr const char16_t* kOneInstanceClass = u"KINTOOneInstanceClass";
inline constexpr const char16_t* kOneInstanceTitle = u"Never Visible";

class CWndOneInstance : public CWnd {
 public:
  // Registers the marker's class and creates the hidden window; false when either fails.
  BOOL CreateMarker();
};

// True when no marker of this user's viewers exists (in this program or another one).
bool IsFirstInstance();
