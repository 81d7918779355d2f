/*
 * Hit tests, intersections, clipping and rotation for points, segments and polygons, taking float
 * coordinates and calculating mostly in double. The functions share no state and build on each
 * other: both area tests fall back on PointInPolygonEdges, which asks PointOnThickSegment about
 * each edge, and ClipSegmentToQuadrilateral joins PointInQuadrilateral with SegmentIntersection.
 * The rotations all end in RotatePointCosSin. Pointers that receive a result may be null.
 */
#include "core/zd/geometry_helpers.h"

#include <algorithm>
#include <cmath>
#include <utility>

using Gdiplus::PointF;

namespace {

constexpr double kEpsilon = 0.0001;
constexpr double kRadiansPerDegree = 0.017453292;

double Squared(double x) { return x * x; }
double DistanceSquared(double x1, double y1, double x2, double y2) { return Squared(x2 - x1) + Squared(y2 - y1); }

}  // namespace

// The tolerance is absolute. From 1024 upwards neighbouring floats lie more than 0.0001 apart, so
// there only identical values are equal.
bool FloatsEqual(float a, float b) { return std::fabs(a - b) < 0.0001f; }

bool DoublesEqual(double a, double b) { return std::fabs(a - b) < kEpsilon; }

Gdiplus::RectF RectToRectF(const RECT& rect) {
  return Gdiplus::RectF(static_cast<float>(rect.left), static_cast<float>(rect.top),
                        static_cast<float>(rect.right - rect.left), static_cast<float>(rect.bottom - rect.top));
}

bool PointOnThickSegment(float px, float py, float x1, float y1, float x2, float y2, LONG width) {
  const double h = width * 0.5;
  const double left = std::min<double>(x1, x2), right = std::max<double>(x1, x2);
  const double top = std::min<double>(y1, y2), bottom = std::max<double>(y1, y2);
  // The box around the segment, grown by h, takes in its left and top border but not its right and
  // bottom one. For a horizontal or vertical segment this is the whole test, so with width 0 such
  // a segment is not hit.
  if (px < left - h || px >= right + h || py < top - h || py >= bottom + h) return false;
  if (std::fabs(double(x1) - x2) < kEpsilon || std::fabs(double(y1) - y2) < kEpsilon) return true;
  const double m = (double(y2) - y1) / (double(x2) - x1);
  const double k = y1 - m * x1;
  const double q = py - m * px;
  // h over the sine of the line's angle to the vertical: the vertical offset that puts a point h
  // away from the line.
  const double t = h / std::sin(std::atan((right - left) / (bottom - top)));
  // k and q are the heights at x = 0 of the line and of its parallel through the point. For
  // (0,0)-(10,10) and width 2, t is about 1.41: (5,6) has q = 1 and hits, (5,7) has q = 2 and
  // misses.
  return k - t <= q && q <= k + t;
}

bool PointInEllipse(float x, float y, float width, float height) {
  const double a = width / 2.0, b = height / 2.0;
  // x and y count from the centre. The ellipse equation is multiplied out to avoid dividing; for
  // width 4 and height 2, (2,0) gives 0 + 4 - 4 = 0, so the border is inside.
  return Squared(y) * Squared(a) + Squared(x) * Squared(b) - Squared(a) * Squared(b) <= 0;
}

// Tells on which side of the directed line from point 1 to point 2 the point lies; on the line the
// answer is true. For (0,0)-(10,0) the true side is y >= 0, and swapping the ends turns it round.
// The vertical and horizontal cases come first because m would be infinite or a zero divisor.
bool PointSideOfEdge(float x1, float y1, float x2, float y2, float px, float py) {
  if (std::fabs(double(x1) - x2) < kEpsilon) return y1 < y2 ? px <= x1 : px >= x1;
  const double m = (double(y2) - y1) / (double(x2) - x1);
  if (std::fabs(m) < kEpsilon) return x1 < x2 ? py >= y1 : py <= y1;
  const double X = (py - (y1 - x1 * m)) / m;
  if (x1 < x2) return m < 0 ? px >= X : px <= X;
  return m < 0 ? px <= X : px >= X;
}

