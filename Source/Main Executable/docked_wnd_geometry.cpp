/*
 * Snaps a proposed width to one a tab accepts, then splits the frame between bar and view and the
 * bar among its parts. Nothing is stored, and only the scroll bar width comes from the system.
 * SideBarPaneRect yields the rectangle that SideBarChildren divides.
 */
#include "Source/Main Executable/docked_wnd_geometry.h"

#include <algorithm>

#include "platform/win/display_facts.h"

namespace {

constexpr int kSplitterWidth = 11;
constexpr int kNarrowestPaneClient = 40;
constexpr int kCheckBoxHeight = 20;
constexpr int kCheckBoxShare = 25;
constexpr int kAttachmentsMinimumProposal = 100;

}  // namespace

int SnapPageSorterWidth(int width) {
  // Division rounds down: 200 gives 2 columns, 188 pixels. Below 94 the max keeps one column.
  const int columns = std::max(1, width / kSorterColumnWidth);
  return columns == 1 ? kSorterColumnWidth + GetSystemMetrics(SM_CXVSCROLL) : columns * kSorterColumnWidth;
}

int ClampWidth(bool pageSorterCurrent, int width) {
  if (pageSorterCurrent) return SnapPageSorterWidth(width) + kSideBarPaneExtra;
  // This minimum already includes the 51, so an attachments width is compared as a bar width.
  const int minimum = SnapPageSorterWidth(kAttachmentsMinimumProposal) + kSideBarPaneExtra;
  return width > minimum ? width : minimum;
}

int SideBarWidth(int paneWidth, bool expanded) { return expanded ? paneWidth + kSideBarPaneExtra : kSideBarStripWidth; }

CSideBarPlacement PlaceSideBar(const RECT& frame, int barWidth, bool onRight, bool autoHide) {
  CSideBarPlacement p{frame, frame};
  if (onRight) {
    p.bar.left = frame.right - barWidth;
    // With auto-hide the view gives up just the strip, whatever barWidth is, so expanding the bar
    // doesn't resize the view.
    p.view.right = autoHide ? frame.right - kSideBarStripWidth : p.bar.left;
  } else {
    p.bar.right = frame.left + barWidth;
    p.view.left = autoHide ? frame.left + kSideBarStripWidth : p.bar.right;
  }
  return p;
}

RECT SideBarStrip(const RECT& client, bool onRight) {
  RECT strip = client;
  if (onRight)
    strip.left = client.right - kSideBarStripWidth;
  else
    strip.right = client.left + kSideBarStripWidth;
  return strip;
}

bool InSplitterZone(const RECT& client, int x, bool onRight, bool expanded) {
  if (!expanded) return false;
  const int s = onRight ? client.left + 2 : client.right - kSplitterWidth;
  // Both ends are excluded: docked right with client.left 0, x from 3 to 12 hits.
  return x > s && x < s + kSplitterWidth;
}

RECT SideBarPaneRect(const RECT& client, bool onRight, bool expanded) {
  if (client.right - client.left <= kNarrowestPaneClient) return RECT{0, 0, 0, 0};
  const int grip = expanded ? 7 : 0;
  RECT r{0, client.top + 4, 0, client.bottom};
  if (onRight) {
    // The expanded margins must add up to kSideBarPaneExtra: 3 + 7 + 4 + 33 + 4 = 51, so a
    // 239-pixel bar holds a 188-pixel pane.
    r.left = client.left + 3 + grip + 4;
    r.right = client.right - 33 - 4;
  } else {
    r.left = 33 + 4;
    r.right = client.right - 3 - grip - 4;
  }
  return r;
}

CSideBarChildren SideBarChildren(const RECT& paneRect, bool toolbarOnBottom) {
  CSideBarChildren c{paneRect, paneRect};
  if (toolbarOnBottom) {
    c.checkBox.bottom = paneRect.top + kCheckBoxHeight;
    // Taking 25 for a 20-pixel box leaves a 5-pixel gap.
    c.pane.top = paneRect.top + kCheckBoxShare;
  } else {
    c.checkBox.top = paneRect.bottom - kCheckBoxHeight;
    c.pane.bottom = paneRect.bottom - kCheckBoxShare;
  }
  return c;
}
