// The context menus' contents as the selection's state lays them out, and their choices.
#include "view/view_menus.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// "Clone|Cut|...|-|Locking>[...]": ids and texts in order, separators as "-", greyed as "~".
std::string Describe(const std::vector<CViewMenuItem>& items) {
  // Marks precede the text in the order "~", "*", "(o)", so a greyed and checked item would read
  // "~*Text".
  std::string out;
  for (const CViewMenuItem& item : items) {
    if (!out.empty()) out += '|';
    if (item.IsSeparator()) {
      out += '-';
      continue;
    }
    if (!item.enabled) out += '~';
    if (item.checked) out += '*';
    if (item.radio) out += "(o)";
    // A literal is text made at run time, such as a recognised word, and takes the place of the
    // fixed item text.
    out += item.literal.isEmpty() ? std::string(item.text) : item.literal.toStdString();
    // An id of 0 marks a popup, so a popup without entries still reads "Flash>[]" and is told
    // apart from a plain command.
    if (!item.submenu.empty() || item.id == 0) out += ">[" + Describe(item.submenu) + "]";
  }
  return out;
}

AnnotationMenuState With(std::initializer_list<AnnotationMenuState::Index> flags) {
  AnnotationMenuState state;
  for (AnnotationMenuState::Index f : flags) state.flags[f] = 1;
  return state;
}

TEST(ViewMenus, TheObjectMenuFollowsTheSelectionsState) {
  using M = AnnotationMenuState;
  // State 3 means disabled: it greys Paste in the rows below, while state 0 enables it in the
  // Paste check further down.
  const CommandStateQuery none = [](int) { return 3; };
  const std::string locking = "Locking>[Unlock|Lock In Place|Allow Move|Allow Move and Rotate]";
  struct Case {
    const char* name;
    AnnotationMenuState state;
    std::string expected;
  };
  // A popup is greyed when none of its actions is possible. kCanMoveForward alone lights Order
  // and, inside it, both Bring to Front and Bring Forward. The Flip entries themselves stay
  // ungreyed and just their parent changes.
  const Case cases[] = {
      {"nothing allowed",
       {},
       "Clone|Cut|Copy|~Paste|Delete|-|~Check Spelling...|-|" + locking +
           "|~Grouping>[~Group|~Ungroup]|~Flip>[Left/Right|Up/Down]|~Order>[~Bring to Front|~Send to Back|~Bring "
           "Forward|~Send Backward]|-|~Infinite Cloner|-|~Link...|~Sound...|~Properties..."},
      {"a picture that can be grouped, moved forward and linked",
       With({M::kPicture, M::kCanGroup, M::kCanMoveForward, M::kCanSetLink, M::kCanShowProperties}),
       "Clone|Cut|Copy|~Paste|Delete|-|~Check Spelling...|Set Picture Transparency...|-|" + locking +
           "|Grouping>[Group|~Ungroup]|~Flip>[Left/Right|Up/Down]|Order>[Bring to Front|~Send to Back|Bring "
           "Forward|~Send Backward]|-|~Infinite Cloner|-|Link...|~Sound...|Properties..."},
      {"a playing Flash object with help",
       With({M::kFlash, M::kFlashPlaying, M::kFlashHelp, M::kCanFlip, M::kCanSetInfiniteCloner, M::kCanSetSound}),
       "Clone|Cut|Copy|~Paste|Delete|-|~Check Spelling...|Flash>[*Play|Rewind|-|Step Forward|Step "
       "Back|-|Loop|-|Help...|~About...]|-|" +
           locking +
           "|~Grouping>[~Group|~Ungroup]|Flip>[Left/Right|Up/Down]|~Order>[~Bring to Front|~Send to Back|~Bring "
           "Forward|~Send Backward]|-|Infinite Cloner|-|~Link...|Sound...|~Properties..."},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(ObjectMenuItems(c.state, none)), c.expected) << c.name;

  // A Flash object that takes no commands still shows its (empty) submenu.
  const std::string quiet = Describe(ObjectMenuItems(With({M::kFlash, M::kFlashNoCommands}), none));
  EXPECT_NE(quiet.find("Flash>[]"), std::string::npos) << quiet;
  // Paste follows command code 11.
  const std::string paste = Describe(ObjectMenuItems({}, [](int code) { return code == 11 ? 0 : 3; }));
  // rfind with position 0 matches at the start or not at all, so this is a prefix check.
  EXPECT_EQ(paste.rfind("Clone|Cut|Copy|Paste|", 0), 0u) << paste;
}

