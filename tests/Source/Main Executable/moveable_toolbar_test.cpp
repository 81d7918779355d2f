// The main toolbar: its slots and buttons after (re)building, which tool button a tool kind
// pushes, moving it between the top and the bottom, and which drags move it.
#include "Source/Main Executable/moveable_toolbar.h"

#include <gtest/gtest.h>

#include "Source/Main Executable/app_settings.h"
#include "dialogs/xp_toolbar_push_button.h"
#include "page/tools/drawing_tool.h"
#include "platform/ui/app.h"
#include "tests/support/ui_test.h"

namespace {

// The window runs from 100 to 900, so the limits are 900 - 200 = 700 for the bottom edge of a bar
// dragged down and 100 + 200 = 300 for the top edge of one dragged up. Both comparisons are
// strict: 701 and 299 move the bar, 700 and 300 do not.
TEST(MoveableToolbar, DragMovesOnlyWithin200PixelsOfTheOtherEdge) {
  const RECT main{0, 100, 1000, 900};
  struct {
    const char* name;
    bool atBottom;
    RECT drag;
    bool moves;
  } const cases[] = {
      {"top, bottom edge just past 700", false, {0, 660, 1000, 701}, true},
      {"top, bottom edge at 700", false, {0, 659, 1000, 700}, false},
      {"top, short drag", false, {0, 200, 1000, 241}, false},
      {"bottom, top edge above 300", true, {0, 299, 1000, 340}, true},
      {"bottom, top edge at 300", true, {0, 300, 1000, 341}, false},
      {"bottom, dropped in the middle", true, {0, 480, 1000, 521}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToolbarDragMovesToOtherEdge(c.atBottom, c.drag, main), c.moves);
  }
}

// Takes the place of the window that lays itself out around the toolbar; layouts counts finished
// relayouts, which is how the toggle test sees one happen.
struct CCountingOwner : IResizeNotify {
  int layouts = 0;
  void OnResizeDone() override { ++layouts; }
  void OnResize(int) override {}
};

class MoveableToolbarTest : public testing_support::UiTest {
 protected:
  void SetUp() override {
    // The setting is shared by the whole process and ToggleTopBottom flips it, so it is cleared
    // before the toolbar is made and again in TearDown.
    AppSettings().toolbarOnBottom = false;
    ASSERT_TRUE(frame.CreateTopLevel(RECT{0, 0, 900, 600}));
    ASSERT_TRUE(toolbar.CreateEx(&frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, RECT{},
                                 CMoveableToolbar::kControlId));
    toolbar.MoveWindow(0, 0, 900, 40);
    toolbar.CreateButtons(&owner);
  }
  void TearDown() override {
    // The child window goes before its parent, while the C++ objects of both are still alive.
    toolbar.DestroyWindow();
    frame.DestroyWindow();
    AppSettings().toolbarOnBottom = false;
    UiTest::TearDown();
  }
  // The cast is unchecked, so pass only ids whose button is a CXPToolbarPushButton.
  CXPToolbarPushButton* Push(UINT id) { return static_cast<CXPToolbarPushButton*>(toolbar.Button(id)); }
  int ButtonWindows() {
    int n = 0;
    for (HWND child = ::GetWindow(toolbar.GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) ++n;
    return n;
  }

  testing_support::CRecordingWnd frame;
  CMoveableToolbar toolbar;
  CCountingOwner owner;
};

TEST_F(MoveableToolbarTest, RebuildingTwiceLeaves23SlotsAndOneWindowPerButton) {
  // SetUp has built the buttons once already, so these are the second and third builds; slots or
  // windows left from an earlier build would push the counts above 23 and 17.
  toolbar.CreateButtons(&owner);
  toolbar.CreateButtons(&owner);
  EXPECT_EQ(toolbar.SendMessage(TB_BUTTONCOUNT), 23);
  EXPECT_EQ(ButtonWindows(), 17);
  EXPECT_EQ(toolbar.MoveSlotIndex(), 22);
  // Slot widths and button places follow the table: the first button after two gaps of 6.
  RECT slot, button;
  toolbar.GetItemRect(2, &slot);
  toolbar.Button(30056)->GetWindowRect(&button);
  // GetWindowRect gives screen coordinates and GetItemRect client ones, so the button is converted
  // before the two are compared.
  toolbar.ScreenToClient(&button);
  EXPECT_EQ(slot.right - slot.left, 32);
  EXPECT_EQ(button.left, slot.left);
  // A tool button starts one pixel into its slot.
  toolbar.GetItemRect(16, &slot);
  toolbar.Button(CMoveableToolbar::kPensId)->GetWindowRect(&button);
  toolbar.ScreenToClient(&button);
  EXPECT_EQ(slot.right - slot.left, 45);
  EXPECT_EQ(button.left, slot.left + 1);
  // Every slot is a separator.
  for (int i = 0; i < 23; ++i) {
    POINT centre;
    toolbar.GetItemRect(i, &slot);
    centre = {(slot.left + slot.right) / 2, (slot.top + slot.bottom) / 2};
    // TB_HITTEST answers zero or more only for an item that is not a separator, so the check holds
    // for slot 0 too.
    EXPECT_LT(toolbar.SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&centre)), 0) << i;
  }
}