bool SegmentIntersection(float ax1, float ay1, float ax2, float ay2, float bx1, float by1, float bx2, float by2,
                         PointF* point) {
  if (ax1 > ax2) {
    std::swap(ax1, ax2);
    std::swap(ay1, ay2);
  }
  if (bx1 > bx2) {
    std::swap(bx1, bx2);
    std::swap(by1, by2);
  }
  if (ax2 < bx1 || ax1 > bx2) return false;
  if (std::max(ay1, ay2) < std::min(by1, by2) || std::min(ay1, ay2) > std::max(by1, by2)) return false;
  const bool aVertical = FloatsEqual(ax1, ax2), bVertical = FloatsEqual(bx1, bx2);
  if (aVertical && bVertical && !FloatsEqual(ax1, bx1)) return false;
  // Puts a vertical segment into A, so from here on B is vertical only when both are. That leaves
  // one vertical case to solve below.
  if (bVertical) {
    std::swap(ax1, bx1);
    std::swap(ay1, by1);
    std::swap(ax2, bx2);
    std::swap(ay2, by2);
  }
  if (FloatsEqual(ay1, ay2)) {
    // An end of B on the height of a horizontal A is the meeting point when it lies on A; a
    // horizontal B on that height that covers A's start meets it there.
    for (const PointF& end : {PointF(bx1, by1), PointF(bx2, by2)}) {
      if (FloatsEqual(end.Y, ay1) && end.X >= ax1 && end.X <= ax2) {
        if (point) *point = end;
        return true;
      }
    }
    // The x ranges are known to overlap from the first rejection, so the larger of the two left
    // ends lies on both segments.
    if (FloatsEqual(by1, ay1) && FloatsEqual(by2, ay1)) {
      if (point) *point = PointF(std::max(ax1, bx1), ay1);
      return true;
    }
  }
  if (FloatsEqual(bx1, bx2)) return false;
  const double mb = (double(by2) - by1) / (double(bx2) - bx1);
  const double kb = by1 - bx1 * mb;
  // Compared exactly, since this only guards the division below; a nearly vertical A still has a
  // finite slope. The point is stored before the range check, so it may change even when the
  // answer is false.
  if (ax1 == ax2) {
    const double y = ax1 * mb + kb;
    if (point) *point = PointF(ax1, static_cast<float>(y));
    return y >= std::min(ay1, ay2) && y <= std::max(ay1, ay2);
  }
  const double ma = (double(ay2) - ay1) / (double(ax2) - ax1);
  // Parallel segments answer false even when they overlap on one sloping line; only horizontal
  // overlaps were settled above.
  if (FloatsEqual(static_cast<float>(ma), static_cast<float>(mb))) return false;
  const double ka = ay1 - ax1 * ma;
  // Where ma * x + ka equals mb * x + kb. For (0,0)-(4,4) and (0,4)-(4,0): (4 - 0) / (1 + 1) = 2,
  // so they meet at (2,2).
  const double x = (kb - ka) / (ma - mb);
  if (x < ax1 || x < bx1 || x > ax2 || x > bx2) return false;
  if (point) *point = PointF(static_cast<float>(x), static_cast<float>(ka + ma * x));
  return true;
}

bool LineIntersection(float dx1, float dy1, float x1, float y1, float dx2, float dy2, float x2, float y2,
                      PointF* point) {
  // The cross product of the directions, 0 for parallel lines. It shrinks with their lengths too,
  // so very short direction vectors also count as parallel.
  const double d = double(dx1) * dy2 - double(dy1) * dx2;
  if (std::fabs(d) < kEpsilon) return false;
  const double u = double(dx1) * y1 - double(dy1) * x1;
  const double v = double(dx2) * y2 - double(dy2) * x2;
  if (point) *point = PointF(static_cast<float>((u * dx2 - dx1 * v) / d), static_cast<float>((u * dy2 - dy1 * v) / d));
  return true;
}

bool LineIntersectionFromPoints(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                PointF* point) {
  return LineIntersection(x2 - x1, y2 - y1, x1, y1, x4 - x3, y4 - y3, x3, y3, point);
}

bool PointCloserThanEnd(float ax, float ay, float bx, float by, float px, float py) {
  const double ab = DistanceSquared(ax, ay, bx, by);
  const double bp = DistanceSquared(bx, by, px, py);
  // True when b to p is the longest of the three distances, ties included. With a = (0,0) and b =
  // (10,0), p = (-3,0) passes (100 and 9 against 169), while (3,0) fails as 100 > 49.
  if (ab > bp) return false;
  return bp >= DistanceSquared(ax, ay, px, py);
}

