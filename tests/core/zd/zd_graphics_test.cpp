/*
 * Draws into small surfaces through a graphics context and reads the pixels back, to fix exactly
 * which ones a fill, stroke or clip may touch. A pen goes either through ordinary painting or
 * through GDI, where widths are whole pixels and its colour is ANDed with what is there, and
 * several tests differ mainly in that flag. Other tests follow the context's state through
 * transforms, save and restore, clips and failed calls. The bitmap or device context under a
 * context belongs to the test and outlives it.
 */
#include "core/zd/zd_graphics.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "fakes/memory_dc.h"
#include "zd_test_support.h"

using namespace Gdiplus;
using namespace zd_test;

namespace {

TEST(ZDGraphics, FillsASolidInteriorAndLeavesTheRest) {
  auto bitmap = FilledBitmap(40, 40, kWhite);
  ZDGraphicsContext context(bitmap.get());
  ZDSolidBrush brush(kRed);
  ASSERT_EQ(context.FillRectangle(&brush, 10, 10, 20, 20), S_OK);
  // A fill from 10 with a width of 20 covers pixels 10 to 29, so pixel 30 stays white and the
  // count is 20 x 20 = 400.
  EXPECT_EQ(Pixel(*bitmap, 10, 10), kRed);
  EXPECT_EQ(Pixel(*bitmap, 29, 29), kRed);
  EXPECT_EQ(Pixel(*bitmap, 20, 20), kRed);
  EXPECT_EQ(Pixel(*bitmap, 9, 20), kWhite);
  EXPECT_EQ(Pixel(*bitmap, 30, 20), kWhite);
  EXPECT_EQ(CountColor(Pixels(*bitmap), kRed), 400);
}

TEST(ZDGraphics, OnePixelLinesAtWholeCoordinatesAreCrispWithAntialiasing) {
  auto bitmap = FilledBitmap(20, 20, kWhite);
  ZDGraphicsContext context(bitmap.get());
  context.SetSmoothingMode(SmoothingModeAntiAlias);
  ZDPen pen(kBlack, 1, false);
  // The line has to be centred on the pixels of row 10. If y = 10 meant the edge between two rows,
  // antialiasing would spread half of the line into row 9 and leave both rows grey.
  context.DrawLine(&pen, 2, 10, 17, 10);
  EXPECT_EQ(Pixel(*bitmap, 8, 10), kBlack);
  EXPECT_EQ(Pixel(*bitmap, 8, 9), kWhite);
  EXPECT_EQ(Pixel(*bitmap, 8, 11), kWhite);
}

TEST(ZDGraphics, WorldTransformsComposeInPrependOrder) {
  auto bitmap = FilledBitmap(60, 60, kWhite);
  ZDGraphicsContext context(bitmap.get());
  context.TranslateTransform(20, 0);
  context.ScaleTransform(2, 2);  // applies first: (5, 5) -> (10, 10) -> (30, 10)
  ZDSolidBrush brush(kRed);
  context.FillRectangle(&brush, 5, 5, 1, 1);
  // The unit square grows to 2 x 2 pixels at (30, 10), so it covers columns 30 and 31 and rows 10
  // and 11.
  EXPECT_EQ(Pixel(*bitmap, 30, 10), kRed);
  EXPECT_EQ(Pixel(*bitmap, 31, 11), kRed);
  EXPECT_EQ(Pixel(*bitmap, 32, 12), kWhite);
  CZDMatrix matrix;
  ASSERT_EQ(context.GetTransform(&matrix), S_OK);
  REAL e[6];
  matrix.GetElements(e);
  EXPECT_FLOAT_EQ(e[0], 2);
  // The offset stays 20 because the later scale is applied before it. Appending the scale would
  // have doubled the offset to 40.
  EXPECT_FLOAT_EQ(e[4], 20);
  EXPECT_EQ(context.ScaleTransform(0, 1), E_FAIL) << "a transform that cannot be inverted";
  EXPECT_EQ(context.GetLastStatus(), InvalidParameter);
}

TEST(ZDGraphics, MaskPenAndsThePenColourIntoWhatLiesBeneath) {
  auto bitmap = FilledBitmap(40, 40, 0xFF00FFFF);  // cyan
  ZDGraphicsContext context(bitmap.get());
  context.SetSmoothingMode(SmoothingModeAntiAlias);
  ZDPen highlighter(0xFFFFFF00, 5, true);  // yellow, through GDI
  // Each channel is ANDed separately: 00FFFF with FFFF00 leaves 00FF00. A width of 5 centred on
  // row 20 covers rows 18 to 22, so rows 17 and 23 must still be pure cyan.
  ASSERT_EQ(context.DrawLine(&highlighter, 5, 20, 35, 20), S_OK);
  EXPECT_EQ(Pixel(*bitmap, 20, 20), 0xFF00FF00u) << "cyan AND yellow is green";
  EXPECT_EQ(Pixel(*bitmap, 20, 18), 0xFF00FF00u);
  EXPECT_EQ(Pixel(*bitmap, 20, 22), 0xFF00FF00u);
  EXPECT_EQ(Pixel(*bitmap, 20, 23), 0xFF00FFFFu) << "five whole pixels wide, no antialiased fringe";
  EXPECT_EQ(Pixel(*bitmap, 20, 17), 0xFF00FFFFu);
}

TEST(ZDGraphics, GdiPenWidthsAreWholePixelsOfAtLeastOne) {
  struct Case {
    REAL width;
    int rows;
  };
  // The fraction is cut off, not rounded: 3.7 gives 3 rows. 0.4 would give 0 and is raised to 1.
  for (Case c : {Case{0.4f, 1}, Case{3.7f, 3}}) {
    auto bitmap = FilledBitmap(40, 40, kWhite);
    ZDGraphicsContext context(bitmap.get());
    ZDPen pen(kBlack, c.width, true);
    context.DrawLine(&pen, 5, 20, 35, 20);
    int rows = 0;
    // Counts the black rows in column 20, which is far enough from the ends at 5 and 35 for the
    // caps to play no part.
    for (int y = 0; y < 40; ++y) rows += Pixel(*bitmap, 20, y) == kBlack;
    EXPECT_EQ(rows, c.rows) << "width " << c.width;
  }
}

TEST(ZDGraphics, SettingTheGdiFlagLaterSendsThePenThroughGdi) {
  auto bitmap = FilledBitmap(40, 40, 0xFF00FFFF);
  ZDGraphicsContext context(bitmap.get());
  ZDPen pen(0xFFFFFF00, 3, false);
  // Green here shows that the route is chosen from the pen's current flag and not from the value
  // given to its constructor.
  pen.SetGdiPenMode(true);
  context.DrawLine(&pen, 5, 20, 35, 20);
  EXPECT_EQ(Pixel(*bitmap, 20, 20), 0xFF00FF00u);
}

TEST(ZDGraphics, DrawPathIgnoresTheGdiFlag) {
  auto bitmap = FilledBitmap(40, 40, 0xFF00FFFF);
  ZDGraphicsContext context(bitmap.get());
  ZDPen pen(0xFFFFFF00, 3, true);
  ZDGraphicsPath path;
  // The same kind of stroke drawn with DrawLine would come out green on cyan. As a path it comes
  // out yellow, so the flag matters for some calls and not for others.
  path.AddLine(5, 20, 35, 20);
  ASSERT_EQ(context.DrawPath(&pen, &path), S_OK);
  EXPECT_EQ(Pixel(*bitmap, 20, 20), 0xFFFFFF00u) << "painted over, not masked";
}

TEST(ZDGraphics, GdiPolygonLeavesTheCallersPointsAlone) {
  auto bitmap = FilledBitmap(40, 40, kWhite);
  ZDGraphicsContext context(bitmap.get());
  context.ScaleTransform(2, 2);
  ZDPen pen(kBlack, 1, true);
  const PointF points[] = {{2, 2}, {15, 2}, {15, 15}};
  // The top edge from (2, 2) to (15, 2) is drawn from (4, 4) to (30, 4), which passes through (20,
  // 4). The mapping must work on a copy, because callers may use their array again.
  ASSERT_EQ(context.DrawPolygon(&pen, points, 3), S_OK);
  EXPECT_EQ(points[1], PointF(15, 2));
  EXPECT_EQ(Pixel(*bitmap, 20, 4), kBlack) << "drawn at the mapped coordinates";
}

TEST(ZDGraphics, FillGdiDotIsACircleOfTheSmallerSide) {
  struct Case {
    REAL scale;
    QRect box;  // the dot's pixels
  };
  // A request of 10 x 4 gives a circle 4 across at the given corner. The scale applies to both
  // position and size, so at 3 the box starts at 60 and is 12 wide.
  for (Case c : {Case{1, QRect(20, 20, 4, 4)}, Case{3, QRect(60, 60, 12, 12)}}) {
    auto bitmap = FilledBitmap(100, 100, kWhite);
    ZDGraphicsContext context(bitmap.get());
    context.ScaleTransform(c.scale, c.scale);
    ZDPen pen(kRed, 1, true);
    ASSERT_EQ(context.FillGdiDot(&pen, 20, 20, 10, 4), S_OK);
    const QImage pixels = Pixels(*bitmap);
    // Uniting the red pixels one by one gives their bounding box, which is what the expected
    // rectangle describes.
    QRect covered;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        if (pixels.pixel(x, y) == kRed) covered |= QRect(x, y, 1, 1);
    EXPECT_EQ(covered, c.box) << "scale " << c.scale;
  }
}

// A page drawn under the zoom is clipped to a rectangle whose device edges are fractional: the
// strokes keep to the pixels the painter itself would let through, whichever rasterizer draws.
TEST(ZDGraphics, RoundStrokesUnderAFractionalClipTouchThePaintersPixels) {
  const PointF points[] = {{2, 40}, {30, 3}, {55, 70}, {80, 10}, {95, 60}, {4, 66}};
  // At 0.705 the clip's left edge falls at about 9.8 and its right edge at about 53.1, so the
  // outer columns are covered only in part.
  for (const REAL scale : {0.705f, 1.3f, 0.1f * 8}) {
    const RectF clip(13.9f, 8.2f, 61.45f, 40.5f);
    auto bitmap = FilledBitmap(80, 80, kWhite);
    ZDGraphicsContext context(bitmap.get());
    context.SetSmoothingMode(SmoothingModeAntiAlias);
    context.ScaleTransform(scale, scale);
    context.SetClipRect(clip);
    ZDPen pen(kBlack, 3.4f, false);
    pen.SetStartCap(LineCapRound);
    pen.SetEndCap(LineCapRound);
    pen.SetLineJoin(LineJoinRound);
    ASSERT_EQ(context.DrawLines(&pen, points, 6), S_OK);

    QImage reference(80, 80, QImage::Format_ARGB32_Premultiplied);
    reference.fill(kWhite);
    {
      // The block ends the painter before its image is read and destroyed. Scale, clip, pen and
      // points repeat those above, so a difference can come only from how the two draw.
      QPainter p(&reference);
      p.setRenderHint(QPainter::Antialiasing);
      p.scale(scale, scale);
      p.setClipRect(QRectF(clip.X, clip.Y, clip.Width, clip.Height));
      p.setPen(QPen(QColor(Qt::black), 3.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      QPolygonF line;
      for (const PointF& point : points) line << QPointF(point.X, point.Y);
      p.drawPolyline(line);
    }
    const QImage ours = Pixels(*bitmap);
    QRect touched, painterTouched;
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 80; ++x) {
        // Any pixel that is not pure white counts as touched. Just the bounding boxes are
        // compared, so the two may shade an edge pixel differently.
        if (ours.pixel(x, y) != kWhite) touched |= QRect(x, y, 1, 1);
        if (reference.pixel(x, y) != kWhite) painterTouched |= QRect(x, y, 1, 1);
      }
    }
    EXPECT_EQ(touched, painterTouched) << "scale " << scale;
  }
}

TEST(ZDGraphics, ArgumentChecksAndFailedCalls) {
  auto bitmap = FilledBitmap(10, 10, kWhite);
  ZDGraphicsContext context(bitmap.get());
  ZDPen pen(kBlack, 1, false);
  const PointF points[] = {{1, 1}, {5, 5}};
  // A count of zero passes the argument check here and fails in the call, which sets the last
  // status. DrawPolygon below treats zero as a bad argument instead.
  EXPECT_EQ(context.DrawLines(&pen, points, 0), E_FAIL) << "the call is made and fails";
  EXPECT_EQ(context.GetLastStatus(), InvalidParameter);
  EXPECT_EQ(context.DrawLines(&pen, points, -1), E_INVALIDARG);
  EXPECT_EQ(context.DrawLines(nullptr, points, 2), E_INVALIDARG);
  EXPECT_EQ(context.DrawPolygon(&pen, points, 0), E_INVALIDARG);
  EXPECT_EQ(context.DrawRectangleRect(&pen, RectF(0, 0, 0, 4)), E_INVALIDARG);
  EXPECT_EQ(context.FillPolygon(nullptr, points, 2, FillModeAlternate), E_INVALIDARG);
  EXPECT_EQ(context.DrawPath(&pen, nullptr), E_INVALIDARG);
  EXPECT_EQ(context.DrawImageAt(nullptr, 0, 0), E_INVALIDARG);
  EXPECT_EQ(context.GetTransform(nullptr), E_INVALIDARG);
  EXPECT_EQ(context.DrawStringInRect(u"", 5, nullptr, RectF(), nullptr, nullptr), S_OK) << "empty text: nothing checked";
  EXPECT_EQ(context.DrawStringInRect(u"x", 1, nullptr, RectF(), nullptr, nullptr), E_INVALIDARG);

  // A context made on nothing reports E_FAIL for state calls, but drawing a valid bitmap on it
  // comes back as E_INVALIDARG.
  ZDGraphicsContext empty;
  EXPECT_EQ(empty.TranslateTransform(1, 1), E_FAIL);
  EXPECT_EQ(empty.Save(), E_FAIL);
  EXPECT_EQ(empty.ReleaseHDC(nullptr), E_FAIL);
  EXPECT_EQ(empty.GetHDC(), nullptr);
  EXPECT_EQ(empty.DrawImageAt(bitmap.get(), 0, 0), E_INVALIDARG);

  // The getter has no HRESULT to return, so it signals failure with SmoothingModeInvalid, while
  // the setter returns E_FAIL.
  ZDImage missing(QStringLiteral("/nonexistent/picture.png"), false);
  ZDGraphicsContext onNothing(&missing);
  EXPECT_EQ(onNothing.GetSmoothingMode(), SmoothingModeInvalid) << "a context whose native handle is null";
  EXPECT_EQ(onNothing.SetSmoothingMode(SmoothingModeAntiAlias), E_FAIL);
}

TEST(ZDGraphics, SaveKeepsOneStateThatRestoreReturnsTo) {
  auto bitmap = FilledBitmap(10, 10, kWhite);
  ZDGraphicsContext context(bitmap.get());
  context.Save();
  context.TranslateTransform(5, 0);
  // The second save replaces the first, so the saved offset is (5, 0). Both restores come back to
  // it, the second one from (8, 3). With nested saves the second restore would reach (0, 0).
  context.Save();
  context.TranslateTransform(0, 7);
  auto dx = [&] {
    CZDMatrix m;
    context.GetTransform(&m);
    REAL e[6];
    m.GetElements(e);
    return std::pair(e[4], e[5]);
  };
  EXPECT_EQ(context.Restore(), S_OK);
  EXPECT_EQ(dx(), std::pair(5.0f, 0.0f));
  context.TranslateTransform(3, 3);
  EXPECT_EQ(context.Restore(), S_OK);
  EXPECT_EQ(dx(), std::pair(5.0f, 0.0f)) << "the second restore finds the same state";
  EXPECT_EQ(context.GetLastStatus(), Ok);
}

TEST(ZDGraphics, ClipCombinationsLimitDrawing) {
  auto bitmap = FilledBitmap(30, 10, kWhite);
  ZDGraphicsContext context(bitmap.get());
  context.SetClipRect(RectF(0, 0, 10, 10));
  context.SetClipRectCombine(RectF(20, 0, 10, 10), CombineModeUnion);
  // The union covers 0 to 10 and 20 to 30. Taking away 5 to 25 leaves 0 to 5 and 25 to 30, so
  // columns 2 and 27 are painted and column 12 is not. The visible bounds are the box around both
  // parts and so span the gap as well.
  context.SetClipRectCombine(RectF(5, 0, 20, 10), CombineModeExclude);
  RectF visible;
  ASSERT_EQ(context.GetVisibleClipBounds(&visible), S_OK);
  EXPECT_EQ(visible, RectF(0, 0, 30, 10));
  ZDSolidBrush brush(kRed);
  context.FillRectangleI(&brush, 0, 0, 30, 10);
  EXPECT_EQ(Pixel(*bitmap, 2, 5), kRed);
  EXPECT_EQ(Pixel(*bitmap, 12, 5), kWhite);
  EXPECT_EQ(Pixel(*bitmap, 27, 5), kRed);
  // The same fill now reaches column 12, so the reset removes the combined clip and not just its
  // last step.
  context.ResetClip();
  context.FillRectangleI(&brush, 0, 0, 30, 10);
  EXPECT_EQ(Pixel(*bitmap, 12, 5), kRed);
}

TEST(ZDGraphics, ContextOnADeviceContextLeavesItToItsOwner) {
  // The device context outlives both contexts below. Each block ends its context before the pixels
  // are read, and the second can draw only if the first left the device context usable.
  CMemoryDC target(20, 20);
  {
    ZDGraphicsContext context(target.dc);
    EXPECT_EQ(context.GetHDC(), target.dc);
    EXPECT_EQ(context.ReleaseHDC(target.dc), S_OK);
    ZDSolidBrush brush(kRed);
    context.TranslateTransform(5, 5);
    context.FillRectangleI(&brush, 0, 0, 2, 2);
  }
  // The fill at (0, 0) lands at (5, 5) through the first context's translation.
  EXPECT_EQ(target.At(5, 5), 0xFFFF0000u);
  {
    ZDGraphicsContext again(target.dc);
    ZDSolidBrush brush(kBlue);
    again.FillRectangleI(&brush, 0, 0, 1, 1);
  }
  EXPECT_EQ(target.At(0, 0), 0xFF0000FFu) << "the first context's transform is gone";
}

}  // namespace
