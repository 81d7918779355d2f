// Movies driving their own objects through the selection: resize and drag as the pointer would,
// close with one "Delete" step, protect once, border and title bar, and no handler left behind
// once the page is gone.
#include <gtest/gtest.h>

#include "annotations/annotation_props.h"
#include "annotations/test_kind.h"
#include "movie_page_fixture.h"

namespace {

// Drives the page the way a live movie would, through the signals of the recording host fake. A
// test places a movie at a known rectangle, usually presses inside it through the page, then fires
// a signal carrying the movie id. The outcome is read back from the object's rectangle, the
// selection, the undo manager and the recording parent. Signals take MovieId(id), while the page
// helpers take the object id, so the two must not be swapped. Tests that expect a resize press the
// movie before resizeStart, since without that press the request changes nothing.
class MovieWindowTest : public MoviePageTest {
 protected:
  void SetUp() override {
    MoviePageTest::SetUp();
    tools->SetSelectionTool(0);
  }
  LONG PlaceShape(float left, float top, float right, float bottom) {
    TestObject object(new CTestAnnotation(nullptr, ANNKIND_SHAPE));
    object->SetRect(left, top, right, bottom);
    const LONG id = controller->RegisterAnnotation(object.get());
    controller->AddAnnotation(id, -1);
    return id;
  }
  std::vector<LONG> Selected() {
    std::vector<LONG> ids;
    SelectionLayer()->GetSelectedIds(&ids);
    return ids;
  }
  // A press on the movie's live area through the page: the movie is selected and live.
  void PressMovie(LONG x, LONG y) {
    LONG capture = 0;
    page->OnPointerDown(0, nullptr, 1, x, y, &capture);
  }
};

TEST_F(MovieWindowTest, ResizeRequestsResizeTheMovieWithOneResizeStepAndStopClearsTheSelection) {
  const LONG id = PlaceMovie(100, 100, 300, 250);
  const int undo = UndoCount();
  PressMovie(200, 200);
  // The undo step is opened by the start request itself, before any move. The two moves and the
  // release then add none, so the count is still undo + 1 after the gesture.
  hosts->resizeStart(MovieId(id));
  EXPECT_EQ(Selected(), (std::vector<LONG>{id}));
  EXPECT_EQ(UndoCount(), undo + 1);
  EXPECT_EQ(UndoName(), "Resize");
  // Taken after the press, so the loop below counts only messages the movie received during the
  // two moves.
  const size_t before = Container(id).calls.size();
  page->OnPointerMove(0, nullptr, 1, 260, 260, 0);
  page->OnPointerMove(0, nullptr, 1, 300, 300, 0);
  page->OnPointerUp(0, nullptr, 1, 300, 300);
  EXPECT_NE(Rect(id).right - Rect(id).left, 200) << "resized";
  // The movie follows the pointer while its object is resized for it (its own grip tracks it).
  size_t moves = 0;
  for (size_t i = before; i < Container(id).calls.size(); ++i)
    moves += Container(id).calls[i].starts_with("Message 512 ") ? 1 : 0;
  EXPECT_EQ(moves, 2u);
  EXPECT_EQ(UndoCount(), undo + 1);
  hosts->resizeStop(MovieId(id));
  EXPECT_TRUE(Selected().empty());
  // One undo must bring back the whole rectangle, right 300 and bottom 250, which shows that both
  // moves went into the same step.
  document->UndoManager().Undo();
  EXPECT_EQ(Rect(id).right, 300);
  EXPECT_EQ(Rect(id).bottom, 250);
}

TEST_F(MovieWindowTest, ResizeRequestsWithoutAPressOnTheMovieOrForAProtectedOneChangeNothing) {
  const LONG id = PlaceMovie(100, 100, 300, 250);
  const int undo = UndoCount();
  hosts->resizeStart(MovieId(id));  // no press yet
  PressMovie(500, 500);             // a press off the movie
  hosts->resizeStart(MovieId(id));
  // The press that follows does land on the movie, so the window type is the only thing left that
  // can refuse the third request.
  Movie(id)->SetWindowType("protected");
  PressMovie(200, 200);
  hosts->resizeStart(MovieId(id));
  EXPECT_EQ(UndoCount(), undo);
  // With no resize running, this move and the release must leave the right edge at 300.
  page->OnPointerMove(0, nullptr, 1, 320, 320, 0);
  page->OnPointerUp(0, nullptr, 1, 320, 320);
  EXPECT_EQ(Rect(id).right, 300);
}

TEST_F(MovieWindowTest, CloseDeletesTheMovieAloneWithOneDeleteStep) {
  const LONG shape = PlaceShape(400, 400, 450, 450);
  const LONG id = PlaceMovie();
  SelectionLayer()->SelectByIds({shape});
  const int undo = UndoCount();
  hosts->close(MovieId(id) + 1000);  // no such movie: the empty selection is not deleted
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(UndoCount(), undo);
  // Selected again because the unknown id may have left the selection empty. The shape has to be
  // selected when the real close arrives, to prove that closing deletes the movie instead of
  // whatever was selected.
  SelectionLayer()->SelectByIds({shape});
  Movie(id)->SetWindowType("protected");  // closing is the one request a protected movie keeps
  hosts->close(MovieId(id));
  EXPECT_EQ(Count(), 1);
  EXPECT_TRUE(model->ContainsAnnotation(shape));
  EXPECT_EQ(UndoCount(), undo + 1);
  EXPECT_EQ(UndoName(), "Delete");
  EXPECT_TRUE(Selected().empty());
}

TEST_F(MovieWindowTest, ProtectedTrueMovesAndMarksTheMovieOnceAndOtherwiseNothingHappens) {
  const LONG id = PlaceMovie(100, 100, 300, 250);
  // With false as the last argument neither the rectangle nor the window type mark changes, so the
  // later call with true is still the first to take effect.
  hosts->protect(MovieId(id), 50, 60, 100, 80, false);
  EXPECT_EQ(Rect(id).left, 100);
  EXPECT_FALSE(Movie(id)->CheckWindowTypeParam());
  const size_t invalidated = parent.invalidated.size();
  const int undo = UndoCount();
  // The given corner 54,64 ends up at 50,60, 4 less each way, while the size is kept: right is 50
  // + 100 = 150 and bottom is 60 + 80 = 140.
  hosts->protect(MovieId(id), 54, 64, 100, 80, true);
  EXPECT_EQ(UndoCount(), undo + 1);
  EXPECT_EQ(Rect(id).left, 50);
  EXPECT_EQ(Rect(id).top, 60);
  EXPECT_EQ(Rect(id).right, 150);
  EXPECT_EQ(Rect(id).bottom, 140);
  EXPECT_TRUE(Movie(id)->CheckWindowTypeParam());
  EXPECT_GT(parent.invalidated.size(), invalidated);
  // The movie is already marked, so this second request is ignored and the left edge stays at 50.
  hosts->protect(MovieId(id), 300, 300, 10, 10, true);
  EXPECT_EQ(Rect(id).left, 50);
}

TEST_F(MovieWindowTest, BorderAndTitleBarFollowTheMovieUnlessProtected) {
  const LONG id = PlaceMovie();
  SelectionLayer()->SelectByIds({id});
  const size_t invalidated = parent.invalidated.size();
  hosts->showBorder(MovieId(id), false);
  EXPECT_FALSE(Movie(id)->IsFrameEnabled());
  EXPECT_GT(parent.invalidated.size(), invalidated);
  hosts->showTitleBar(MovieId(id), false);
  EXPECT_EQ(Movie(id)->TitleBarHeight(), 0.0f);
  hosts->showTitleBar(MovieId(id), true);
  EXPECT_EQ(Movie(id)->TitleBarHeight(), 5.0f);
  // The frame is still off from the earlier request, so a protected movie that ignores
  // showBorder(true) keeps IsFrameEnabled() false.
  Movie(id)->SetWindowType("protected");
  hosts->showBorder(MovieId(id), true);
  EXPECT_FALSE(Movie(id)->IsFrameEnabled());
}

TEST_F(MovieWindowTest, DragRequestsDragTheSelectionOffAtTheNextLiveMoveUnlessLocked) {
  const LONG id = PlaceMovie();
  PressMovie(200, 200);
  ASSERT_EQ(Selected(), (std::vector<LONG>{id}));
  hosts->dragStart(MovieId(id));
  // dragStart only arms the drag. This move hands the selection to the parent, and the selection
  // is empty afterwards.
  page->OnPointerMove(0, nullptr, 1, 210, 210, 0);
  EXPECT_EQ(parent.draggedOut, 1u);
  EXPECT_TRUE(Selected().empty());
  page->OnPointerUp(0, nullptr, 1, 210, 210);

  // Reset so that the next check counts only the second gesture.
  parent.draggedOut = 0;
  PressMovie(200, 200);
  hosts->dragStart(MovieId(id));
  hosts->dragStop(MovieId(id));
  page->OnPointerMove(0, nullptr, 1, 210, 210, 0);
  page->OnPointerUp(0, nullptr, 1, 210, 210);
  EXPECT_EQ(parent.draggedOut, 0u) << "stopped before the move";

  Object(id)->SetProperty(CLongProp(ANNPROP_LOCK_FLAGS, 2));
  PressMovie(200, 200);
  // Selecting by id puts the movie in the selection whatever the press did, so a count of zero
  // comes from the lock and not from an empty selection.
  SelectionLayer()->SelectByIds({id});
  hosts->dragStart(MovieId(id));
  page->OnPointerMove(0, nullptr, 1, 210, 210, 0);
  EXPECT_EQ(parent.draggedOut, 0u) << "locked against moving";
}

TEST_F(MovieWindowTest, AfterThePageIsGoneNoSignalReachesALayer) {
  const LONG id = PlaceMovie();
  const int movie = MovieId(id);
  // A reference of the test's own, so the annotation can still be examined after the page is
  // destroyed.
  CComPtr<IAnnotation4Base> held = Object(id);
  page->Destroy();
  // Cleared so that TearDown does not destroy the page a second time.
  page = nullptr;
  EXPECT_EQ(hosts->MovieConnectionCount(), 0u);
  for (auto& signal : {&hosts->resizeStart, &hosts->resizeStop, &hosts->close, &hosts->dragStart, &hosts->dragStop})
    (*signal)(movie);
  // Any handler still connected would show below: close would remove the object, protect would set
  // the window type mark and showBorder would switch the frame off.
  hosts->protect(movie, 1, 1, 10, 10, true);
  hosts->showBorder(movie, false);
  hosts->showTitleBar(movie, false);
  EXPECT_TRUE(model->ContainsAnnotation(id));
  EXPECT_FALSE(dynamic_cast<CoAnnotationFlash*>(held.Get())->CheckWindowTypeParam());
  EXPECT_TRUE(dynamic_cast<CoAnnotationFlash*>(held.Get())->IsFrameEnabled());
}

}  // namespace
