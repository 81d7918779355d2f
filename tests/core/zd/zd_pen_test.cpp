/*
 * Draws with pens, line caps and brushes on small in-memory bitmaps, then reads pixels back to pin
 * down geometry, colours and return codes. Most tests take the same path: FilledBitmap supplies a
 * background in a known colour, a ZDGraphicsContext draws on it, and Pixel compares exact ARGB
 * values at chosen points. Failures are checked in three forms: an HRESULT from wrapper calls, a
 * GDI+ Status from the gradient calls, and GetLastStatus on the native object where a constructor
 * has no return value.
 */
#include "core/zd/zd_pen.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <iterator>

#include "zd_test_support.h"

using namespace Gdiplus;
using namespace zd_test;

namespace {

TEST(ZDLineCap, StylesMakeTheirCaps) {
  // The values 16 and 21 sit directly outside the accepted range 17 to 20, so a shifted bound at
  // either end shows up here.
  for (int style : {0, 16, 21, 255}) EXPECT_EQ(CreateLineCap(style), nullptr) << style;
  for (int style : {17, 18, 19, 20}) {
    // CreateLineCap hands back a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<ZDCustomLineCap> cap(CreateLineCap(style));
    ASSERT_NE(cap, nullptr) << style;
    EXPECT_FLOAT_EQ(cap->GetWidthScale(), style == 20 ? 1.0f : 1.25f) << style;
  }
}

TEST(ZDLineCap, AnArrowPointsBeyondTheEndOfTheLine) {
  auto bitmap = FilledBitmap(60, 40, kWhite);
  ZDGraphicsContext context(bitmap.get());
  context.SetSmoothingMode(SmoothingModeAntiAlias);
  ZDPen pen(kBlack, 6, false);
  std::unique_ptr<ZDCustomLineCap> arrow(CreateLineCap(20));
  ASSERT_EQ(pen.SetCustomEndCap(arrow.get()), S_OK);
  context.DrawLine(&pen, 10, 20, 40, 20);
  // The line ends at x = 40, so black at x = 42 can only come from the cap.
  EXPECT_EQ(Pixel(*bitmap, 42, 20), kBlack) << "the tip lies past the end point";
  // A 6 pixel pen centred on y = 20 covers y = 17 to 23. Row 24 is outside the shaft, so black
  // there belongs to the arrow head, and the white pixel at x = 20 in the same row shows that the
  // shaft itself was not widened.
  EXPECT_EQ(Pixel(*bitmap, 38, 24), kBlack) << "the head is wider than the line";
  EXPECT_EQ(Pixel(*bitmap, 20, 24), kWhite);
  // This bounds the tip from the other side: the arrow must end less than two pen widths (12
  // pixels) past the end point.
  EXPECT_EQ(Pixel(*bitmap, 52, 20), kWhite);

  ZDPen plain(kBlack, 6, false);
  auto flat = FilledBitmap(60, 40, kWhite);
  ZDGraphicsContext flatContext(flat.get());
  flatContext.DrawLine(&plain, 10, 20, 40, 20);
  EXPECT_EQ(Pixel(*flat, 42, 20), kWhite) << "a flat end stops at the end point";
  EXPECT_EQ(pen.SetCustomStartCap(nullptr), E_INVALIDARG);
}

// The inset is measured in pen widths. With inset 2 and width 4 the line stops 8 pixels early, at
// x = 32, which leaves x = 30 black and x = 35 white.
TEST(ZDLineCap, TheBaseInsetStopsTheLineShortOfTheCap) {
  auto bitmap = FilledBitmap(60, 40, kWhite);
  ZDGraphicsContext context(bitmap.get());
  ZDGraphicsPath dot;
  // Cap paths are in pen width units around the end point. Half a unit at width 4 gives a 2 pixel
  // square from (39, 19) to (41, 21), large enough to cover the probed pixel (40, 20) and small
  // enough to leave the inset gap open.
  dot.AddRectangle(RectF(-0.25f, -0.25f, 0.5f, 0.5f));
  ZDCustomLineCap cap(&dot, nullptr, LineCapFlat, 2);
  ZDPen pen(kBlack, 4, false);
  ASSERT_EQ(pen.SetCustomEndCap(&cap), S_OK);
  context.DrawLine(&pen, 10, 20, 40, 20);
  EXPECT_EQ(Pixel(*bitmap, 30, 20), kBlack);
  EXPECT_EQ(Pixel(*bitmap, 35, 20), kWhite) << "two widths left out before the cap";
  EXPECT_EQ(Pixel(*bitmap, 40, 20), kBlack) << "the cap at the end point";
  // A cap needs a fill path or a stroke path. With neither, the native object is still created but
  // reports InvalidParameter.
  EXPECT_EQ(ZDCustomLineCap(nullptr, nullptr, LineCapFlat, 0).GetNativeCap()->GetLastStatus(), InvalidParameter);
}

TEST(ZDPen, DashesLeaveGapsScaledByTheWidth) {
  auto bitmap = FilledBitmap(80, 10, kWhite);
  ZDGraphicsContext context(bitmap.get());
  ZDPen pen(kBlack, 2, false);
  ASSERT_EQ(pen.SetDashStyle(DashStyleDash), S_OK);
  context.DrawLine(&pen, 0, 5, 80, 5);
  // Dashes of 3 widths and gaps of 1: black for 6 pixels, white for 2.
  EXPECT_EQ(Pixel(*bitmap, 2, 5), kBlack);
  // The pattern repeats every 8 pixels from x = 0: x = 7 falls in the first gap (6 to 8) and x =
  // 10 in the second dash (8 to 14).
  EXPECT_EQ(Pixel(*bitmap, 7, 5), kWhite);
  EXPECT_EQ(Pixel(*bitmap, 10, 5), kBlack);
  EXPECT_EQ(pen.SetDashStyle(static_cast<DashStyle>(9)), E_FAIL);
}

// A null result means that the pen has no brush it can hand out, so callers must check before
// using it.
TEST(ZDPen, GetBrushCopiesSolidAndTextureFillsOnly) {
  ZDHatchBrush hatch(HatchStyleForwardDiagonal, kBlack, kWhite);
  ZDPen hatched(&hatch, 1, false);
  EXPECT_EQ(hatched.GetBrush(), nullptr);

  std::unique_ptr<ZDBrush> brush;
  {
    ZDPen pen(kRed, 2, false);
    // The brush is taken inside the scope and used after the pen is destroyed, which proves that
    // it is independent of the pen and owned by the caller.
    brush.reset(pen.GetBrush());
  }
  ASSERT_NE(dynamic_cast<ZDSolidBrush*>(brush.get()), nullptr);
  auto bitmap = FilledBitmap(4, 4, kWhite);
  ZDGraphicsContext context(bitmap.get());
  context.FillRectangleI(brush.get(), 0, 0, 4, 4);
  EXPECT_EQ(Pixel(*bitmap, 1, 1), kRed);
  // The cast picks the constructor that takes a brush, since a bare nullptr would not name the
  // pointer type. A pen built on no brush has none to copy.
  EXPECT_EQ(ZDPen(static_cast<ZDBrush*>(nullptr), 1, false).GetBrush(), nullptr);
}

TEST(ZDBrush, SolidColourChangesAndRefusedTransforms) {
  ZDSolidBrush brush(kRed);
  EXPECT_EQ(brush.TranslateTransform(3, 3), E_FAIL);
  auto bitmap = FilledBitmap(4, 4, kWhite);
  ZDGraphicsContext context(bitmap.get());
  context.FillRectangleI(&brush, 0, 0, 2, 2);
  EXPECT_EQ(Pixel(*bitmap, 1, 1), kRed);
  // The same brush object is filled with again, so the new colour has to reach the native brush
  // and not just a stored value.
  ASSERT_EQ(brush.SetColor(kBlue), S_OK);
  context.FillRectangleI(&brush, 0, 0, 2, 2);
  EXPECT_EQ(Pixel(*bitmap, 1, 1), kBlue);
  ZDHatchBrush hatch(0, kBlack, kWhite);
  // Only the call's refusal is checked here: a hatch has two colours, and SetColor answers E_FAIL
  // for it.
  EXPECT_EQ(hatch.SetColor(kRed), E_FAIL);
}

TEST(ZDBrush, ForwardDiagonalHatchIsAlignedToPixels) {
  auto bitmap = FilledBitmap(16, 16, kRed);
  ZDGraphicsContext context(bitmap.get());
  context.TranslateTransform(3.3f, 1.7f);  // the pattern stays on the device grid
  ZDHatchBrush hatch(HatchStyleForwardDiagonal, kBlack, kWhite);
  // The oversized rectangle still covers the whole 16 by 16 bitmap after the shift: it spans about
  // -1.7 to 28.3 across and -3.3 to 26.7 down.
  context.FillRectangleI(&hatch, -5, -5, 30, 30);
  // If the pattern moved with the context's translation, the black diagonal would leave the pixels
  // where x equals y.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Pixel(*bitmap, i, i), kBlack) << i;
  EXPECT_EQ(Pixel(*bitmap, 1, 0), kWhite);
  // The tile is 8 pixels wide, so the corner pixel (0, 0) repeats at (8, 0).
  EXPECT_EQ(Pixel(*bitmap, 8, 0), kBlack);
  // Valid styles run from 0 to 52, which makes 53 the first one refused.
  EXPECT_EQ(ZDHatchBrush(53, kBlack, kWhite).GetNativeBrush()->GetLastStatus(), InvalidParameter);
}

TEST(ZDBrush, EveryHatchStyleIsAnEightPixelTileOnTheDeviceGrid) {
  // Per style: the foreground pixels of one tile, one pixel that is foreground, one that is not.
  struct Case {
    int style;
    // Counted over one 8 by 8 tile, so the background takes the other 64 - count pixels.
    int count;
    QPoint on, off;
  };
  const Case cases[] = {
      {HatchStyleHorizontal, 8, {3, 0}, {3, 1}},
      {HatchStyleVertical, 8, {0, 5}, {1, 5}},
      {HatchStyleForwardDiagonal, 8, {5, 5}, {5, 4}},
      {HatchStyleBackwardDiagonal, 8, {2, 5}, {5, 5}},
      {HatchStyleCross, 15, {0, 6}, {3, 3}},
      {HatchStyleDiagonalCross, 16, {6, 1}, {0, 4}},
      {HatchStyle05Percent, 3, {0, 0}, {1, 0}},
      {HatchStyle10Percent, 6, {4, 4}, {1, 1}},
      {HatchStyle20Percent, 13, {2, 2}, {1, 0}},
      {HatchStyle25Percent, 16, {2, 2}, {1, 0}},
      {HatchStyle30Percent, 19, {1, 1}, {1, 0}},
      {HatchStyle40Percent, 26, {5, 1}, {1, 0}},
      {HatchStyle50Percent, 32, {1, 1}, {1, 0}},
      {HatchStyle60Percent, 38, {1, 0}, {0, 1}},
      {HatchStyle70Percent, 45, {3, 0}, {0, 1}},
      {HatchStyle75Percent, 48, {7, 3}, {0, 1}},
      {HatchStyle80Percent, 51, {0, 1}, {0, 3}},
      {HatchStyle90Percent, 58, {3, 6}, {0, 7}},
      {HatchStyleLightDownwardDiagonal, 16, {4, 0}, {1, 0}},
      {HatchStyleLightUpwardDiagonal, 16, {3, 0}, {2, 0}},
      {HatchStyleDarkDownwardDiagonal, 32, {1, 0}, {2, 0}},
      {HatchStyleDarkUpwardDiagonal, 32, {6, 0}, {5, 0}},
      {HatchStyleWideDownwardDiagonal, 24, {2, 0}, {3, 0}},
      {HatchStyleWideUpwardDiagonal, 24, {5, 0}, {4, 0}},
      {HatchStyleLightVertical, 16, {4, 3}, {2, 3}},
      {HatchStyleLightHorizontal, 16, {3, 4}, {3, 2}},
      {HatchStyleNarrowVertical, 32, {6, 1}, {5, 1}},
      {HatchStyleNarrowHorizontal, 32, {1, 6}, {1, 5}},
      {HatchStyleDarkVertical, 32, {5, 2}, {6, 2}},
      {HatchStyleDarkHorizontal, 32, {2, 5}, {2, 6}},
      {HatchStyleDashedDownwardDiagonal, 8, {3, 3}, {7, 7}},
      {HatchStyleDashedUpwardDiagonal, 8, {7, 0}, {0, 7}},
      {HatchStyleDashedHorizontal, 8, {2, 0}, {6, 0}},
      {HatchStyleDashedVertical, 8, {0, 2}, {0, 6}},
      {HatchStyleSmallConfetti, 8, {1, 0}, {0, 0}},
      {HatchStyleLargeConfetti, 16, {1, 1}, {3, 3}},
      {HatchStyleZigZag, 16, {3, 3}, {3, 0}},
      {HatchStyleWave, 16, {3, 2}, {3, 3}},
      {HatchStyleDiagonalBrick, 11, {4, 5}, {5, 4}},
      {HatchStyleHorizontalBrick, 22, {4, 6}, {0, 6}},
      {HatchStyleWeave, 16, {2, 1}, {2, 0}},
      {HatchStylePlaid, 16, {1, 1}, {4, 4}},
      {HatchStyleDivot, 6, {3, 2}, {3, 1}},
      {HatchStyleDottedGrid, 7, {4, 0}, {3, 0}},
      {HatchStyleDottedDiamond, 6, {6, 2}, {1, 1}},
      {HatchStyleShingle, 8, {5, 2}, {5, 0}},
      {HatchStyleTrellis, 16, {3, 2}, {1, 2}},
      {HatchStyleSphere, 41, {0, 0}, {2, 2}},
      {HatchStyleSmallGrid, 28, {4, 6}, {5, 6}},
      {HatchStyleSmallCheckerBoard, 32, {1, 1}, {0, 1}},
      {HatchStyleLargeCheckerBoard, 32, {5, 5}, {5, 3}},
      {HatchStyleOutlinedDiamond, 14, {4, 4}, {4, 3}},
      {HatchStyleSolidDiamond, 24, {3, 1}, {0, 0}},
  };
  // Ties the table to the enum: a style added without a row here stops the test before the loop.
  ASSERT_EQ(std::size(cases), static_cast<size_t>(HatchStyleTotal));
  for (const Case& c : cases) {
    // Red is neither hatch colour, so a pixel the fill missed is counted as neither black nor
    // white and breaks the totals below.
    auto bitmap = FilledBitmap(16, 16, kRed);
    ZDGraphicsContext context(bitmap.get());
    context.TranslateTransform(3.3f, 1.7f);  // the tiles stay on the device grid
    ZDHatchBrush hatch(c.style, kBlack, kWhite);
    ASSERT_EQ(hatch.GetNativeBrush()->GetLastStatus(), Ok) << c.style;
    ASSERT_EQ(context.FillRectangleI(&hatch, -5, -5, 30, 30), S_OK) << c.style;
    const QImage pixels = Pixels(*bitmap);
    // The bitmap holds four whole tiles. HatchStyleCross, with 15 foreground pixels, must give 60
    // black and 196 white, together all 256 pixels, which also rules out blended edge colours.
    EXPECT_EQ(CountColor(pixels, kBlack), 4 * c.count) << c.style;
    EXPECT_EQ(CountColor(pixels, kWhite), 4 * (64 - c.count)) << c.style;
    // The counts alone would accept a shifted or mirrored tile. Probing both pixels in each of the
    // four tiles fixes the position and the 8 pixel period.
    for (const QPoint tile : {QPoint(0, 0), QPoint(8, 0), QPoint(0, 8), QPoint(8, 8)}) {
      EXPECT_EQ(Pixel(*bitmap, tile.x() + c.on.x(), tile.y() + c.on.y()), kBlack) << c.style;
      EXPECT_EQ(Pixel(*bitmap, tile.x() + c.off.x(), tile.y() + c.off.y()), kWhite) << c.style;
    }
  }
  EXPECT_EQ(ZDHatchBrush(-1, kBlack, kWhite).GetNativeBrush()->GetLastStatus(), InvalidParameter);
}

TEST(ZDBrush, TextureKeepsItsImageAgainstForeignNativeBrushes) {
  auto tile = FilledBitmap(2, 2, kBlue);
  ZDTextureBrush texture(tile.get(), WrapModeTile);
  ZDSolidBrush solid(kRed);
  ZDNativeBrush foreign(*solid.GetNativeBrush());
  // A texture brush refuses a native brush of another kind by returning null, and the fill below
  // shows that it still paints its own image.
  EXPECT_EQ(texture.SetNativeBrush(&foreign), nullptr);
  // Transforms succeed on a texture, whereas the solid brush above answers E_FAIL.
  ASSERT_EQ(texture.TranslateTransform(1, 1), S_OK);
  auto bitmap = FilledBitmap(6, 6, kWhite);
  ZDGraphicsContext context(bitmap.get());
  context.FillRectangleI(&texture, 0, 0, 6, 6);
  EXPECT_EQ(Pixel(*bitmap, 3, 3), kBlue);
  EXPECT_EQ(texture.ResetTransform(), S_OK);
}

// These methods return GDI+ Status values, not HRESULTs, so callers must compare them with Ok and
// not test them with FAILED.
TEST(ZDBrush, LinearGradientBlendsAnswerStatusNumbers) {
  ZDLinearGradientBrush gradient(RectF(0, 0, 100, 10), kBlack, kWhite, LinearGradientModeHorizontal);
  // The focus is a fraction of the gradient's length from 0 to 1, so both 1.5 and -0.1 are
  // refused.
  EXPECT_EQ(gradient.SetSigmaBlend(1.5f, 1), InvalidParameter);
  EXPECT_EQ(gradient.SetSigmaBlend(0.5f, 1), Ok);
  EXPECT_EQ(gradient.SetLinearBlend(-0.1f, 1), InvalidParameter);
  const REAL factors[] = {0, 1}, positions[] = {0, 1};
  // This replaces the sigma blend accepted above, which peaks in the middle and would leave the
  // right end dark. The plain ramp from 0 to 1 puts x = 5 at about 14 of 255 and x = 94 at about
  // 241, inside the limits checked below.
  EXPECT_EQ(gradient.SetBlend(factors, positions, 2), Ok);
  EXPECT_EQ(gradient.RotateTransform(0, MatrixOrderAppend), Ok);
  auto bitmap = FilledBitmap(100, 10, kRed);
  ZDGraphicsContext context(bitmap.get());
  context.FillRectangleI(&gradient, 0, 0, 100, 10);
  EXPECT_LT(Pixel(*bitmap, 5, 5) & 0xFF, 0x20u);
  EXPECT_GT(Pixel(*bitmap, 94, 5) & 0xFF, 0xE0u);
}

}  // namespace
