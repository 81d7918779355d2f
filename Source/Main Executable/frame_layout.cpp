// The main window's layout arithmetic.
#include "Source/Main Executable/frame_layout.h"

#include <algorithm>

// Carves the client rectangle in steps: Layout passes a working copy to PlaceToolbar, which
// shrinks it in place, then takes off the side bar and the border.
void CFrameLayout::PlaceToolbar(RECT& rect, bool fullScreen, bool toolbarOnBottom, CFrameLayoutResult& result) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  if (fullScreen) {
    result.toolbarShown = false;
    return;
  }
  result.toolbarShown = true;
  if (toolbarOnBottom) {
    result.toolbar = {rect.left, rect.bottom - 32, rect.right, rect.bottom};
    // Two pixels more than the bar's 32 stay free above it: with a bottom of 600 the bar starts at
    // 568 and the rest ends at 566.
    rect.bottom -= 34;
  } else {
    result.toolbar = {rect.left + 2, rect.top + 2, rect.right - 2, rect.top + 34};
    rect.top += 36;
  }
}

CFrameLayoutResult CFrameLayout::Layout(const RECT& client, bool fullScreen, bool toolbarOnBottom, int sideBarWidth,
                                        bool sideBarOnRight) {
  CFrameLayoutResult result;
  RECT rect = client;
  PlaceToolbar(rect, fullScreen, toolbarOnBottom, result);
  // Stored before the side bar's width comes off, since this part includes the side bar.
  result.rest = rect;
  if (sideBarWidth > 0) {
    if (sideBarOnRight) {
      rect.right -= sideBarWidth;
    } else {
      rect.left += sideBarWidth;
    }
  }
  result.view = {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
  return result;
}

SIZE CFrameLayout::MinimumTrackSize(SIZE current) {
  return {std::max<LONG>(current.cx, kMinimumWidth), std::max<LONG>(current.cy, kMinimumHeight)};
}
