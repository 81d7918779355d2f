/*
 * Checks matrices, paths, regions and image attributes by the values and status codes they return.
 * Points are sent through a matrix, paths are turned into regions that are probed with single
 * points, and image attributes are judged by the pixels left after a picture is drawn onto a small
 * target bitmap. Each test builds its own objects, so none depends on the order in which they run.
 */
#include <gtest/gtest.h>

#include "core/zd/zd_geometry.h"
#include "zd_test_support.h"

using namespace Gdiplus;
using namespace zd_test;

namespace {

std::vector<REAL> Elements(CZDMatrix& m) {
  REAL e[6];
  m.GetElements(e);
  return std::vector<REAL>(e, e + 6);
}

TEST(ZDMatrix, RotatesAboutACentreAndCopiesIndependently) {
  CZDMatrix m;
  // The offset (10, 0) from the centre turns into (0, 10), so (20, 10) lands on (10, 20). The
  // comparison allows a small error because the sine and cosine are floating point.
  ASSERT_EQ(m.RotateAt(90, PointF(10, 10)), S_OK);
  PointF p(20, 10);
  ASSERT_EQ(m.TransformPoints(&p, 1), S_OK);
  EXPECT_NEAR(p.X, 10, 1e-5);
  EXPECT_NEAR(p.Y, 20, 1e-5);

  CZDMatrix copy(m);
  copy.Translate(5, 0);
  EXPECT_NE(Elements(copy), Elements(m));
  CZDMatrix assigned;
  assigned = m;
  EXPECT_EQ(Elements(assigned), Elements(m));

  m.Scale(3, 2);
  m.Translate(1, 1);
  ASSERT_EQ(m.Reset(), S_OK);
  EXPECT_EQ(Elements(m), (std::vector<REAL>{1, 0, 0, 1, 0, 0}));
}

TEST(ZDMatrix, ComposesInPrependOrder) {
  const REAL e[6] = {2, 0, 0, 2, 0, 0};
  CZDMatrix m(e);
  m.Translate(5, 0);  // applies before the scale
  // The origin moves to (5, 0) and is then doubled to (10, 0). Appending the translation instead
  // would give (5, 0).
  PointF p(0, 0);
  m.TransformPoints(&p, 1);
  EXPECT_EQ(p, PointF(10, 0));
  EXPECT_EQ(m.TransformPoints(&p, 0), E_FAIL);
}

TEST(ZDGraphicsPath, PolygonCountsAndFigures) {
  ZDGraphicsPath path;
  const PointF square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(path.AddPolygon(square, -1), E_INVALIDARG);
  EXPECT_EQ(path.AddPolygon(nullptr, 4), E_INVALIDARG);
  EXPECT_EQ(path.AddPolygon(square, 0), E_FAIL) << "the call is made and refuses the count";
  EXPECT_EQ(path.AddPolygon(square, 4), S_OK);
  ZDRegion region(&path);
  EXPECT_TRUE(region.IsVisiblePoint(PointF(5, 5)));
  EXPECT_FALSE(region.IsVisiblePoint(PointF(15, 5)));

  // Lines continue the open figure: three lines make one outline that fills.
  ZDGraphicsPath open;
  // The jump from (30, 0) to (30, 10) becomes a connecting edge, and filling closes (20, 10) back
  // to (20, 0). The result is a square around (25, 5).
  open.AddLine(20, 0, 30, 0);
  open.AddLine(30, 10, 20, 10);
  ZDRegion joined(&open);
  EXPECT_TRUE(joined.IsVisiblePoint(PointF(25, 5)));

  std::unique_ptr<ZDGraphicsPath> clone(new ZDGraphicsPath(path.Clone()));
  path.Reset();
  ZDRegion fromClone(clone.get());
  EXPECT_TRUE(fromClone.IsVisiblePoint(PointF(5, 5)));
}

TEST(ZDRegion, InfiniteEmptyComplementAndSetPath) {
  auto bitmap = FilledBitmap(2, 2, kWhite);
  ZDGraphicsContext context(bitmap.get());
  ZDRegion region;
  EXPECT_TRUE(region.IsVisiblePoint(PointF(-100000, 3e6f)));
  RectF bounds;
  ASSERT_EQ(region.GetBounds(&bounds, &context), S_OK);
  // An infinite region still reports a finite box, from -4194304 to 4194304 on both axes.
  EXPECT_EQ(bounds, RectF(-4194304, -4194304, 8388608, 8388608));
  EXPECT_EQ(region.GetBounds(&bounds, nullptr), E_FAIL);

  ZDGraphicsPath path;
  path.AddRectangle(RectF(0, 0, 10, 10));
  ZDRegion inner(RectF(0, 0, 5, 10));
  // The complement keeps what the path has and the region lacks: 0 to 10 less 0 to 5 leaves 5 to
  // 10, so x = 7 is inside and x = 2 is not.
  ASSERT_EQ(inner.ComplementWithPath(&path), S_OK);
  EXPECT_FALSE(inner.IsVisiblePoint(PointF(2, 5)));
  EXPECT_TRUE(inner.IsVisiblePoint(PointF(7, 5)));

  EXPECT_EQ(inner.SetPath(nullptr), E_INVALIDARG);
  EXPECT_TRUE(inner.IsVisiblePoint(PointF(7, 5))) << "the old region stays";
  EXPECT_FALSE(inner.IsEmpty(&context));
  inner.SetEmpty();
  EXPECT_TRUE(inner.IsEmpty(&context));
  // Without a context the answer is false even for an emptied region, so false alone does not
  // prove that a region has content.
  EXPECT_FALSE(inner.IsEmpty(nullptr));
}

TEST(ZDImageAttributes, ColourMatrixStartsAtZeroAndDrawsNothing) {
  auto picture = FilledBitmap(4, 4, kRed);
  auto target = FilledBitmap(4, 4, kWhite);
  ZDGraphicsContext context(target.get());
  ZDImageAttributes attributes;
  ZDColorMatrix zero;
  attributes.SetColorMatrix(&zero);
  // The refused null leaves the zero matrix in force. If it cleared the matrix, the red picture
  // would show up below.
  EXPECT_EQ(attributes.SetColorMatrix(nullptr), E_INVALIDARG);
  ASSERT_EQ(context.DrawImageRectRectI(picture.get(), RectF(0, 0, 4, 4), 0, 0, 4, 4, UnitPixel, &attributes), S_OK);
  EXPECT_EQ(Pixel(*target, 2, 2), kWhite);
}

TEST(ZDImageAttributes, ColourKeyMakesAColourRangeTransparent) {
  auto picture = FilledBitmap(4, 4, kRed);
  picture->SetPixel(0, 0, 0xFF102030);
  auto target = FilledBitmap(4, 4, kWhite);
  ZDGraphicsContext context(target.get());
  ZDImageAttributes attributes;
  // The two colours are the low and high bounds of each channel. Red 0xFF lies within 0xF0 to 0xFF
  // and vanishes, while the corner's red of 0x10 lies below and is drawn.
  ASSERT_EQ(attributes.SetColorKey(0xFFF00000, 0xFFFF0000, ColorAdjustTypeBitmap), S_OK);
  context.DrawImageRectRectI(picture.get(), RectF(0, 0, 4, 4), 0, 0, 4, 4, UnitPixel, &attributes);
  EXPECT_EQ(Pixel(*target, 2, 2), kWhite);
  EXPECT_EQ(Pixel(*target, 0, 0), 0xFF102030u);
}

TEST(ZDImageAttributes, OpacityScalesAlphaWithinItsRange) {
  struct Case {
    int transparency;
    int alpha;
  };
  // Alpha is 255 minus the transparency, once that is held to 0 to 255: 128 gives 127, and 300
  // counts as 255 and gives 0.
  for (Case c : {Case{-20, 255}, Case{0, 255}, Case{128, 127}, Case{255, 0}, Case{300, 0}}) {
    auto picture = FilledBitmap(4, 4, kRed);
    ZDBitmap target(4, 4);
    ZDGraphicsContext context(&target);
    DrawImageWithOpacity(&context, picture.get(), c.transparency, RectF(0, 0, 4, 4));
    EXPECT_NEAR(static_cast<int>(Pixel(target, 1, 1) >> 24), c.alpha, 1) << "transparency " << c.transparency;
  }
  // Passes if the call simply returns with neither context nor picture.
  DrawImageWithOpacity(nullptr, nullptr, 0, RectF(0, 0, 1, 1));
}

}  // namespace
