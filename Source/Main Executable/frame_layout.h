// CFrameLayout: where the main window puts its toolbar and its view, as plain arithmetic over
// the client rectangle, so the rules hold without windows.
//
// Rules: the toolbar is 34 pixels high with its frame: at the top it takes (left + 2, top + 2,
// right - 2, top + 34) and the rest starts 36 lower; at the bottom it takes (left, bottom - 32,
// right, bottom) and the rest ends 34 higher. In full screen the toolbar is hidden and the whole
// rectangle is left. The side bar takes its part of the rest; the view gets what remains, 1 pixel
// in from every side (the black frame drawn around it). Outside full screen the window is never
// smaller than 665 by 445.
#pragma once

#include "platform/win/types.h"

struct CFrameLayoutResult {
  bool toolbarShown = false;
  RECT toolbar{};
  RECT rest{};  // what the side bar and the view share
  RECT view{};
};

class CFrameLayout {
 public:
  static constexpr int kMinimumWidth = 665;
  static constexpr int kMinimumHeight = 445;

  // The toolbar's part of the rectangle; an empty rectangle changes nothing.
  static void PlaceToolbar(RECT& rect, bool fullScreen, bool toolbarOnBottom, CFrameLayoutResult& result);
  // The layout of a client rectangle, the side bar taking sideBarWidth on its side.
  static CFrameLayoutResult Layout(const RECT& client, bool fullScreen, bool toolbarOnBottom, int sideBarWidth,
                                   bool sideBarOnRight);
  // The smallest tracking size outside full screen.
  static SIZE MinimumTrackSize(SIZE current);
};
