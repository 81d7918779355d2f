// Tooltips of windows that enable them (CWnd::EnableToolTips): hovering a tool asks the window
// for its text with TTN_NEEDTEXTW.
#pragma once

#include <QHelpEvent>
#include <QWidget>

#include "platform/ui/winuser.h"

namespace platform::ui {

// Makes (or removes) the window's tooltip window ("tooltips_class32", TTS_ALWAYSTIP).
BOOL EnableWindowToolTips(HWND window, BOOL enable);
// The tooltip window of a window that enabled tooltips, or null.
HWND ToolTipWindowOf(HWND window);

namespace detail {
struct CWindow;
// Answers a Qt tooltip request over one of a window's widgets; true when a window with tooltips
// took it.
bool ShowToolTipFor(CWindow* window, QWidget* source, QHelpEvent* event);
}  // namespace detail

}  // namespace platform::ui
