// What the layer knows of the Qt input events it makes for messages the program sends to its
// controls (ControlDefault).
//
// Rules: Qt passes such an event on to the control's parent widgets when the control ignores it;
// it is nobody's input there, and the parents' windows must not take it as their own (a parent
// taking a key of its editor as its own would send it back to the editor, without end). UI thread.
#pragma once

class QEvent;

namespace platform::ui::detail {

// Whether the event is one the layer is handing to a control for a message the program sent.
bool IsProgramSentInput(const QEvent* event);

}  // namespace platform::ui::detail
