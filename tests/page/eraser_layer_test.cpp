// The eraser on a real page at 100 % (window pixels are page units): taps, the band along a
// segment, scrub then tap with the one-second window, which moves are followed, the undo step of
// every release and the ring it paints. The clock is a manual one, so no test waits.
#include "page/layers/eraser_layer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "annotations/ink/annotation_pen.h"
#include "fakes/recording_graphics_context.h"
#include "page_fixture.h"
#include "platform/win/clock.h"

namespace {

using Gdiplus::PointF;

constexpr USHORT kMouse = 0;
constexpr UINT kLeft = 1, kBoard = 128;

class EraserTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    Layout(100, 800, 600);
    tools->SetEraserTool(kMouse, 30);
  }
  // A short horizontal pen stroke from (x, y), placed on top without ink grouping.
  LONG PlaceStroke(float x, float y, float length = 10) {
    IAnnotation4Base* stroke = CreatePenAnnotation(nullptr);
    std::vector<PointF> points;
    for (float dx = 0; dx <= length; dx += 2) points.emplace_back(x + dx, y);
    stroke->SetPoints(points);
    stroke->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, 2));
    const LONG id = controller->RegisterAnnotation(stroke);
    controller->AddAnnotation(id, -1);
    stroke->Release();
    return id;
  }
  // An erased stroke is replaced by its pieces (or goes), so only untouched ones keep their id.
  bool Untouched(LONG id) { return model->ContainsAnnotation(id); }
  CEraserLayer* Layer() { return page->Chain().eraser; }
  void Press(LONG x, LONG y, USHORT contact = kMouse, UINT flags = kLeft) {
    LONG capture = -1;
    EXPECT_EQ(page->OnPointerDown(contact, nullptr, flags, x, y, &capture), S_OK);
    EXPECT_EQ(capture, 1);
  }
  void Move(LONG x, LONG y, USHORT contact = kMouse, UINT flags = kLeft) {
    page->OnPointerMove(contact, nullptr, flags, x, y, 0);
  }
  void Release(LONG x, LONG y, USHORT contact = kMouse, UINT flags = kLeft) {
    EXPECT_EQ(page->OnPointerUp(contact, nullptr, flags, x, y), S_OK);
  }
  // A closed scrub of 17 points round (400, 300) at radius 150: 15 collected points.
  void Scrub() {
    Press(550, 300);
    for (int i = 1; i <= 16; ++i) {
      const double a = i * 2 * M_PI / 16;
      Move(400 + LONG(std::lround(150 * std::cos(a))), 300 + LONG(std::lround(150 * std::sin(a))));
    }
    Release(550, 300);
  }

  platform::CManualClock clock;
  platform::CClockScope clockScope{clock};
};

// A cancelled gesture keeps what it erased as one undo step, arms no outline and follows no
// further moves; an eraser of another contact works on.
TEST_F(EraserTest, ACancelledGestureKeepsItsErasingAsOneStepAndFollowsNoMore) {
  const LONG crossed = PlaceStroke(100, 100);
  const LONG later = PlaceStroke(300, 100);
  tools->SetEraserTool(3, 30);
  const int before = UndoCount();
  Press(100, 200, 3, kBoard);
  Press(100, 50);
  Move(100, 100);
  page->CancelContact(kMouse);
  EXPECT_FALSE(Untouched(crossed));
  EXPECT_EQ(UndoCount(), before + 1);
  EXPECT_EQ(UndoName(), "Erasing");
  EXPECT_EQ(Layer()->ContextCount(), 1);
  EXPECT_TRUE(Layer()->IsErasing()) << "the other eraser is still down";
  EXPECT_FALSE(Layer()->RegionArmed());
  Move(300, 100);
  EXPECT_TRUE(Untouched(later)) << "the cancelled contact's moves erase nothing";
  page->CancelContact(kEveryContact);
  EXPECT_EQ(Layer()->ContextCount(), 0);
  EXPECT_FALSE(Layer()->IsErasing());
  EXPECT_EQ(UndoCount(), before + 2);
}

