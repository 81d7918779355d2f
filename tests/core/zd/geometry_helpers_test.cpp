#include "core/zd/geometry_helpers.h"

#include <gtest/gtest.h>

using Gdiplus::PointF;

namespace {

const PointFList kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(GeometryHelpers, FloatsEqualAndRectToRectF) {
  EXPECT_TRUE(FloatsEqual(1.0f, 1.00009f));
  EXPECT_FALSE(FloatsEqual(1.0f, 1.0001f));
  EXPECT_TRUE(DoublesEqual(2.0, 2.00009));
  EXPECT_FALSE(DoublesEqual(2.0, 2.0002));
  EXPECT_EQ(RectToRectF(RECT{10, 20, 30, 60}), Gdiplus::RectF(10, 20, 20, 40));
}

struct ThickSegmentCase {
  float px, py, x1, y1, x2, y2;
  LONG width;
  bool expected;
};

TEST(GeometryHelpers, PointOnThickSegment) {
  const ThickSegmentCase cases[] = {
      {5, 5.5f, 0, 0, 10, 10, 2, true},    // within h of the diagonal
      {5, 7, 0, 0, 10, 10, 2, false},      // 1.41 away from it
      {5, 0.9f, 0, 0, 10, 0, 2, true},     // horizontal: the box decides
      {10.9f, 0.5f, 0, 0, 10, 0, 2, true},
      {11, 0, 0, 0, 10, 0, 2, false},      // the box's right edge is exclusive
      {-1, 0, 0, 0, 10, 0, 2, true},       // its left edge inclusive
      {0, 11, 0, 0, 0, 10, 2, false},      // vertical: the bottom edge exclusive
      {0.5f, 10.5f, 0, 0, 0, 10, 2, true},
      {10, 20, 0, 0, 10, 10, 2, false},    // outside the box
      {2, 2, 0, 0, 10, 5, 2, true},        // slope 1/2: 1 above the line, 0.89 away from it
      {2, 2.2f, 0, 0, 10, 5, 2, false},    // 1.07 away
  };
  for (const auto& c : cases)
    EXPECT_EQ(PointOnThickSegment(c.px, c.py, c.x1, c.y1, c.x2, c.y2, c.width), c.expected)
        << "(" << c.px << ", " << c.py << ") on (" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2 << ")";
}

TEST(GeometryHelpers, PointInEllipse) {
  EXPECT_TRUE(PointInEllipse(2, 0, 4, 2));  // on the border
  EXPECT_FALSE(PointInEllipse(2, 0.1f, 4, 2));
  EXPECT_TRUE(PointInEllipse(0, -1, 4, 2));
  EXPECT_TRUE(PointInEllipse(0, 0, 4, 2));
  EXPECT_FALSE(PointInEllipse(1.5f, 0.7f, 4, 2));
}

struct SideCase {
  float x1, y1, x2, y2, px, py;
  bool expected;
};

TEST(GeometryHelpers, PointSideOfEdge) {
  const SideCase cases[] = {
      {0, 0, 10, 10, 3, 7, true},   {0, 0, 10, 10, 7, 3, false}, {10, 10, 0, 0, 3, 7, false},
      {10, 10, 0, 0, 7, 3, true},   {0, 0, 10, 10, 5, 5, true},   // on the edge counts
      {5, 0, 5, 10, 4, 3, true},    {5, 0, 5, 10, 6, 3, false},  // vertical, downwards
      {5, 10, 5, 0, 6, 3, true},                                   // vertical, upwards
      {0, 5, 10, 5, 3, 6, true},    {0, 5, 10, 5, 3, 4, false},  // horizontal, rightwards
      {10, 5, 0, 5, 3, 4, true},                                   // horizontal, leftwards
      {0, 10, 10, 0, 2, 2, false},  {0, 10, 10, 0, 8, 8, true},  // falling slope
  };
  for (const auto& c : cases) {
    const double cross = (double(c.x2) - c.x1) * (double(c.py) - c.y1) - (double(c.y2) - c.y1) * (double(c.px) - c.x1);
    EXPECT_EQ(PointSideOfEdge(c.x1, c.y1, c.x2, c.y2, c.px, c.py), c.expected)
        << "(" << c.x1 << ", " << c.y1 << ")->(" << c.x2 << ", " << c.y2 << ") with (" << c.px << ", " << c.py << ")";
    EXPECT_EQ(cross >= 0, c.expected);
  }
}

struct IntersectionCase {
  float a[4], b[4];
  bool expected;
  PointF point;
};

TEST(GeometryHelpers, SegmentIntersection) {
  const IntersectionCase cases[] = {
      {{0, 0, 10, 10}, {0, 10, 10, 0}, true, {5, 5}},
      {{10, 10, 0, 0}, {10, 0, 0, 10}, true, {5, 5}},          // ends in either order
      {{0, 0, 10, 0}, {20, -5, 20, 5}, false, {}},             // x ranges apart
      {{0, 0, 10, 0}, {5, -5, 5, 5}, true, {5, 0}},            // vertical B across horizontal A
      {{5, -5, 5, 5}, {0, 0, 10, 0}, true, {5, 0}},            // and the other way round
      {{0, 0, 10, 0}, {5, 0, 8, 6}, true, {5, 0}},             // B starts on horizontal A
      {{0, 0, 10, 0}, {-5, 0, 5, 5}, false, {}},               // B starts on A's line but off A
      {{0, 0, 10, 0}, {-5, 0, 15, 0}, true, {0, 0}},           // collinear, B covers A
      {{3, 0, 3, 10}, {5, 0, 5, 10}, false, {}},               // two verticals apart
      {{0, 0, 10, 10}, {0, 1, 10, 11}, false, {}},             // parallel
      {{0, 0, 10, 10}, {6, 0, 10, 2}, false, {}},              // the lines meet outside B
      {{0, 0, 4, 8}, {0, 4, 8, 4}, true, {2, 4}},
  };
  for (const auto& c : cases) {
    PointF point(-99, -99);
    const bool met = SegmentIntersection(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3], &point);
    EXPECT_EQ(met, c.expected) << "A (" << c.a[0] << ", " << c.a[1] << ")-(" << c.a[2] << ", " << c.a[3] << ") B ("
                               << c.b[0] << ", " << c.b[1] << ")-(" << c.b[2] << ", " << c.b[3] << ")";
    if (met && c.expected) {
      EXPECT_NEAR(point.X, c.point.X, 1e-4);
      EXPECT_NEAR(point.Y, c.point.Y, 1e-4);
    }
  }
}

