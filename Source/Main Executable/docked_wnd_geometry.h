// The side bar's geometry as plain arithmetic: the widths its tabs may take, where the bar and
// the view go in the frame, the splitter zone and the pane's rectangle. The side bar window asks
// these on every layout; they need no window, so the rules are tested here.
//
// Rules: pixels; rectangles in the bar's client coordinates unless said otherwise. The numbers
// (30 for the tab strip, 51 between pane and bar width, 11 for the splitter, 40, 94 for one
// sorter column, 760 at most) decide hit tests and widths and stay as they are.
#pragma once

#include "platform/win/types.h"

inline constexpr int kSideBarStripWidth = 30;
inline constexpr int kSideBarPaneExtra = 51;
inline constexpr int kSideBarMaxWidth = 760;
inline constexpr int kSorterColumnWidth = 94;

// The page sorter's pane width for a proposed one: whole thumbnail columns, one column with room
// for a vertical scroll bar.
int SnapPageSorterWidth(int width);
// The bar width for a proposed one with the Page Sorter or the Attachments tab current (not yet
// limited to kSideBarMaxWidth; SetWidthFromScreenX does that).
int ClampWidth(bool pageSorterCurrent, int width);

// The bar's width: its pane width + 51 expanded, the strip alone collapsed.
int SideBarWidth(int paneWidth, bool expanded);

struct CSideBarPlacement {
  RECT bar;   // in the frame's client coordinates
  RECT view;  // what is left for the view
};
// Where the bar and the view go in the frame's rectangle R (not hidden, not empty).
CSideBarPlacement PlaceSideBar(const RECT& frame, int barWidth, bool onRight, bool autoHide);

// The tab strip along the bar's outer edge.
RECT SideBarStrip(const RECT& client, bool onRight);
// Whether the client x lies in the splitter zone (only while expanded).
bool InSplitterZone(const RECT& client, int x, bool onRight, bool expanded);
// The pane's rectangle before the check box takes its share; empty for a client of 40 or less.
RECT SideBarPaneRect(const RECT& client, bool onRight, bool expanded);
// The check box's and the pane's share of the pane rectangle: the box at the top when the
// toolbar is at the bottom, else at the bottom.
struct CSideBarChildren {
  RECT checkBox;
  RECT pane;
};
CSideBarChildren SideBarChildren(const RECT& paneRect, bool toolbarOnBottom);