TEST_F(EraserTest, ATapErasesAroundThePointOnlyWithOneUndoStepAndNoOutline) {
  const LONG near = PlaceStroke(100, 100);
  const LONG far = PlaceStroke(200, 100);
  const int before = UndoCount();
  Press(105, 100);
  CRecordingGraphicsContext ring;
  page->Draw(&ring, RECT{0, 0, 800, 600});
  Release(105, 100);
  EXPECT_FALSE(Untouched(near));
  EXPECT_TRUE(Untouched(far));
  EXPECT_FALSE(Layer()->RegionArmed());
  EXPECT_EQ(Layer()->ContextCount(), 0);
  EXPECT_EQ(UndoCount(), before + 1);
  EXPECT_EQ(UndoName(), "Erasing");
  // The ring: a white 3-unit circle inside the black 1-unit one of the eraser's diameter.
  std::vector<std::string> ellipses;
  for (const std::string& call : ring.Calls())
    if (call.rfind("DrawEllipse(", 0) == 0) ellipses.push_back(call);
  EXPECT_EQ(ellipses, (std::vector<std::string>{"DrawEllipse(pen(#FFFFFFFF w3) 91,86,28,28)",
                                                "DrawEllipse(pen(#FF000000 w1) 90,85,30,30)"}));

  document->UndoManager().Undo();
  EXPECT_TRUE(Untouched(near));
}

TEST_F(EraserTest, InkWrittenOnThePageIsErasedInsideItsGroup) {
  GivePen(kMouse);
  Stroke(kMouse, {{100, 400}, {150, 400}, {200, 400}});
  Stroke(kMouse, {{100, 420}, {150, 420}, {200, 420}});
  ASSERT_EQ(model->GetAnnotationCount(), 1);
  CComPtr<IAnnotation4Base> group = TakeReference(model->GetAnnotationAt(0));
  ASSERT_EQ(group->GetKind(), ANNKIND_GROUP);
  tools->SetEraserTool(kMouse, 10);
  Press(150, 422);
  Release(150, 422);
  EXPECT_FALSE(Untouched(GetAnnotationId(group)));
  document->UndoManager().Undo();
  EXPECT_TRUE(Untouched(GetAnnotationId(group)));
}

TEST_F(EraserTest, AMoveErasesTheBandBetweenItsPointsNotJustTheDiscs) {
  // 80 units long with a 15-unit radius: the middle lies outside both end discs.
  const LONG middle = PlaceStroke(140, 95, 4);
  const LONG aside = PlaceStroke(140, 130, 4);
  Press(100, 100);
  Move(180, 100);
  Release(180, 100);
  EXPECT_FALSE(Untouched(middle));
  EXPECT_TRUE(Untouched(aside));
}

// The page controller keeps where the objects lie between steps; what changes in between counts.
TEST_F(EraserTest, ObjectsMovedOrAddedDuringAGestureAreErasedToo) {
  const LONG moved = PlaceStroke(600, 500);
  Press(100, 300);
  Move(130, 300);
  controller->OffsetAnnotation(moved, -460, -200, 1.0f);  // now at (140, 300)
  Move(170, 300);
  IAnnotation4Base* added = CreatePenAnnotation(nullptr);
  added->SetPoints({PointF(220, 300), PointF(226, 300)});
  const LONG addedId = model->RegisterAnnotation(added);
  model->InsertAnnotationId(addedId, -1);
  added->Release();
  Move(230, 300);
  Release(230, 300);
  EXPECT_FALSE(Untouched(moved));
  EXPECT_FALSE(Untouched(addedId));
}

