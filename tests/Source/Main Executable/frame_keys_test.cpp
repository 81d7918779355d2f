/*
 * Checks who gets a keyboard message first, as a table of frame state, message, key and expected
 * route. RouteFrameKey gets plain values, so no window has to exist. The side bar, editing,
 * selection and Flash rows each pair a message the state claims with one it lets through to the
 * accelerators.
 */
#include "Source/Main Executable/frame_keys.h"

#include <gtest/gtest.h>

namespace {

using R = CFrameKeyRoute;

TEST(FrameKeys, WhoSeesAKeyFirst) {
  struct Case {
    const char* name;
    CFrameKeyState state;
    UINT message;
    WPARAM key;
    R route;
  };
  const CFrameKeyState idle{};
  const CFrameKeyState sideBar{true, false, false, false};
  const CFrameKeyState editing{false, true, false, false};
  const CFrameKeyState selection{false, false, true, false};
  // Flash keeps the selection flag set too, yet turns Delete from TryAccelerators into
  // NoAccelerators.
  const CFrameKeyState flash{false, false, true, true};
  // The message matters as well as the key: while editing, F7 reaches the accelerators on key down
  // but not on key up.
  const Case cases[] = {
      {"plain key", idle, WM_KEYDOWN, 'S', R::TryAccelerators},
      {"side bar pane", sideBar, WM_KEYDOWN, VK_DELETE, R::Handled},
      {"side bar, key up", sideBar, WM_KEYUP, VK_DELETE, R::TryAccelerators},
      {"editing: F7", editing, WM_KEYDOWN, VK_F7, R::TryAccelerators},
      {"editing: Esc", editing, WM_KEYDOWN, VK_ESCAPE, R::TryAccelerators},
      {"editing: Ctrl+S", editing, WM_KEYDOWN, 'S', R::NoAccelerators},
      {"editing: Delete", editing, WM_KEYDOWN, VK_DELETE, R::NoAccelerators},
      {"editing: F7 key up", editing, WM_KEYUP, VK_F7, R::NoAccelerators},
      {"selection: left", selection, WM_KEYDOWN, VK_LEFT, R::NoAccelerators},
      {"selection: down", selection, WM_KEYDOWN, VK_DOWN, R::NoAccelerators},
      {"selection: Delete", selection, WM_KEYDOWN, VK_DELETE, R::TryAccelerators},
      {"no selection: arrow", idle, WM_KEYDOWN, VK_RIGHT, R::TryAccelerators},
      {"Flash: Delete", flash, WM_KEYDOWN, VK_DELETE, R::NoAccelerators},
      {"Flash: PgDn", flash, WM_KEYDOWN, VK_NEXT, R::TryAccelerators},
  };
  for (const Case& c : cases) EXPECT_EQ(RouteFrameKey(c.state, c.message, c.key), c.route) << c.name;
}

}  // namespace
