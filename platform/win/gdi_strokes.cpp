#include "platform/win/gdi_strokes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// The nearest point of the polyline to every pixel a segment reaches is kept in tiles
// of kTile x kTile pixels, made only where the stroke passes, so a long thin stroke across the
// page costs what it covers, not its bounding box.
constexpr int kTileShift = 4;
constexpr int kTile = 1 << kTileShift;
constexpr double kFarthest = 16777216.0;  // 2^24: points farther out are not taken

// A pixel's extent across an edge reaches at most half its diagonal from its centre.
constexpr double kEdgeReach = 0.70711;

struct CScratch {
  std::vector<float> tiles;   // the tiles in use, in the order they were made
  std::vector<int> grid;      // tile index per grid cell, -1 where none
  std::vector<int> cells;     // the grid cells in use, in the order they were made
};

thread_local CScratch t_scratch;

// The x interval where lo <= a * x + c <= hi; empty (lo > hi) when there is none.
struct CSpan {
  double lo = DBL_MAX, hi = -DBL_MAX;
  bool Empty() const { return lo > hi; }
  void Unite(const CSpan& other) {
    if (other.Empty()) return;
    lo = std::min(lo, other.lo), hi = std::max(hi, other.hi);
  }
  void Intersect(const CSpan& other) { lo = std::max(lo, other.lo), hi = std::min(hi, other.hi); }
};

CSpan Slab(double a, double c, double lo, double hi) {
  if (std::fabs(a) < 1e-12) return c >= lo && c <= hi ? CSpan{-DBL_MAX, DBL_MAX} : CSpan{};
  const double x1 = (lo - c) / a, x2 = (hi - c) / a;
  return CSpan{std::min(x1, x2), std::max(x1, x2)};
}

CSpan DiscRow(double cx, double cy, double radius, double y) {
  const double dy = y - cy;
  if (std::fabs(dy) > radius) return {};
  const double h = std::sqrt(radius * radius - dy * dy);
  return CSpan{cx - h, cx + h};
}

// Where the row through y meets the capsule of radius around the segment a-b (an interval, as the
// capsule is convex).
CSpan CapsuleRow(QPointF a, QPointF b, double length, double radius, double y) {
  CSpan span = DiscRow(a.x(), a.y(), radius, y);
  span.Unite(DiscRow(b.x(), b.y(), radius, y));
  if (length > 0) {
    const double ux = (b.x() - a.x()) / length, uy = (b.y() - a.y()) / length;
    // Across the segment: |ux (y - ay) - uy (x - ax)| <= radius; along it: 0 <= ux (x - ax) + uy (y - ay) <= length.
    CSpan strip = Slab(-uy, ux * (y - a.y()) + uy * a.x(), -radius, radius);
    strip.Intersect(Slab(ux, uy * (y - a.y()) - ux * a.x(), 0, length));
    span.Unite(strip);
  }
  return span;
}

// Qt's byte multiplication of the four channels of x by a / 255.
inline uint32_t ByteMul(uint32_t x, uint32_t a) {
  uint32_t t = (x & 0xff00ff) * a;
  t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
  x = ((x >> 8) & 0xff00ff) * a;
  x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
  return x | t;
}

// The part of a pixel inside a straight edge at the nearest point (offset ex, ey from the pixel's
// centre, d2 its square) of a stroke of the radius: the area of the unit square on the inner side
// of the tangent there, which is what exact area coverage gives along straight edges.
double EdgeCoverage(double radius, float ex, float ey, float d2) {
  const double d = std::sqrt(static_cast<double>(d2));
  const double inside = radius - d;
  double a = 1, b = 0;
  if (d > 0) a = std::fabs(ex) / d, b = std::fabs(ey) / d;
  if (a < b) std::swap(a, b);
  const double outer = (a + b) / 2, inner = (a - b) / 2;
  if (inside >= outer) return 1;
  if (inside <= -outer) return 0;
  if (std::fabs(inside) <= inner) return 0.5 + inside / a;
  const double t = outer - std::fabs(inside);
  const double corner = t * t / (2 * a * b);
  return inside > 0 ? 1 - corner : corner;
}

// The part of the segment a-b inside the box (Liang-Barsky); false when none is.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& box) {
  double t0 = 0, t1 = 1;
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(), box.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  const QPointF start = a;
  a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
  b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
  return true;
}

