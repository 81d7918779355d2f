// The shared geometry: bounds, rectangle classification, hit codes and handles of a rotated and
// mirrored object, the menu handle, dragging the handles, mapping into a new rectangle, the
// drawing transform and the click-or-drag rule.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "annotations/test_kind.h"
#include "core/zd/zd_backing_store.h"
#include "core/zd/zd_geometry.h"
#include "platform/win/clock.h"

namespace {

using Gdiplus::PointF;
using Gdiplus::RectF;
using Object = TestObject;

Object MakeObject(float x, float y, float width, float height, float rotation = 0, bool mirrorH = false) {
  Object object(new CTestAnnotation());
  object->SetRect(x, y, x + width, y + height);
  object->SetRotation(rotation);
  object->SetMirrored(mirrorH, false);
  return object;
}

std::vector<LONG> Corners(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST(AnnotationGeometry, BoundsTruncateTowardZero) {
  Object object = MakeObject(0, 0, 100, 50);
  RECT bounds;
  object->GetBounds(&bounds, false, 2);
  EXPECT_EQ(Corners(bounds), (std::vector<LONG>{-1, -1, 101, 51}));
  object->GetBounds(&bounds, true, 1);
  // Handle margin 3.5, then 14 right and bottom, 32 above; a narrow object also 9 to the left.
  EXPECT_EQ(Corners(bounds), (std::vector<LONG>{-3, -35, 117, 67}));
  Object narrow = MakeObject(0, 0, 0, 50);
  narrow->GetBounds(&bounds, true, 1);
  EXPECT_EQ(bounds.left, -12);
  Object turned = MakeObject(0, 0, 100, 50, 90);
  turned->GetBounds(&bounds, false, 1);
  EXPECT_EQ(Corners(bounds), (std::vector<LONG>{21, -28, 78, 78}));
  // A frame read from a file may reach past the whole-number range: its edges stand at half of it.
  Object far = MakeObject(-3e9f, 0, 6e9f, 2.4e24f);
  far->GetBounds(&bounds, false, 1);
  constexpr LONG kHalf = std::numeric_limits<LONG>::max() / 2;
  EXPECT_EQ(Corners(bounds), (std::vector<LONG>{-kHalf, -3, kHalf, kHalf}));
}

TEST(AnnotationGeometry, RectangleClassification) {
  Object square = MakeObject(0, 0, 100, 100);
  Object line = MakeObject(50, 10, 0, 50);
  struct Case {
    CTestAnnotation* object;
    RECT rect;
    LONG expected;
  };
  const Case cases[] = {
      {square.get(), {40, 0, 140, 100}, RECT_MOSTLY_INSIDE},  // 60 %
      {square.get(), {90, 0, 190, 100}, RECT_TOUCHES},        // 10 %
      {square.get(), {50, 0, 150, 100}, RECT_TOUCHES},        // exactly half
      {square.get(), {200, 0, 300, 100}, RECT_OUTSIDE},      {line.get(), {0, 0, 100, 100}, RECT_MOSTLY_INSIDE},
      {line.get(), {60, 0, 100, 100}, RECT_OUTSIDE},
  };
  for (const Case& c : cases) EXPECT_EQ(c.object->IsInsideRect(c.rect), c.expected) << c.rect.left;
  // IntersectsRect classifies the drawn bounds (grown by the handle margin).
  EXPECT_EQ(square->IntersectsRect(RECT{-10, -10, 110, 110}), RECT_MOSTLY_INSIDE);
}

TEST(AnnotationGeometry, HitCodesOfARotatedMirroredObject) {
  // Frame (100, 100, 200, 100), centre (200, 150), turned 90 degrees clockwise and mirrored
  // horizontally; only the left half of its own frame is body.
  Object object = MakeObject(100, 100, 200, 100, 90, true);
  object->SetHalfBody(true);
  const DWORD all = HIT_BODY | HIT_RESIZE_HANDLE | HIT_ROTATE_HANDLE | HIT_MENU_HANDLE;
  struct Case {
    LONG x, y;
    DWORD flags;
    LONG expected;
  };
  const Case cases[] = {
      {147, 254, all, HIT_RESIZE_HANDLE},  // the resize handle (303.5, 203.5) turned
      {303, 203, all, HIT_NONE},           // where it would be unturned
      {147, 254, HIT_ROTATE_HANDLE, HIT_NONE},
      {273, 150, all, HIT_ROTATE_HANDLE},  // the rotate handle (200, 77) turned
      {250, 250, all, HIT_MENU_HANDLE},    // the menu handle (299.5, 100.5) turned
      {200, 200, all, HIT_BODY},           // frame point (250, 150): mirrored into the left half
      {200, 100, all, HIT_NONE},           // frame point (150, 150): mirrored out of it
      {200, 200, HIT_RESIZE_HANDLE, HIT_NONE},
      {500, 500, all, HIT_NONE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(object->HitTestPoint(c.x, c.y, 1, c.flags, nullptr), c.expected) << c.x << "," << c.y;
  }
  // Zoom -1 stands for 1; any other zoom not above 0 hits nothing.
  EXPECT_EQ(object->HitTestPoint(200, 200, -1, all, nullptr), HIT_BODY);
  EXPECT_EQ(object->HitTestPoint(200, 200, 0, all, nullptr), HIT_NONE);
}

TEST(AnnotationGeometry, HandleSquares) {
  Object small = MakeObject(0, 0, 20, 20);
  Object large = MakeObject(0, 0, 100, 100);
  struct Case {
    CTestAnnotation* object;
    float x, y;
    DWORD flags;
    LONG expected;
  };
  const Case cases[] = {
      {small.get(), 23.5f, 23.5f, HIT_RESIZE_HANDLE, HIT_RESIZE_HANDLE},
      {small.get(), 23.5f, 23.5f, HIT_ROTATE_HANDLE, HIT_NONE},
      {small.get(), 16.5f, 16.5f, HIT_RESIZE_HANDLE, HIT_NONE},  // the square's far edge is out
      {small.get(), 30.4f, 30.4f, HIT_RESIZE_HANDLE, HIT_RESIZE_HANDLE},
      {large.get(), 90.0f, 90.0f, HIT_RESIZE_HANDLE, HIT_RESIZE_HANDLE},  // 28 units for large objects
      {small.get(), 10, -23, HIT_ROTATE_HANDLE, HIT_ROTATE_HANDLE},
  };
  for (const Case& c : cases) EXPECT_EQ(c.object->HitTestHandles(c.x, c.y, 1, c.flags), c.expected) << c.x;
}

TEST(AnnotationGeometry, LinkAndSoundIcons) {
  Object object = MakeObject(100, 100, 200, 100);
  object->SetProperty(CStringProp(ANNPROP_LINK, QStringLiteral("http://example.org")));
  object->SetProperty(CStringProp(ANNPROP_SOUND, QStringLiteral("bell.wav")));
  RectF link, sound;
  object->GetLinkIconRect(&link, 1);
  object->GetSoundIconRect(&sound, 1);
  EXPECT_EQ(link, RectF(100, 182, 18, 18));
  EXPECT_EQ(sound, RectF(118, 182, 18, 18));
  QString text;
  const DWORD flags = HIT_LINK_ICON | HIT_SOUND_ICON | HIT_BODY;
  EXPECT_EQ(object->HitTestPoint(105, 190, 1, flags, &text), HIT_LINK_ICON);
  EXPECT_EQ(text, QStringLiteral("http://example.org"));
  EXPECT_EQ(object->HitTestPoint(125, 190, 1, flags, &text), HIT_SOUND_ICON);
  EXPECT_EQ(text, QStringLiteral("bell.wav"));
  EXPECT_EQ(object->HitTestPoint(200, 150, 1, flags, &text), HIT_BODY);
  // A whole-object link answers the link for a body hit.
  object->SetProperty(CLongProp(ANNPROP_LINK_AREA, 1));
  EXPECT_EQ(object->HitTestPoint(200, 150, 1, flags, &text), HIT_LINK_ICON);
  PointF anchor[2];
  object->GetLinkIconAnchor(anchor);
  EXPECT_EQ(anchor[1], PointF(300, 100));
}

TEST(AnnotationGeometry, MenuHandlePosition) {
  struct Case {
    float x, y, width, height;
    PointF expected;
  };
  const Case cases[] = {
      {100, 100, 200, 100, PointF(299.5f, 100.5f)},
      {700, 100, 200, 100, PointF(786, 100.5f)},  // past the page's right edge
      {100, 2, 200, 100, PointF(299.5f, 14)},     // above the top limit
  };
  for (const Case& c : cases) {
    Object object = MakeObject(c.x, c.y, c.width, c.height);
    PointF position;
    object->GetMenuHandlePos(&position, 1);
    EXPECT_EQ(position, c.expected) << c.x << "," << c.y;
  }
  Object tiny = MakeObject(100, 100, 10, 10);
  PointF position;
  tiny->GetMenuHandlePos(&position, 1);
  EXPECT_EQ(tiny->HitTestMenuHandle(position.X, position.Y, 1, HIT_MENU_HANDLE), HIT_NONE);
  Object object = MakeObject(100, 100, 200, 100);
  EXPECT_EQ(object->HitTestMenuHandle(299.5f, 100.5f, 1, HIT_MENU_HANDLE), HIT_MENU_HANDLE);
}

TEST(AnnotationGeometry, DraggingTheRotateHandleSnapsToTheAxes) {
  struct Case {
    float x, y, expected;
  };
  const float r = 100;
  const float a = 89 * 0.017453292f;
  const Case cases[] = {
      {200, 50, 0},
      {300, 150, 90},
      {200, 250, 180},
      {100, 150, 270},
      {200 + r * std::sin(a), 150 - r * std::cos(a), 90},
      {200 + r * std::sin(0.5f), 150 - r * std::cos(0.5f), 0.5f * 57.295776f},
  };
  for (const Case& c : cases) {
    Object object = MakeObject(100, 100, 200, 100);
    EXPECT_EQ(object->DragHandle(HIT_ROTATE_HANDLE, 1, c.x, c.y, false, nullptr), S_OK);
    EXPECT_NEAR(object->GetRotation(), c.expected, 0.01f) << c.x << "," << c.y;
  }
  Object object = MakeObject(100, 100, 200, 100, 30);
  EXPECT_EQ(object->DragHandle(HIT_ROTATE_HANDLE, 1, 200, 150, false, nullptr), S_OK);  // on the centre
  EXPECT_EQ(object->GetRotation(), 30);
  EXPECT_EQ(object->DragHandle(HIT_BODY, 1, 0, 0, false, nullptr), E_INVALIDARG);
}

TEST(AnnotationGeometry, DraggingTheResizeHandle) {
  Object free = MakeObject(100, 100, 200, 100);
  EXPECT_EQ(free->DragHandle(HIT_RESIZE_HANDLE, 1, 403.5f, 253.5f, false, nullptr), S_OK);
  EXPECT_EQ(free->Frame(), RectF(100, 100, 300, 150));
  // Inside out: the minimum size, which is still set.
  free->DragHandle(HIT_RESIZE_HANDLE, 1, 0, 0, false, nullptr);
  EXPECT_NEAR(free->Frame().Width, 0.1f, 1e-4f);
  EXPECT_NEAR(free->Frame().Height, 0.1f, 1e-4f);

  Object keep = MakeObject(100, 100, 200, 100);
  float distance = 0;
  keep->DragHandle(HIT_RESIZE_HANDLE, 1, 520.5f, 300.5f, true, &distance);
  EXPECT_EQ(keep->Frame(), RectF(100, 100, 407, 207));
  EXPECT_NEAR(distance, std::sqrt(200.0f), 1e-3f);
  keep->DragHandle(HIT_RESIZE_HANDLE, 1, 0, 0, true, &distance);
  EXPECT_EQ(keep->Frame(), RectF(100, 100, 407, 207));

  // A turned object keeps its top-left corner where it is on the page.
  Object turned = MakeObject(100, 100, 200, 100, 90);
  PointF before(100, 100);
  turned->RotatePoint(&before, false);
  PointF handle(303.5f, 203.5f);
  turned->RotatePoint(&handle, false);
  // The object's x axis runs down the page.
  turned->DragHandle(HIT_RESIZE_HANDLE, 1, handle.X, handle.Y + 50, false, nullptr);
  PointF after(turned->Frame().X, turned->Frame().Y);
  turned->RotatePoint(&after, false);
  EXPECT_NEAR(after.X, before.X, 1e-3f);
  EXPECT_NEAR(after.Y, before.Y, 1e-3f);
  EXPECT_NEAR(turned->Frame().Width, 250, 1e-3f);
  EXPECT_NEAR(turned->Frame().Height, 100, 1e-3f);
}

TEST(AnnotationGeometry, MapRectScalesIntoTheNewRectangle) {
  Object object = MakeObject(10, 20, 100, 50);
  object->MapRect(0, 0, 200, 100, 0, 0, 400, 200, 0);
  EXPECT_EQ(object->Frame(), RectF(20, 40, 200, 100));
  Object turned = MakeObject(0, 0, 100, 50, 90);
  turned->MapRect(0, 0, 100, 100, 0, 0, 100, 100, 0);
  EXPECT_NEAR(turned->Frame().Width, 100, 1e-3f);
  EXPECT_NEAR(turned->Frame().Height, 50, 1e-3f);
  EXPECT_EQ(turned->GetRotation(), 90);
  // A rectangle without width or height keeps that direction's scale.
  Object flat = MakeObject(10, 20, 100, 50);
  flat->MapRect(0, 0, 0, 100, 0, 0, 0, 200, 0);
  EXPECT_EQ(flat->Frame(), RectF(10, 40, 100, 100));
}

TEST(AnnotationGeometry, DrawingSkipsAClipThatMissesTheObjectUnlessDrawingAnImage) {
  Object object = MakeObject(100, 100, 50, 50);
  EXPECT_TRUE(object->IsOutsideClip(false, 0, 0, 50, 50));
  EXPECT_FALSE(object->IsOutsideClip(true, 0, 0, 50, 50));
  EXPECT_FALSE(object->IsOutsideClip(false, 120, 120, 10, 10));
}

TEST(AnnotationGeometry, DrawTransformMirrorsThenTurns) {
  Object object = MakeObject(0, 0, 100, 100, 90, true);
  ZDBackingStore store(8, 8, true);
  ZDGraphicsContext* context = store.GetContext();
  ASSERT_NE(context, nullptr);
  RectF clip(0, 0, 50, 100);
  object->PrepareDrawTransform(context, &clip);
  // The clip turned back by -90 about (50, 50) is (0, 50, 100, 50); mirrored it stays there.
  EXPECT_NEAR(clip.X, 0, 1e-4f);
  EXPECT_NEAR(clip.Y, 50, 1e-4f);
  EXPECT_NEAR(clip.Width, 100, 1e-4f);
  EXPECT_NEAR(clip.Height, 50, 1e-4f);
  CZDMatrix matrix;
  context->GetTransform(&matrix);
  PointF corner(0, 0);
  matrix.TransformPoints(&corner, 1);
  EXPECT_NEAR(corner.X, 100, 1e-4f);
  EXPECT_NEAR(corner.Y, 100, 1e-4f);
}

TEST(AnnotationGeometry, ClickOrDragAtTheEndOfCreation) {
  platform::CManualClock clock;
  platform::SetClock(&clock);
  Object click = MakeObject(10, 10, 40, 10);
  click->MarkCreationStart();
  clock.Advance(100);
  PointF end(12, 11);
  click->EndCreateDefaultSize(PointF(10, 10), &end, 20);
  EXPECT_EQ(click->Frame(), RectF(10, 10, 20, 5));
  EXPECT_EQ(end, PointF(30, 15));

  Object slow = MakeObject(10, 10, 40, 10);
  slow->MarkCreationStart();
  clock.Advance(300);
  end = PointF(8, 12);
  slow->EndCreateDefaultSize(PointF(10, 10), &end, 20);
  EXPECT_EQ(slow->Frame(), RectF(8, 10, 2, 2));
  platform::SetClock(nullptr);
}

}  // namespace
