// The board connection: a simulated board's event script reaching the view's handler through
// KBSDK_NEW_MESSAGE, and the desktop's pen and touch contacts.
#include "platform/board/kbsdk.h"

#include <gtest/gtest.h>

#include "platform/board/board_contacts.h"
#include "platform/board/board_simulator.h"
#include "platform/win/text.h"
#include "support/ui_test.h"

namespace {

using namespace platform::board;

// A view as the program has it: the handler writes each event as a line; the window answers
// the board's message by processing its data.
class CBoardView : public testing_support::CRecordingWnd, public CKBSDK2EventHandler {
 public:
  // The handler is set before the fixture attaches the board, so the first event already has a
  // receiver.
  CBoardView() { board.SetEventHandler(this); }
  CKBSDK2 board;
  std::vector<std::string> events;

  void OnXYDown(int x, int y, int z, int id) override { Log("down", x, y, z, id); }
  void OnXYMove(int x, int y, int z, int id) override { Log("move", x, y, z, id); }
  void OnXYUp(int x, int y, int z, int id) override { Log("up", x, y, z, id); }
  void OnXYNonProjectedDown(int x, int y, int z, int id) override { Log("np-down", x, y, z, id); }
  void OnXYNonProjectedUp(int x, int y, int z, int id) override { Log("np-up", x, y, z, id); }
  void OnXMLAnnotW(LPCWSTR xml) override { events.push_back("objects " + platform::QStr(xml).toStdString()); }
  void OnXMLToolChangeW(int id, LPCWSTR xml) override {
    events.push_back("tool " + std::to_string(id) + " " + platform::QStr(xml).toStdString());
  }
  void OnPrint(int b) override { events.push_back("print " + std::to_string(b)); }
  void OnNext(int b) override { events.push_back("next " + std::to_string(b)); }
  void OnPrevious(int b) override { events.push_back("previous " + std::to_string(b)); }
  void OnClear(int b) override { events.push_back("clear " + std::to_string(b)); }
  void OnBoardStatusChange(int b, int status) override {
    events.push_back("status " + std::to_string(b) + " " + std::to_string(status));
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The view pulls its events here: the board only announces that data is waiting, and the
    // handler methods run inside this call. The message still goes on to the recorder, which lets
    // a test count the wake-ups.
    if (message == CKBSDK2::KBSDK_NEW_MESSAGE) board.KBSDKProcessData();
    return CRecordingWnd::WindowProc(message, wParam, lParam);
  }