// Keeps, for the kTile pixels of one tile row, the nearer of what they hold and the segment from
// (0, 0) by (dx, dy) (fx0: the row's first pixel centre less the segment's start in x; fy likewise
// in y). Pixels beside the span get their true distance too, which keeps the minimum exact.
void NearestInTileRow(float* nearest, float* offsetX, float* offsetY, float fx0, float fy, float dx, float dy,
                      float inverse) {
  const float along = fy * dy;
#if defined(__SSE2__)
  const __m128 vdx = _mm_set1_ps(dx), vdy = _mm_set1_ps(dy), vfy = _mm_set1_ps(fy), valong = _mm_set1_ps(along);
  const __m128 vinverse = _mm_set1_ps(inverse), zero = _mm_setzero_ps(), one = _mm_set1_ps(1), four = _mm_set1_ps(4);
  __m128 fx = _mm_add_ps(_mm_set1_ps(fx0), _mm_setr_ps(0, 1, 2, 3));
  auto select = [](__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); };
  for (int i = 0; i < kTile; i += 4, fx = _mm_add_ps(fx, four)) {
    __m128 t = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(fx, vdx), valong), vinverse);
    t = _mm_min_ps(_mm_max_ps(t, zero), one);
    const __m128 ex = _mm_sub_ps(_mm_mul_ps(t, vdx), fx), ey = _mm_sub_ps(_mm_mul_ps(t, vdy), vfy);
    const __m128 d2 = _mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey));
    const __m128 held = _mm_loadu_ps(nearest + i);
    const __m128 closer = _mm_cmplt_ps(d2, held);
    _mm_storeu_ps(nearest + i, select(closer, d2, held));
    _mm_storeu_ps(offsetX + i, select(closer, ex, _mm_loadu_ps(offsetX + i)));
    _mm_storeu_ps(offsetY + i, select(closer, ey, _mm_loadu_ps(offsetY + i)));
  }
#else
  for (int i = 0; i < kTile; ++i) {
    const float fx = fx0 + static_cast<float>(i);
    const float t = std::min(std::max((fx * dx + along) * inverse, 0.0f), 1.0f);
    const float ex = t * dx - fx, ey = t * dy - fy;
    const float d2 = ex * ex + ey * ey;
    if (d2 < nearest[i]) nearest[i] = d2, offsetX[i] = ex, offsetY[i] = ey;
  }
#endif
}

class CStrokeCoverage {
 public:
  CStrokeCoverage(const QRect& area, double radius)
      : m_area(area),
        m_radius(radius),
        m_reach(radius + kEdgeReach),
        m_reach2(static_cast<float>(m_reach * m_reach)),
        m_scratch(t_scratch) {
    m_columns = (area.width() + kTile - 1) >> kTileShift;
    const size_t cells = static_cast<size_t>(m_columns) * static_cast<size_t>((area.height() + kTile - 1) >> kTileShift);
    if (m_scratch.grid.size() < cells) m_scratch.grid.resize(cells, -1);
    m_scratch.cells.clear();
    // Segments are cut to where they can reach the area, so that the arithmetic near it stays
    // exact in floats whatever the points are.
    m_margin = QRectF(area).adjusted(-m_reach - 1, -m_reach - 1, m_reach + 1, m_reach + 1);
  }
  ~CStrokeCoverage() {
    for (int cell : m_scratch.cells) m_scratch.grid[cell] = -1;
    m_scratch.cells.clear();
  }

  void AddSegment(QPointF a, QPointF b) {
    if (!ClipSegment(a, b, m_margin)) return;
    // From here on in floats, relative to the area's top left corner.
    const QPointF origin(m_area.left(), m_area.top());
    a -= origin, b -= origin;
    const double r = m_reach;
    const int top = static_cast<int>(std::max(0.0, std::ceil(std::min(a.y(), b.y()) - r - 0.5)));
    const int bottom =
        static_cast<int>(std::min<double>(m_area.height() - 1, std::floor(std::max(a.y(), b.y()) + r - 0.5)));
    if (top > bottom) return;
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    // Short segments (ink) take their bounding box's columns; long ones the exact row of the capsule.
    const bool boxed = length <= 2 * r;
    const double boxLeft = std::min(a.x(), b.x()) - r, boxRight = std::max(a.x(), b.x()) + r;
    const auto ax = static_cast<float>(a.x()), ay = static_cast<float>(a.y());
    const auto dx = static_cast<float>(b.x() - a.x()), dy = static_cast<float>(b.y() - a.y());
    const float length2 = dx * dx + dy * dy;
    const float inverse = length2 > 0 ? 1 / length2 : 0;
    for (int y = top; y <= bottom; ++y) {
      const double py = y + 0.5;
      CSpan span{boxLeft, boxRight};
      if (!boxed) span = CapsuleRow(a, b, length, r, py);
      if (span.Empty()) continue;
      const int x0 = static_cast<int>(std::max(0.0, std::ceil(span.lo - 0.5)));
      const int x1 = static_cast<int>(std::min<double>(m_area.width() - 1, std::floor(span.hi - 0.5)));
      const float fy = static_cast<float>(py) - ay;
      for (int column = x0 >> kTileShift; column <= x1 >> kTileShift; ++column) {
        float* nearest = Tile(y >> kTileShift, column) + ((y & (kTile - 1)) << kTileShift);
        NearestInTileRow(nearest, nearest + kTile * kTile, nearest + 2 * kTile * kTile,
                         static_cast<float>(column << kTileShift) + 0.5f - ax, fy, dx, dy, inverse);
      }
    }
  }