TEST_F(MoveableToolbarTest, SetCurrentToolPushesExactlyItsButton) {
  const UINT tools[] = {CMoveableToolbar::kSelectId, CMoveableToolbar::kPensId,  CMoveableToolbar::kCreativePensId,
                        CMoveableToolbar::kTextId,   CMoveableToolbar::kLinesId, CMoveableToolbar::kShapesId,
                        CMoveableToolbar::kErasersId};
  struct {
    int kind;
    UINT pushed;  // 0: none
  } const cases[] = {
      {TOOLKIND_SELECTION, CMoveableToolbar::kSelectId},
      {TOOLKIND_PEN, CMoveableToolbar::kPensId},
      {TOOLKIND_HIGHLIGHTER, CMoveableToolbar::kPensId},
      {TOOLKIND_FANCY_PEN, CMoveableToolbar::kCreativePensId},
      {TOOLKIND_TEXT, CMoveableToolbar::kTextId},
      {TOOLKIND_CONNECTOR, CMoveableToolbar::kLinesId},
      {TOOLKIND_SHAPE, CMoveableToolbar::kShapesId},
      {TOOLKIND_ERASER, CMoveableToolbar::kErasersId},
      {TOOLKIND_NONE, 0},
      {42, 0},
  };
  // The cases share one toolbar, so each also proves that the button of the case before is
  // released: after the eraser, TOOLKIND_NONE must leave all seven up.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    toolbar.SetCurrentTool(c.kind);
    for (UINT id : tools) EXPECT_EQ(Push(id)->IsPushed(), id == c.pushed) << id;
  }
  // Pen and highlighter share a button, so the pushed state cannot tell them apart; its tag holds
  // the kind last set.
  toolbar.SetCurrentTool(TOOLKIND_HIGHLIGHTER);
  EXPECT_EQ(Push(CMoveableToolbar::kPensId)->GetTag(), TOOLKIND_HIGHLIGHTER);
  toolbar.SetCurrentTool(TOOLKIND_PEN);
  EXPECT_EQ(Push(CMoveableToolbar::kPensId)->GetTag(), TOOLKIND_PEN);

  toolbar.SetScreenShadeChecked(true);
  EXPECT_TRUE(Push(CMoveableToolbar::kScreenShadeId)->IsPushed());
  toolbar.SetScreenShadeChecked(false);
  EXPECT_FALSE(Push(CMoveableToolbar::kScreenShadeId)->IsPushed());
}

TEST_F(MoveableToolbarTest, ToggleTopBottomFlipsTheFlagAndLaysOutAgain) {
  // The counter starts at 0 and building the buttons in SetUp does not add to it, so 1 means a
  // single relayout per toggle.
  toolbar.ToggleTopBottom();
  EXPECT_TRUE(AppSettings().toolbarOnBottom);
  EXPECT_EQ(owner.layouts, 1);
  toolbar.ToggleTopBottom();
  EXPECT_FALSE(AppSettings().toolbarOnBottom);
  EXPECT_EQ(owner.layouts, 2);
}

TEST_F(MoveableToolbarTest, ColourButtonWithoutWindowTakesColours) {
  toolbar.ColorButton().SetColors(0x0000FF, 0x00FF00);
  EXPECT_EQ(toolbar.ColorButton().GetLineColor(), 0x0000FFu);
}

TEST_F(MoveableToolbarTest, PressOnAButtonIsTheButtonsNotADrag) {
  QWidget* button = testing_support::WidgetOf(toolbar.Button(30055)->GetSafeHwnd());
  ASSERT_NE(button, nullptr);
  // Watching starts before the click so that the command reaches the log; the queue is then pumped
  // in case it was posted rather than sent.
  frame.Watch({WM_COMMAND});
  testing_support::Click(button, QPoint(10, 10));
  platform::ui::PumpWaitingMessages();
  EXPECT_FALSE(toolbar.IsDragging());
  ASSERT_EQ(frame.Count(WM_COMMAND), 1u);
  EXPECT_EQ(LOWORD(frame.log[0].wParam), 30055);
}

}  // namespace
