// A test-only window onto the menus a person sees, for the scenario crawler.
//
// When the environment variable PAGORA_TEST_MENU_DUMP names a file, every menu bar and popup
// menu is watched: each time one is shown, hidden or laid out again, the file is replaced by a
// JSON description of the visible menu bars (item texts, enabled states, screen rectangles and
// the frame's accelerator table) and of every open popup (its X window, and for each item the
// command id, text, enabled and checked states, whether it opens a submenu and its screen
// rectangle). The file is written whole and renamed into place, so a reader never sees half of
// it. Without the variable nothing is watched and nothing is written.
#pragma once

#include "platform/ui/winuser.h"

class QWidget;

namespace platform::ui::detail {

// Watches a popup menu or a menu bar (whose commands go to owner) when the variable is set.
void WatchMenuForTests(QWidget* menu, HWND owner);

}  // namespace platform::ui::detail
