// The drag-and-drop layer on a real page: where drops are refused, live moves against the copy
// preview, leaving the page, drop positions, and the undo history of drags off the page.
#include "page/layers/drag_and_drop_layer.h"

#include <gtest/gtest.h>

#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "annotations/test_kind.h"
#include "core/zd/zd_image.h"
#include "fakes/recording_graphics_context.h"
#include "page/layers/selected_annotation_layer.h"
#include "page_fixture.h"

namespace {

// The layout makes one pixel of pointer travel move an object by one page unit, so the expected
// positions can be worked out from the drag points. Enter, leave and drop go through the page,
// while moves over it go straight to the layer, whose yes or no answer the tests check.
class DragDropTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    Layout(100, 800, 600);
    tools->SetSelectionTool(0);
  }
  // Registering gives the object its id, and adding takes that id, so the order is fixed. Callers
  // keep the id and look the object up again when they need it.
  LONG Place(float left, float top, float right, float bottom) {
    TestObject object(new CTestAnnotation(nullptr, ANNKIND_SHAPE));
    object->SetRect(left, top, right, bottom);
    const LONG id = controller->RegisterAnnotation(object.get());
    controller->AddAnnotation(id, -1);
    return id;
  }
  // Reads the rectangle from the model, so it shows a live move still in progress as well as a
  // finished one.
  LONG Left(LONG id) {
    float l = 0, t = 0, r = 0, b = 0;
    TakeReference(model->GetAnnotationById(id))->GetRect(&l, &t, &r, &b);
    return LONG(l);
  }
  CDragAndDropLayer* Layer() { return page->Chain().dragDrop; }
  // Selects the object and drags it off from its middle, running the gestures inside the drag.
  void DragSelected(LONG id, std::function<bool()> during) {
    page->SelectByIdList({id});
    // The callback runs inside BeginDragOut, and its answer says whether another target took the
    // objects as a move. True makes the page remove them, so gestures that end on this page or are
    // cancelled return false.
    parent.dragOut = std::move(during);
    // A failure here leaves only this helper, not the test. The point 150,150 has to lie on the
    // selected object, which callers place at 100 to 200.
    ASSERT_TRUE(page->CanDragOut(150, 150));
    EXPECT_EQ(page->BeginDragOut(0, nullptr, 1, 150, 150), S_OK);
  }
};

TEST_F(DragDropTest, DropsBetweenTheEdgesOfThePageOnly) {
  struct Case {
    LONG x;
    bool accepted;
  } cases[] = {{0, true}, {800, true}, {-1, false}, {801, false}, {400, true}};
  page->OnDragEnter(4, new ZDBitmap(40, 20), 1, 100, 100);
  // Both edges count as inside: 0 and 800 are accepted, -1 and 801 refused. The last case, 400,
  // shows that a refusal does not outlast the pointer's return.
  for (const Case& c : cases) EXPECT_EQ(Layer()->OnDragOver(4, 1, c.x, 100), c.accepted) << c.x;
  page->OnDragLeave();
  EXPECT_FALSE(Layer()->HasPreview());
}

TEST_F(DragDropTest, OwnObjectsMoveLiveAndACopyPutsThemBackAndShowsThePreview) {
  const LONG id = Place(100, 100, 200, 200);
  DragSelected(id, [&] {
    page->OnDragEnter(4, new ZDBitmap(120, 120), 0, 150, 150);
    EXPECT_TRUE(Layer()->OnDragOver(4, 0, 180, 150));
    // The pointer went from 150 to 180, so the left edge goes from 100 to 130 before any drop.
    EXPECT_EQ(Left(id), 130);
    EXPECT_TRUE(Layer()->MovedLive());
    CRecordingGraphicsContext live;
    page->Draw(&live, RECT{0, 0, 800, 600});
    // The third argument switches from 0, a move, to 1, a copy, in the middle of the drag. The
    // originals must then return to 100 although the pointer is now at 200.
    EXPECT_TRUE(Layer()->OnDragOver(4, 1, 200, 150));
    EXPECT_EQ(Left(id), 100);
    EXPECT_FALSE(Layer()->MovedLive());
    CRecordingGraphicsContext copy;
    page->Draw(&copy, RECT{0, 0, 800, 600});
    EXPECT_GT(copy.Calls().size(), live.Calls().size()) << "the preview is drawn for a copy only";
    page->OnDragLeave();
    return false;
  });
  EXPECT_EQ(Left(id), 100);
}

