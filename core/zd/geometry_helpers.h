// Floating-point geometry for hit tests and erasers: whether a point touches a stroke of a width,
// lies in an ellipse, a polygon or a quadrilateral, where segments and lines meet, how a segment
// crosses an eraser's quadrilateral, and rotations of points. Coordinates are floats; the
// arithmetic is done in double precision unless a function says otherwise. Nothing keeps state.
#pragma once

#include <vector>

#include "core/zd/zd_types.h"

using PointFList = std::vector<Gdiplus::PointF>;

// |a - b| < 0.0001.
bool FloatsEqual(float a, float b);
bool DoublesEqual(double a, double b);
// (left, top, right, bottom) as (x, y, width, height).
Gdiplus::RectF RectToRectF(const RECT& rect);

// Whether the point lies within width / 2 of the segment's line and inside the segment's box grown
// by width / 2 (left and top edges inclusive, right and bottom exclusive).
bool PointOnThickSegment(float px, float py, float x1, float y1, float x2, float y2, LONG width);
// The point relative to the ellipse's centre; the border counts.
bool PointInEllipse(float x, float y, float width, float height);
// Whether (x2 - x1)(py - y1) - (y2 - y1)(px - x1) >= 0, with near-vertical and near-horizontal
// edges taken as exactly so.
bool PointSideOfEdge(float x1, float y1, float x2, float y2, float px, float py);
// Where segment A meets segment B; false when they do not meet or are parallel.
bool SegmentIntersection(float ax1, float ay1, float ax2, float ay2, float bx1, float by1, float bx2, float by2,
                         Gdiplus::PointF* point);
// Lines given by a direction and a point; false when they are (nearly) parallel.
bool LineIntersection(float dx1, float dy1, float x1, float y1, float dx2, float dy2, float x2, float y2,
                      Gdiplus::PointF* point);
// Line 1 through (x1, y1) and (x2, y2), line 2 through (x3, y3) and (x4, y4).
bool LineIntersectionFromPoints(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                Gdiplus::PointF* point);
// P is at least as far from B as A is, and at least as near to A as to B.
bool PointCloserThanEnd(float ax, float ay, float bx, float by, float px, float py);
// For an axis-parallel segment with its ends in increasing order: the squared distance from P to
// an end is below the limit, or P lies within the limit of the segment across and between its
// ends along it.
bool PointNearSegmentEnd(float x1, float y1, float x2, float y2, float px, float py, float limit);
// The distance between the points is at most the radius.
bool PointWithinRadius(float x1, float y1, float x2, float y2, float radius);
// The point lies within the tolerance of the segment's line, on or beyond its second end.
bool PointOnSegmentExtension(float x1, float y1, float x2, float y2, float px, float py, float tolerance);
// False without a list; true for fewer than three points.
bool PolygonHasPositiveOrientation(const PointFList* points);
// A winding count of the closed polygon; with borderCounts a point on an edge (within half a
// unit) is inside too.
bool PointInPolygon(const PointFList* points, float px, float py, bool borderCounts);
// The point lies on an edge of the closed polygon, within half a unit.
bool PointInPolygonEdges(const PointFList* points, float px, float py);
// Inside a convex quadrilateral of either orientation, the border included; with borderCounts a
// point near an edge of any quadrilateral is inside too.
bool PointInQuadrilateral(const Gdiplus::PointF& p0, const Gdiplus::PointF& p1, const Gdiplus::PointF& p2,
                          const Gdiplus::PointF& p3, const Gdiplus::PointF& point, bool borderCounts);

// Results of ClipSegmentToQuadrilateral.
enum SegmentClip {
  SegmentClipMisses = 0,     // the segment misses the quadrilateral
  SegmentClipStartInside = 1,  // s1 inside; first is where the segment leaves
  SegmentClipEndInside = 2,    // s2 inside, first is where it enters (or one touching hit)
  SegmentClipInside = 3,       // both ends inside
  SegmentClipCrosses = 4,      // both ends outside; enters at first, leaves at second
};
int ClipSegmentToQuadrilateral(const Gdiplus::PointF& p0, const Gdiplus::PointF& p1, const Gdiplus::PointF& p2,
                               const Gdiplus::PointF& p3, const Gdiplus::PointF& s1, const Gdiplus::PointF& s2,
                               Gdiplus::PointF* first, Gdiplus::PointF* second);

void CosSinOfDegrees(double degrees, double* cosine, double* sine);
// Turns the point about the centre; positive angles turn clockwise on a y-down page.
void RotatePointCosSin(Gdiplus::PointF& point, float cx, float cy, double cosine, double sine);
void RotatePointDegrees(Gdiplus::PointF& point, const Gdiplus::PointF& centre, double degrees);
// The sine and cosine are computed once, as floats.
void RotatePointsDegrees(PointFList& points, const Gdiplus::PointF& centre, double degrees);
Gdiplus::PointF& OffsetPoint(Gdiplus::PointF& point, float dx, float dy);
// In the axis-parallel rectangle spanned by p0 and p3 (smaller edges included, larger excluded);
// p1 and p2 play no part.
bool PointInCornerRectangle(const Gdiplus::PointF& p0, const Gdiplus::PointF& p1, const Gdiplus::PointF& p2,
                            const Gdiplus::PointF& p3, float x, float y);
