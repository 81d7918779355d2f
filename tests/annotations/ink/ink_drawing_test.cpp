// Drawing of ink on pixels: the pen's halo, the highlighter's mask pen, live segments, and the
// clip culling of polylines (which must leave every pixel as the whole line would draw it), and the
// round-stroke rasterizer beside the painter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "annotations/annotation_factory.h"
#include "annotations/ink/annotation_pen.h"
#include "core/zd/zd_geometry.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "core/zd/zd_native.h"

namespace {

struct Released {
  void operator()(IAnnotation4Base* a) const {
    if (a) a->Release();
  }
};
using Object = std::unique_ptr<IAnnotation4Base, Released>;

QImage& PixelsOf(ZDBitmap& bitmap) { return bitmap.GetNativeImage()->image; }

void Fill(ZDBitmap& bitmap, Gdiplus::ARGB colour) {
  ZDGraphicsContext context(&bitmap);
  ZDSolidBrush brush(colour);
  context.FillRectangle(&brush, -1, -1, 10000, 10000);
}

int Grey(ZDBitmap& bitmap, int x, int y) { return qRed(PixelsOf(bitmap).pixel(x, y)); }

TEST(PenDrawing, HaloOnlyOnScreen) {
  Object pen(CreateAnnotationOfKind(ANNKIND_PEN, nullptr));
  pen->SetPoints({{10, 50}, {190, 50}});
  pen->SetProperty(CColorProp(ANNPROP_COLOR, 0));
  pen->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, 20));
  // At zoom 0.25 the halo is 4 units wider and the main stroke 4 narrower than the width of 20.
  ZDBitmap screen(200, 100), print(200, 100);
  Fill(screen, 0xFFFFFFFF);
  Fill(print, 0xFFFFFFFF);
  {
    ZDGraphicsContext context(&screen);
    ASSERT_EQ(pen->Draw(&context, 0, 0, 200, 100, false, 0.25f), S_OK);
    ZDGraphicsContext printContext(&print);
    ASSERT_EQ(pen->Draw(&printContext, 0, 0, 200, 100, true, 0.25f), S_OK);
  }
  struct Row {
    int y;
    int screenGrey;
    int printGrey;
  } rows[] = {{55, 0, 0}, {59, 128, 0}, {61, 128, 255}, {63, 255, 255}};
  for (const Row& r : rows) {
    EXPECT_NEAR(Grey(screen, 100, r.y), r.screenGrey, 3) << r.y;
    EXPECT_NEAR(Grey(print, 100, r.y), r.printGrey, 3) << r.y;
  }
}

TEST(HighlighterDrawing, MaskPenDarkensAndNeverCovers) {
  Object marker(CreateAnnotationOfKind(ANNKIND_HIGHLIGHTER, nullptr));
  marker->SetPoints({{10, 50}, {190, 50}});
  marker->SetProperty(CColorProp(ANNPROP_COLOR, 0x00FFFF));  // yellow
  marker->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, 20));
  auto background = [](ZDBitmap& bitmap) {
    Fill(bitmap, 0xFFFFFFFF);
    ZDGraphicsContext context(&bitmap);
    ZDSolidBrush red(0xFFFF0000), blue(0xFF0000FF);
    context.FillRectangle(&red, 0, 0, 100, 50);
    context.FillRectangle(&blue, 0, 50, 100, 50);
  };
  ZDBitmap screen(200, 100), print(200, 100);
  background(screen);
  background(print);
  {
    ZDGraphicsContext context(&screen);
    ASSERT_EQ(marker->Draw(&context, 0, 0, 200, 100, false, 1), S_OK);
    ZDGraphicsContext printContext(&print);
    ASSERT_EQ(marker->Draw(&printContext, 0, 0, 200, 100, true, 1), S_OK);
  }
  // Red AND yellow stays red, blue AND yellow is black, white AND yellow is yellow.
  EXPECT_EQ(PixelsOf(screen).pixel(50, 45) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(PixelsOf(screen).pixel(50, 55) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(PixelsOf(screen).pixel(150, 50) & 0xFFFFFF, 0xFFFF00u);
  EXPECT_EQ(PixelsOf(screen).pixel(150, 70) & 0xFFFFFF, 0xFFFFFFu);
  // Images and prints get a translucent stroke instead, which tints the red.
  EXPECT_GT(qGreen(PixelsOf(print).pixel(50, 45)), 100);
}

// Previews, thumbnails and exports scale the context to the picture's size and pass a zoom of 1:
// the band must shrink and grow with the picture, on the mask pen and on the translucent stroke.
TEST(HighlighterDrawing, BandFollowsTheContextsScale) {
  Object marker(CreateAnnotationOfKind(ANNKIND_HIGHLIGHTER, nullptr));
  marker->SetPoints({{10, 100}, {790, 100}});
  marker->SetProperty(CColorProp(ANNPROP_COLOR, 0xFF0000));  // blue: white AND blue is blue
  marker->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, 40));
  for (const float scale : {0.25f, 0.5f, 1.0f, 1.27875f}) {
    for (const bool drawAlways : {false, true}) {
      ZDBitmap picture(static_cast<int>(800 * scale), static_cast<int>(200 * scale));
      Fill(picture, 0xFFFFFFFF);
      {
        ZDGraphicsContext context(&picture);
        context.ScaleTransform(scale, scale);
        ASSERT_EQ(marker->Draw(&context, 0, 0, 800, 200, drawAlways, 1), S_OK);
      }
      int band = 0;
      for (int y = 0; y < picture.GetHeight(); ++y)
        band += qRed(PixelsOf(picture).pixel(picture.GetWidth() / 2, y)) < 200 ? 1 : 0;
      EXPECT_NEAR(band, 40 * scale, 2) << scale << (drawAlways ? " drawn always" : " on screen");
    }
  }
}