bool PointNearSegmentEnd(float x1, float y1, float x2, float y2, float px, float py, float limit) {
  if (DistanceSquared(px, py, x1, y1) < limit || DistanceSquared(px, py, x2, y2) < limit) return true;
  if (std::fabs(double(x1) - x2) < kEpsilon) return std::fabs(double(px) - x1) <= limit && y1 <= py && py <= y2;
  return std::fabs(double(py) - y1) <= limit && x1 <= px && px <= x2;
}

bool PointWithinRadius(float x1, float y1, float x2, float y2, float radius) {
  return DistanceSquared(x1, y1, x2, y2) <= Squared(radius);
}

bool PointOnSegmentExtension(float x1, float y1, float x2, float y2, float px, float py, float tolerance) {
  double u;
  // Follows the longer axis, which keeps the slope within 1 and the divisor away from 0. u is the
  // offset along the other axis, not the perpendicular distance. Coinciding ends give 0 / 0, and
  // the comparisons with NaN answer false.
  if (std::fabs(double(x1) - x2) > std::fabs(double(y1) - y2)) {
    if (x1 < x2 ? px < x2 : px > x2) return false;
    u = py - (double(y2) - y1) / (double(x2) - x1) * (double(px) - x2) - y2;
  } else {
    if (y1 < y2 ? py < y2 : py > y2) return false;
    u = px - (double(x2) - x1) / (double(y2) - y1) * (double(py) - y2) - x2;
  }
  return -tolerance < u && u < tolerance;
}

bool PolygonHasPositiveOrientation(const PointFList* points) {
  if (!points) return false;
  const size_t n = points->size();
  if (n < 3) return true;
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const PointF& a = (*points)[i];
    const PointF& b = (*points)[(i + 1) % n];
    // Adds up to twice the signed area; the modulo closes the outline. (0,0), (1,0), (1,1), (0,1)
    // gives 2, the reverse order -2.
    sum += (double(a.Y) + b.Y) * (double(a.X) - b.X);
  }
  return sum >= 0;
}

bool PointInPolygon(const PointFList* points, float px, float py, bool borderCounts) {
  if (!points || points->empty()) return false;
  int winding = 0;
  const PointF* previous = &points->back();
  bool previousAbove = previous->Y >= py;
  for (const PointF& current : *points) {
    // A corner exactly at height py counts as above, so an outline passing through it is counted
    // once and a horizontal edge not at all. It also keeps the divisor below from being 0.
    const bool above = current.Y >= py;
    if (above != previousAbove) {
      const bool previousRight = previous->X >= px, currentRight = current.X >= px;
      bool crosses = previousRight && currentRight;
      if (!crosses && previousRight != currentRight) {
        const double x = current.X - (double(previous->X) - current.X) * (double(current.Y) - py) /
                                         (double(previous->Y) - current.Y);
        crosses = x >= px;
      }
      // Counts the edges that cross the ray to the right of the point, signed by direction. An
      // area that the outline circles twice the same way gives 2 or -2 and is still inside.
      if (crosses) winding += previousAbove ? -1 : 1;
    }
    previous = &current;
    previousAbove = above;
  }
  if (winding != 0) return true;
  return borderCounts && PointInPolygonEdges(points, px, py);
}

bool PointInPolygonEdges(const PointFList* points, float px, float py) {
  if (!points || points->empty()) return false;
  // Starting from the last point tests the closing edge too, so the list need not repeat its first
  // point.
  const PointF* previous = &points->back();
  for (const PointF& current : *points) {
    if (PointOnThickSegment(px, py, previous->X, previous->Y, current.X, current.Y, 1)) return true;
    previous = &current;
  }
  return false;
}

bool PointInQuadrilateral(const PointF& p0, const PointF& p1, const PointF& p2, const PointF& p3, const PointF& point,
                          bool borderCounts) {
  const bool s0 = PointSideOfEdge(p0.X, p0.Y, p1.X, p1.Y, point.X, point.Y);
  const bool s1 = PointSideOfEdge(p1.X, p1.Y, p2.X, p2.Y, point.X, point.Y);
  const bool s2 = PointSideOfEdge(p2.X, p2.Y, p3.X, p3.Y, point.X, point.Y);
  const bool s3 = PointSideOfEdge(p3.X, p3.Y, p0.X, p0.Y, point.X, point.Y);
  // Inside means on the same side of all four edges, so either direction round works, but the
  // corners must follow the outline of a convex shape.
  if ((s0 && s1 && s2 && s3) || (!s0 && !s1 && !s2 && !s3)) return true;
  if (!borderCounts) return false;
  const PointFList corners{p0, p1, p2, p3};
  return PointInPolygonEdges(&corners, point.X, point.Y);
}