// The live move changes the objects behind the controller's back; the paints must follow them.
TEST_F(DragDropTest, ALiveMoveIsPaintedWhereTheObjectsAreNow) {
  const LONG id = Place(100, 100, 200, 200);
  auto* object = static_cast<CTestAnnotation*>(TakeReference(model->GetAnnotationById(id)).Get());
  const auto paints = [&](const RECT& clip) {
    // The difference of the counter tells how often this one paint drew the object, whatever
    // earlier paints added.
    const int before = object->Draws();
    CRecordingGraphicsContext context;
    page->Draw(&context, clip);
    return object->Draws() - before;
  };
  ASSERT_EQ(paints(RECT{0, 0, 800, 600}), 1);
  DragSelected(id, [&] {
    page->OnDragEnter(4, new ZDBitmap(120, 120), 0, 150, 150);
    EXPECT_TRUE(Layer()->OnDragOver(4, 0, 450, 350));  // now at 400,300 - 500,400
    EXPECT_EQ(paints(RECT{420, 320, 480, 380}), 1) << "where it went";
    EXPECT_EQ(paints(RECT{120, 120, 180, 180}), 0) << "where it was";
    EXPECT_TRUE(Layer()->OnDragOver(4, 1, 450, 350));  // a copy puts it back
    EXPECT_EQ(paints(RECT{120, 120, 180, 180}), 1);
    EXPECT_EQ(paints(RECT{420, 320, 480, 380}), 0);
    page->OnDragLeave();
    return false;
  });
}

TEST_F(DragDropTest, ACancelledDragLeavesPageAndUndoHistoryUnchanged) {
  const LONG id = Place(100, 100, 200, 200);
  // Counted after placing the object, so that only steps added by the drag would show.
  const int undo = UndoCount();
  DragSelected(id, [&] {
    page->OnDragEnter(4, new ZDBitmap(120, 120), 0, 150, 150);
    Layer()->OnDragOver(4, 0, 300, 300);
    page->OnDragLeave();
    return false;
  });
  EXPECT_EQ(parent.draggedOut, 1u);
  EXPECT_EQ(UndoCount(), undo);
  EXPECT_EQ(Left(id), 100);
  EXPECT_EQ(model->GetAnnotationCount(), 1);
}

TEST_F(DragDropTest, MovedElsewhereRemovesAllButInfiniteCloners) {
  const LONG plain = Place(100, 100, 200, 200), cloner = Place(120, 120, 180, 180);
  TakeReference(model->GetAnnotationById(cloner))->SetProperty(CBoolProp(ANNPROP_INFINITE_CLONER, true));
  page->SelectByIdList({plain, cloner});
  // No gestures on this page, just the answer that another target took both objects.
  parent.dragOut = [] { return true; };
  ASSERT_EQ(page->BeginDragOut(0, nullptr, 1, 150, 150), S_OK);
  EXPECT_FALSE(model->ContainsAnnotation(plain));
  EXPECT_TRUE(model->ContainsAnnotation(cloner));
  // The cloner stays on the page but is no longer selected.
  EXPECT_EQ(page->GetSelectionCount(), 0);
}

TEST_F(DragDropTest, DroppedOnItsOwnPageTheDragIsOneMove) {
  const LONG id = Place(100, 100, 200, 200);
  const int undo = UndoCount();
  DragSelected(id, [&] {
    page->OnDragEnter(4, new ZDBitmap(120, 120), 0, 150, 150);
    Layer()->OnDragOver(4, 0, 250, 150);
    EXPECT_TRUE(page->OnDropMove(250, 150));
    // False although the drop succeeded: the page has already moved its own object, and true would
    // have it removed.
    return false;
  });
  EXPECT_EQ(Left(id), 200);
  // The live move and the drop together make one step, and undoing it returns to 100, where the
  // drag began.
  EXPECT_EQ(UndoCount(), undo + 1);
  EXPECT_EQ(UndoName(), "Move");
  document->UndoManager().Undo();
  EXPECT_EQ(Left(id), 100);
}

TEST_F(DragDropTest, DropPositions) {
  // Wide content is scaled to the page width: the hot spot is (400, h/4) for a picture 1600 wide.
  page->OnDragEnter(6, new ZDBitmap(1600, 400), 1, 500, 300);
  // The factor is 800 / 1600 = 0.5, so the picture is 200 high and the hot spot (400, 100): 500 -
  // 400 = 100 and 300 - 100 = 200.
  POINT at = page->GetDropPosition(500, 300);
  EXPECT_EQ(at.x, 100);
  EXPECT_EQ(at.y, 200);
  EXPECT_FALSE(Layer()->HasPreview());
  page->OnDragEnter(6, new ZDBitmap(100, 60), 1, 500, 300);
  // A picture narrower than the page keeps its size, with the hot spot at its middle (50, 30),
  // which gives 450 and 270.
  at = page->GetDropPosition(500, 300);
  EXPECT_EQ(at.x, 450);
  EXPECT_EQ(at.y, 270);
  EXPECT_FALSE(page->OnDropMove(500, 300)) << "no objects of this page were dragged";
  EXPECT_EQ(UndoCount(), 0);
}

// A dragged page shows its preview at the origin and repaints the whole page, at its own height.
TEST_F(DragDropTest, APageDragRepaintsTheWholePage) {
  controller->SetPageHeight(1400);
  // Forgets the areas reported up to here, so that only the drag's own repaints are judged.
  parent.invalidated.clear();
  page->OnDragEnter(1, new ZDBitmap(200, 150), 1, 300, 300);
  bool whole = false;
  for (const RECT& r : parent.invalidated) whole |= r.top <= 0 && r.bottom >= 1400;
  EXPECT_TRUE(whole);
  page->OnDragLeave();
}

}  // namespace