// The same polyline drawn on white by DrawLines, or stroked as one path (never culled, never
// drawn by the round-stroke rasterizer).
QImage Stroked(ZDPen& pen, const std::vector<Gdiplus::PointF>& points, const Gdiplus::RectF* clip, float scale,
               bool asPath) {
  ZDBitmap target(160, 120);
  Fill(target, 0xFFFFFFFF);
  {
    ZDGraphicsContext context(&target);
    context.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    context.ScaleTransform(scale, scale);
    if (clip) context.SetClipRect(*clip);
    if (asPath) {
      ZDGraphicsPath path;
      for (size_t i = 1; i < points.size(); ++i)
        path.AddLine(points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y);
      EXPECT_EQ(context.DrawPath(&pen, &path), S_OK);
    } else {
      EXPECT_EQ(context.DrawLines(&pen, points.data(), static_cast<INT>(points.size())), S_OK);
    }
  }
  return PixelsOf(target).copy();
}

// The largest difference of one channel, and the mean over the pixels that differ from white.
std::pair<int, double> Difference(const QImage& a, const QImage& b) {
  int largest = 0;
  long long sum = 0, inked = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (p == 0xFFFFFFFF && q == 0xFFFFFFFF) continue;
      const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
      largest = std::max(largest, d);
      sum += d, ++inked;
    }
  }
  return {largest, inked ? static_cast<double>(sum) / static_cast<double>(inked) : 0.0};
}

// A long wandering stroke that leaves the clip (40, 30, 50, 40) and comes back across itself.
std::vector<Gdiplus::PointF> WanderingStroke() {
  std::vector<Gdiplus::PointF> points;
  for (int i = 0; i <= 400; ++i) {
    const double t = i * 0.05;
    points.emplace_back(static_cast<float>(80 + 150 * std::sin(t) * std::cos(t * 0.37)),
                        static_cast<float>(60 + 110 * std::sin(t * 1.3)));
  }
  return points;
}

TEST(DrawLinesClip, CulledSegmentsLeaveIdenticalPixels) {
  const std::vector<Gdiplus::PointF> points = WanderingStroke();
  const Gdiplus::RectF clip(40, 30, 50, 40);
  ZDPen miter(0xFF0000FF, 5, false);
  ZDPen square(0xC0008000, 9, false);
  square.SetStartCap(Gdiplus::LineCapSquare);
  square.SetEndCap(Gdiplus::LineCapSquare);
  for (ZDPen* pen : {&miter, &square}) {
    for (float scale : {1.0f, 0.5f}) {
      EXPECT_TRUE(Stroked(*pen, points, &clip, scale, false) == Stroked(*pen, points, &clip, scale, true));
    }
    EXPECT_TRUE(Stroked(*pen, points, nullptr, 1, false) == Stroked(*pen, points, nullptr, 1, true));
  }
}

