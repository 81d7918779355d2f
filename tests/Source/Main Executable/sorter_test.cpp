// The page sorter's arithmetic and its rename box.
#include <gtest/gtest.h>

#include "Source/Main Executable/edit_slide_name.h"
#include "Source/Main Executable/sorter_geometry.h"
#include "document/page_controller.h"
#include "document/page_list.h"
#include "document/page_model.h"
#include "document/pagora_document.h"
#include "document/undo_manager.h"
#include "tests/support/ui_test.h"

namespace {

// The first column needs 48 pixels and each further one 94 more, so the table tests both sides of
// 48, 142, 236 and 330: 141 still holds one column and 142 holds two.
TEST(SorterGeometry, ColumnsAndWhenTheWindowIsMadeAgain) {
  struct {
    int width, columns;
  } const cases[] = {{0, 0}, {47, 0}, {48, 1}, {141, 1}, {142, 2}, {235, 2}, {236, 3}, {329, 3}, {330, 4}};
  for (const auto& c : cases) EXPECT_EQ(SorterColumnCount(c.width), c.columns) << c.width;

  // A new window is expected when the count goes to or from one column, or from none to one. A
  // change between two and three, or no change, keeps the window.
  EXPECT_TRUE(SorterNeedsRecreation(0, 1));  // the first size after creation
  EXPECT_TRUE(SorterNeedsRecreation(1, 2));
  EXPECT_TRUE(SorterNeedsRecreation(2, 1));
  EXPECT_TRUE(SorterNeedsRecreation(1, 0));
  EXPECT_FALSE(SorterNeedsRecreation(2, 3));
  EXPECT_FALSE(SorterNeedsRecreation(3, 2));
  EXPECT_FALSE(SorterNeedsRecreation(1, 1));
}

TEST(SorterGeometry, PointToPageCoordsCorners) {
  const RECT thumbnail{7, 9, 87, 69};  // 80 x 60: ten page units a pixel
  struct {
    POINT point, page;
  } const cases[] = {
      {{7, 9}, {0, 0}},       {{87, 9}, {800, 0}}, {{87, 69}, {800, 600}}, {{8, 10}, {10, 10}},
      {{47, 39}, {400, 300}}, {{6, 9}, {-10, 0}},  // left of the thumbnail: the drop target refuses it there
  };
  for (const auto& c : cases) {
    // For (47, 39), 40 pixels right of and 30 below the thumbnail's corner, this gives 40 x 10 =
    // 400 and 30 x 10 = 300.
    const POINT p = SorterPointToPageCoords(c.point, thumbnail);
    EXPECT_EQ(p.x, c.page.x) << c.point.x << "," << c.point.y;
    EXPECT_EQ(p.y, c.page.y) << c.point.x << "," << c.point.y;
  }
  // An odd width truncates toward zero: 800 / 81 x 1 = 9.87.
  EXPECT_EQ(SorterPointToPageCoords({1, 0}, RECT{0, 0, 81, 61}).x, 9);
}

// A title made only of spaces counts as no title. The index starts at 0 and the shown number at 1,
// so index 4 gives "lesson 5"; an empty lesson or a negative index leaves the name empty.
TEST(SorterGeometry, PageItemNameIsTheTitleOrTheLessonWithThePageNumber) {
  struct {
    const char *title, *lesson;
    int index;
    const char* name;
  } const cases[] = {{"Fractions", "lesson", 0, "Fractions"}, {"", "lesson", 0, "lesson 1"},
                     {"  ", "lesson", 4, "lesson 5"},         {"", "", 2, ""},
                     {"", "lesson", -1, ""}};
  for (const auto& c : cases)
    EXPECT_EQ(SorterPageItemName(QString::fromUtf8(c.title), QString::fromUtf8(c.lesson), c.index),
              QString::fromUtf8(c.name))
        << c.title << "|" << c.lesson << "|" << c.index;
}

TEST(SorterGeometry, VisibleIndexesAndScrollIndexIntoView) {
  // A height of 400 holds 4 whole rows of 83, and 0 + 4 x 2 = 8. From 95 the same sum would be
  // 103, so it is cut to the last index, 99.
  EXPECT_EQ(SorterLastVisibleIndex(0, 100, SIZE{188, 400}, 83), 8);  // 4 rows of 2 columns
  EXPECT_EQ(SorterLastVisibleIndex(95, 100, SIZE{188, 400}, 83), 99);
  // Here one item counts per row: 10 + 4 - 1 = 13, while 98 + 4 - 1 = 101 is cut to 99.
  EXPECT_EQ(SorterLastFullyVisibleIndex(10, 100, 400, 83), 13);
  EXPECT_EQ(SorterLastFullyVisibleIndex(98, 100, 400, 83), 99);

  // From top 10 with 10..13 fully visible.
  struct {
    const char* name;
    int index;
    // With the step set, 11 is put at the bottom of the view although it is already visible: 11 -
    // (13 - 10) = 8. Without it, a visible index leaves the top alone.
    bool step;
    int top;
  } const cases[] = {
      {"above", 4, false, 4},   {"first visible", 10, false, 10},  {"last visible", 13, false, 10},
      {"below", 20, false, 17}, {"step at the top", 10, true, 10}, {"step down", 11, true, 8},
      {"step up", 9, true, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SorterTopIndexToShow(c.index, c.step, 10, 13), c.top);
  }
}

class EditSlideNameTest : public testing_support::UiTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(document.InitializeNew(), S_OK);
    // The page's name is the key for looking up both its controller and its model, so it has to be
    // fetched first.
    document.GetPageListModel()->GetPageNameAt(0, &page);
    controller = document.GetPageListController()->GetPageController(page);
    model = document.GetPageListModel()->GetPageModel(page);
    ASSERT_TRUE(parent.CreateTopLevel());
  }
  void TearDown() override {
    // End comes first, while the parent window and the document still exist, because it also
    // commits a rename that is still open.
    box.End();
    parent.DestroyWindow();
    UiTest::TearDown();
  }
  void Type(const QString& text) { box.SetWindowText(text); }

  // Declared before the window and the box, so it is destroyed after both of them.
  CPagoraDocument document{QStringLiteral("Untitled"), nullptr, QString(), QString()};
  QString page;
  INotePageController* controller = nullptr;
  INotePageModel* model = nullptr;
  testing_support::CRecordingWnd parent;
  CEditSlideName box;
};

