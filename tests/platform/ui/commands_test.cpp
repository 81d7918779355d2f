/*
 * Sends commands to a frame window with an active view and an application object behind it, and
 * checks who handles them and in what order. The view, the frame and the application each look in
 * their own static map first and go on to their base class when its Dispatch answers false. Their
 * handlers write to one shared log, so a test compares the route taken with a list such as
 * "view:107", "frame:107". The same maps give menu items, dialog controls and toolbar buttons
 * their states. The fixture has to set the log pointer before a command is sent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/menu.h"
#include "platform/ui/pump.h"
#include "support/ui_test.h"

namespace {

using testing_support::SendKey;
using testing_support::WidgetOf;

// The maps below use these ids as ranges, so the order of the values counts: the application takes
// 100 to 102, the frame 100 to 101 and 105 to 107. A new id put in between would gain a handler
// unasked.
constexpr UINT kEverywhere = 100;  // the view, the frame and the application handle it
constexpr UINT kFrameAndApp = 101;
constexpr UINT kAppOnly = 102;
constexpr UINT kNobody = 103;
constexpr UINT kDisabled = 104;  // handled, but its state handler disables it
// For this id and the next the view has just a state handler; the command itself falls to the
// frame's second range.
constexpr UINT kChecked = 105;
constexpr UINT kRenamed = 106;
constexpr UINT kPassedOn = 107;  // the view's handler lets it go on to the frame

// Points at the running fixture's log from SetUp to TearDown. Note writes through it without a
// check for null.
std::vector<std::string>* g_log = nullptr;
void Note(const std::string& who, UINT id) { g_log->push_back(who + ":" + std::to_string(id)); }

class CTestApp : public CWinApp {
 protected:
  // The map is built at the first call and shared by later ones, so the object is passed to
  // Dispatch. The base class is asked when the map did not handle the id.
  BOOL OnCommandMap(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    static const CCommandMap<CTestApp> map{CCommandMap<CTestApp>::CommandRange(kEverywhere, kAppOnly, &CTestApp::OnAny)};
    return map.Dispatch(this, id, code, extra, info) || CWinApp::OnCommandMap(id, code, extra, info);
  }
  void OnAny(UINT id) { Note("app", id); }
};

class CTestView : public CWnd {
 public:
  int idleUpdates = 0;

 protected:
  BOOL OnCommandMap(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    using Map = CCommandMap<CTestView>;
    // kDisabled has both a command handler and a state handler, so when it does not run, the state
    // is the reason and not a lacking handler.
    static const Map map{Map::CommandRange(kEverywhere, kEverywhere, &CTestView::OnAny),
                         Map::CommandRange(kDisabled, kDisabled, &CTestView::OnAny),
                         Map::CommandEx(kPassedOn, kPassedOn, &CTestView::OnPassOn),
                         Map::Update(kDisabled, &CTestView::OnUpdateDisabled),
                         Map::Update(kChecked, &CTestView::OnUpdateChecked),
                         Map::Update(kRenamed, &CTestView::OnUpdateRenamed)};
    return map.Dispatch(this, id, code, extra, info) || CWnd::OnCommandMap(id, code, extra, info);
  }
  void OnAny(UINT id) { Note("view", id); }
  // FALSE tells the map that the command is not finished, so the route goes on to the frame
  // although the view has logged it.
  BOOL OnPassOn(UINT id) {
    Note("view", id);
    return FALSE;
  }
  void OnUpdateDisabled(CCmdUI* ui) { ui->Enable(FALSE); }
  void OnUpdateChecked(CCmdUI* ui) { ui->SetCheck(1); }
  void OnUpdateRenamed(CCmdUI* ui) { ui->SetText(u"&Renamed"); }
};

class CTestFrame : public CFrameWnd {
 protected:
  BOOL OnCommandMap(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    using Map = CCommandMap<CTestFrame>;
    // The gap from 102 to 104 lets kAppOnly through to the application and leaves kNobody without
    // a handler.
    static const Map map{Map::CommandRange(kEverywhere, kFrameAndApp, &CTestFrame::OnAny),
                         Map::CommandRange(kChecked, kPassedOn, &CTestFrame::OnAny)};
    return map.Dispatch(this, id, code, extra, info) || CFrameWnd::OnCommandMap(id, code, extra, info);
  }
  void OnAny(UINT id) { Note("frame", id); }
};

class Commands : public testing_support::UiTest {
 protected:
  void SetUp() override {
    g_log = &log;
    // Frames delete themselves with their window.
    frame = new CTestFrame();
    ASSERT_TRUE(frame->Create(nullptr, u"Frame", WS_OVERLAPPEDWINDOW, RECT{0, 0, 400, 300}));
    ASSERT_TRUE(view.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100}, frame, AFX_IDW_PANE_FIRST));
    frame->SetActiveView(&view);
  }
  // The frame object is gone after DestroyWindow, so the pointer must not be used again. The log
  // is let go last, so that a handler run while the windows close can still write.
  void TearDown() override {
    frame->DestroyWindow();
    UiTest::TearDown();
    g_log = nullptr;
  }
  // A zero high word and a zero lParam are the form of a menu command, whose state is asked before
  // it runs.
  void Command(UINT id) { frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }

  // The tests never name this member; its existence gives the route its last stop.
  CTestApp app;
  CTestFrame* frame = nullptr;
  CTestView view;
  std::vector<std::string> log;
};

// kEverywhere stops at the view although the other two handle it as well, and kNobody leaves no
// entry.
TEST_F(Commands, GoToTheActiveViewThenTheFrameThenTheApplication) {
  Command(kEverywhere);
  Command(kFrameAndApp);
  Command(kAppOnly);
  Command(kNobody);
  Command(kPassedOn);
  EXPECT_EQ(log, (std::vector<std::string>{"view:100", "frame:101", "app:102", "view:107", "frame:107"}));
}

TEST_F(Commands, ADisabledCommandFromAMenuOrAcceleratorDoesNotRun) {
  Command(kDisabled);
  EXPECT_TRUE(log.empty());
  // A button's click (BN_CLICKED is 0, a command) comes from a control: its state is not asked.
  CTestView other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, u"", WS_CHILD, RECT{0, 0, 10, 10}, frame, kDisabled));
  // The wParam equals the one Command(kDisabled) sends; the window handle in lParam is what marks
  // a control as the sender.
  frame->SendMessage(WM_COMMAND, MAKEWPARAM(kDisabled, BN_CLICKED), reinterpret_cast<LPARAM>(other.m_hWnd));
  EXPECT_EQ(log, (std::vector<std::string>{"view:104"}));
}

TEST_F(Commands, StatesAreAskedBeforeAPopupOpens) {
  CMenu bar, popup;
  ASSERT_TRUE(bar.CreateMenu());
  ASSERT_TRUE(popup.CreatePopupMenu());
  for (UINT id : {kEverywhere, kAppOnly, kNobody, kDisabled, kChecked, kRenamed}) popup.AppendMenu(MF_STRING, id, u"Item");
  popup.AppendMenu(MF_SEPARATOR);
  bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.GetSafeHmenu()), u"&File");
  ASSERT_TRUE(frame->SetMenu(&bar));
  // Sent by hand, so the states are set without a menu on the screen.
  frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.GetSafeHmenu()), 0);
  auto state = [&](UINT id) { return popup.GetMenuState(id, MF_BYCOMMAND); };
  EXPECT_EQ(state(kEverywhere) & MF_GRAYED, 0u) << "a handler enables";
  EXPECT_EQ(state(kAppOnly) & MF_GRAYED, 0u) << "also the application's";
  EXPECT_NE(state(kNobody) & MF_GRAYED, 0u) << "no handler: disabled";
  EXPECT_NE(state(kDisabled) & MF_GRAYED, 0u);
  EXPECT_NE(state(kChecked) & MF_CHECKED, 0u);
  EXPECT_EQ(popup.GetMenuString(kRenamed, MF_BYCOMMAND), QStringLiteral("&Renamed"));
  frame->m_bAutoMenuEnable = FALSE;
  // The first pass greyed this item. It is enabled by hand to see whether the second pass touches
  // it.
  popup.EnableMenuItem(kNobody, MF_BYCOMMAND | MF_ENABLED);
  frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.GetSafeHmenu()), 0);
  EXPECT_EQ(state(kNobody) & MF_GRAYED, 0u) << "without auto enabling, items without handlers stay as they are";
  // The bar comes off the frame first, so that the frame is not left with a destroyed menu when
  // TearDown closes it.
  frame->SetMenu(nullptr);
  bar.DestroyMenu();
  popup.Detach();  // destroyed with the bar
}

TEST_F(Commands, AcceleratorsTurnKeysIntoCommandsOfTheFrame) {
  ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'N', static_cast<WORD>(kEverywhere)},
                  {FVIRTKEY, VK_F7, static_cast<WORD>(kFrameAndApp)}};
  frame->m_hAccelTable = CreateAcceleratorTableW(keys, 2);
  ASSERT_NE(frame->m_hAccelTable, nullptr);
  ACCEL copy[2];
  EXPECT_EQ(CopyAcceleratorTableW(frame->m_hAccelTable, nullptr, 0), 2);
  EXPECT_EQ(CopyAcceleratorTableW(frame->m_hAccelTable, copy, 2), 2);
  EXPECT_EQ(copy[1].key, VK_F7);
  frame->ShowWindow(SW_SHOW);
  view.SetFocus();
  SendKey(WidgetOf(view), Qt::Key_N, Qt::ControlModifier);
  SendKey(WidgetOf(view), Qt::Key_F7);
  // N without Ctrl matches neither entry of the table, so the log stays at two lines.
  SendKey(WidgetOf(view), Qt::Key_N);
  platform::ui::PumpWaitingMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"view:100", "frame:101"}));
  DestroyAcceleratorTable(frame->m_hAccelTable);
  frame->m_hAccelTable = nullptr;
}

TEST_F(Commands, ControlsOfADialogAndToolbarButtonsTakeTheirStatesFromTheHandlers) {
  CButton button;
  ASSERT_TRUE(button.Create(u"Disabled", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{0, 0, 50, 20}, frame, kDisabled));
  CButton check;
  ASSERT_TRUE(check.Create(u"Checked", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, RECT{0, 30, 50, 50}, frame, kChecked));
  // The view is asked for the states: its handlers disable 104 and check 105.
  frame->UpdateDialogControls(&view, TRUE);
  EXPECT_FALSE(button.IsWindowEnabled());
  EXPECT_EQ(check.GetCheck(), BST_CHECKED);

  struct CInspectableToolBar : CToolBar {
    BYTE State(int index) const { return m_buttons[static_cast<size_t>(index)].state; }
  } bar;
  ASSERT_TRUE(bar.CreateEx(frame));
  const UINT ids[] = {kEverywhere, ID_SEPARATOR, kNobody, kDisabled, kChecked};
  ASSERT_TRUE(bar.SetButtons(ids, 5));
  bar.SetButtonInfo(4, kChecked, TBBS_CHECKBOX, 3);
  EXPECT_EQ(bar.CommandToIndex(kNobody), 2);
  EXPECT_EQ(bar.GetItemID(1), ID_SEPARATOR);
  // On idle the bar asks its frame, which asks the active view first.
  bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_NE(bar.State(0) & TBSTATE_ENABLED, 0);
  EXPECT_EQ(bar.State(2) & TBSTATE_ENABLED, 0) << "no handler";
  EXPECT_EQ(bar.State(3) & TBSTATE_ENABLED, 0);
  EXPECT_NE(bar.State(4) & TBSTATE_CHECKED, 0);
  // The update before, sent with TRUE, disabled this button; the next one is sent with FALSE and
  // must leave it enabled.
  bar.SendMessage(TB_ENABLEBUTTON, kNobody, MAKELONG(TRUE, 0));
  bar.SendMessage(WM_IDLEUPDATECMDUI, FALSE, 0);
  EXPECT_NE(bar.State(2) & TBSTATE_ENABLED, 0) << "items without handlers are left as they are";
  bar.DestroyWindow();
}

// A separator slot of a given width holds a control: the slot is found by the control's id and
// keeps its place when the buttons before it change.
TEST_F(Commands, ToolbarSeparatorSlotsHoldControls) {
  CToolBar bar;
  ASSERT_TRUE(bar.CreateEx(frame));
  bar.SetSizes(SIZE{33, 32}, SIZE{24, 24});
  TBBUTTON slot;
  slot.iBitmap = -1;
  slot.fsState = 0;
  slot.fsStyle = TBSTYLE_SEP;
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(bar.SendMessage(TB_INSERTBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&slot)));
  // For a separator the last argument is the width of the slot, not the index of an image.
  bar.SetButtonInfo(0, ID_SEPARATOR, TBBS_SEPARATOR, 2);
  bar.SetButtonInfo(1, kEverywhere, TBBS_SEPARATOR, 33);
  bar.SetButtonInfo(2, kNobody, TBBS_SEPARATOR, 40);
  EXPECT_EQ(bar.CommandToIndex(kEverywhere), 1);
  EXPECT_EQ(bar.CommandToIndex(kNobody), 2);
  RECT r{};
  bar.GetItemRect(bar.CommandToIndex(kNobody), &r);
  EXPECT_EQ(r.right - r.left, 40);
  // The first slot starts at 3 and the two before this one are 2 and 33 wide, so it runs from 38
  // to 78.
  EXPECT_EQ(r.left, 3 + 2 + 33);
  CButton inSlot;
  ASSERT_TRUE(inSlot.Create(u"Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, r, &bar, kNobody));
  // Idle updates reach the control in the slot: it has no handler and is disabled.
  bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_FALSE(inSlot.IsWindowEnabled());
  POINT inside{r.left + 5, r.top + 5};
  EXPECT_LT(bar.SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&inside)), 0) << "a slot is not a button";
  bar.DestroyWindow();
}

}  // namespace
