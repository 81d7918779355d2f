// The side bar's rules that need no window: widths, placement in the frame, the splitter and pane
// rectangles, the key table, and the tab switch while something is dragged over it.
#include <gtest/gtest.h>

#include "Source/Main Executable/docked_drop_helper.h"
#include "Source/Main Executable/docked_wnd_geometry.h"
#include "Source/Main Executable/side_bar_keys.h"
#include "platform/ui/winuser.h"
#include "platform/win/display_facts.h"
#include "platform/win/window_constants.h"

namespace {

TEST(SideBarGeometry, SorterWidthsSnapToWholeColumns) {
  // Only the one-column result includes the scroll bar's width, so it is read from the system
  // rather than written as a number. From two columns on, the width is a plain multiple of 94: 281
  // / 94 gives 2 columns, 188, and 760 / 94 gives 8, 752.
  const int scroll = GetSystemMetrics(SM_CXVSCROLL);
  struct {
    int proposed, snapped;
  } const cases[] = {
      {0, 94 + scroll}, {-50, 94 + scroll}, {93, 94 + scroll}, {94, 94 + scroll},  {187, 94 + scroll},
      {188, 188},       {281, 188},         {282, 282},        {100, 94 + scroll}, {760, 752},
  };
  for (const auto& c : cases) EXPECT_EQ(SnapPageSorterWidth(c.proposed), c.snapped) << c.proposed;
}

TEST(SideBarGeometry, ClampWidthByCurrentTab) {
  // The bar's width is the pane's width plus 51, so the smallest bar holds one sorter column, its
  // scroll bar and those 51. For the sorter, 240 - 51 = 189 snaps to 188 and comes back as 239;
  // the attachments tab has the same minimum but no snapping.
  const int minimum = 94 + GetSystemMetrics(SM_CXVSCROLL) + 51;
  struct {
    const char* name;
    bool sorter;
    int proposed, clamped;
  } const cases[] = {
      {"sorter, one column", true, 120, minimum},
      {"sorter, two columns", true, 240, 188 + 51},
      {"sorter, below a column", true, 10, minimum},
      {"attachments, narrow", false, 50, minimum},
      {"attachments, at the minimum", false, minimum, minimum},
      {"attachments, one more", false, minimum + 1, minimum + 1},
      {"attachments, wide", false, 900, 900},  // SetWidthFromScreenX limits it to 760
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ClampWidth(c.sorter, c.proposed), c.clamped);
  }
}

