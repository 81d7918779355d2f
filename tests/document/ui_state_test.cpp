// The UI state: what it announces, and the page moves with the appended page and its undo.
#include "document/ui_state.h"

#include <gtest/gtest.h>

#include <QFile>

#include "document/document_fixture.h"

namespace {

// One object stands in for all four observers. Zooms and page changes are kept with their values,
// because tests check the order and content; for the visible part and full screen a count is
// enough.
class CUIStateObservers final : public IZoomChangedNotifier,
                                public IVisiblePartOfDocumentChangedNotifier,
                                public ICurrentPageChangedNotifier,
                                public IFullScreenChangedNotifier {
 public:
  void OnZoomChanged(int zoom) override { zooms.push_back(zoom); }
  void OnVisiblePartChanged(LONG, LONG, LONG, LONG) override { ++visibleParts; }
  void OnCurrentPageChanged(const QString& newPage, const QString& previousPage) override {
    pages.emplace_back(newPage, previousPage);
  }
  void OnFullScreenChanged(bool) override { ++fullScreens; }

  std::vector<int> zooms;
  std::vector<std::pair<QString, QString>> pages;
  int visibleParts = 0, fullScreens = 0;
};

}  // namespace

// The state is declared after the observers and so is destroyed before them, which means it never
// holds a pointer to observers already gone.
class UIStateTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    // The observers must be set before Attach, since attaching already announces the first page
    // and the tests count that announcement.
    state.SetObservers(&observers, &observers, &observers, &observers, nullptr, nullptr);
    state.Attach(document.get(), 100);
  }
  QString Current() {
    QString name;
    state.GetCurrentPageName(&name);
    return name;
  }

  CUIStateObservers observers;
  CDocumentUIState state;
};

TEST_F(UIStateTest, AttachShowsTheFirstPageAndTheSettersNotifyOnlyAsTold) {
  EXPECT_EQ(Current(), PageAt(0));
  ASSERT_EQ(observers.pages.size(), 1u);
  // The pair is the new page, then the previous one, which is empty because nothing was shown
  // before.
  EXPECT_EQ(observers.pages[0], std::make_pair(PageAt(0), QString()));

  state.SetZoom(100);
  state.SetZoom(100);
  EXPECT_EQ(observers.zooms, (std::vector<int>{100, 100})) << "the zoom notifies also when unchanged";
  const RECT part{0, 10, 800, 610};
  state.SetVisibleRect(part);
  state.SetVisibleRect(part);
  // Unlike the zoom, an unchanged rectangle is not announced again.
  EXPECT_EQ(observers.visibleParts, 1);
  state.SetFullScreen(false);
  state.SetFullScreen(true);
  // Full screen starts off, so setting false changes nothing and only the second call counts.
  EXPECT_EQ(observers.fullScreens, 1);

  // Announcing a page empties the visible part without telling its observer.
  state.SetCurrentPage(PageAt(0), true);
  // Starts with values other than zero, so the check fails if GetVisibleRect leaves the rectangle
  // alone.
  RECT visible{1, 1, 1, 1};
  state.GetVisibleRect(&visible);
  EXPECT_TRUE(visible.left == 0 && visible.top == 0 && visible.right == 0 && visible.bottom == 0);
  EXPECT_EQ(observers.visibleParts, 1);
  EXPECT_TRUE(state.IsAntiAliasing());
  EXPECT_TRUE(state.Toggle());
  EXPECT_FALSE(state.Toggle());
}

// The single page is both first and last, so neither direction has anywhere to go, and a blank
// last page is not followed by another.
TEST_F(UIStateTest, NextPageFromABlankLastPageDoesNothing) {
  const size_t announced = observers.pages.size();
  state.NextPage();
  state.PreviousPage();
  EXPECT_EQ(document->GetNotePageListModel()->GetPageCount(), 1);
  EXPECT_EQ(observers.pages.size(), announced);
  EXPECT_FALSE(document->UndoManager().CanUndo());
}

TEST_F(UIStateTest, NextPageFromALastPageWithInkAppendsAPageThatUndoRemoves) {
  Place(10, 10, 50, 50);
  // Read after the object is placed, so the one step added later can only be the new page.
  const int undoSteps = document->UndoManager().GetUndoCount();
  state.NextPage();
  ASSERT_EQ(document->GetNotePageListModel()->GetPageCount(), 2);
  EXPECT_EQ(Current(), PageAt(1));
  EXPECT_EQ(state.GetCurrentPageIndex(), 1);
  EXPECT_EQ(observers.pages.back(), std::make_pair(PageAt(1), PageAt(0)));
  EXPECT_EQ(document->UndoManager().GetUndoCount(), undoSteps + 1);
  EXPECT_EQ(document->UndoManager().GetUndoKind(), UNDO_ADD_PAGE);

  // Moving between existing pages records no undo step: the Undo at the end still finds the added
  // page on top.
  state.PreviousPage();
  EXPECT_EQ(Current(), PageAt(0));
  state.LastPage();
  EXPECT_EQ(Current(), PageAt(1));
  state.FirstPage();
  EXPECT_EQ(Current(), PageAt(0));

  document->UndoManager().Undo();
  EXPECT_EQ(document->GetNotePageListModel()->GetPageCount(), 1);
}

TEST_F(UIStateTest, ThePageLeftIsWrittenToTheWorkingFolder) {
  // Each page is kept in the working folder in a file that bears the page's name.
  const QString file = document->GetWorkingFolder().Combine(PageAt(0)).ToString();
  // Opens the file afresh on each call to see what is on disk now; a file that cannot be opened
  // gives empty bytes, which the first check rules out.
  auto read = [&] {
    QFile page(file);
    return page.open(QIODevice::ReadOnly) ? page.readAll() : QByteArray();
  };
  const QByteArray blank = read();
  ASSERT_FALSE(blank.isEmpty()) << "written when it was added";
  Place(10, 10, 50, 50);
  state.SetCurrentPage(PageAt(0), true);
  EXPECT_EQ(read(), blank) << "staying on the page writes nothing";
  state.NextPage();
  ASSERT_EQ(Current(), PageAt(1));
  EXPECT_NE(read(), blank) << "the object drawn before leaving is in the crash copy";
}
