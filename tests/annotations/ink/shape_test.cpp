// Shapes: reading the element kinds, hit codes, the text area, hatch colours and creation.
#include <gtest/gtest.h>

#include "annotations/annotation_factory.h"
#include "annotations/ink/annotation_shape.h"
#include "annotations/ink/ink_test_support.h"
#include "fakes/recording_graphics_context.h"

namespace {

// Checks the shape kind mostly by parsing small SVG elements and asking the resulting object for
// its geometry, hits, text area and drawing. The parse gives an owning pointer that is null when
// an element is refused, so both acceptance and refusal are tested through it. Calls on the common
// interface cover most checks, while the cast here reaches the sub-paths and gives a borrowed
// pointer. Drawing goes to a recording context whose calls are searched as text, and one shape is
// made by a click instead of by parsing.
CoAnnotationShape* Shape(const Object& o) { return dynamic_cast<CoAnnotationShape*>(o.get()); }

// Covers rect, path, polygon and ellipse, then elements that must give null. Single numbers may be
// fine while an edge is not: an ellipse with cx and rx of 3e38 has its right edge at 6e38, above
// the largest float of about 3.4e38.
TEST(Shape, ReadsEveryElementKind) {
  Object rect = Parse("<rect x=\"5\" y=\"5\" width=\"0\" height=\"10\" stroke-width=\"2\" stroke=\"#000000\"/>");
  ASSERT_TRUE(rect);
  float l, t, r, b;
  rect->GetRect(&l, &t, &r, &b);
  EXPECT_FLOAT_EQ(r - l, 1);  // a width of 0 becomes one unit

  Object path = Parse("<path d=\"M0 0 L10 0 L10 10 z\" stroke-width=\"1\"/>");
  ASSERT_TRUE(path);
  ASSERT_EQ(Shape(path)->SubPathCount(), 1u);
  // The closing z adds no point of its own, so the three corners are all there is.
  EXPECT_EQ(Shape(path)->SubPathPoints(0).size(), 3u);

  // With a fill but no stroke, the line colour reads back as the fill colour and the width as 0,
  // even though the element says 3.
  Object fillOnly = Parse("<polygon points=\"0,0 10,0 10,10 0,10\" fill=\"#00ff00\" stroke-width=\"3\"/>");
  ASSERT_TRUE(fillOnly);
  CColorProp stroke(ANNPROP_COLOR);
  fillOnly->GetProperty(stroke);
  EXPECT_EQ(stroke.Value(), 0x00FF00);
  CLongProp width(ANNPROP_LINE_WIDTH);
  fillOnly->GetProperty(width);
  EXPECT_EQ(width.Value(), 0);

  // Elements that make no object: malformed numbers, a missing radius, nothing to draw.
  for (const char* element :
       {"<path d=\"M0 0 Lx 3\" stroke-width=\"1\"/>", "<polygon points=\"0,0 1,q\" stroke-width=\"1\"/>",
        "<ellipse cx=\"1\" cy=\"1\" rx=\"1\" stroke-width=\"1\"/>", "<polygon points=\"\" stroke-width=\"1\"/>",
        "<polygon points=\"#0 7\" stroke-width=\"1\"/>", "<path d=\"\" stroke-width=\"1\"/>",
        // Coordinates whose edges would not be finite.
        "<rect x=\"0\" y=\"0\" width=\"2.8e37\" height=\"1\" stroke-width=\"1\"/>",
        "<ellipse cx=\"3e38\" cy=\"1\" rx=\"3e38\" ry=\"1\" stroke-width=\"1\"/>"})
    EXPECT_FALSE(Parse(element)) << element;
}

// Two sub-paths must survive writing and reading as two, in order, in a single "d" attribute with
// one closing z at the end.
TEST(Shape, PolygonsWriteAndReadBack) {
  Object two = Parse("<path d=\"M0 0 L10 0 L10 10 M20 20 L30 20 L30 30 z\" stroke-width=\"1\" stroke=\"#000000\"/>");
  ASSERT_TRUE(two);
  std::string text;
  ASSERT_EQ(WriteAnnotationToSvgString(two.get(), &text, 0), S_OK);
  EXPECT_NE(text.find("d=\"M0.00 0.00 L10.00 0.00 L10.00 10.00 M20.00 20.00 L30.00 20.00 L30.00 30.00 z\""),
            std::string::npos)
      << text;
  // Parsing the text just written proves that the writer's output is acceptable to the reader.
  Object back = Parse(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(Shape(back)->SubPathCount(), 2u);

  // Far coordinates are written as the numbers they are, not as overflowed products.
  for (const char* farText : {R"(<polygon points="0,0 40,0 20,3.7e27" stroke-width="1"/>)",
                              R"(<path d="M0 0 L100 8.8e31 L20 0 z" stroke-width="1" stroke="#000000"/>)"}) {
    Object far = Parse(farText);
    ASSERT_TRUE(far) << farText;
    // The string is reused from above, so the search below relies on the writer replacing or
    // adding to it; either way an overflowed coordinate would show up as "inf".
    ASSERT_EQ(WriteAnnotationToSvgString(far.get(), &text, 0), S_OK);
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    EXPECT_TRUE(Parse(text)) << text;
  }
}

TEST(Shape, HitCodes) {
  Object hollowEllipse = Parse(
      "<ellipse cx=\"50\" cy=\"50\" rx=\"50\" ry=\"50\" stroke-width=\"2\" stroke=\"#000000\" "
      "fill=\"none\"/>");
  Object filledEllipse = Parse(
      "<ellipse cx=\"50\" cy=\"50\" rx=\"50\" ry=\"50\" stroke-width=\"2\" stroke=\"#000000\" "
      "fill=\"#ff0000\"/>");
  Object hollowSquare = Parse(
      "<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" stroke-width=\"2\" "
      "stroke=\"#000000\" fill=\"none\"/>");
  Object filledSquare = Parse(
      "<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" stroke-width=\"2\" "
      "stroke=\"#000000\" fill=\"#ff0000\"/>");
  // The table below takes raw pointers from these objects, so all four must exist before it is
  // built, and they must outlive it.
  ASSERT_TRUE(hollowEllipse && filledEllipse && hollowSquare && filledSquare);
  struct Case {
    IAnnotation4Base* shape;
    float x, y;
    DWORD flags;
    LONG hit;
  } cases[] = {
      {hollowEllipse.get(), 50, 50, 10, HIT_INTERIOR}, {hollowEllipse.get(), 1, 50, 10, HIT_BODY},
      {filledEllipse.get(), 50, 50, 10, HIT_BODY},     {hollowSquare.get(), 50, 50, 10, HIT_INTERIOR},
      {hollowSquare.get(), 1, 50, 10, HIT_BODY},       {filledSquare.get(), 50, 50, 10, HIT_BODY},
      {hollowSquare.get(), 300, 300, 10, HIT_NONE},
  };
  // The centre tells hollow from filled: HIT_INTERIOR without a fill, HIT_BODY with one. At x = 1
  // the point is on the left outline, so a hollow shape reports its body there too, and (300, 300)
  // is well outside.
  for (const Case& c : cases) EXPECT_EQ(c.shape->HitTestBody(c.x, c.y, 1, c.flags), c.hit) << c.x << "," << c.y;
}

TEST(Shape, TextArea) {
  Object square = Parse("<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" stroke-width=\"2\" stroke=\"#000000\"/>");
  Gdiplus::RectF area;
  ASSERT_EQ(ComputeShapeTextArea(square.get(), &area), S_OK);
  // The area is given in fractions of the shape's frame, not in units: a square 100 wide yields a
  // width between 0.7 and 1, centred near 0.5.
  EXPECT_GT(area.Width, 0.7f);
  EXPECT_LT(area.Width, 1.0f);
  EXPECT_NEAR(area.X + area.Width / 2, 0.5f, 0.02f);
  // The corner at (50, 40) dips into the outline and makes it concave. For this polygon the area
  // spans the full width of the frame, from 0 to 1.
  Object vee = Parse("<polygon points=\"0,0 50,40 100,0 50,100\" stroke-width=\"2\" stroke=\"#000000\"/>");
  ASSERT_TRUE(vee);
  ASSERT_EQ(ComputeShapeTextArea(vee.get(), &area), S_OK);
  EXPECT_FLOAT_EQ(area.X, 0);
  EXPECT_FLOAT_EQ(area.Width, 1);
}

TEST(Shape, HatchAndClick) {
  Object square = Parse(
      "<rect x=\"0\" y=\"0\" width=\"40\" height=\"40\" stroke-width=\"2\" stroke=\"#ff0000\" "
      "fill=\"#000000\"/>");
  square->SetProperty(CBoolProp(ANNPROP_HATCH_ON, false));
  CRecordingGraphicsContext context(64, 64);
  square->Draw(&context, 0, 0, 64, 64, false, 1);
  bool hatched = false;
  // One matching call among all the recorded ones is enough. The search stops after the first
  // argument, so the colours and the rest of the call are not checked here.
  for (const std::string& call : context.Calls()) hatched |= call.find("hatch(2") != std::string::npos;
  EXPECT_TRUE(hatched);

  Object click(CreateAnnotationOfKind(ANNKIND_SHAPE, nullptr));
  click->BeginCreate(nullptr, 10, 10, 0, 0);
  // Press and release at the same point would leave an empty frame; the shape gets a preset width
  // of 20 instead.
  click->EndCreate(nullptr, 10, 10, 0);
  float l, t, r, b;
  click->GetRect(&l, &t, &r, &b);
  EXPECT_FLOAT_EQ(r - l, 20);

  // The point (20, 20) is inside the filled 40 by 40 square, so the click reports the body and
  // turns the reveal state on.
  EXPECT_EQ(square->ToggleOnClick(20, 20), HIT_BODY);
  CBoolProp reveal(ANNPROP_SHAPE_REVEAL_STATE);
  square->GetProperty(reveal);
  EXPECT_TRUE(reveal.Value());
}

}  // namespace