// Round solid pens go to the round-stroke rasterizer: close to the painter's stroke (which counts
// edge pixels twice where pieces of its outline overlap), and within a clip the same pixels as
// the unclipped drawing, nothing outside it.
TEST(DrawLinesClip, RoundPensMatchThePainterAndKeepTheClip) {
  const std::vector<Gdiplus::PointF> points = WanderingStroke();
  const Gdiplus::RectF clip(40, 30, 50, 40);
  ZDPen round(0x80FF0000, 7, false);
  round.SetStartCap(Gdiplus::LineCapRound);
  round.SetEndCap(Gdiplus::LineCapRound);
  round.SetLineJoin(Gdiplus::LineJoinRound);
  for (float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    const QImage whole = Stroked(round, points, nullptr, scale, false);
    const auto [largest, mean] = Difference(whole, Stroked(round, points, nullptr, scale, true));
    EXPECT_LE(largest, 128);
    EXPECT_LE(mean, 8.0);
    const QImage clipped = Stroked(round, points, &clip, scale, false);
    const QRect inside = QRectF(40 * scale, 30 * scale, 50 * scale, 40 * scale).toRect();  // in device pixels
    int outsideChanged = 0, insideApart = 0;
    for (int y = 0; y < whole.height(); ++y) {
      for (int x = 0; x < whole.width(); ++x) {
        if (!inside.contains(x, y)) {
          outsideChanged += clipped.pixel(x, y) != 0xFFFFFFFF;
        } else if (Difference(whole.copy(x, y, 1, 1), clipped.copy(x, y, 1, 1)).first > 1) {
          ++insideApart;
        }
      }
    }
    EXPECT_EQ(outsideChanged, 0);
    EXPECT_EQ(insideApart, 0);
  }
}

TEST(PenDrawing, LiveSegmentDrawsOnlyTheNewestPiece) {
  Object pen(CreateAnnotationOfKind(ANNKIND_PEN, nullptr));
  pen->SetProperty(CColorProp(ANNPROP_COLOR, 0));
  auto* ink = dynamic_cast<CAnnotationInkbased*>(pen.get());
  ZDBitmap surface(100, 100);
  Fill(surface, 0xFFFFFFFF);
  ZDGraphicsContext context(&surface);
  pen->BeginCreate(&context, 10, 10, 0, 100);
  ink->TakeLiveDamage();
  RECT repaint{};
  pen->ContinueCreate(&context, 40, 10, 0, 100, &repaint);
  const RECT damage = ink->TakeLiveDamage();
  EXPECT_EQ(repaint.right - repaint.left, 0);
  EXPECT_LE(damage.left, 10);
  EXPECT_GE(damage.right, 19);
  EXPECT_LT(damage.right, 40);  // the smoothed pen trails the pointer
  EXPECT_LT(Grey(surface, 15, 10), 100);
  EXPECT_EQ(Grey(surface, 60, 10), 255);
}

TEST(HighlighterDrawing, LiveSegmentLandsThroughTheTransformAndReplacesTheClip) {
  Object marker(CreateAnnotationOfKind(ANNKIND_HIGHLIGHTER, nullptr));
  marker->SetPoints({{10, 10}, {40, 10}});
  marker->SetProperty(CColorProp(ANNPROP_COLOR, 0x00FFFF));  // yellow: white AND yellow shows
  marker->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, 4));
  ZDBitmap surface(200, 100);
  Fill(surface, 0xFFFFFFFF);
  {
    ZDGraphicsContext context(&surface);
    context.SetClipRect(Gdiplus::RectF(0, 0, 5, 5));  // a clip left by earlier drawing
    context.TranslateTransform(20, 30);
    context.ScaleTransform(2, 2);
    static_cast<CAnnotationInkbased*>(marker.get())->DrawLiveSegment(&context, 2);
  }
  const auto yellow = [&](int x, int y) { return (PixelsOf(surface).pixel(x, y) & 0xFFFFFF) == 0xFFFF00u; };
  // On the device the segment runs from 40,50 to 100,50 with a pen 8 pixels wide: all of it shows.
  EXPECT_TRUE(yellow(45, 50));
  EXPECT_TRUE(yellow(95, 50));
  EXPECT_TRUE(yellow(70, 47));
  EXPECT_TRUE(yellow(70, 53));
  EXPECT_FALSE(yellow(70, 58));
  EXPECT_FALSE(yellow(20, 10));  // not where the points lie before the transform
}

}  // namespace