TEST(SideBarGeometry, PlacementDockedAndAutoHidden) {
  const RECT frame{0, 40, 1000, 700};
  // An expanded bar is the pane plus 51, 258 + 51 = 309. Collapsed, the pane's width no longer
  // counts and 30 remains.
  const int width = SideBarWidth(258, true);
  EXPECT_EQ(width, 309);
  EXPECT_EQ(SideBarWidth(258, false), 30);
  struct {
    const char* name;
    bool onRight, autoHide;
    LONG barLeft, barRight, viewLeft, viewRight;
  } const cases[] = {
      {"right", true, false, 691, 1000, 0, 691},
      {"right, auto-hide: the bar lies over the view", true, true, 691, 1000, 0, 970},
      {"left", false, false, 0, 309, 309, 1000},
      {"left, auto-hide", false, true, 0, 309, 30, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Docked, the view ends where the bar begins, 1000 - 309 = 691. With auto-hide the view gives
    // up just the 30 wide strip, 1000 - 30 = 970, so expanding the bar does not resize the view.
    const CSideBarPlacement p = PlaceSideBar(frame, width, c.onRight, c.autoHide);
    EXPECT_EQ(p.bar.left, c.barLeft);
    EXPECT_EQ(p.bar.right, c.barRight);
    EXPECT_EQ(p.view.left, c.viewLeft);
    EXPECT_EQ(p.view.right, c.viewRight);
    EXPECT_EQ(p.bar.top, 40);
    EXPECT_EQ(p.bar.bottom, 700);
  }
  // Collapsed in auto-hide mode: the strip alone, the view keeps the rest.
  const CSideBarPlacement collapsed = PlaceSideBar(frame, SideBarWidth(258, false), true, true);
  EXPECT_EQ(collapsed.bar.left, 970);
  EXPECT_EQ(collapsed.view.right, 970);
}

TEST(SideBarGeometry, StripSplitterAndPane) {
  const RECT client{0, 0, 309, 600};
  // The strip lies on the bar's outer edge, away from the view: 309 - 30 = 279 when docked right,
  // and 0 to 30 when docked left.
  EXPECT_EQ(SideBarStrip(client, true).left, 279);
  EXPECT_EQ(SideBarStrip(client, false).right, 30);
  // Docked right the zone is 2 < x < 13; docked left 298 < x < 309; none while collapsed.
  EXPECT_FALSE(InSplitterZone(client, 2, true, true));
  EXPECT_TRUE(InSplitterZone(client, 3, true, true));
  EXPECT_TRUE(InSplitterZone(client, 12, true, true));
  EXPECT_FALSE(InSplitterZone(client, 13, true, true));
  EXPECT_TRUE(InSplitterZone(client, 299, false, true));
  EXPECT_FALSE(InSplitterZone(client, 298, false, true));
  // 5 lies inside the zone of an expanded bar, so the last argument alone decides this answer.
  EXPECT_FALSE(InSplitterZone(client, 5, true, false));

  // The 51 beyond the pane's width is made up here: 14 on the splitter's side, 7 towards the strip
  // and 30 for the strip. So 309 leaves 14 to 272, which is 258 again; docked left the margins are
  // mirrored, 30 + 7 = 37 and 309 - 14 = 295.
  const RECT right = SideBarPaneRect(client, true, true);
  EXPECT_EQ(right.left, 14);
  EXPECT_EQ(right.right, 272);
  EXPECT_EQ(right.top, 4);
  const RECT left = SideBarPaneRect(client, false, true);
  EXPECT_EQ(left.left, 37);
  EXPECT_EQ(left.right, 295);
  // Without a splitter the wide margin of 14 shrinks to 7.
  EXPECT_EQ(SideBarPaneRect(client, true, false).left, 7);
  // 40 is less than the 51 the margins and strip take, which would give a width of -11; the
  // rectangle must become empty, not inverted.
  const RECT narrow = SideBarPaneRect(RECT{0, 0, 40, 600}, true, true);
  EXPECT_EQ(narrow.right - narrow.left, 0);

  // The Auto-hide box sits at the top when the toolbar is at the bottom, else at the bottom.
  const CSideBarChildren top = SideBarChildren(right, true);
  // The box is 20 high and a gap of 5 separates it from the pane, whichever end it sits at: 24 + 5
  // = 29 here, 580 - 5 = 575 below.
  EXPECT_EQ(top.checkBox.top, 4);
  EXPECT_EQ(top.checkBox.bottom, 24);
  EXPECT_EQ(top.pane.top, 29);
  const CSideBarChildren bottom = SideBarChildren(right, false);
  EXPECT_EQ(bottom.checkBox.top, 580);
  EXPECT_EQ(bottom.pane.bottom, 575);
}

TEST(SideBarKeys, RoutingTable) {
  using A = CSideBarKeyAction;
  // Fields that are not named keep their defaults, so each of these focus states sets only what
  // its cases depend on.
  const CSideBarFocus sorter{.sorterFocused = true};
  const CSideBarFocus renaming{.renaming = true};
  const CSideBarFocus list{.attachmentsCurrent = true, .listFocused = true};
  struct {
    const char* name;
    CSideBarFocus focus;
    UINT key;
    bool control;
    // None means the table assigns the key no action in that focus state. The same key can differ
    // by focus: Enter commits a rename but does nothing in the sorter, and Backspace turns the
    // page only when no name is being edited.
    A action;
  } const cases[] = {
      {"Backspace, sorter", sorter, VK_BACK, false, A::PreviousPage},
      {"Backspace, renaming", renaming, VK_BACK, false, A::None},
      {"Space, sorter", sorter, VK_SPACE, false, A::NextPage},
      {"Enter, renaming", renaming, VK_RETURN, false, A::CommitRename},
      {"Enter, sorter", sorter, VK_RETURN, false, A::None},
      {"Page Down, list", list, VK_NEXT, false, A::ToList},
      {"Page Up, sorter", sorter, VK_PRIOR, false, A::None},
      {"Home, renaming", renaming, VK_HOME, false, A::ToRenameBox},
      {"End, list", list, VK_END, false, A::ToList},
      {"arrow, list", list, VK_DOWN, false, A::ListArrow},
      {"arrow, renaming", renaming, VK_LEFT, false, A::ToRenameBox},
      {"arrow, sorter", sorter, VK_UP, false, A::None},
      {"Delete", sorter, VK_DELETE, false, A::Delete},
      {"Ctrl+A, list", list, 'A', true, A::SelectAllList},
      {"Ctrl+A, renaming", renaming, 'A', true, A::SelectAllRename},
      {"Ctrl+A, sorter", sorter, 'A', true, A::None},
      {"Ctrl+C, renaming: the Copy router", renaming, 'C', true, A::Copy},
      {"Ctrl+X, renaming: the Cut router", renaming, 'X', true, A::Cut},
      {"Ctrl+V", list, 'V', true, A::Paste},
      {"Ctrl+D", sorter, 'D', true, A::ClonePage},
      {"Ctrl+Z, renaming", renaming, 'Z', true, A::UndoRename},
      {"Ctrl+Z, list", list, 'Z', true, A::None},
      {"C without Ctrl", sorter, 'C', false, A::None},
      {"F7", sorter, VK_F7, false, A::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SideBarKeyAction(c.focus, c.key, c.control), c.action);
  }
}

// Tabs split at y 200 of the bar; records which one was shown.
struct CFakeTabs : IDockedTabs {
  // Keeps the order and the repeats, so a test notices a tab that is shown twice as well as one
  // that is missed.
  std::vector<int> shown;
  HWND GetBarWindow() override { return nullptr; }
  // The upper bound is exclusive: y 199 is the page sorter, y 200 the attachments, and a negative
  // y hits no tab.
  int TabAt(POINT p) override { return p.y < 0 ? kNoTab : p.y < 200 ? kPageSorterTab : kAttachmentsTab; }
  void ShowPageSorter() override { shown.push_back(kPageSorterTab); }
  void ShowAttachments() override { shown.push_back(kAttachmentsTab); }
};

TEST(SideBarDropHelper, SwitchesTabsOnlyAfter500ms) {
  // From 0xFFFFFF00 the count wraps after 256 ms, so 500 ms later it reads 244. The elapsed time
  // must come from an unsigned difference; comparing against start + 500 would go wrong.
  for (DWORD start : {1000u, 0xFFFFFF00u}) {  // also across the wrap of the tick count
    SCOPED_TRACE(start);
    DWORD now = start;
    CFakeTabs tabs;
    // The helper is reference counted and starts with one reference, which the Release at the end
    // gives back. It reads the time through the lambda, so changing now moves its clock without
    // waiting.
    auto* helper = new CDockedDropHelper(&tabs, [&] { return now; });
    // Starts as a copy so that the expected DROPEFFECT_NONE proves the helper wrote the value:
    // hovering switches tabs but offers no drop.
    DWORD effect = DROPEFFECT_COPY;
    helper->DragEnter(nullptr, 0, POINTL{5, 300}, &effect);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    // Exactly 500 ms is still too early; the switch needs 501.
    now += 500;
    helper->DragOver(0, POINTL{5, 300}, &effect);
    EXPECT_TRUE(tabs.shown.empty());
    now += 1;
    helper->DragOver(0, POINTL{5, 300}, &effect);
    // No time passes before this call, yet the other tab is shown at once: the delay runs from
    // entering the bar and does not start again for each tab. The next position, above the tabs,
    // must add nothing to the list.
    helper->DragOver(0, POINTL{5, 100}, &effect);
    helper->DragOver(0, POINTL{5, -10}, &effect);
    EXPECT_EQ(tabs.shown, (std::vector<int>{IDockedTabs::kAttachmentsTab, IDockedTabs::kPageSorterTab}));
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(helper->Drop(nullptr, 0, POINTL{5, 100}, &effect), E_NOTIMPL);
    // A count of zero shows that the drag calls left no reference behind. It must come before tabs
    // and now go out of scope, as the helper uses both.
    EXPECT_EQ(helper->Release(), 0u);
  }
}

}  // namespace
