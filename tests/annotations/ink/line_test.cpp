// Straight lines: snapping, creation by click, direction, mirroring, bounds and the SVG form.
#include <gtest/gtest.h>

#include <cmath>

#include "annotations/annotation_factory.h"
#include "annotations/ink/annotation_line.h"
#include "platform/win/clock.h"

namespace {

// Checks the straight line kind through the annotation interface, from snapped end points to the
// SVG text it writes and reads. Objects come from the factory or the parser as raw pointers and go
// into an owning pointer that calls Release, so a test that stops early still gives them back. A
// cast to the concrete class reaches the end points; that pointer is borrowed and lasts only as
// long as its owner. Creation is driven in the order begin, continue, end, under a clock the test
// moves by hand.
struct Released {
  void operator()(IAnnotation4Base* a) const {
    if (a) a->Release();
  }
};
using Object = std::unique_ptr<IAnnotation4Base, Released>;

CoAnnotationStraightLine* Line(const Object& o) { return dynamic_cast<CoAnnotationStraightLine*>(o.get()); }
Object NewLine() { return Object(CreateAnnotationOfKind(ANNKIND_LINE, nullptr)); }

TEST(StraightLine, SnapAngles) {
  // At a height of 100 these are about 3.49 and 8.75 sideways. Without shift, 2 degrees off
  // vertical is pulled straight and 5 degrees is left alone, so the threshold lies between them.
  const double off2 = 100 * std::tan(2 * M_PI / 180), off5 = 100 * std::tan(5 * M_PI / 180);
  struct Case {
    bool shift;
    Gdiplus::PointF pointer;
    Gdiplus::PointF end;
  } cases[] = {
      {true, {100, 37}, {100, 0}},      // 110.3 degrees snaps to 90
      {true, {100, 80}, {90, 90}},      // 128.7 degrees snaps to 135
      {true, {-100, -90}, {-95, -95}},  // 312 degrees snaps to 315
      {true, {5, -100}, {0, -100}},     // near straight up
      {false, {static_cast<float>(off2), -100}, {0, -100}},
      {false, {static_cast<float>(off5), -100}, {static_cast<float>(off5), -100}},
      {false, {100, 1}, {100, 0}},
      {false, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    // With shift the pointer is projected onto the snapped direction: (100, 80) lands on the
    // diagonal at (90, 90), the mean of its coordinates, and (100, 37) keeps only its X.
    const Gdiplus::PointF end = CoAnnotationStraightLine::SnapEnd(c.shift, {0, 0}, c.pointer);
    EXPECT_NEAR(end.X, c.end.X, 1e-3) << c.pointer.X << "," << c.pointer.Y;
    EXPECT_NEAR(end.Y, c.end.Y, 1e-3) << c.pointer.X << "," << c.pointer.Y;
  }
}

TEST(StraightLine, PulledWithShiftAndClicked) {
  platform::CManualClock clock;
  platform::CClockScope scope(clock);
  Object line = NewLine();
  RECT repaint{};
  line->BeginCreate(nullptr, 0, 0, 0, 0);
  // The flag 0x4 has the effect of shift here: the pull to (100, 80) ends at (90, 90), as in the
  // snap table.
  line->ContinueCreate(nullptr, 100, 80, 0x4, 0, &repaint);
  EXPECT_EQ(repaint.left, -18);  // grown by width 3 x 6
  clock.Advance(500);
  line->EndCreate(nullptr, 100, 80, 0);
  EXPECT_FLOAT_EQ(Line(line)->End().X, 90);
  EXPECT_FLOAT_EQ(Line(line)->End().Y, 90);

  Object click = NewLine();
  click->BeginCreate(nullptr, 40, 30, 0, 0);
  // No time passes and the pointer moves by one unit, so this counts as a click and the line gets
  // a preset extent of 15 each way: 40 + 15 = 55 and 30 + 15 = 45.
  click->EndCreate(nullptr, 41, 31, 0);
  EXPECT_FLOAT_EQ(Line(click)->Start().X, 40);
  EXPECT_FLOAT_EQ(Line(click)->End().X, 55);
  EXPECT_FLOAT_EQ(Line(click)->End().Y, 45);
}

TEST(StraightLine, DirectionMirrorAndBounds) {
  Object line = NewLine();
  Line(line)->SetPoints({10, 50}, {60, 0});
  CLongProp direction(ANNPROP_LINE_DIRECTION);
  line->GetProperty(direction);
  EXPECT_EQ(direction.Value(), 3);
  line->SetRect(0, 0, 200, 100);
  EXPECT_FLOAT_EQ(Line(line)->Start().Y, 100);  // still bottom-left to top-right
  EXPECT_FLOAT_EQ(Line(line)->End().X, 200);

  // Mirroring acts at once by swapping the ends' X within the rectangle, 0 becoming 200, and
  // leaves no state behind: reading the property gives false.
  line->SetProperty(CBoolProp(ANNPROP_MIRROR_H, true));
  EXPECT_FLOAT_EQ(Line(line)->Start().X, 200);
  CBoolProp mirrored(ANNPROP_MIRROR_H);
  line->GetProperty(mirrored);
  EXPECT_FALSE(mirrored.Value());

  // Both ends carry a cap object; only the arrow adds its line width around the rectangle.
  RECT circle{}, arrow{};
  line->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, 10));
  line->SetProperty(CLineCapProp(ANNPROP_END_CAP, 18));
  line->GetBounds(&circle, false, 1);
  line->SetProperty(CLineCapProp(ANNPROP_END_CAP, 20));
  line->GetBounds(&arrow, false, 1);
  EXPECT_NEAR(arrow.left, circle.left - 10, 1);
  EXPECT_NEAR(arrow.bottom, circle.bottom + 10, 1);
}

TEST(StraightLine, SvgForm) {
  Object line = NewLine();
  Line(line)->SetPoints({1, 2}, {30, 40});
  line->SetProperty(CDashStyleProp(ANNPROP_DASH_STYLE, 2));
  std::string text;
  ASSERT_EQ(WriteAnnotationToSvgString(line.get(), &text, 0), S_OK);
  // A search that may match only at position 0 makes this a prefix test, so later attributes stay
  // free. Dash code 2 at width 3 gives "3,3".
  EXPECT_EQ(
      text.rfind("<line x1=\"1.00\" y1=\"2.00\" x2=\"30.00\" y2=\"40.00\" stroke-linecap=\"butt\" stroke=\"none\" "
                 "stroke-width=\"3\" stroke-dasharray=\"3,3\"",
                 0),
      0u)
      << text;
  IAnnotation4Base* back = nullptr;
  ASSERT_EQ(ParseAnnotationFromSvgText(text, nullptr, &back), S_OK);
  Object again(back);
  EXPECT_FLOAT_EQ(Line(again)->End().Y, 40);
  // The element has no y2, so the parse must leave the pointer null.
  EXPECT_FALSE(Object([] {
    IAnnotation4Base* o = nullptr;
    ParseAnnotationFromSvgText("<line x1=\"1\" y1=\"2\" x2=\"3\" stroke-width=\"1\"/>", nullptr, &o);
    return o;
  }()));
}

}  // namespace