TEST(GeometryHelpers, LineIntersections) {
  PointF point;
  ASSERT_TRUE(LineIntersection(1, 1, 0, 0, 1, -1, 0, 10, &point));
  EXPECT_NEAR(point.X, 5, 1e-5);
  EXPECT_NEAR(point.Y, 5, 1e-5);
  // Lines meet beyond the given points.
  ASSERT_TRUE(LineIntersectionFromPoints(0, 0, 1, 0, 5, 1, 5, 2, &point));
  EXPECT_NEAR(point.X, 5, 1e-5);
  EXPECT_NEAR(point.Y, 0, 1e-5);
  EXPECT_FALSE(LineIntersection(1, 2, 0, 0, 2, 4, 3, 3, &point));
  EXPECT_FALSE(LineIntersectionFromPoints(0, 0, 10, 0, 0, 1, 10, 1, &point));
}

TEST(GeometryHelpers, DistanceTests) {
  // P at least as far from B as A is, and no nearer to B than to A.
  EXPECT_TRUE(PointCloserThanEnd(0, 0, 10, 0, -5, 0));
  EXPECT_FALSE(PointCloserThanEnd(0, 0, 10, 0, 5, 0));
  EXPECT_FALSE(PointCloserThanEnd(0, 0, 10, 0, 25, 0));  // far enough from B, but nearer to it than to A
  EXPECT_TRUE(PointCloserThanEnd(0, 0, 10, 0, 0, 11));

  EXPECT_TRUE(PointWithinRadius(0, 0, 3, 4, 5));
  EXPECT_FALSE(PointWithinRadius(0, 0, 3, 4, 4.99f));

  // Squared distances at the ends, plain distances along the segment.
  EXPECT_TRUE(PointNearSegmentEnd(0, 0, 10, 0, 11, 1, 3));   // 2 < 3 squared from the end
  EXPECT_FALSE(PointNearSegmentEnd(0, 0, 10, 0, 11.5f, 1, 3));
  EXPECT_TRUE(PointNearSegmentEnd(0, 0, 10, 0, 5, 3, 3));    // across a horizontal segment
  EXPECT_FALSE(PointNearSegmentEnd(0, 0, 10, 0, 5, 3.1f, 3));
  EXPECT_TRUE(PointNearSegmentEnd(2, 0, 2, 10, 4, 5, 2));    // across a vertical one
  EXPECT_FALSE(PointNearSegmentEnd(2, 0, 2, 10, 4, 11, 2));

  // On or beyond the second end, near the line.
  EXPECT_TRUE(PointOnSegmentExtension(0, 0, 10, 0, 15, 0.5f, 1));
  EXPECT_TRUE(PointOnSegmentExtension(0, 0, 10, 0, 10, 0, 1));
  EXPECT_FALSE(PointOnSegmentExtension(0, 0, 10, 0, 5, 0, 1));
  EXPECT_FALSE(PointOnSegmentExtension(0, 0, 10, 0, 15, 1, 1));
  EXPECT_TRUE(PointOnSegmentExtension(0, 10, 0, 0, 0.5f, -4, 1));  // steep, upwards
  EXPECT_FALSE(PointOnSegmentExtension(0, 10, 0, 0, 0, 4, 1));
}

