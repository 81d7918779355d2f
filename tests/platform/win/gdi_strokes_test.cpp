// The direct round-stroke rasterizer against the painter drawing the same polyline with a round
// pen: pixels within a small tolerance, the same pixels touched, the clip kept, and the input it
// refuses or leaves blank.
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/win/gdi_strokes.h"

namespace {

// Wander depends on this side: it starts at the middle, 80, and stays between 10 and 150.
constexpr int kSize = 160;

// Both drawings start from this same page. Its format is premultiplied because DrawRoundStroke
// refuses the plain ARGB32 one.
QImage Page(QRgb background) {
  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(background);
  return image;
}

// Gives the reference drawing. Antialiasing must be on, since the comparison is about partly
// covered edge pixels, and the colour goes in unpremultiplied as QColor expects.
QImage Painted(QRgb background, const std::vector<QPointF>& points, double width, QRgb color, QRect clip) {
  QImage image = Page(background);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setClipRect(clip);
  p.setPen(QPen(QColor::fromRgba(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(points.data(), static_cast<int>(points.size()));
  return image;
}

// Takes the same arguments as Painted so that one case can feed both. The rasterizer wants its
// colour premultiplied: 0x80FF0000 goes in as 0x80800000.
QImage Rasterized(QRgb background, const std::vector<QPointF>& points, double width, QRgb color, QRect clip) {
  QImage image = Page(background);
  EXPECT_TRUE(platform::DrawRoundStroke(image, clip, points.data(), static_cast<int>(points.size()), width,
                                        qPremultiply(color)));
  return image;
}

// Sums up how far two drawings of one stroke differ; the test sets a limit on each field according
// to the case's bound.
struct CDifference {
  int largest = 0;       // the largest difference of one channel
  double mean = 0;       // over the pixels either drawing touched
  int touchedOnce = 0;   // pixels only one drawing changed by more than a faint edge (8 levels)
};

// Walks two images of equal size pixel by pixel. The change of a pixel is its largest channel
// distance from the background, which tells whether a drawing touched it at all.
CDifference Compare(const QImage& a, const QImage& b, QRgb background) {
  CDifference d;
  long long sum = 0, touched = 0;
  auto change = [&](QRgb p) {
    return std::max({std::abs(qRed(p) - qRed(background)), std::abs(qGreen(p) - qGreen(background)),
                     std::abs(qBlue(p) - qBlue(background)), std::abs(qAlpha(p) - qAlpha(background))});
  };
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int ca = change(p), cb = change(q);
      // Untouched pixels are left out, or the wide empty background would pull the mean towards
      // zero.
      if (ca == 0 && cb == 0) continue;
      ++touched;
      // The second condition spares pixels that straddle the threshold: changes of 9 and 7 do not
      // count, 20 and 3 do.
      if ((ca > 8) != (cb > 8) && std::abs(ca - cb) > 8) ++d.touchedOnce;
      const int diff = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
      d.largest = std::max(d.largest, diff);
      sum += diff;
    }
  }
  // Two blank drawings touch nothing, and the check avoids dividing by zero.
  d.mean = touched ? static_cast<double>(sum) / static_cast<double>(touched) : 0;
  return d;
}

// Makes a winding path that is the same on each run for a given seed, so a failure can be
// repeated. Short steps give many joins, and the path may cross itself.
std::vector<QPointF> Wander(int count, double step, unsigned seed) {
  std::vector<QPointF> points;
  double x = 80, y = 80, angle = 0;
  for (int i = 0; i < count; ++i) {
    // Unsigned arithmetic wraps on overflow, which this generator relies on.
    seed = seed * 1103515245u + 12345u;
    // Sixteen middle bits are scaled to 0 to 1, then to a turn between -0.6 and 0.6 radians. The
    // lowest bits are skipped because they repeat after short periods in such a generator.
    angle += (static_cast<double>((seed >> 8) & 0xFFFF) / 65535.0 - 0.5) * 1.2;
    // At the border a step is shortened, and can even shrink to nothing in a corner, giving a
    // repeated point.
    x = std::clamp(x + std::cos(angle) * step, 10.0, 150.0);
    y = std::clamp(y + std::sin(angle) * step, 10.0, 150.0);
    points.emplace_back(x, y);
  }
  return points;
}

// Where pieces of the painter's outline overlap (the joins of short segments, a line crossing
// itself) the painter counts an edge pixel's coverage once per piece; the union counts it once.
// Those pixels differ by up to half the colour, so such cases have a wider bound.
enum CBound { kExact, kOverlaps };

// One stroke to draw both ways. The colour is unpremultiplied, and bound comes last so that a case
// without overlaps can leave it out.
struct CStrokeCase {
  const char* name;
  std::vector<QPointF> points;
  double width;
  QRgb color;
  QRgb background;
  QRect clip;
  CBound bound = kExact;
};

TEST(GdiStrokes, MatchThePaintersRoundPen) {
  const QRect all(0, 0, kSize, kSize);
  // The two thin lines test opposite placements. At y 40 a width of 1 spans 39.5 to 40.5 and half
  // covers two rows; at 40.5 it spans 40 to 41 and fills one row exactly.
  const std::vector<CStrokeCase> cases = {
      {"diagonal", {{10.3, 12.7}, {140.1, 150.4}}, 4, 0xFF000000, 0xFFFFFFFF, all},
      {"thin horizontal on a pixel edge", {{10, 40}, {150, 40}}, 1, 0xFF202080, 0xFFFFFFFF, all},
      {"thin horizontal through pixel centres", {{10, 40.5}, {150, 40.5}}, 1, 0xFF202080, 0xFFFFFFFF, all},
      {"sharp zig-zag, translucent", {{20, 20}, {140, 30}, {20, 40}, {140, 50}, {20, 60}}, 8, 0x80FF0000, 0xFFFFFFFF, all},
      {"self-crossing loop, translucent", {{30, 30}, {130, 130}, {130, 30}, {30, 130}, {30, 30}}, 6, 0x80008000,
       0xFFFFFFFF, all, kOverlaps},
      {"short wandering segments (ink)", Wander(200, 3, 17), 3, 0xFF303030, 0xFFFFFFFF, all, kOverlaps},
      {"ink halo", Wander(200, 4, 5), 7, 0x80FF00FF, 0xFFFFFFFF, all, kOverlaps},
      {"onto a transparent surface", Wander(100, 4, 9), 5, 0xC00000FF, 0x00000000, all, kOverlaps},
      {"zero-length segments inside", {{20, 20}, {20, 20}, {80, 90}, {80, 90}, {80, 90}, {140, 20}}, 5, 0xFF000000,
       0xFFFFFFFF, all},
      {"huge width", {{60, 70}, {100, 90}}, 300, 0x80000000, 0xFFFFFFFF, all},
      {"far outside the image", {{-1e6, -1e6}, {1e6, 1e6}}, 9, 0xFF000000, 0xFFFFFFFF, all},
      {"clipped to a band", Wander(200, 4, 23), 6, 0x80FF8000, 0xFFFFFFFF, QRect(0, 50, kSize, 40), kOverlaps},
      {"clip cutting through a join", {{20, 20}, {80, 80}, {140, 20}}, 10, 0xFF000000, 0xFFFFFFFF, QRect(60, 0, 41, kSize)},
  };
  for (const CStrokeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage painter = Painted(c.background, c.points, c.width, c.color, c.clip);
    const QImage ours = Rasterized(c.background, c.points, c.width, c.color, c.clip);
    const CDifference d = Compare(painter, ours, c.background);
    // Exact cases may differ by 24 of 255 levels in a channel, overlapping ones by 128, about half
    // the range.
    EXPECT_LE(d.largest, c.bound == kExact ? 24 : 128);
    EXPECT_LE(d.mean, c.bound == kExact ? 1.0 : 8.0);
    EXPECT_LE(d.touchedOnce, c.bound == kExact ? 0 : 2);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        // No tolerance here: outside the clip a pixel must still equal the background exactly.
        if (!c.clip.contains(x, y) && ours.pixel(x, y) != c.background) {
          ADD_FAILURE() << "pixel outside the clip changed at " << x << "," << y;
          // Ends the outer loop along with the break, so a case reports one stray pixel and not
          // thousands.
          y = kSize;
          break;
        }
      }
    }
  }
}

