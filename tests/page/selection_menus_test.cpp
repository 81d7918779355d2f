// The selection's context menus on a real page: which menu a selection gets, the object menu's
// choices as one table of cases, the locked-object and cloner menus, the record the host gets,
// and the clearing of the selection after a menu.
#include <gtest/gtest.h>

#include <filesystem>

#include "annotations/annotation_factory.h"
#include "selection_support.h"

namespace {

// Opens the selection layer's context menus against a fake host that answers with a number chosen
// by the test. The host also logs which menu was asked for and keeps the last record it received.
// A test selects objects, sets the answer for the menu it expects, calls ShowContextMenu, and then
// reads the log, the record and the objects. The answer has to be set before the call, because the
// choice is carried out within it.
class SelectionMenus : public SelectionPageTest {
 protected:
  // Three shapes, bottom to top; the middle one can move both ways.
  void SetUp() override {
    // The base builds a new page here, and the three ids are stored afresh. The choice test calls
    // this again for each row and relies on both.
    SelectionPageTest::SetUp();
    bottom = Place(10, 10, 60, 60);
    middle = Place(100, 10, 150, 60);
    top = Place(200, 10, 250, 60);
  }
  int IndexOf(LONG id) { return model->IndexOfAnnotation(id); }

  LONG bottom = 0, middle = 0, top = 0;
};

// What one choice of the object menu leaves behind, with the middle shape selected alone.
struct ChoiceCase {
  const char* name;
  int choice;
  LONG lock;       // of the middle shape afterwards
  bool cloner;     // its infinite-cloner flag afterwards
  int index;       // its place in the order, -1 when it is gone
  int objects;     // on the page afterwards
  int selected;    // objects selected afterwards
  int undoSteps;   // recorded by the choice
  bool mirroredH;  // its left/right mirror afterwards
};

// The lock choices and the cloner choice end with nothing selected, while flips and order changes
// keep the shape selected. The lock values come from 30: without 2 it is 28, and without 8 as well
// it is 20. With just one shape above and one below, a single step and a full move end at the same
// index.
const ChoiceCase kChoices[] = {
    {"nothing", 0, 0, false, 1, 3, 1, 0, false},
    {"lock in place", 1, 30, false, 1, 3, 0, 1, false},
    {"unlock when already unlocked", 2, 0, false, 1, 3, 1, 0, false},
    {"allow move", 3, 28, false, 1, 3, 0, 1, false},
    {"allow move and rotate", 4, 20, false, 1, 3, 0, 1, false},
    {"a number without an action", 5, 0, false, 1, 3, 1, 0, false},
    {"clone", 9, 0, false, 1, 4, 1, 1, false},
    {"flip left/right", 10, 0, false, 1, 3, 1, 1, true},
    {"flip up/down", 11, 0, false, 1, 3, 1, 1, false},
    {"recognition without alternatives", 12, 0, false, 1, 3, 1, 0, false},
    {"to front", 16, 0, false, 2, 3, 1, 1, false},
    {"to back", 17, 0, false, 0, 3, 1, 1, false},
    {"backward", 18, 0, false, 0, 3, 1, 1, false},
    {"forward", 19, 0, false, 2, 3, 1, 1, false},
    {"delete", 22, 0, false, -1, 2, 0, 1, false},
    {"numbers 24 to 26", 25, 0, false, 1, 3, 1, 0, false},
    {"infinite cloner on", 37, 30, true, 1, 3, 0, 1, false},
    {"past the table", 99, 0, false, 1, 3, 1, 0, false},
};

TEST_F(SelectionMenus, EachObjectMenuChoiceDoesWhatItsRowSays) {
  for (const ChoiceCase& c : kChoices) {
    SCOPED_TRACE(c.name);
    // A row may lock, move or delete the shape, so each one starts from a newly built page and not
    // from what the row before left behind.
    TearDown();
    SetUp();
    Select({middle});
    parent.annotationMenuAnswer = c.choice;
    // Only the difference is compared, so steps recorded while setting up would not count against
    // the choice.
    const int undoBefore = UndoCount();
    Layer()->ShowContextMenu(120, 30);
    EXPECT_EQ(parent.log.back(), "object menu");
    EXPECT_EQ(model->GetAnnotationCount(), c.objects);
    EXPECT_EQ(IndexOf(middle), c.index);
    EXPECT_EQ(Layer()->GetCount(), c.selected);
    EXPECT_EQ(UndoCount() - undoBefore, c.undoSteps);
    // A deleted shape has no properties left to read on the page, so its row ends with the checks
    // above.
    if (c.index < 0) continue;
    EXPECT_EQ(Lock(middle), c.lock);
    EXPECT_EQ(Flag(middle, ANNPROP_INFINITE_CLONER), c.cloner);
    EXPECT_EQ(Flag(middle, ANNPROP_MIRROR_H), c.mirroredH);
    // The up/down mirror has no column in the table: only choice 11 may set it.
    EXPECT_EQ(Flag(middle, ANNPROP_MIRROR_V), c.choice == 11);
  }
}

TEST_F(SelectionMenus, TheRecordTellsTheHostWhatTheSelectionAllows) {
  using M = AnnotationMenuState;
  // The middle shape has one neighbour above and one below, so both directions have to be offered.
  Select({middle});
  Layer()->ShowContextMenu(120, 30);
  // This is a reference to the host's record, not a copy, so the next menu changes it. The checks
  // after that read parent.lastMenu directly.
  const AnnotationMenuState& single = parent.lastMenu;
  EXPECT_TRUE(single.Has(M::kValid));
  EXPECT_TRUE(single.Has(M::kCanSetLink));
  EXPECT_TRUE(single.Has(M::kCanSetSound));
  EXPECT_TRUE(single.Has(M::kCanFlip));
  EXPECT_TRUE(single.Has(M::kCanSetInfiniteCloner));
  EXPECT_TRUE(single.Has(M::kCanMoveForward));
  EXPECT_TRUE(single.Has(M::kCanMoveBackward));
  EXPECT_FALSE(single.Has(M::kFlash));
  EXPECT_FALSE(single.Has(M::kPicture));
  EXPECT_FALSE(single.Has(M::kHasRecognizer));
  EXPECT_TRUE(single.alternatives.empty());

  // Two selected: no link or sound of one object; a picture alone offers its transparency.
  Select({bottom, middle});
  Layer()->ShowContextMenu(120, 30);
  EXPECT_FALSE(parent.lastMenu.Has(M::kCanSetLink));
  EXPECT_FALSE(parent.lastMenu.Has(M::kCanSetSound));
  // The picture is placed last and so lies on top, which is why moving it forward is not offered.
  const LONG picture = Place(300, 10, 350, 60, ANNKIND_PICTURE);
  Select({picture});
  Layer()->ShowContextMenu(320, 30);
  EXPECT_TRUE(parent.lastMenu.Has(M::kPicture));
  EXPECT_FALSE(parent.lastMenu.Has(M::kCanMoveForward)) << "the picture is on top";
}

// The locked-object menu numbers its values differently: 1 unlocks, 2 locks in place.
struct LockedCase {
  const char* name;
  LONG middleLock, topLock;
  int choice;
  LONG middleAfter, topAfter;
};

// Each choice sets a fixed value on the whole selection and does not add to what is there: 30 and
// 20 both become 28 with choice 3. Locking in place is the exception, for it changes nothing when
// one object already has 30. The 62 of the fifth choice is 30 with 32 added.
const LockedCase kLocked[] = {
    {"first entry unlocks", 28, 28, 1, 0, 0},
    {"lock in place with one already there changes nothing", 30, 0, 2, 30, 0},
    {"allow move", 30, 20, 3, 28, 28},
    {"allow move and rotate", 30, 30, 4, 20, 20},
    {"fixed", 16, 16, 5, 62, 62},
    {"nothing chosen", 28, 16, 0, 28, 16},
    {"past the menu", 28, 16, 6, 28, 16},
};

TEST_F(SelectionMenus, ALockedSelectionGetsTheLockedObjectMenuAndKeepsItsSelection) {
  for (const LockedCase& c : kLocked) {
    SCOPED_TRACE(c.name);
    // Both locks are written anew for each row, so the page need not be rebuilt between rows.
    SetLock(middle, c.middleLock);
    SetLock(top, c.topLock);
    Select({middle, top});
    parent.lockedMenuAnswer = c.choice;
    Layer()->ShowContextMenu(120, 30);
    EXPECT_EQ(parent.log.back(), "locked menu");
    EXPECT_EQ(Lock(middle), c.middleAfter);
    EXPECT_EQ(Lock(top), c.topAfter);
    // Both objects stay selected after each choice, unlike the lock choices of the object menu,
    // which empty the selection.
    EXPECT_EQ(Layer()->GetCount(), 2);
  }
}

TEST_F(SelectionMenus, AnInfiniteClonerGetsTheClonerMenuWhoseEntryTurnsItOff) {
  for (int choice : {0, 1}) {
    SCOPED_TRACE(choice);
    // The state that choice 37 of the object menu leaves behind is set by hand here: the cloner
    // flag together with lock 30.
    Object(middle)->SetProperty(CBoolProp(ANNPROP_INFINITE_CLONER, true));
    SetLock(middle, 30);
    Select({middle});
    parent.clonerMenuAnswer = choice;
    Layer()->ShowContextMenu(120, 30);
    EXPECT_EQ(parent.log.back(), "cloner menu");
    EXPECT_EQ(Flag(middle, ANNPROP_INFINITE_CLONER), choice != 1);
    // Turning the cloner off also takes away the lock, 30 to 0, so the object can be moved again.
    EXPECT_EQ(Lock(middle), choice == 1 ? 0 : 30);
    EXPECT_EQ(Layer()->GetCount(), 1);
  }
}

TEST_F(SelectionMenus, AfterAnyMenuASelectionWithoutTheSelectionToolIsCleared) {
  Select({middle});
  // The pen has to come after Select: selecting the first object switches to the selection tool
  // and would undo it.
  GivePen(0);
  Layer()->ShowContextMenu(120, 30);
  EXPECT_EQ(Layer()->GetCount(), 0);
}

TEST_F(SelectionMenus, ARightClickBesideTheSelectionGoesToThePageMenuFirst) {
  Select({middle});
  EXPECT_EQ(Layer()->OnContextMenu(0, 500, 400), S_OK);
  // The whole log is compared, so the page menu must be the only one that opened, at the clicked
  // point.
  EXPECT_EQ(parent.log, (std::vector<std::string>{"page menu 500,400"}));
  // On the selected object its own menu opens.
  EXPECT_EQ(Layer()->OnContextMenu(0, 120, 30), S_OK);
  EXPECT_EQ(parent.log.back(), "object menu");
}

TEST_F(SelectionMenus, FlashCommandsStopAtTheFirstObjectThatIsNoMovie) {
  // A picture first: nothing is sent, and nothing breaks.
  const LONG picture = Place(300, 10, 350, 60, ANNKIND_PICTURE);
  Select({picture, middle});
  // Each of these numbers is sent with a picture and a plain shape selected, neither of which is a
  // movie. Selection and page must come out unchanged: the three shapes and the picture make 4.
  for (int choice : {27, 32, 33, 34, 35, 36, 30, 31}) {
    parent.annotationMenuAnswer = choice;
    Layer()->ShowContextMenu(320, 30);
  }
  EXPECT_EQ(Layer()->GetCount(), 2);
  EXPECT_EQ(model->GetAnnotationCount(), 4);
}

// A movie read from its page element, with its help and about links in its own folder.
TEST_F(SelectionMenus, OnlyAPlainFileBelowTheMoviesFolderIsOpenedAsItsHelpOrAbout) {
  const std::string folder = testing_support::MakeTempFolder("movie");
  const std::string outside = testing_support::MakeTempFolder("outside");
  testing_support::WriteFile(folder + "/movie.swf", "FWS");
  testing_support::WriteFile(folder + "/help.html", "<p>help</p>");
  testing_support::WriteFile(folder + "/start.desktop", "[Desktop Entry]\nExec=sh\n");
  testing_support::WriteFile(outside + "/secret.html", "x");
  // The name lies in the movie's folder but the file it leads to does not. A check on the name
  // alone would accept it, so the path has to be resolved first.
  std::filesystem::create_symlink(outside + "/secret.html", folder + "/guide.html");
  struct Case {
    const char* name;
    const char* help;
    bool offered;
  };
  const Case cases[] = {
      {"a page of the movie's folder", "help.html", true},
      {"a desktop entry, which would start a program", "start.desktop", false},
      {"a link out of the folder", "guide.html", false},
      {"a missing file", "missing.html", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Help and about get the same target, so one row checks both entries. The movie is given by
    // its full path, the target by a bare name that is looked up in the movie's folder.
    const std::string svg = "<flash x=\"300\" y=\"100\" width=\"100\" height=\"80\" xlink:href=\"" + folder +
                            "/movie.swf\"><Help xlink:href=\"" + c.help + "\"/><About xlink:href=\"" + c.help +
                            "\"/></flash>";
    IAnnotation4Base* made = nullptr;
    ASSERT_EQ(ParseAnnotationFromSvgText(svg, nullptr, &made), S_OK);
    CComPtr<IAnnotation4Base> movie = TakeReference(made);
    const LONG id = controller->RegisterAnnotation(movie);
    controller->AddAnnotation(id, -1);
    Select({id});
    // The platform's record goes on growing over the rows, so only the calls after this point are
    // compared.
    const size_t callsBefore = platform.Calls().size();
    for (int choice : {30, 31}) {
      // The host answers 30 or 31 even when the record did not offer the entry. The rows that are
      // not offered thus also show that such an answer opens nothing.
      parent.annotationMenuAnswer = choice;
      Layer()->ShowContextMenu(350, 140);
      EXPECT_EQ(parent.lastMenu.Has(AnnotationMenuState::kFlash), true);
      EXPECT_EQ(parent.lastMenu.Has(AnnotationMenuState::kFlashHelp), c.offered);
      EXPECT_EQ(parent.lastMenu.Has(AnnotationMenuState::kFlashAbout), c.offered);
    }
    std::vector<std::string> opened(platform.Calls().begin() + static_cast<long>(callsBefore), platform.Calls().end());
    // The expected path uses the folder with links resolved, because the temporary folder may
    // itself be reached through one.
    const std::string help = "open " + std::filesystem::canonical(folder).string() + "/help.html";
    const std::vector<std::string> expected =
        c.offered ? std::vector<std::string>{help, help} : std::vector<std::string>();
    EXPECT_EQ(opened, expected);
    controller->RemoveAnnotation(id);
  }
}

}  // namespace
