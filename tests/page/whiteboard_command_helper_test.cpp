// The command helper over a real page, document and tool manager: the states of all 57 codes in
// a handful of page situations (one string of states per situation), the page-list rules at the
// last page, the menu item it sets, the line and fill colours and the statistics switch.
#include "page/commands/whiteboard_command_helper.h"

#include <gtest/gtest.h>

#include "core/stats/stat_collector.h"
#include "selection_support.h"

namespace {

class CommandHelper : public SelectionPageTest {
 protected:
  // The base fixture runs first because the UI state and the document's parent exist only after
  // it. The UI state is then given the parent's page number, so that both name the same current
  // page when the paging codes are asked.
  void SetUp() override {
    SelectionPageTest::SetUp();
    uiState()->SetCurrentPage(documentParent.currentPage, false);
  }
  // The states of codes 1 to 57, ten to a group.
  std::string States(CWhiteboardCommandHelper& helper) {
    std::string states;
    // Each state becomes one digit and a space follows codes 10, 20, 30, 40 and 50, so code n
    // stands at index (n - 1) + (n - 1) / 10. Code 41 is thus the character at index 44, the first
    // of the fifth group.
    for (int code = 1; code <= 57; ++code) {
      states += static_cast<char>('0' + helper.GetCommandState(code));
      if (code % 10 == 0) states += ' ';
    }
    return states;
  }
  CWhiteboardCommandHelper Helper(CWhiteboardCommandHelper::ClipboardClassifier clipboard = {}) {
    CWhiteboardCommandHelper helper(document.get(), tools.get(), 0x70000, uiState(), std::move(clipboard));
    helper.SetWhiteboard(page);
    return helper;
  }
};

// Codes:          1-10       11-20      21-30      31-40      41-50      51-57
TEST_F(CommandHelper, TheStatesOfEveryCodeFollowThePage) {
  struct Situation {
    const char* name;
    std::function<void()> prepare;
    bool clipboard;
    const char* states;
  };
  // Reading the strings: 0 is enabled, 2 a radio mark, 3 disabled. In the second group the radio
  // mark stands at code 18 for the first and third situation, at code 19 for 125 percent and at
  // code 13 for the entire page.
  const Situation situations[] = {
      {"an empty page with the selection tool", [] {}, false,
       "3333333330 3300300200 0033333333 3333300000 3333333333 3333303"},
      {"one shape selected at 125 percent with something to paste",
       [this] {
         uiState()->SetZoom(125);
         Select({Place(10, 10, 60, 60)});
       },
       true, "0000030300 0300300020 0003333333 3333000000 0200003033 3330003"},
      {"a shape locked in place selected",
       [this] {
         const LONG id = Place(10, 10, 60, 60);
         SetLock(id, 30);
         Select({id});
       },
       false, "3333030300 3300300200 0033333333 3333333000 2000330033 3330303"},
      {"the pen on the entire page",
       [this] {
         GivePen(0);
         uiState()->SetZoom(-2);
       },
       false, "3333333330 3320300000 0033333303 3333000000 3333333333 3333303"},
  };
  for (const Situation& s : situations) {
    SCOPED_TRACE(s.name);
    // The fixture is rebuilt by hand so that no shape, tool or zoom of one situation reaches the
    // next. The calls stay paired: the first TearDown ends the SetUp of the test framework, whose
    // own TearDown ends the last SetUp here.
    TearDown();
    SetUp();
    s.prepare();
    // The classifier answers 5 only for the mask given to the helper's constructor, so the paste
    // states also show that the mask is handed through. An empty classifier stands for nothing to
    // paste.
    CWhiteboardCommandHelper helper = Helper(s.clipboard ? [](DWORD mask) { return mask == 0x70000 ? 5 : 0; }
                                                         : CWhiteboardCommandHelper::ClipboardClassifier{});
    EXPECT_EQ(States(helper), s.states);
  }
}

TEST_F(CommandHelper, WithoutAPageOrOutsideTheCodesEverythingIsDisabled) {
  CWhiteboardCommandHelper helper(document.get(), tools.get(), 0, uiState());
  EXPECT_EQ(States(helper), "3333333333 3333333333 3333333333 3333333333 3333333333 3333333");
  // The same helper goes from no page to a page, and code 10 turns from 3 to 0. Codes just outside
  // the range, 0 and 58, still answer 3.
  helper.SetWhiteboard(page);
  for (int code : {0, 58, -1, 1000}) EXPECT_EQ(helper.GetCommandState(code), 3) << code;
  EXPECT_EQ(helper.GetCommandState(10), 0);
}

// One helper is asked before the object, with it and after its removal, so the state has to be
// worked out at each call and not kept.
TEST_F(CommandHelper, NextPageOnTheLastPageWaitsForTheFirstObject) {
  CWhiteboardCommandHelper helper = Helper();
  EXPECT_EQ(helper.GetCommandState(7), 3);
  const LONG id = Place(10, 10, 60, 60);
  EXPECT_EQ(helper.GetCommandState(7), 0);
  controller->RemoveAnnotation(id);
  EXPECT_EQ(helper.GetCommandState(7), 3);
}

// Records what the helper sets on a menu item (the operations of a command-state object).
struct CRecordingCmdUI {
  // The recorder has no base class; the helper calls these three operations by name, so a type
  // that offers them will do.
  void Enable(BOOL on) { calls.push_back(on ? "enable" : "disable"); }
  void SetCheck(int check) { calls.push_back("check " + std::to_string(check)); }
  void SetRadio(BOOL on) { calls.push_back(on ? "radio" : "no radio"); }
  std::vector<std::string> calls;
};

TEST_F(CommandHelper, TheMenuItemGetsOnlyWhatItsStateSays) {
  const LONG id = Place(10, 10, 60, 60);
  SetLock(id, 30);
  Select({id});
  CWhiteboardCommandHelper helper = Helper();
  struct Case {
    int code;
    bool unchecked;
    std::vector<std::string> calls;
  };
  // With the locked shape selected, code 41 has state 2, code 47 state 0 and code 1 state 3. The
  // unchecked variant first clears the mark and then does the same as the plain one.
  const Case cases[] = {
      {41, false, {"radio"}},           {47, false, {"enable"}},           {1, false, {"disable"}},
      {41, true, {"check 0", "radio"}}, {1, true, {"check 0", "disable"}},
  };
  for (const Case& c : cases) {
    CRecordingCmdUI item;
    if (c.unchecked)
      helper.UpdateCommandUIUnchecked(c.code, &item);
    else
      helper.UpdateCommandUI(c.code, &item);
    EXPECT_EQ(item.calls, c.calls) << c.code;
  }
  // A checked state sets the mark without touching the enabled state.
  Object(id)->SetProperty(CBoolProp(ANNPROP_INFINITE_CLONER, true));
  CRecordingCmdUI cloner;
  helper.UpdateCommandUI(55, &cloner);
  EXPECT_EQ(cloner.calls, (std::vector<std::string>{"check 1"}));
}

TEST_F(CommandHelper, LineAndFillColourComeFromTheSelectionOrTheTool) {
  CWhiteboardCommandHelper helper = Helper();
  LONG line = 0, fill = 0;
  GivePen(0, 0x00FF00);
  EXPECT_EQ(helper.GetLineAndFillColor(&line, &fill), 0);
  EXPECT_EQ(line, 0x00FF00);
  EXPECT_EQ(fill, -2) << "a pen has no fill";
  const LONG ink = Ink({{100, 100}, {150, 150}}, 0x123456);
  // Once an object is selected its colour wins over the pen's, which is still the tool in hand.
  Select({ink});
  EXPECT_EQ(helper.GetLineAndFillColor(&line, &fill), 0);
  EXPECT_EQ(line, 0x123456);
  // With lock flag 16 the colours may not be changed: the answer is the disabled state 3, and both
  // values are overwritten with -2 so that no earlier colour is left in them.
  SetLock(ink, 16);
  EXPECT_EQ(helper.GetLineAndFillColor(&line, &fill), 3);
  EXPECT_EQ(line, -2);
  EXPECT_EQ(fill, -2);
}

TEST_F(CommandHelper, FeedbackTrackingFollowsTheRecordingCollector) {
  CWhiteboardCommandHelper helper = Helper();
  // The collector is global, so one is removed before another is installed, and the last is
  // removed at the end. Codes 56 and 57 exclude each other: a collector installed with false
  // enables 56, one installed with true enables 57.
  DeleteStatCollector();
  InstallStatCollector(false, QStringLiteral("commands"));
  EXPECT_EQ(helper.GetCommandState(56), 0);
  EXPECT_EQ(helper.GetCommandState(57), 3);
  DeleteStatCollector();
  InstallStatCollector(true, QStringLiteral("commands"));
  EXPECT_EQ(helper.GetCommandState(56), 3);
  EXPECT_EQ(helper.GetCommandState(57), 0);
  DeleteStatCollector();
}

}  // namespace
