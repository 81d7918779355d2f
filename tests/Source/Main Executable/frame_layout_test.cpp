/*
 * Checks the frame's geometry as plain arithmetic on rectangles, without a window. Layout splits a
 * client area into toolbar and view, PlaceToolbar handles the toolbar alone, and MinimumTrackSize
 * sets a floor for resizing.
 */
#include "Source/Main Executable/frame_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameLayout, TheToolbarAndTheViewOfAClientArea) {
  struct Case {
    const char* name;
    bool fullScreen;
    bool bottom;
    int sideBar;
    bool right;
    RECT toolbar;
    RECT view;
  };
  // In 800 by 600 the top toolbar ends at 34 and the view starts 3 lower, at 37. A side bar of 100
  // moves one view edge: right from 799 to 699, or left from 1 to 101.
  const Case cases[] = {
      {"top", false, false, 0, true, {2, 2, 798, 34}, {1, 37, 799, 599}},
      {"bottom", false, true, 0, true, {0, 568, 800, 600}, {1, 1, 799, 565}},
      {"full screen", true, false, 0, true, {}, {1, 1, 799, 599}},
      {"side bar right", false, false, 100, true, {2, 2, 798, 34}, {1, 37, 699, 599}},
      {"side bar left", false, false, 100, false, {2, 2, 798, 34}, {101, 37, 799, 599}},
  };
  for (const Case& c : cases) {
    const CFrameLayoutResult layout =
        CFrameLayout::Layout({0, 0, 800, 600}, c.fullScreen, c.bottom, c.sideBar, c.right);
    EXPECT_EQ(layout.toolbarShown, !c.fullScreen) << c.name;
    // Full screen has no toolbar, so its rectangle is not compared.
    if (!c.fullScreen) {
      EXPECT_TRUE(layout.toolbar == c.toolbar) << c.name;
    }
    EXPECT_TRUE(layout.view == c.view) << c.name << ": " << layout.view.left << "," << layout.view.top << "-"
                                       << layout.view.right << "," << layout.view.bottom;
  }
}

TEST(FrameLayout, AnEmptyRectangleIsLeftAlone) {
  RECT rect{0, 0, 0, 0};
  CFrameLayoutResult result;
  CFrameLayout::PlaceToolbar(rect, false, false, result);
  EXPECT_FALSE(result.toolbarShown);
  EXPECT_TRUE(rect == RECT{});
}

TEST(FrameLayout, MinimumTrackingSize) {
  // Both sides are below the floor and are raised to it; 900 by 700 passes unchanged.
  const SIZE small = CFrameLayout::MinimumTrackSize({100, 100});
  EXPECT_EQ(small.cx, 665);
  EXPECT_EQ(small.cy, 445);
  const SIZE large = CFrameLayout::MinimumTrackSize({900, 700});
  EXPECT_EQ(large.cx, 900);
  EXPECT_EQ(large.cy, 700);
}

}  // namespace