TEST_F(EraserTest, ScrubThenTapClearsTheOutlineOnlyInsideAndWithinASecond) {
  struct Case {
    const char* name;
    LONG x, y;
    ULONGLONG later;
    bool cleared;
  } cases[] = {
      {"inside, soon", 450, 350, 500, true},
      {"inside, 999 ms", 450, 350, 999, true},
      {"inside, one second", 450, 350, 1000, false},
      {"outside", 700, 80, 500, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Far from the scrub's path and from the tap: only the outline can take it.
    const LONG inner = PlaceStroke(380, 290);
    const LONG tapped = PlaceStroke(c.x - 5, c.y);
    Scrub();
    EXPECT_TRUE(Layer()->RegionArmed());
    EXPECT_TRUE(Untouched(inner));
    clock.Advance(c.later);
    const int before = UndoCount();
    Press(c.x, c.y);
    Release(c.x, c.y);
    EXPECT_EQ(!Untouched(inner), c.cleared);
    EXPECT_FALSE(Untouched(tapped));
    EXPECT_FALSE(Layer()->RegionArmed());
    EXPECT_EQ(UndoCount(), before + 1);
  }
}

TEST_F(EraserTest, AShortStrokeDisarmsTheOutline) {
  const LONG inner = PlaceStroke(380, 290);
  Scrub();
  // Eight collected points (the first accepted move is never collected).
  Press(100, 500);
  for (int i = 1; i <= 9; ++i) Move(100 + 25 * i, 500);
  Release(325, 500);
  EXPECT_FALSE(Layer()->RegionArmed());
  Press(450, 350);
  Release(450, 350);
  EXPECT_TRUE(Untouched(inner));
}

TEST_F(EraserTest, EveryReleaseRecordsOneErasingStepEvenWithoutAPress) {
  tools->SetEraserTool(3, 30);
  struct Case {
    const char* name;
    std::function<void()> gesture;
  } cases[] = {
      {"a stroke over nothing",
       [&] {
         Press(100, 500);
         Move(200, 500);
         Release(200, 500);
       }},
      {"a release of a contact that never pressed", [&] { Release(300, 300, 3, kBoard); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = UndoCount();
    c.gesture();
    EXPECT_EQ(UndoCount(), before + 1);
    EXPECT_EQ(UndoName(), "Erasing");
  }
}

TEST_F(EraserTest, ABoardEraserSwallowsMouseMovesAndIgnoresMouseInput) {
  tools->SetEraserTool(3, 30);
  tools->SetSelectionTool(kMouse);
  const LONG id = PlaceStroke(300, 300);
  Press(100, 100, 3, kBoard);
  EXPECT_EQ(Layer()->OnPointerMove(kMouse, nullptr, kLeft, 300, 300), S_OK);
  // A move of the board contact with the mouse's flags is not followed.
  EXPECT_EQ(Layer()->OnPointerMove(3, nullptr, kLeft, 305, 300), S_OK);
  EXPECT_TRUE(Untouched(id));
  Release(100, 100, 3, kBoard);
}

// Which points a context follows, against the manual clock.
TEST_F(EraserTest, MovesAreFollowedFromTwentyUnitsOrAfter1001Milliseconds) {
  struct Step {
    float x;
    ULONGLONG after;
    UINT flags;
    bool accepted;
  } steps[] = {
      {1, 0, kLeft, true},      // the first move after the press, however short
      {20, 0, kLeft, false},    // 19 units at once
      {2, 1000, kLeft, false},  // 1000 ms after the last accepted point
      {2, 1, kLeft, true},      // 1001 ms
      {3, 1001, kLeft, true},   // one unit, 1001 ms later again
      {23, 0, kLeft, true},     // exactly 20 units at once
      {90, 0, kBoard, false},   // board-pen input on a mouse gesture
  };
  CEraserContext context;
  context.Start(30, kLeft, 0, 0);
  EXPECT_DOUBLE_EQ(context.GetRadius(), 15);
  int step = 0;
  for (const Step& s : steps) {
    clock.Advance(s.after);
    PointF from, to;
    EXPECT_EQ(context.Advance(PointF(s.x, 0), s.flags, &from, &to), s.accepted) << "step " << step;
    ++step;
  }
  EXPECT_TRUE(context.IsCollecting());
  // The outline begins with the second accepted point.
  ASSERT_EQ(context.OutlinePoints().size(), 3u);
  EXPECT_FLOAT_EQ(context.OutlinePoints().front().X, 2);
  EXPECT_FLOAT_EQ(context.GetLastPoint().X, 23);
}

}  // namespace