TEST(GeometryHelpers, PolygonOrientation) {
  EXPECT_FALSE(PolygonHasPositiveOrientation(nullptr));
  const PointFList two{{0, 0}, {5, 5}};
  EXPECT_TRUE(PolygonHasPositiveOrientation(&two));
  EXPECT_TRUE(PolygonHasPositiveOrientation(&kSquare));  // clockwise on a y-down page
  const PointFList reversed(kSquare.rbegin(), kSquare.rend());
  EXPECT_FALSE(PolygonHasPositiveOrientation(&reversed));
}

struct PolygonCase {
  float px, py;
  bool withoutBorder, withBorder;
};

TEST(GeometryHelpers, PointInPolygon) {
  const PolygonCase cases[] = {
      {5, 5, true, true},
      {15, 5, false, false},
      {10.3f, 5, false, true},   // near the right edge
      {5, 10.3f, false, true},   // near the closing edge from (10, 10) to (0, 10)
      {-0.3f, 5, false, true},   // near the edge from the last point to the first
      {5, -0.6f, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PointInPolygon(&kSquare, c.px, c.py, false), c.withoutBorder) << c.px << ", " << c.py;
    EXPECT_EQ(PointInPolygon(&kSquare, c.px, c.py, true), c.withBorder) << c.px << ", " << c.py;
  }
  const PointFList empty;
  EXPECT_FALSE(PointInPolygon(nullptr, 5, 5, true));
  EXPECT_FALSE(PointInPolygon(&empty, 5, 5, true));
  EXPECT_FALSE(PointInPolygonEdges(&empty, 0, 0));
  // A concave polygon: the notch is outside.
  const PointFList u{{0, 0}, {3, 0}, {3, 10}, {7, 10}, {7, 0}, {10, 0}, {10, 12}, {0, 12}};
  EXPECT_FALSE(PointInPolygon(&u, 5, 5, false));
  EXPECT_TRUE(PointInPolygon(&u, 1, 5, false));
  EXPECT_TRUE(PointInPolygon(&u, 5, 11, false));
}

TEST(GeometryHelpers, PointInQuadrilateral) {
  const PointF p0(0, 0), p1(10, 0), p2(10, 10), p3(0, 10);
  EXPECT_TRUE(PointInQuadrilateral(p0, p1, p2, p3, PointF(5, 5), false));
  EXPECT_TRUE(PointInQuadrilateral(p3, p2, p1, p0, PointF(5, 5), false));  // either orientation
  EXPECT_TRUE(PointInQuadrilateral(p0, p1, p2, p3, PointF(10, 5), false));  // the border
  EXPECT_FALSE(PointInQuadrilateral(p0, p1, p2, p3, PointF(10.3f, 5), false));
  EXPECT_TRUE(PointInQuadrilateral(p0, p1, p2, p3, PointF(10.3f, 5), true));
  // A rotated square.
  EXPECT_TRUE(PointInQuadrilateral(PointF(5, 0), PointF(10, 5), PointF(5, 10), PointF(0, 5), PointF(5, 5), false));
  EXPECT_FALSE(PointInQuadrilateral(PointF(5, 0), PointF(10, 5), PointF(5, 10), PointF(0, 5), PointF(1, 1), false));
  // A bow-tie crossing at (5, 5): neither a point between its lobes nor one in a lobe is inside.
  const PointF b0(0, 0), b1(10, 10), b2(10, 0), b3(0, 10);
  EXPECT_FALSE(PointInQuadrilateral(b0, b1, b2, b3, PointF(5, 2), false));
  EXPECT_FALSE(PointInQuadrilateral(b0, b1, b2, b3, PointF(2, 5), false));
}

