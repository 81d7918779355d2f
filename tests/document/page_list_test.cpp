// The page list: the model's order and map, and adding, deleting and moving pages with undo that
// brings back the very same page and shows the page shown before.
#include <gtest/gtest.h>

#include "document/document_fixture.h"
#include "document/undo_kinds.h"

// Short names for the list model and its controller. The list calls change the order directly,
// while the controller calls also deal with the shown page and undo.
class PageListTest : public DocumentTest {
 protected:
  CPageListModel* List() { return document->GetNotePageListModel(); }
  CPageListController* Pages() { return document->GetNotePageListController(); }
  std::vector<QString> Order() { return List()->GetOrder(); }
  // A document of three pages, page0.svg shown.
  void MakeThree() {
    Pages()->AddPage(-1);
    Pages()->AddPage(-1);
  }
  // New pages are named by a running number, so in a fresh document these are the first three
  // names in the order they were made.
  const QString p0 = QStringLiteral("page0.svg"), p1 = QStringLiteral("page1.svg"), p2 = QStringLiteral("page2.svg");
};

TEST(PageListModelTest, AnEmptyModel) {
  CPageListModel list(nullptr);
  EXPECT_EQ(list.GetPageCount(), 0);
  // The vector starts with an entry so that the test shows CopyPageNames replaces the old contents
  // rather than appending to them.
  std::vector<QString> names{QStringLiteral("x")};
  list.CopyPageNames(&names);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(list.IndexOfPage(QStringLiteral("page0.svg")), -1);
  EXPECT_FALSE(list.ContainsPage(QStringLiteral("page0.svg")));
  EXPECT_TRUE(list.HasUniquePageNames());
  QString name;
  EXPECT_EQ(list.GetPageNameAt(0, &name), E_INVALIDARG);
  EXPECT_EQ(list.GetPageModel(QString()), nullptr);
}

TEST_F(PageListTest, InsertPositionsAndClampedLookups) {
  EXPECT_EQ(Order(), std::vector<QString>{p0});
  EXPECT_EQ(Pages()->AddPage(-1), p1);
  // A position past the end is clamped and appends, as -1 does.
  EXPECT_EQ(Pages()->AddPage(100), p2);
  EXPECT_EQ(Pages()->AddPage(0), QStringLiteral("page3.svg"));
  EXPECT_EQ(Order(), (std::vector<QString>{QStringLiteral("page3.svg"), p0, p1, p2}));
  // The lookup clamps too: index 9 in a list of four gives the last page.
  EXPECT_EQ(PageAt(9), p2);
  EXPECT_TRUE(List()->HasUniquePageNames());
  EXPECT_GE(parent.pageListChanges, 3);
}

TEST_F(PageListTest, RemovedAndMovedPagesKeepTheirModels) {
  MakeThree();
  // The index is the page's place in the finished order: p0 moved to 2 ends up last of three.
  List()->MovePage(p0, 2);
  EXPECT_EQ(Order(), (std::vector<QString>{p1, p2, p0}));
  INotePageModel* model = List()->GetPageModel(p1);
  List()->RemovePage(p1);
  EXPECT_EQ(List()->IndexOfPage(p1), -1);
  // Removal takes the name out of the order but leaves the model in the map, and the very same
  // pointer must come back. Undo of a deletion relies on this.
  EXPECT_EQ(List()->GetPageModel(p1), model);
}

TEST_F(PageListTest, PageLinksAreFoundOnTopLevelObjectsOfAnyPage) {
  MakeThree();
  const LONG id = Register(0, 0, 10, 10, ANNKIND_PEN, p2);
  // Register only makes the object known to the page; AddAnnotation puts it on the page, where the
  // link search can find it.
  Controller(p2)->AddAnnotation(id, -1);
  AnyAnnotation(Model(p2)->GetAnnotationById(id))
      ->SetProperty(CStringProp(ANNPROP_LINK, QStringLiteral("page://page1.svg")));
  EXPECT_TRUE(List()->IsPageLinked(p1));
  EXPECT_FALSE(List()->IsPageLinked(p0));
}

