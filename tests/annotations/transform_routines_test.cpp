// Reading transforms, snapping angles and turning points.
#include "annotations/transform_routines.h"

#include <gtest/gtest.h>

#include "core/xml/xml_reader.h"

namespace {

// Checks the angle and mirror flags read from a transform attribute, the snapping of angles to
// quarter turns, and the turning of points about a centre. The first two run through tables of
// input and expected output, and the element or angle that failed is added to the message. Turned
// points are compared with a small tolerance.
TEST(TransformRoutines, ParseTransformAttribute) {
  struct Case {
    const char* element;
    HRESULT result;
    float angle;
    bool mirrorX, mirrorY;
  };
  // A mirror needs a factor of exactly -1, so -2 sets no flag, and an angle counts only when a
  // comma follows it. A missing attribute, an empty one and one of blanks give three different
  // outcomes.
  const Case cases[] = {
      {R"x(<g transform="rotate(45.5,10,10)"/>)x", S_OK, 45.5f, false, false},
      {R"x(<g transform="rotate(30.00,100.00,50.00)scale(-1,1)translate(-200,0)"/>)x", S_OK, 30, true, false},
      {R"x(<g transform="scale(1,-1)"/>)x", S_OK, 0, false, true},
      {R"x(<g transform="scale(-1,-1)"/>)x", S_OK, 0, true, true},
      {R"x(<g transform="scale(-2,1)"/>)x", S_OK, 0, false, false},
      {R"x(<g transform="rotate(30)"/>)x", S_OK, 0, false, false},  // no comma after the angle
      {R"x(<g transform="translate(5,5) rotate(-12.25, 0, 0)"/>)x", S_OK, -12.25f, false, false},
      {R"x(<g transform="   "/>)x", S_OK, 0, false, false},
      {R"x(<g transform=""/>)x", E_FAIL, 0, false, false},
      {R"x(<g/>)x", E_INVALIDARG, 0, false, false},
  };
  for (const Case& c : cases) {
    TiXmlDocument document;
    ASSERT_EQ(ParseXmlString(document, c.element), S_OK);
    // The outputs start with values that differ from the expected ones, so the function must reset
    // them even when it fails.
    float angle = 99;
    bool mirrorX = true, mirrorY = true;
    EXPECT_EQ(ParseTransformAttribute(GetXmlRootElement(&document), "transform", &angle, &mirrorX, &mirrorY), c.result)
        << c.element;
    EXPECT_EQ(angle, c.angle) << c.element;
    EXPECT_EQ(mirrorX, c.mirrorX) << c.element;
    EXPECT_EQ(mirrorY, c.mirrorY) << c.element;
  }
}

TEST(TransformRoutines, NormalizeSnapAngle) {
  struct Case {
    float angle, expected;
  };
  // Angles are first brought into 0 to 360 (725 becomes 5, -90 becomes 270). They then snap from 2
  // degrees below a quarter turn, inclusive, to 3 above it, exclusive: 88 and 92.9 give 90, while
  // 87.9 and 93 stay.
  const Case cases[] = {
      {-1, 0},  {0, 0},     {2.9f, 0},     {3, 3},     {87.9f, 87.9f}, {88, 90},   {92.9f, 90},
      {93, 93}, {178, 180}, {182.9f, 180}, {268, 270}, {272.9f, 270},  {273, 273}, {357, 357},
      {358, 0}, {360, 0},   {725, 5},      {-90, 270}, {45.5f, 45.5f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(NormalizeSnapAngle(c.angle), c.expected) << c.angle;
}

TEST(TransformRoutines, RotatingPointsTurnsClockwiseOnScreen) {
  // The point lies 10 to the right of the centre. With y growing downwards, a quarter turn
  // clockwise puts it 10 below, at (10, 20).
  Gdiplus::PointF point(20, 10);
  RotatePointAboutCentre(&point, Gdiplus::PointF(10, 10), 90);
  EXPECT_NEAR(point.X, 10, 1e-5f);
  EXPECT_NEAR(point.Y, 20, 1e-5f);
  Gdiplus::PointF corners[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  // The angle comes before the centre here, the other way round from the single-point function.
  // Half a turn about (1, 1) swaps opposite corners.
  RotateCornersAboutCentre(corners, 180, Gdiplus::PointF(1, 1));
  EXPECT_NEAR(corners[0].X, 2, 1e-5f);
  EXPECT_NEAR(corners[2].Y, 0, 1e-5f);
}

}  // namespace