  // Blends the colour into every pixel by its coverage.
  void Blend(QImage& image, QRgb color) const {
    const bool opaque = image.format() == QImage::Format_RGB32;
    const double fullWithin = std::max(m_radius - kEdgeReach, 0.0);
    const float full2 = static_cast<float>(fullWithin * fullWithin);
    const int rows = m_area.height(), columns = m_area.width();
    for (int cell : m_scratch.cells) {
      const float* tile = &m_scratch.tiles[static_cast<size_t>(m_scratch.grid[cell]) * kTileFloats];
      const int row0 = (cell / m_columns) << kTileShift, column0 = (cell % m_columns) << kTileShift;
      const int h = std::min(kTile, rows - row0), w = std::min(kTile, columns - column0);
      for (int j = 0; j < h; ++j) {
        auto* pixels = reinterpret_cast<uint32_t*>(image.scanLine(m_area.top() + row0 + j)) + m_area.left() + column0;
        const float* nearest = tile + (j << kTileShift);
        const float* offsetX = nearest + kTile * kTile;
        const float* offsetY = offsetX + kTile * kTile;
        for (int i = 0; i < w; ++i) {
          const float d2 = nearest[i];
          if (!(d2 < m_reach2)) continue;
          uint32_t alpha = 255;
          if (d2 > full2) {
            alpha = static_cast<uint32_t>(EdgeCoverage(m_radius, offsetX[i], offsetY[i], d2) * 255 + 0.5);
            if (alpha == 0) continue;
          }
          const uint32_t source = alpha == 255 ? color : ByteMul(color, alpha);
          const uint32_t keep = 255 - (source >> 24);
          uint32_t result = keep == 0 ? source : source + ByteMul(pixels[i], keep);
          if (opaque) result |= 0xff000000;
          pixels[i] = result;
        }
      }
    }
  }

 private:
  // The tile's three planes: squared distances (the reach's square where none is nearer), and
  // the offsets x and y from the pixel's centre to the nearest point.
  static constexpr size_t kTileFloats = 3 * kTile * kTile;

  float* Tile(int gridRow, int gridColumn) {
    const int cell = gridRow * m_columns + gridColumn;
    int& index = m_scratch.grid[cell];
    if (index < 0) {
      index = static_cast<int>(m_scratch.cells.size());
      m_scratch.cells.push_back(cell);
      const size_t needed = m_scratch.cells.size() * kTileFloats;
      if (m_scratch.tiles.size() < needed) m_scratch.tiles.resize(needed);
      std::fill_n(m_scratch.tiles.begin() + static_cast<ptrdiff_t>(index * kTileFloats), kTile * kTile, m_reach2);
    }
    return &m_scratch.tiles[static_cast<size_t>(index) * kTileFloats];
  }

  QRect m_area;
  QRectF m_margin;
  double m_radius;
  double m_reach;  // where coverage ends
  float m_reach2;
  int m_columns = 0;
  CScratch& m_scratch;
};

bool Usable(QPointF p) {
  return std::isfinite(p.x()) && std::isfinite(p.y()) && std::fabs(p.x()) <= kFarthest && std::fabs(p.y()) <= kFarthest;
}

}  // namespace

bool CanDrawRoundStrokes(const QImage& image) {
  return image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32;
}

bool DrawRoundStroke(QImage& image, const QRect& clip, const QPointF* points, int count, double width,
                     QRgb premultiplied) {
  if (!CanDrawRoundStrokes(image) || !points || count < 2 || !std::isfinite(width) || width < 1 ||
      width > kFarthest) {
    return false;
  }
  double left = DBL_MAX, top = DBL_MAX, right = -DBL_MAX, bottom = -DBL_MAX;
  bool moves = false;
  for (int i = 0; i < count; ++i) {
    if (!Usable(points[i])) return false;
    left = std::min(left, points[i].x()), right = std::max(right, points[i].x());
    top = std::min(top, points[i].y()), bottom = std::max(bottom, points[i].y());
    moves = moves || points[i] != points[0];
  }
  if (!moves) return true;
  const double reach = width / 2 + kEdgeReach;
  const QRect box(QPoint(static_cast<int>(std::floor(left - reach)), static_cast<int>(std::floor(top - reach))),
                  QPoint(static_cast<int>(std::ceil(right + reach)), static_cast<int>(std::ceil(bottom + reach))));
  const QRect area = box & clip & image.rect();
  if (area.isEmpty()) return true;
  CStrokeCoverage coverage(area, width / 2);
  for (int i = 1; i < count; ++i) coverage.AddSegment(points[i - 1], points[i]);
  coverage.Blend(image, premultiplied);
  return true;
}

}  // namespace platform
