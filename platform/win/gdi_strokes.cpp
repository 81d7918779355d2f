#include "platform/win/gdi_strokes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

// The nearest squared distance to the polyline of every pixel a segment reaches is kept in tiles
// of kTile x kTile pixels, made only where the stroke passes, so a long thin stroke across the
// page costs what it covers, not its bounding box.
constexpr int kTileShift = 4;
constexpr int kTile = 1 << kTileShift;
constexpr double kFarthest = 16777216.0;  // 2^24: beyond this, float distances lose the pixel

// A pixel's extent across an edge reaches at most half its diagonal from its centre.
constexpr double kEdgeReach = 0.70711;
// The offset of a pixel no segment reaches (its square still fits a float).
constexpr float kNone = 1e18f;

struct CScratch {
  std::vector<float> tiles;   // per tile in use, kTile * kTile offsets (x, y) from the pixel's centre to the nearest point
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

class CStrokeCoverage {
 public:
  CStrokeCoverage(const QRect& area, double radius)
      : m_area(area), m_radius(radius), m_reach(radius + kEdgeReach), m_scratch(t_scratch) {
    m_columns = (area.width() + kTile - 1) >> kTileShift;
    const size_t cells = static_cast<size_t>(m_columns) * static_cast<size_t>((area.height() + kTile - 1) >> kTileShift);
    if (m_scratch.grid.size() < cells) m_scratch.grid.resize(cells, -1);
    m_scratch.cells.clear();
  }
  ~CStrokeCoverage() {
    for (int cell : m_scratch.cells) m_scratch.grid[cell] = -1;
    m_scratch.cells.clear();
  }

  void AddSegment(QPointF a, QPointF b) {
    const double r = m_reach;
    const double top = std::max<double>(m_area.top(), std::ceil(std::min(a.y(), b.y()) - r - 0.5));
    const double bottom = std::min<double>(m_area.bottom(), std::floor(std::max(a.y(), b.y()) + r - 0.5));
    if (top > bottom) return;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double length2 = dx * dx + dy * dy, length = std::sqrt(length2);
    const double inverse = length2 > 0 ? 1 / length2 : 0;
    const float r2 = static_cast<float>(r * r);
    for (int y = static_cast<int>(top); y <= static_cast<int>(bottom); ++y) {
      const double py = y + 0.5;
      const CSpan span = CapsuleRow(a, b, length, r, py);
      if (span.Empty()) continue;
      const int x0 = static_cast<int>(std::max<double>(m_area.left(), std::ceil(span.lo - 0.5)));
      const int x1 = static_cast<int>(std::min<double>(m_area.right(), std::floor(span.hi - 0.5)));
      const int row = y - m_area.top();
      for (int x = x0; x <= x1;) {
        const int column = (x - m_area.left()) >> kTileShift;
        const int end = std::min(x1, m_area.left() + ((column + 1) << kTileShift) - 1);
        float* line = Tile(row >> kTileShift, column) + 2 * (((row & (kTile - 1)) << kTileShift) - m_area.left() -
                                                             (column << kTileShift));
        for (; x <= end; ++x) {
          const double px = x + 0.5;
          const double t = std::clamp(((px - a.x()) * dx + (py - a.y()) * dy) * inverse, 0.0, 1.0);
          const auto ex = static_cast<float>(a.x() + t * dx - px), ey = static_cast<float>(a.y() + t * dy - py);
          const float d2 = ex * ex + ey * ey;
          float* nearest = line + 2 * x;
          if (d2 < r2 && d2 < nearest[0] * nearest[0] + nearest[1] * nearest[1]) nearest[0] = ex, nearest[1] = ey;
        }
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
      const float* tile = &m_scratch.tiles[static_cast<size_t>(m_scratch.grid[cell]) << (2 * kTileShift + 1)];
      const int row0 = (cell / m_columns) << kTileShift, column0 = (cell % m_columns) << kTileShift;
      const int h = std::min(kTile, rows - row0), w = std::min(kTile, columns - column0);
      for (int j = 0; j < h; ++j) {
        auto* pixels = reinterpret_cast<uint32_t*>(image.scanLine(m_area.top() + row0 + j)) + m_area.left() + column0;
        const float* nearest = tile + 2 * (j << kTileShift);
        for (int i = 0; i < w; ++i) {
          const float ex = nearest[2 * i], ey = nearest[2 * i + 1];
          if (ex == kNone) continue;
          const float d2 = ex * ex + ey * ey;
          uint32_t alpha = 255;
          if (d2 > full2) {
            alpha = static_cast<uint32_t>(EdgeCoverage(m_radius, ex, ey, d2) * 255 + 0.5);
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
  float* Tile(int gridRow, int gridColumn) {
    const int cell = gridRow * m_columns + gridColumn;
    int& index = m_scratch.grid[cell];
    if (index < 0) {
      index = static_cast<int>(m_scratch.cells.size());
      m_scratch.cells.push_back(cell);
      const size_t needed = m_scratch.cells.size() << (2 * kTileShift + 1);
      if (m_scratch.tiles.size() < needed) m_scratch.tiles.resize(needed);
      std::fill_n(m_scratch.tiles.begin() + (static_cast<ptrdiff_t>(index) << (2 * kTileShift + 1)), 2 * kTile * kTile,
                  kNone);
    }
    return &m_scratch.tiles[static_cast<size_t>(index) << (2 * kTileShift + 1)];
  }

  QRect m_area;
  double m_radius;
  double m_reach;  // where coverage ends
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