TEST_F(EditSlideNameTest, SameNameRecordsAnUndoStepButDoesNotRename) {
  const QString before = model->GetPageTitle();
  box.Begin(controller, RECT{0, 40, 93, 82}, &parent, before);
  EXPECT_FALSE(box.IsDone());
  box.Commit();
  EXPECT_TRUE(box.IsDone());
  EXPECT_EQ(model->GetPageTitle(), before);
  // The title is unchanged, yet the commit has left a step to undo.
  EXPECT_TRUE(document.GetUndoRedoManager()->CanUndo());
  box.Commit();  // a second commit of the same rename does nothing
}

TEST_F(EditSlideNameTest, NewNameIsSetAndUndone) {
  const QString before = model->GetPageTitle();
  box.Begin(controller, RECT{0, 40, 93, 82}, &parent, before);
  Type("Results");
  // No Commit is called: End by itself stores the typed text and destroys the edit window.
  box.End();
  EXPECT_EQ(model->GetPageTitle(), "Results");
  EXPECT_FALSE(::IsWindow(box.GetSafeHwnd()));
  document.GetUndoRedoManager()->Undo();
  EXPECT_EQ(model->GetPageTitle(), before);
}

TEST_F(EditSlideNameTest, LosingTheFocusCommits) {
  testing_support::CRecordingWnd other;
  ASSERT_TRUE(other.CreateChild(&parent, RECT{100, 0, 150, 20}, 7));
  box.Begin(controller, RECT{0, 40, 93, 82}, &parent, model->GetPageTitle());
  Type("Moved away");
  other.SetFocus();
  // The queue is emptied before the checks, so that anything the focus change posted has been
  // handled.
  platform::ui::PumpWaitingMessages();
  EXPECT_TRUE(box.IsDone());
  EXPECT_EQ(model->GetPageTitle(), "Moved away");
}

}  // namespace