// Separates two outcomes that look alike on the image: refused input returns false, while accepted
// input that covers no pixel returns true. Neither may change the surface.
TEST(GdiStrokes, RefuseWhatTheyDoNotTakeAndLeaveBlankWhatCoversNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The field taken is the expected return value, not whether something is drawn.
  struct CRefusal {
    const char* name;
    std::vector<QPointF> points;
    double width;
    QImage::Format format;
    bool taken;
  };
  // The stroke outside the clip starts at 100 and reaches 4 further back, to about 96, while the
  // clip ends at 80.
  const std::vector<CRefusal> cases = {
      {"one point", {{10, 10}}, 4, QImage::Format_ARGB32_Premultiplied, false},
      {"width under a pixel", {{10, 10}, {50, 50}}, 0.5, QImage::Format_ARGB32_Premultiplied, false},
      {"width not finite", {{10, 10}, {50, 50}}, nan, QImage::Format_ARGB32_Premultiplied, false},
      {"point not finite", {{10, 10}, {nan, 50}}, 4, QImage::Format_ARGB32_Premultiplied, false},
      {"point beyond reach", {{10, 10}, {1e30, 50}}, 4, QImage::Format_ARGB32_Premultiplied, false},
      {"unpremultiplied surface", {{10, 10}, {50, 50}}, 4, QImage::Format_ARGB32, false},
      {"all points in one place", {{40, 40}, {40, 40}, {40, 40}}, 8, QImage::Format_ARGB32_Premultiplied, true},
      {"wholly outside the clip", {{100, 100}, {150, 150}}, 8, QImage::Format_ARGB32_Premultiplied, true},
  };
  for (const CRefusal& c : cases) {
    SCOPED_TRACE(c.name);
    QImage image(kSize, kSize, c.format);
    image.fill(0xFFFFFFFF);
    // A deep copy, so drawing on image cannot alter it.
    const QImage before = image.copy();
    EXPECT_EQ(platform::DrawRoundStroke(image, QRect(0, 0, 80, 80), c.points.data(), static_cast<int>(c.points.size()),
                                        c.width, 0xFF000000),
              c.taken);
    EXPECT_EQ(image, before);
  }
  // The painter, too, leaves a polyline without length blank.
  EXPECT_EQ(Painted(0xFFFFFFFF, {{40, 40}, {40, 40}}, 8, 0xFF000000, QRect(0, 0, kSize, kSize)), Page(0xFFFFFFFF));
}

TEST(GdiStrokes, OpaqueSurfacesStayOpaque) {
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(0xFF808080);
  const std::vector<QPointF> points = {{5, 5}, {35, 30}};
  // The colour is half transparent on purpose: an opaque one would leave alpha at 255 whatever the
  // blending did.
  ASSERT_TRUE(platform::DrawRoundStroke(image, image.rect(), points.data(), 2, 6, qPremultiply(0x80FF0000)));
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) ASSERT_EQ(qAlpha(image.pixel(x, y)), 255) << x << "," << y;
  }
  // The pixel lies well inside the stroke. Premultiplied red 128 plus 128 * 127 / 255, about 64,
  // gives 192, which is 0xC0.
  EXPECT_EQ(qRed(image.pixel(20, 18)), 0xC0) << "half the red over grey";
}

}  // namespace
