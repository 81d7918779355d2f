// What the main window does with a queued key before it is dispatched, as one decision over the
// state the view and the side bar report: the side bar's focused pane and the text editor keep
// their keys, arrow keys move a selection, Delete reaches a selected Flash object, and only
// otherwise does the accelerator table see the key.
#pragma once

#include "platform/ui/winuser.h"

struct CFrameKeyState {
  bool sideBarHandlesKey = false;  // a side bar pane has the focus and takes this key
  bool editingText = false;
  bool hasSelection = false;
  bool flashSelected = false;
};

enum class CFrameKeyRoute {
  Handled,          // the side bar took it
  TryAccelerators,  // the accelerator table first, then the usual dispatch
  NoAccelerators,   // the usual dispatch only
};

CFrameKeyRoute RouteFrameKey(const CFrameKeyState& state, UINT message, WPARAM key);
