// The full-screen tool window: where it may stand, where its menu opens, what its timer refreshes
// and what its buttons and close box tell the main window.
#include "Source/Main Executable/full_screen_tool_bar.h"

#include <gtest/gtest.h>

#include "document/page_list.h"
#include "document/pagora_document.h"
#include "document/ui_state.h"
#include "tests/support/ui_test.h"

namespace {

// The kept part is 77 pixels wide and 20 high, so with this monitor x may run from 100 to 1100 -
// 77 = 1023 and y from 50 to 850 - 20 = 830. A request inside those bounds comes back unchanged,
// and each axis is clamped on its own.
TEST(FullScreenToolBar, PositionIsClampedOntoTheMonitor) {
  const RECT monitor{100, 50, 1100, 850};
  struct {
    const char* name;
    POINT requested, expected;
  } const cases[] = {
      {"inside", {300, 200}, {300, 200}},
      {"left of the monitor", {-500, 200}, {100, 200}},
      {"above it", {300, -40}, {300, 50}},
      {"right half off", {1050, 200}, {1023, 200}},
      {"just the left half on", {1023, 200}, {1023, 200}},
      {"below it", {300, 900}, {300, 830}},
      {"far off both ways", {5000, 5000}, {1023, 830}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const POINT p = ClampFullScreenToolBarPosition(c.requested, monitor);
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
  }
  // A monitor narrower than the kept part: the upper bound wins.
  const POINT narrow = ClampFullScreenToolBarPosition({10, 10}, RECT{0, 0, 50, 10});
  // The bounds cross here: the upper one is 50 - 77 = -27, below the left edge 0, and 10 - 20 =
  // -10 vertically. The lower bound must therefore be applied first and the upper one last.
  EXPECT_EQ(narrow.x, -27);
  EXPECT_EQ(narrow.y, -10);
}

TEST(FullScreenToolBar, MoreOptionsMenuOpensAboveFromScreenY400) {
  // One pixel decides the side: a button ending at 399 gets its menu at 399 + 1 = 400, while one
  // ending at 400 gets it at 370 - 1 = 369. The x is the button's left edge in both cases.
  EXPECT_EQ(MoreOptionsMenuPoint({74, 369, 105, 399}).y, 400);  // below: bottom + 1
  EXPECT_EQ(MoreOptionsMenuPoint({74, 370, 105, 400}).y, 369);  // above: top - 1
  EXPECT_EQ(MoreOptionsMenuPoint({74, 370, 105, 400}).x, 74);
}

// The state array is indexed by the command code itself, so a code the bar asks for has to stay
// below 16. Entries start at 0, which leaves a button enabled.
struct CFakeHost : IFullScreenToolBarHost {
  int states[16] = {};
  std::vector<POINT> menus;
  int GetCommandState(int code) override { return states[code]; }
  void ShowFullScreenMenu(POINT p) override { menus.push_back(p); }
  BOOL OnToolTipText(NMHDR*, LRESULT*) override { return FALSE; }
};

// The main window's stand-in: records the commands posted to it.
class CRecordingFrame : public CWnd {
 public:
  std::vector<UINT> commands;

 protected:
  // The low word of wParam is the command ID. TRUE marks the command as handled, so it goes no
  // further.
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(LOWORD(wParam));
    return TRUE;
  }
};

class FullScreenToolBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(document.InitializeNew(), S_OK);
    uiState()->Attach(&document, 100);  // as the main window does: the first page is current
    ASSERT_TRUE(
        frame.CreateEx(0, nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
    bar = std::make_unique<CFullScreenToolBar>(&frame, 40, 30, &host, &document);
    ASSERT_TRUE(::IsWindow(bar->GetSafeHwnd()));
  }
  void TearDown() override {
    // The bar goes first, because it was built on the frame's window and given pointers to the
    // host and the document.
    bar.reset();
    frame.DestroyWindow();
  }
  IDocumentUIState* uiState() { return document.GetUIState(); }
  void Pump() { platform::ui::PumpWaitingMessages(); }
  // Runs the timers for the time.
  void Wait(int milliseconds) {
    // The condition never becomes true, so the wait uses up its whole time instead of returning
    // early.
    testing_support::WaitFor([] { return false; }, milliseconds);
  }

  CPagoraDocument document{QStringLiteral("Untitled"), nullptr, QString(), QString()};
  CFakeHost host;
  CRecordingFrame frame;
  std::unique_ptr<CFullScreenToolBar> bar;
};

TEST_F(FullScreenToolBarTest, TimerShowsPageOfCountAndTheButtonStatesWithin200ms) {
  EXPECT_EQ(bar->Caption(), "");
  document.GetPageListController()->AddPage(1);
  document.GetPageListController()->AddPage(2);
  // 250 ms is longer than the 200 ms the test allows, so the timer has fired at least once. The
  // new document had one page, and the two added make three.
  Wait(250);
  EXPECT_EQ(bar->Caption(), "1 of 3");
  EXPECT_EQ(bar->GetWindowText(), "1 of 3");
  EXPECT_TRUE(bar->Button(CFullScreenToolBar::kPreviousPageId).IsWindowEnabled());

  QString third;
  // Page indexes count from 0, so index 2 is the third page.
  document.GetPageListModel()->GetPageNameAt(2, &third);
  uiState()->SetCurrentPage(third, false);
  // State 3 for the command code disables the button, which is looked up by its own separate
  // control ID.
  host.states[CFullScreenToolBar::kNextPageCommand] = 3;
  // Another text set meanwhile stays until the caption itself changes.
  bar->SetWindowText("other");
  Wait(250);
  EXPECT_EQ(bar->Caption(), "3 of 3");
  EXPECT_FALSE(bar->Button(CFullScreenToolBar::kNextPageId).IsWindowEnabled());
  EXPECT_TRUE(bar->Button(CFullScreenToolBar::kPreviousPageId).IsWindowEnabled());
  bar->SetWindowText("other");
  Wait(250);
  EXPECT_EQ(bar->GetWindowText(), "other");  // unchanged caption: not set again
}

TEST_F(FullScreenToolBarTest, ButtonsPostTheirCommandsMoreOptionsAsksForTheMenu) {
  for (UINT id : {CFullScreenToolBar::kPreviousPageId, CFullScreenToolBar::kNextPageId,
                  CFullScreenToolBar::kExitFullScreenId, CFullScreenToolBar::kMoreOptionsId}) {
    QWidget* button = testing_support::WidgetOf(bar->Button(id).GetSafeHwnd());
    ASSERT_NE(button, nullptr);
    testing_support::Click(button, QPoint(15, 15));
  }
  Pump();
  // Four clicks give three commands, in click order; the fourth button calls the host directly and
  // posts nothing to the frame.
  EXPECT_EQ(frame.commands, (std::vector<UINT>{30056, 30055, 30120}));
  ASSERT_EQ(host.menus.size(), 1u);
  RECT r;
  bar->Button(CFullScreenToolBar::kMoreOptionsId).GetWindowRect(&r);
  EXPECT_EQ(host.menus[0].x, r.left);
}

TEST_F(FullScreenToolBarTest, CloseBoxLeavesFullScreen) {
  // The close box ends in the same command as the exit button, 30120. It is posted rather than
  // sent, so the frame sees it only after the pump.
  bar->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump();
  EXPECT_EQ(frame.commands, (std::vector<UINT>{30120}));
}

}  // namespace