struct ClipCase {
  PointF s1, s2;
  int expected;
  PointF first, second;
};

TEST(GeometryHelpers, ClipSegmentToQuadrilateral) {
  const PointF p0(0, 0), p1(10, 0), p2(10, 10), p3(0, 10);
  const ClipCase cases[] = {
      {{-5, 5}, {15, 5}, SegmentClipCrosses, {0, 5}, {10, 5}},
      {{15, 5}, {-5, 5}, SegmentClipCrosses, {10, 5}, {0, 5}},   // reversed: enters on the right
      {{2, 2}, {8, 8}, SegmentClipInside, {}, {}},
      {{5, 5}, {15, 5}, SegmentClipStartInside, {10, 5}, {}},    // leaves on the right
      {{-5, 5}, {5, 5}, SegmentClipEndInside, {0, 5}, {}},       // enters on the left
      {{-5, -5}, {-1, 20}, SegmentClipMisses, {}, {}},
      {{5, 15}, {15, 5}, SegmentClipCrosses, {10, 10}, {10, 10}},  // through a corner: both hits there
      {{5, 15}, {5, 10}, SegmentClipEndInside, {5, 10}, {}},       // ends on the border, which is inside
  };
  for (const auto& c : cases) {
    PointF first(-99, -99), second(-99, -99);
    const int result = ClipSegmentToQuadrilateral(p0, p1, p2, p3, c.s1, c.s2, &first, &second);
    EXPECT_EQ(result, c.expected) << "(" << c.s1.X << ", " << c.s1.Y << ")-(" << c.s2.X << ", " << c.s2.Y << ")";
    if (result != c.expected) continue;
    if (c.expected == SegmentClipMisses || c.expected == SegmentClipInside) continue;
    EXPECT_NEAR(first.X, c.first.X, 1e-4);
    EXPECT_NEAR(first.Y, c.first.Y, 1e-4);
    if (c.expected == SegmentClipCrosses) {
      EXPECT_NEAR(second.X, c.second.X, 1e-4);
      EXPECT_NEAR(second.Y, c.second.Y, 1e-4);
    }
  }
}

TEST(GeometryHelpers, Rotations) {
  double cosine, sine;
  CosSinOfDegrees(90, &cosine, &sine);
  EXPECT_NEAR(cosine, 0, 1e-7);
  EXPECT_NEAR(sine, 1, 1e-7);

  PointF point(10, 0);
  RotatePointDegrees(point, PointF(0, 0), 90);  // clockwise on a y-down page
  EXPECT_NEAR(point.X, 0, 1e-4);
  EXPECT_NEAR(point.Y, 10, 1e-4);

  PointF around(6, 5);
  RotatePointDegrees(around, PointF(5, 5), 180);
  EXPECT_NEAR(around.X, 4, 1e-5);
  EXPECT_NEAR(around.Y, 5, 1e-5);

  PointFList points{{1, 0}, {0, 1}};
  RotatePointsDegrees(points, PointF(0, 0), -90);
  EXPECT_NEAR(points[0].X, 0, 1e-6);
  EXPECT_NEAR(points[0].Y, -1, 1e-6);
  EXPECT_NEAR(points[1].X, 1, 1e-6);
  EXPECT_NEAR(points[1].Y, 0, 1e-6);

  PointF moved(1, 2);
  EXPECT_EQ(&OffsetPoint(moved, 3, -4), &moved);
  EXPECT_EQ(moved, PointF(4, -2));
}

TEST(GeometryHelpers, PointInCornerRectangle) {
  const PointF p0(10, 20), unused(99, 99), p3(0, 0);  // the corners in any order
  EXPECT_TRUE(PointInCornerRectangle(p0, unused, unused, p3, 0, 0));     // smaller edges included
  EXPECT_TRUE(PointInCornerRectangle(p0, unused, unused, p3, 9.9f, 19.9f));
  EXPECT_FALSE(PointInCornerRectangle(p0, unused, unused, p3, 10, 5));   // larger edges excluded
  EXPECT_FALSE(PointInCornerRectangle(p0, unused, unused, p3, 5, 20));
  EXPECT_FALSE(PointInCornerRectangle(p0, unused, unused, p3, -0.1f, 5));
}

}  // namespace