 private:
  // Writes a line such as "down 258 50,60 z300": id first, then the position. A z of 0 leaves the
  // suffix out, so a plain contact reads "down 513 10,20".
  void Log(const char* what, int x, int y, int z, int id) {
    events.push_back(std::string(what) + " " + std::to_string(id) + " " + std::to_string(x) + "," + std::to_string(y) +
                     (z ? " z" + std::to_string(z) : ""));
  }
};

class Board : public testing::Test {
 protected:
  // The window comes first because attaching needs a real handle. Tool changes are switched on
  // here, since the board passes them on only while asked.
  void SetUp() override {
    ASSERT_TRUE(view.CreateTopLevel());
    view.board.KBSDKSendXMLToolChanges(true);
    ASSERT_TRUE(view.board.KBSDKAttach(CKBSDKWnd(view.GetSafeHwnd()), true));
  }
  // The simulator is driven by free functions with no board object, so its state outlives a
  // fixture and is reset before the window goes.
  void TearDown() override {
    ResetSimulatedBoards();
    view.DestroyWindow();
  }
  // Pumping lets the window answer the board's message, which fills the list. The exchange leaves
  // it empty, so a second call returns only what came since the first.
  std::vector<std::string> Delivered() {
    platform::ui::PumpWaitingMessages();
    return std::exchange(view.events, {});
  }
  CBoardView view;
};

using Lines = std::vector<std::string>;

TEST_F(Board, DeliversTheSimulatorsScriptInOrderThroughItsMessage) {
  // The id holds the board number above the low byte: 2 * 256 + 1 = 513, the number in the
  // expected lines below.
  const int pen = PointerId(2, 1);
  EXPECT_EQ(view.board.KBSDKIsABoardConnected(), 0);
  view.Watch({CKBSDK2::KBSDK_NEW_MESSAGE});
  // A trailing false on a pen event marks it as non-projected, which arrives through the np
  // handlers instead of the usual ones.
  SimulateBoardEvents({
      Connection(2, true),
      ToolChange(pen, "<polyline stroke=\"#ff0000\" stroke-width=\"3\" />"),
      PenDown(pen, 10, 20),
      PenMove(pen, 11, 22),
      PenUp(pen, 12, 24),
      PenDown(pen, 0, 4096, false),
      PenUp(pen, 4096, 0, false),
      ToolChange(pen, "<no_tool />"),
      BoardObjects("<polyline points=\"1,2 3,4\" /><board-number value=\"2\" />"),
      Button(CBoardEvent::kPrint, 2),
      Button(CBoardEvent::kNext, 2),
      Button(CBoardEvent::kPrevious, 2),
      Button(CBoardEvent::kClear, 2),
  });
  // The connection state is already known here, although the view has not yet processed the status
  // event.
  EXPECT_EQ(view.board.KBSDKIsABoardConnected(), 1);
  EXPECT_EQ(view.board.KBSDKGetBoardNumberFromPointerID(pen), 2);
  EXPECT_EQ(view.events, Lines{}) << "nothing reaches the handler before the window processes the data";
  EXPECT_EQ(Delivered(),
            (Lines{"status 2 1", "tool 513 <polyline stroke=\"#ff0000\" stroke-width=\"3\" />", "down 513 10,20",
                   "move 513 11,22", "up 513 12,24", "np-down 513 0,4096", "np-up 513 4096,0", "tool 513 <no_tool />",
                   "objects <polyline points=\"1,2 3,4\" /><board-number value=\"2\" />", "print 2", "next 2",
                   "previous 2", "clear 2"}));
  // Thirteen events were queued, yet one message was posted, so a single KBSDKProcessData call has
  // to drain the whole queue.
  EXPECT_EQ(view.Count(CKBSDK2::KBSDK_NEW_MESSAGE), 1u) << "one wake-up for the waiting events";

  SimulateBoardEvents({Connection(2, false)});
  EXPECT_EQ(Delivered(), Lines{"status 2 0"});
  EXPECT_EQ(view.board.KBSDKIsABoardConnected(), 0);
}

TEST_F(Board, KeepsToWhatTheViewAskedFor) {
  const int pen = PointerId(1, 3);
  // Tool changes only while they are asked for.
  view.board.KBSDKSendXMLToolChanges(false);
  // The button after the tool change proves that the script was delivered and that just the tool
  // change was dropped.
  SimulateBoardEvents({ToolChange(pen, "<eraser_tool stroke-width=\"15\" />"), Button(CBoardEvent::kNext, 1)});
  EXPECT_EQ(Delivered(), Lines{"next 1"});

  // Mouse events for the board turn its pen into left-button messages.
  view.board.KBSDKSendMouseEvents(CKBSDKWnd(view.GetSafeHwnd()), 1, 1);
  view.Watch({WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP});
  SimulateBoardEvents({PenDown(pen, 5, 6), PenMove(pen, 7, 8), PenUp(pen, 9, 10)});
  EXPECT_EQ(Delivered(), Lines{});
  // This stops the test before log[0] is read from an empty log.
  ASSERT_EQ(view.log.size(), 3u);
  EXPECT_EQ(view.Messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}));
  // MAKELPARAM puts x in the low word and y in the high one, 6 * 65536 + 5, so the pen position
  // passes through unscaled.
  EXPECT_EQ(view.log[0].lParam, MAKELPARAM(5, 6));
  EXPECT_EQ(view.log[0].wParam, MK_LBUTTON);
  // With the second argument back at 0, the pen reaches the handler again, as 259 = 1 * 256 + 3.
  view.board.KBSDKSendMouseEvents(CKBSDKWnd(view.GetSafeHwnd()), 0, 1);
  SimulateBoardEvents({PenDown(pen, 5, 6)});
  EXPECT_EQ(Delivered(), Lines{"down 259 5,6"});

  // Detached, nothing arrives; a connection without a window cannot attach.
  view.board.KBSDKAttach(CKBSDKWnd(view.GetSafeHwnd()), false);
  SimulateBoardEvents({Button(CBoardEvent::kClear, 1)});
  EXPECT_EQ(Delivered(), Lines{});
  EXPECT_FALSE(view.board.KBSDKAttach(CKBSDKWnd(), true));
  EXPECT_EQ(view.board.KBSDKGetBoardNumberFromPointerID(0), 0) << "the mouse";
}

TEST_F(Board, GivesTheDesktopsContactsPointerIdsOfTheirOwn) {
  testing_support::CRecordingWnd other;
  ASSERT_TRUE(other.CreateTopLevel());
  using Phase = CPointerContact::Phase;
  HWND w = view.GetSafeHwnd();
  // The system's contact ids do not reach the handler: 9001 becomes 257 and 42, which is down at
  // the same time, becomes 258.
  FeedPointerContact(w, {9001, Phase::kDown, {10, 10}});
  FeedPointerContact(w, {42, Phase::kDown, {50, 60}, false, 300});
  // Lifting 9001 frees 257, which contact 7 takes over on the next line, while 42 keeps 258 until
  // its own release.
  FeedPointerContact(w, {9001, Phase::kUp, {11, 12}});
  // The coordinates are held to 0 to 4096, so -5 becomes 0 and 5000 becomes 4096. The flag also
  // makes the contact non-projected.
  FeedPointerContact(w, {7, Phase::kDown, {-5, 5000}, true});  // a tablet's own coordinates, clamped
  // The other window has no board attached, so this contact must leave no line in the view.
  FeedPointerContact(other.GetSafeHwnd(), {8, Phase::kDown, {1, 1}});
  FeedPointerContact(w, {42, Phase::kUp, {51, 61}});
  EXPECT_EQ(Delivered(),
            (Lines{"down 257 10,10", "down 258 50,60 z300", "up 257 11,12", "np-down 257 0,4096", "up 258 51,61"}));
  EXPECT_EQ(view.board.KBSDKIsABoardConnected(), 0) << "a desktop's contacts are no board";
  other.DestroyWindow();
}

}  // namespace