int ClipSegmentToQuadrilateral(const PointF& p0, const PointF& p1, const PointF& p2, const PointF& p3, const PointF& s1,
                               const PointF& s2, PointF* first, PointF* second) {
  const bool in1 = PointInQuadrilateral(p0, p1, p2, p3, s1, false);
  const bool in2 = PointInQuadrilateral(p0, p1, p2, p3, s2, false);
  if (in1 && in2) return SegmentClipInside;
  PointF hits[2];
  int n = 0;
  const PointF* corners[] = {&p0, &p1, &p2, &p3};
  for (int i = 0; i < 4 && n < 2; ++i) {
    const PointF& a = *corners[i];
    const PointF& b = *corners[(i + 1) % 4];
    // A miss may still leave a value in hits[n]; n does not advance, so the next hit overwrites
    // it, and below only the first n are used.
    if (SegmentIntersection(a.X, a.Y, b.X, b.Y, s1.X, s1.Y, s2.X, s2.Y, &hits[n])) ++n;
  }
  if (!in1 && !in2) {
    if (n == 0) return SegmentClipMisses;
    if (n == 1) {
      if (first) *first = hits[0];
      return SegmentClipEndInside;
    }
    // Hits come in edge order, so they are sorted by distance from s1. For the square (0,0) to
    // (10,10) and (-5,5)-(15,5), (10,5) is found first, but first becomes (0,5).
    if (DistanceSquared(s1.X, s1.Y, hits[1].X, hits[1].Y) < DistanceSquared(s1.X, s1.Y, hits[0].X, hits[0].Y))
      std::swap(hits[0], hits[1]);
    if (first) *first = hits[0];
    if (second) *second = hits[1];
    return SegmentClipCrosses;
  }
  if (n == 0) return SegmentClipMisses;
  if (first) *first = hits[0];
  if (n == 2 && second) *second = hits[1];
  return in1 ? SegmentClipStartInside : SegmentClipEndInside;
}

void CosSinOfDegrees(double degrees, double* cosine, double* sine) {
  const double radians = degrees * kRadiansPerDegree;
  if (cosine) *cosine = std::cos(radians);
  if (sine) *sine = std::sin(radians);
}

void RotatePointCosSin(PointF& point, float cx, float cy, double cosine, double sine) {
  // Both offsets are taken before point.X changes, because the new Y needs the old X.
  const double dx = double(point.X) - cx, dy = double(point.Y) - cy;
  point.X = static_cast<float>(cx + dx * cosine - dy * sine);
  point.Y = static_cast<float>(cy + dx * sine + dy * cosine);
}

void RotatePointDegrees(PointF& point, const PointF& centre, double degrees) {
  double cosine, sine;
  CosSinOfDegrees(degrees, &cosine, &sine);
  RotatePointCosSin(point, centre.X, centre.Y, cosine, sine);
}

void RotatePointsDegrees(PointFList& points, const PointF& centre, double degrees) {
  const double radians = degrees * kRadiansPerDegree;
  // Computed once for the whole list and rounded to float, so the last digits may differ from
  // RotatePointDegrees.
  const float cosine = static_cast<float>(std::cos(radians)), sine = static_cast<float>(std::sin(radians));
  for (PointF& point : points) RotatePointCosSin(point, centre.X, centre.Y, cosine, sine);
}

PointF& OffsetPoint(PointF& point, float dx, float dy) {
  point.X += dx;
  point.Y += dy;
  return point;
}

// p0 and p3 must be diagonally opposite, unlike in PointInQuadrilateral, where they are
// neighbours. The larger x and y borders are outside, so rectangles side by side do not share
// points.
bool PointInCornerRectangle(const PointF& p0, const PointF&, const PointF&, const PointF& p3, float x, float y) {
  const float minX = std::min(p0.X, p3.X), maxX = std::max(p0.X, p3.X);
  const float minY = std::min(p0.Y, p3.Y), maxY = std::max(p0.Y, p3.Y);
  return minX <= x && x < minX + (maxX - minX) && minY <= y && y < minY + (maxY - minY);
}
