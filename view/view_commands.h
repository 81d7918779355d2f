// The view's commands as one table: each row is a command id range, what the view does for it,
// and the rule that gives its state (a code of the command-state object, with or without first
// clearing the check mark, or the view's own display rules).
//
// Rules: the main window offers each command to the view first; a command without a row goes
// on to the main window. Commands run only while a page object exists, except the display modes
// and the zoom. UI thread only.
#pragma once

#include "platform/win/types.h"

class CCmdUI;
class CWhiteboardView;

// Runs the command; false when the view has no row for it.
bool RunViewCommand(CWhiteboardView& view, UINT id);
// Whether the view has a row for the command (the framework's question whether a handler exists,
// which keeps items without a state rule of their own enabled in menus).
bool HasViewCommand(UINT id);
// Sets the item's state; false when the view has no rule for the command.
bool UpdateViewCommand(CWhiteboardView& view, UINT id, CCmdUI* item);
// The state of a command-state code applied to an item: 0 enabled, 1 checked, 2 radio, 3 disabled.
void ApplyCommandState(int state, CCmdUI* item, bool clearCheckFirst);