// When the shown page goes, the page that moves into its index is shown, or the new last page if
// there is none. Deleting index 2 of three shows index 1; deleting index 0 shows the new index 0.
TEST_F(PageListTest, DeletingShowsTheRightPage) {
  const struct {
    const char* what;
    int pages;
    int shown;
    int deleted;
    int wantShownIndex;  // in the new order; -1 when the shown page stays
  } cases[] = {
      {"the last of three, shown", 3, 2, 2, 1},
      {"the first of three, shown", 3, 0, 0, 0},
      {"one not shown", 3, 0, 1, -1},
  };
  for (const auto& c : cases) {
    // SetUp and TearDown are called by hand around each case, so that one case's deletions do not
    // carry over into the next. The loop below starts at 1 because the document already has one
    // page.
    SetUp();
    for (int i = 1; i < c.pages; ++i) Pages()->AddPage(-1);
    parent.currentPage = PageAt(c.shown);
    const QString before = parent.currentPage;
    const QString deleted = PageAt(c.deleted);
    // Forgets the pages shown while the case was built, so an empty list later proves that the
    // deletion itself showed nothing.
    parent.shownPages.clear();
    EXPECT_EQ(Pages()->DeletePage(deleted), S_OK);
    EXPECT_FALSE(List()->ContainsPage(deleted)) << c.what;
    if (c.wantShownIndex < 0) {
      EXPECT_TRUE(parent.shownPages.empty()) << c.what;
      EXPECT_EQ(parent.currentPage, before) << c.what;
    } else {
      EXPECT_EQ(parent.currentPage, PageAt(c.wantShownIndex)) << c.what;
    }
    TearDown();
  }
}

TEST_F(PageListTest, DeletingTheOnlyPageLeavesANewBlankOneShown) {
  Pages()->DeletePage(p0);
  ASSERT_EQ(List()->GetPageCount(), 1);
  // The document is not left without a page, and the replacement gets a name of its own instead of
  // taking over the deleted one.
  EXPECT_NE(PageAt(0), p0);
  EXPECT_EQ(parent.currentPage, PageAt(0));
  EXPECT_TRUE(Model()->IsBlank(true));
}

TEST_F(PageListTest, UndoOfADeleteBringsTheSamePageBackAndShowsThePageShownBefore) {
  MakeThree();
  parent.currentPage = p1;
  const LONG id = Register(0, 0, 10, 10, ANNKIND_PEN, p1);
  Controller(p1)->AddAnnotation(id, -1);
  CNotePageModel* model = List()->GetNotePageModel(p1);

  // The state must be recorded before the deletion: it holds the order and the shown page that
  // Undo brings back.
  Pages()->RecordPageListUndo(UNDO_DELETE_PAGE);
  Pages()->DeletePage(p1);
  EXPECT_EQ(parent.currentPage, p2);
  document->UndoManager().Undo();
  EXPECT_EQ(Order(), (std::vector<QString>{p0, p1, p2}));
  // Comparing pointers shows that the old model returned with its object, not a copy read or built
  // again.
  EXPECT_EQ(List()->GetNotePageModel(p1), model);
  EXPECT_TRUE(model->ContainsAnnotation(id));
  EXPECT_EQ(parent.currentPage, p1);
  document->UndoManager().Redo();
  EXPECT_EQ(Order(), (std::vector<QString>{p0, p2}));
  // The page shown when recording is gone after the redo: the first page is shown.
  EXPECT_EQ(parent.currentPage, p0);
}

TEST_F(PageListTest, MovesAndAddsUndoToTheRecordedOrder) {
  MakeThree();
  // One record covers both moves below, so a single Undo takes them back together.
  Pages()->RecordPageListUndo(UNDO_NONE);
  Pages()->MovePage(p0, 3);  // at the count: ignored
  EXPECT_EQ(Order(), (std::vector<QString>{p0, p1, p2}));
  Pages()->MovePage(p0, 2);
  EXPECT_EQ(Order(), (std::vector<QString>{p1, p2, p0}));
  Pages()->RecordPageListUndo(UNDO_ADD_PAGE);
  // Inserted at 1 into p1, p2, p0, the page gives p1, added, p2, p0, which is the order the two
  // redos must reach at the end.
  const QString added = Pages()->AddPage(1);
  document->UndoManager().Undo();
  EXPECT_FALSE(List()->ContainsPage(added));
  document->UndoManager().Undo();
  EXPECT_EQ(Order(), (std::vector<QString>{p0, p1, p2}));
  // After two undos the next step to redo is the first one recorded, so its kind, UNDO_NONE, is
  // reported and not UNDO_ADD_PAGE.
  EXPECT_EQ(document->UndoManager().GetRedoKind(), UNDO_NONE);
  document->UndoManager().Redo();
  document->UndoManager().Redo();
  EXPECT_EQ(Order(), (std::vector<QString>{p1, added, p2, p0}));
}