// What the page can recognise comes first: each alternative for one ink object (the page's
// choices 12 to 15), then the recognition of the whole selection (23).
TEST(ViewMenus, HandwritingThePageCanRecogniseIsOfferedFirst) {
  using M = AnnotationMenuState;
  const CommandStateQuery none = [](int) { return 3; };
  // The offer needs kRecognizerOption and kCanRecognize together: the last two rows each leave one
  // of them out and the menu starts at Clone.
  const auto recognisable = [](std::vector<QString> alternatives) {
    AnnotationMenuState state = With({M::kHasRecognizer, M::kRecognizerOption, M::kCanRecognize});
    state.alternatives = std::move(alternatives);
    return state;
  };
  // The first row gives five alternatives but four are offered, since choices 12 to 15 have four
  // places; "help" is left out. The "***" given for several ink objects is not offered as a word.
  struct Case {
    const char* name;
    AnnotationMenuState state;
    std::string start;
  } cases[] = {
      {"one ink word",
       recognisable({QStringLiteral("hello"), QStringLiteral("hallo"), QStringLiteral("hollo"), QStringLiteral("hells"),
                     QStringLiteral("help")}),
       "hello|hallo|hollo|hells|Recognize Handwriting|-|Clone|"},
      {"several ink objects", recognisable({QStringLiteral("***")}), "Recognize Handwriting|-|Clone|"},
      {"a word the recognizer cannot read", recognisable({}), "Recognize Handwriting|-|Clone|"},
      {"no recognizer offer", With({M::kHasRecognizer, M::kCanRecognize}), "Clone|"},
      {"nothing to recognise", With({M::kHasRecognizer, M::kRecognizerOption}), "Clone|"},
  };
  for (const Case& c : cases) {
    const std::string menu = Describe(ObjectMenuItems(c.state, none));
    EXPECT_EQ(menu.rfind(c.start, 0), 0u) << c.name << ": " << menu;
  }
  // Items 0 to 3 are the words, so item i must map to choice 12 + i, and item 4 is the recognition
  // of the whole selection.
  const std::vector<CViewMenuItem> items = ObjectMenuItems(cases[0].state, none);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ObjectMenuAction(items[i].id), 12 + i) << items[i].literal.toStdString();
  EXPECT_EQ(ObjectMenuAction(items[4].id), 23);
}

TEST(ViewMenus, TheLockingMenuMarksTheLockInForceOrSaysFixed) {
  std::map<int, int> states;
  // The count check keeps the map from gaining an entry for a code that was merely asked about;
  // such a code answers 0.
  auto query = [&](int code) { return states.count(code) ? states[code] : 0; };
  EXPECT_EQ(Describe(LockingMenuItems(query)), "Unlock|Lock In Place|Allow Move|Allow Move and Rotate");
  // State 2 is the lock in force. Code 43 belongs to Allow Move, so that entry gets the radio
  // mark.
  states = {{43, 2}};
  EXPECT_EQ(Describe(LockingMenuItems(query)), "Unlock|Lock In Place|(o)Allow Move|Allow Move and Rotate");
  states = {{41, 2}, {44, 2}};
  EXPECT_EQ(Describe(LockingMenuItems(query)), "Unlock|(o)Lock In Place|Allow Move|Allow Move and Rotate")
      << "the first in the order 42, 41, 43, 44";
  // Code 48 replaces all four entries with a single one.
  states = {{48, 2}};
  EXPECT_EQ(Describe(LockingMenuItems(query)), "Object fixed");
}

TEST(ViewMenus, ChoicesAreThePagesActionsOrTheViewsCommands) {
  struct Case {
    UINT id;
    int action;
    UINT command;
  };
  // No row has both an action and a command, so a choice cannot run twice. Ids 237 and 20023 give
  // 0 for both and do nothing.
  const Case cases[] = {{30030, 22, 0},    {30033, 10, 0},  {30034, 11, 0},    {30510, 32, 0},    {30509, 36, 0},
                        {30497, 0, 57635}, {238, 0, 57634}, {30496, 0, 57637}, {20024, 0, 30421}, {30053, 0, 30504},
                        {20008, 0, 30461}, {20011, 0, 29},  {237, 0, 0},       {20023, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ObjectMenuAction(c.id), c.action) << c.id;
    EXPECT_EQ(ObjectMenuCommand(c.id), c.command) << c.id;
  }
  // The query answers 3 for all codes, yet Select All, Clear and Set Background Color... stay
  // enabled, so these do not depend on a command state.
  EXPECT_EQ(Describe(PageMenuItems([](int) { return 3; }, false)),
            "~Paste|Select All|Clear|-|Set Background Color...|-|~Show All Links");
}

}  // namespace
