// The shared geometry of page objects: drawn bounds, rectangle classification, handles, icons,
// the menu handle, hit tests, the drawing transform, interactive resizing and rotating, mapping into
// a new rectangle and the click-or-drag rule.
//
// Screen-constant sizes are n/zoom page units; e = 3.5/zoom is the handle margin. Points come in
// page coordinates unless a name says "object": object coordinates are the unrotated frame's.
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <limits>

#include "annotations/annotation_base.h"
#include "annotations/transform_routines.h"
#include "core/zd/zd_geometry.h"
#include "core/zd/zd_graphics.h"
#include "platform/win/clock.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

// Rotations smaller than this are not applied.
constexpr float kSmallestRotation = 0.0001f;
// Overlaps no wider or higher than this count as none, so two rectangles that merely share an edge
// do not touch in Classify.
constexpr float kRectEpsilon = 1.1920929e-7f;

float HandleMargin(float zoom) { return 3.5f / zoom; }

// Grows the rectangle on all four sides about its centre; negative amounts shrink it. Nothing
// stops the size from going below zero, so ResizeToPoint tests the result before using it.
void Inflate(RectF* rect, float dx, float dy) {
  rect->X -= dx;
  rect->Y -= dy;
  rect->Width += 2 * dx;
  rect->Height += 2 * dy;
}

PointF Centre(const RectF& rect) { return PointF(rect.X + rect.Width / 2, rect.Y + rect.Height / 2); }

// Half-open containment: left and top edges in, right and bottom out.
bool ContainsHalfOpen(const RectF& rect, const PointF& point) {
  // A rectangle without width or height contains no point under this rule.
  return point.X >= rect.X && point.X < rect.X + rect.Width && point.Y >= rect.Y && point.Y < rect.Y + rect.Height;
}

bool ContainsStrictly(const RectF& rect, const PointF& point) {
  return point.X > rect.X && point.X < rect.X + rect.Width && point.Y > rect.Y && point.Y < rect.Y + rect.Height;
}

RectF SquareAround(const PointF& centre, float side) {
  return RectF(centre.X - side / 2, centre.Y - side / 2, side, side);
}

// 2 when more than half of the object's rectangle lies in the given one, 4 when some of it does,
// else 1; a line-thin object is widened to 2 units when it misses.
LONG Classify(RectF object, const RectF& given, bool widened = false) {
  // Worked case: a 10 by 10 object at the origin and a given rectangle starting at x = 4 that
  // covers the rest share 6 x 10 = 60, more than half of 100, so the answer is "mostly inside".
  // Starting at x = 5 they share exactly 50, which is only "touches".
  const float left = std::max(object.X, given.X);
  const float top = std::max(object.Y, given.Y);
  const float right = std::min(object.X + object.Width, given.X + given.Width);
  const float bottom = std::min(object.Y + object.Height, given.Y + given.Height);
  const float width = right - left;
  const float height = bottom - top;
  if (width > kRectEpsilon && height > kRectEpsilon) {
    const float area = width * height;
    if (area > object.Width * object.Height / 2) return RECT_MOSTLY_INSIDE;
    return area > 0 ? RECT_TOUCHES : RECT_OUTSIDE;
  }
  // The widening is tried once; this flag ends the recursion.
  if (widened) return RECT_OUTSIDE;
  // A vertical line at x = 5 becomes the strip from 4 to 6, because without an area it could never
  // pass the overlap test above. An object with neither width nor height is not widened and stays
  // outside.
  if (object.Width == 0 && object.Height != 0) {
    object.X -= 1;
    object.Width = 2;
    return Classify(object, given, true);
  }
  if (object.Height == 0 && object.Width != 0) {
    object.Y -= 1;
    object.Height = 2;
    return Classify(object, given, true);
  }
  return RECT_OUTSIDE;
}

// The extremes of four points.
struct Extremes {
  float minX, minY, maxX, maxY;
};
// The corners may come in any order, so this also gives the upright box around a rotated
// rectangle.
Extremes ExtremesOf(const PointF corners[4]) {
  Extremes box{corners[0].X, corners[0].Y, corners[0].X, corners[0].Y};
  for (int i = 1; i < 4; ++i) {
    box.minX = std::min(box.minX, corners[i].X);
    box.maxX = std::max(box.maxX, corners[i].X);
    box.minY = std::min(box.minY, corners[i].Y);
    box.maxY = std::max(box.maxY, corners[i].Y);
  }
  return box;
}

RectF ToRectF(const RECT& rect) {
  return RectF(static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.right - rect.left),
               static_cast<float>(rect.bottom - rect.top));
}

// An edge of the drawn bounds in whole pixels. A frame read from a file may reach past the
// whole-number range: its edges stand at half the range, so the width of any two still fits.
LONG WholeEdge(float edge) {
  constexpr double kFarthest = std::numeric_limits<LONG>::max() / 2;
  // NaN is sorted out first because clamp would pass it on and its conversion to an integer is
  // undefined. The cast cuts towards zero, so 10.9 becomes 10 and -10.9 becomes -10.
  return std::isnan(edge) ? 0 : static_cast<LONG>(std::clamp(static_cast<double>(edge), -kFarthest, kFarthest));
}

}  // namespace

// --- Rotation and mirroring of points -------------------------------------------------------

void CAnnotationBase::RotatePointAbout(PointF* point, const PointF& centre, bool toObject) const {
  if (std::fabs(m_rotation) < kSmallestRotation) return;
  // The same transform the graphics context gets, so hit tests agree with what is drawn.
  QTransform transform;
  // Qt applies the last call to the point first: the centre moves to the origin, the turn happens
  // there, and the point moves back. With 90 degrees about (10, 10), the point (20, 10) goes to
  // (10, 20), which is clockwise on a page whose y axis points down.
  transform.translate(centre.X, centre.Y);
  transform.rotate(toObject ? -m_rotation : m_rotation);
  transform.translate(-centre.X, -centre.Y);
  const QPointF mapped = transform.map(QPointF(point->X, point->Y));
  point->X = static_cast<float>(mapped.x());
  point->Y = static_cast<float>(mapped.y());
}

// The centre is taken from the frame as it is now, so a point must be turned and turned back
// before the frame changes. Code that works with two frames passes the centre itself to
// RotatePointAbout.
void CAnnotationBase::RotatePoint(PointF* point, bool toObject) const {
  RotatePointAbout(point, Centre(m_frame), toObject);
}

// Mirroring is its own inverse, so one method serves both directions. It expects object
// coordinates: HitTestPoint takes the rotation off first.
void CAnnotationBase::MirrorPoint(PointF* point) const {
  const PointF centre = Centre(m_frame);
  if (m_mirrorH) point->X = 2 * centre.X - point->X;
  if (m_mirrorV) point->Y = 2 * centre.Y - point->Y;
}

void CAnnotationBase::MirrorRect(RECT* rect) const {
  const LONG cx = static_cast<LONG>(m_frame.X + m_frame.Width / 2);
  const LONG cy = static_cast<LONG>(m_frame.Y + m_frame.Height / 2);
  if (m_mirrorH) {
    // Left and right change roles, so the rectangle stays ordered: about a centre of 50, the span
    // 10 to 30 becomes 70 to 90. The new left edge is kept aside until the old one has been used
    // for the right edge.
    const LONG left = 2 * cx - rect->right;
    rect->right = 2 * cx - rect->left;
    rect->left = left;
  }
  if (m_mirrorV) {
    const LONG top = 2 * cy - rect->bottom;
    rect->bottom = 2 * cy - rect->top;
    rect->top = top;
  }
}

// --- Derived rectangles ---------------------------------------------------------------------

RectF CAnnotationBase::StrokeFrame(float zoom) {
  // A copy is inflated, so the stored frame keeps the size without the stroke.
  RectF frame = m_frame;
  InflateByStroke(&frame, zoom);
  return frame;
}

RectF CAnnotationBase::HandleFrame(float zoom) {
  RectF frame = StrokeFrame(zoom);
  // The margin lies outside the stroke: 3.5 page units at zoom 1 and 1.75 at zoom 2, which look
  // the same on the screen.
  Inflate(&frame, HandleMargin(zoom), HandleMargin(zoom));
  return frame;
}

// Large needs both sides above the limit, while small needs only one side below it. The two are
// not opposites: at zoom 1 a frame of 32 by 40 is neither.
bool CAnnotationBase::IsLargeAtZoom(float zoom) const {
  return m_frame.Width > 32 / zoom && m_frame.Height > 32 / zoom;
}

bool CAnnotationBase::IsSmallAtZoom(float zoom) const {
  return m_frame.Width < 32 / zoom || m_frame.Height < 32 / zoom;
}

// Takes off only the margin that HandleFrame adds; the stroke has to be removed separately with
// DeflateByStroke.
void CAnnotationBase::DeflateByHandleMargin(RectF* rect, float zoom) const {
  const float e = HandleMargin(zoom);
  Inflate(rect, -e, -e);
}

HRESULT CAnnotationBase::GetLinkIconRect(RectF* rect, float zoom) {
  if (!rect) return E_POINTER;
  // The icon is a square inside the lower left corner of the stroked frame, in object coordinates.
  // Hit tests must therefore turn the point back before they compare.
  const RectF stroke = StrokeFrame(zoom);
  const float side = 18 / zoom;
  *rect = RectF(stroke.X, stroke.Y + stroke.Height - side, side, side);
  return S_OK;
}

HRESULT CAnnotationBase::GetSoundIconRect(RectF* rect, float zoom) {
  const HRESULT hr = GetLinkIconRect(rect, zoom);
  if (FAILED(hr)) return hr;
  // With both icons showing, the sound icon moves right by one icon width so that they stand side
  // by side.
  if (ShowsLinkIcon()) rect->X += 18 / zoom;
  return S_OK;
}

HRESULT CAnnotationBase::GetLinkIconAnchor(PointF anchor[2]) {
  if (!anchor) return E_POINTER;
  const float left = m_frame.X;
  const float bottom = m_frame.Y + m_frame.Height;
  anchor[0] = PointF(left, bottom);
  // The anchor holds the lower left and upper right corners of the link area: the whole frame when
  // m_linkArea is 1, else a square of 16 page units that does not follow the zoom.
  anchor[1] = m_linkArea == 1 ? PointF(left + m_frame.Width, m_frame.Y) : PointF(left + 16, bottom - 16);
  return S_OK;
}

// When m_linkArea is 1 the whole body answers as the link, and no icon is shown.
bool CAnnotationBase::ShowsLinkIcon() const { return HasLink() && m_linkArea == 0; }

bool CAnnotationBase::ShowsSoundIcon() const {
  // With m_soundLaunch 1 a hit on the body starts the sound, so no icon is needed. If a link
  // already takes the whole body, the icon is shown after all, since the body no longer leads to
  // the sound.
  return HasSound() && (m_soundLaunch != 1 || (HasLink() && m_linkArea == 1));
}

// --- Bounds and rectangle classification ----------------------------------------------------

HRESULT CAnnotationBase::GetBounds(RECT* bounds, bool withHandles, float zoom) {
  if (!bounds) return E_POINTER;
  RectF box = HandleFrame(zoom);
  // Room for the handles around the frame: 32 screen units above, 14 to the right and below, and 9
  // to the left of a very narrow box. At zoom 1 a handle frame of 100 by 50 at the origin becomes
  // 114 by 96, starting at y = -32.
  if (withHandles) {
    const float left = box.Width < 8 ? 9 / zoom : 0;
    box.X -= left;
    box.Width += left + 14 / zoom;
    box.Y -= 32 / zoom;
    box.Height += 32 / zoom + 14 / zoom;
  }
  PointF corners[4] = {PointF(box.X, box.Y), PointF(box.X + box.Width, box.Y),
                       PointF(box.X + box.Width, box.Y + box.Height), PointF(box.X, box.Y + box.Height)};
  // The widened box turns about the centre of the frame, not its own centre, because that is the
  // point about which the object is drawn.
  for (PointF& corner : corners) RotatePoint(&corner, false);
  const Extremes turned = ExtremesOf(corners);
  *bounds = RECT{WholeEdge(turned.minX), WholeEdge(turned.minY), WholeEdge(turned.maxX), WholeEdge(turned.maxY)};
  return S_OK;
}

// Compares the plain frame, without rotation, stroke or margin; IntersectsRect below uses the
// drawn bounds instead, so the two can give different answers for a rotated object.
LONG CAnnotationBase::IsInsideRect(const RECT& rect) { return Classify(m_frame, ToRectF(rect)); }

LONG CAnnotationBase::IntersectsRect(const RECT& rect) {
  RECT bounds;
  GetBounds(&bounds, false, 1.0f);
  return Classify(ToRectF(bounds), ToRectF(rect));
}

// --- Hit tests ------------------------------------------------------------------------------

LONG CAnnotationBase::HitTestPoint(LONG x, LONG y, float zoom, DWORD flags, QString* text) {
  // A zoom of -1 stands for 1. The next test is written as a negation so that NaN is turned away
  // together with zero and negative values.
  if (zoom == -1.0f) zoom = 1.0f;
  if (!(zoom > 0)) return HIT_NONE;
  RECT bounds;
  GetBounds(&bounds, true, zoom);
  // A cheap first test in page coordinates, before any rotation. It also sets a limit: a handle
  // placed beyond the margins that GetBounds adds can never be hit.
  if (x < bounds.left || x > bounds.right || y < bounds.top || y > bounds.bottom) return HIT_NONE;

  PointF point(static_cast<float>(x), static_cast<float>(y));
  RotatePoint(&point, true);
  // The first hit wins, so the order here is the priority: icons, resize and rotate handles, menu
  // handle, then the body they may lie over.
  if (flags & HIT_LINK_ICON) {
    const LONG hit = HitTestLinkIcon(flags, point.X, point.Y, zoom, text);
    if (hit != HIT_NONE) return hit;
  }
  if (flags & HIT_SOUND_ICON) {
    const LONG hit = HitTestSoundIcon(flags, point.X, point.Y, zoom, text);
    if (hit != HIT_NONE) return hit;
  }
  if (const LONG hit = HitTestHandles(point.X, point.Y, zoom, flags); hit != HIT_NONE) return hit;
  if (flags & HIT_MENU_HANDLE) {
    const LONG hit = HitTestMenuHandle(point.X, point.Y, zoom, flags);
    if (hit != HIT_NONE) return hit;
  }
  if (!(flags & (HIT_LIVE_CONTENT | HIT_SOUND_ICON | HIT_LINK_ICON | HIT_BODY))) return HIT_NONE;

  // Icons and handles are not mirrored with the content, so the point is mirrored only now, for
  // the body.
  MirrorPoint(&point);
  const LONG body = HitTestBody(point.X, point.Y, zoom, flags);
  if (body == HIT_NONE) return HIT_NONE;
  // The link comes before the sound, so an object whose body carries both follows the link.
  if (m_linkArea == 1) {
    if (text) *text = Link();
    return HIT_LINK_ICON;
  }
  if (m_soundLaunch == 1) {
    if (text) *text = ResolvedSoundPath();
    return HIT_SOUND_ICON;
  }
  return body;
}

LONG CAnnotationBase::HitTestBody(float x, float y, float zoom, DWORD flags) {
  if (!(flags & HIT_BODY) || !ContainsHalfOpen(StrokeFrame(zoom), PointF(x, y))) return HIT_NONE;
  // The sound gives way only if there is a link and its area is not the icon.
  if (m_soundLaunch == 1 && !(HasLink() && m_linkArea != 0)) return HIT_SOUND_ICON;
  if (m_linkArea == 1) return HIT_LINK_ICON;
  return HIT_BODY;
}

LONG CAnnotationBase::HitTestHandles(float x, float y, float zoom, DWORD flags) {
  const PointF point(x, y);
  // The square is laid around the pointer instead of the handle, which gives the same reach and
  // lets one square serve both handles. At zoom 1 a large object is caught within 14 units of the
  // handle, another within 7.
  RectF square = SquareAround(point, (IsLargeAtZoom(zoom) ? 28 : 14) / zoom);
  const RectF handles = HandleFrame(zoom);
  const PointF resize(handles.X + handles.Width, handles.Y + handles.Height);
  // The resize handle is tested first and wins where both are in reach, as on a small object.
  if (ContainsHalfOpen(square, resize) && (flags & HIT_RESIZE_HANDLE)) return HIT_RESIZE_HANDLE;
  // For the rotate handle the reach grows by one page unit on each side, whatever the zoom.
  Inflate(&square, 1, 1);
  const RectF stroke = StrokeFrame(zoom);
  // The handle stands above the middle of the top edge, at zoom 1 by 3.5 + 16 = 19.5 units plus
  // the lift.
  const PointF rotate(stroke.X + stroke.Width / 2,
                      stroke.Y - HandleMargin(zoom) - 16 / zoom - SelectionLift(HIT_ROTATE_HANDLE, true, zoom));
  if (ContainsHalfOpen(square, rotate) && (flags & HIT_ROTATE_HANDLE)) return HIT_ROTATE_HANDLE;
  return HIT_NONE;
}

LONG CAnnotationBase::HitTestLinkIcon(DWORD, float x, float y, float zoom, QString* text) {
  if (!ShowsLinkIcon()) return HIT_NONE;
  RectF icon;
  GetLinkIconRect(&icon, zoom);
  if (!ContainsStrictly(icon, PointF(x, y))) return HIT_NONE;
  if (text) *text = Link();
  return HIT_LINK_ICON;
}

LONG CAnnotationBase::HitTestSoundIcon(DWORD, float x, float y, float zoom, QString* text) {
  if (!ShowsSoundIcon()) return HIT_NONE;
  RectF icon;
  GetSoundIconRect(&icon, zoom);
  if (!ContainsStrictly(icon, PointF(x, y))) return HIT_NONE;
  if (text) *text = ResolvedSoundPath();
  return HIT_SOUND_ICON;
}

LONG CAnnotationBase::HitTestMenuHandle(float x, float y, float zoom, DWORD) {
  RECT bounds;
  GetBounds(&bounds, false, zoom);
  const float limit = 24 / zoom;
  // An object that is no more than 24 screen units in both directions gets no menu handle.
  if (!(bounds.right - bounds.left > limit || bounds.bottom - bounds.top > limit)) return HIT_NONE;
  PointF position;
  GetMenuHandlePos(&position, zoom);
  // GetMenuHandlePos reports success even without a place for the handle; only this pair of values
  // tells.
  if (position.X == kNoMenuHandle && position.Y == kNoMenuHandle) return HIT_NONE;
  position.Y -= SelectionLift(HIT_MENU_HANDLE, true, zoom);
  const RectF square = SquareAround(position, (IsLargeAtZoom(zoom) ? 32 : 16) / zoom);
  return ContainsHalfOpen(square, PointF(x, y)) ? HIT_MENU_HANDLE : HIT_NONE;
}

HRESULT CAnnotationBase::GetMenuHandlePos(PointF* position, float zoom) {
  if (!position) return E_POINTER;
  const float f = 10 / zoom;
  const float limit = 800 - f;
  const RectF handles = HandleFrame(zoom);
  // Three corners of the handle frame, turned onto the page: t is the top left, q the top right, b
  // the bottom right. The handle belongs at q; where q lies outside the permitted area, it slides
  // along the frame's edges until it is back inside.
  PointF t(handles.X, handles.Y);
  PointF q(handles.X + handles.Width, handles.Y);
  PointF b(handles.X + handles.Width, handles.Y + handles.Height);
  RotatePoint(&t, false);
  RotatePoint(&q, false);
  RotatePoint(&b, false);

  // Products with the tangent, and quotients by it, count as 0 at right angles (and quotients
  // also when the tangent is 0).
  float turn = std::fmod(m_rotation, 360.0f);
  // fmod keeps the sign, so -90 is brought to 270 here and recognised as a right angle.
  if (turn < 0) turn += 360.0f;
  const bool upright = turn == 90.0f || turn == 270.0f;
  const float tangent = upright ? 0.0f : std::tan(m_rotation * 0.017453292f);
  const auto times = [&](float value) { return upright ? 0.0f : tangent * value; };
  const auto over = [&](float value) { return (upright || tangent == 0) ? 0.0f : value / tangent; };

  PointF p = q;
  if (q.X > limit) {
    // Follows the top edge, whose slope is the tangent, back to the x limit. Unrotated at zoom 1
    // the limit is 790, so a corner at (850, 100) gives (790, 100).
    p.Y = q.Y - times(q.X - limit);
    // The top edge ends at t before it reaches the limit, so the way continues from t down the
    // left edge. That edge is perpendicular, hence the quotient by the tangent in place of the
    // product.
    if (t.Y > p.Y && t.Y < q.Y) {
      p = t;
      if (t.X > limit) p.Y = t.Y + over(t.X - limit);
    } else if (q.Y < p.Y && b.Y < q.Y) {
      // Here the right edge is the one that leads back to the limit, so it is followed from q.
      p.Y = q.Y + over(q.X - limit);
    }
    p.Y = std::max(p.Y, f);
    p.X = limit;
  } else if (q.X < f) {
    const float d = q.X - f;
    p.Y = q.Y - times(d);
    if (p.Y > t.Y && t.Y > q.Y) {
      p = t;
      if (t.X < f) p.Y = t.Y + over(t.X - f);
    } else if (q.Y > p.Y && b.Y > q.Y) {
      p.Y = q.Y + over(d);
    }
    p.X = f;
  }
  // The same search for the upper limit, now solving for x at y = f. It runs after the sideways
  // step and starts from its result, so both limits hold at the end.
  if (p.Y <= f) {
    p.X = p.X - over(p.Y - f);
    if (p.X < t.X && t.X < q.X) {
      p = t;
      if (t.Y < f) p.X = t.X + times(t.Y - f);
    } else if (q.X < p.X && t.X < q.X) {
      p.X = q.X + times(q.Y - f);
    }
    if (p.X <= f) p.X = f;
    p.Y = f;
  }
  // Back to object coordinates, since the hit test compares with a point already turned back. The
  // shift of 4 screen units then goes left and down, into the frame.
  RotatePoint(&p, true);
  p.X -= 4 / zoom;
  p.Y += 4 / zoom;

  RectF allowed = handles;
  // A place more than 5 screen units off the handle frame no longer belongs to the object; both
  // coordinates then take the kNoMenuHandle value.
  Inflate(&allowed, 5 / zoom, 5 / zoom);
  *position = ContainsHalfOpen(allowed, p) ? p : PointF(kNoMenuHandle, kNoMenuHandle);
  return S_OK;
}

// --- Drawing transform ----------------------------------------------------------------------

bool CAnnotationBase::IsOutsideClip(bool drawAlways, float x, float y, float width, float height) {
  if (drawAlways) return false;
  const RECT clip{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + width),
                  static_cast<LONG>(y + height)};
  return IntersectsRect(clip) == RECT_OUTSIDE;
}

void CAnnotationBase::PrepareDrawTransform(ZDGraphicsContext* context, RectF* clip) {
  const PointF centre = Centre(m_frame);
  // The clip takes the opposite way to the context: it is turned back and then mirrored, as
  // HitTestPoint does with its point, and ends up in object coordinates.
  if (std::fabs(m_rotation) >= kSmallestRotation) {
    CZDMatrix rotation;
    rotation.RotateAt(m_rotation, centre);
    if (context) context->MultiplyTransform(&rotation);
    if (clip) {
      PointF corners[4] = {PointF(clip->X, clip->Y), PointF(clip->X + clip->Width, clip->Y),
                           PointF(clip->X + clip->Width, clip->Y + clip->Height),
                           PointF(clip->X, clip->Y + clip->Height)};
      for (PointF& corner : corners) RotatePointAbout(&corner, centre, true);
      // A turned clip is no longer upright, so its enclosing box is used: larger than needed, but
      // nothing visible is lost.
      const Extremes turned = ExtremesOf(corners);
      *clip = RectF(turned.minX, turned.minY, turned.maxX - turned.minX, turned.maxY - turned.minY);
    }
  }
  if (m_mirrorH) {
    if (context) {
      context->TranslateTransform(centre.X, 0);
      context->ScaleTransform(-1, 1);
      context->TranslateTransform(-centre.X, 0);
    }
    // The width is subtracted because the old right edge becomes the new left one: about a centre
    // of 50, a clip from 10 to 30 becomes 70 to 90.
    if (clip) clip->X = 2 * centre.X - clip->X - clip->Width;
  }
  if (m_mirrorV) {
    if (context) {
      context->TranslateTransform(0, centre.Y);
      context->ScaleTransform(1, -1);
      context->TranslateTransform(0, -centre.Y);
    }
    if (clip) clip->Y = 2 * centre.Y - clip->Y - clip->Height;
  }
}

// --- Interactive changes --------------------------------------------------------------------

HRESULT CAnnotationBase::DragHandle(LONG hitCode, float zoom, float x, float y, bool keepAspect, float* distance) {
  // Cleared first, so the caller gets a defined value on each path; only a resize that keeps the
  // proportion reports a distance.
  if (distance) *distance = 0;
  if (hitCode == HIT_ROTATE_HANDLE) return RotateToPoint(x, y);
  if (hitCode == HIT_RESIZE_HANDLE) return ResizeToPoint(zoom, x, y, keepAspect, distance);
  return E_INVALIDARG;
}

HRESULT CAnnotationBase::RotateToPoint(float x, float y) {
  const PointF centre = Centre(m_frame);
  const float dx = x - centre.X;
  const float dy = y - centre.Y;
  const float r = std::sqrt(dx * dx + dy * dy);
  // On the centre itself there is no direction to turn to.
  if (r == 0) return S_OK;
  // The angle is measured clockwise from straight up, where the rotate handle stands. The clamp
  // catches rounding just past 1, for which asin would give NaN.
  float angle = std::asin(std::clamp(dx / r, -1.0f, 1.0f)) * 57.295776f;
  // asin cannot tell above from below, so points under the centre are reflected: straight down
  // gives 180 - 0 = 180, and down to the left gives 180 + 45 = 225.
  if (dy > 0) angle = 180 - angle;
  return SetRotation(NormalizeSnapAngle(angle));
}

HRESULT CAnnotationBase::ResizeToPoint(float zoom, float x, float y, bool keepAspect, float* distance) {
  if (!(zoom > 0)) return E_INVALIDARG;
  PointF point(x, y);
  RotatePoint(&point, true);
  const float e = HandleMargin(zoom);
  const RectF handles = HandleFrame(zoom);
  const bool thin = m_frame.Width <= 1 || m_frame.Height <= 1;
  // These values stand unless GetMinimumSize puts others in their place.
  float minWidth = 0.1f, minHeight = 0.1f;
  GetMinimumSize(&minWidth, &minHeight);

  // The work is done on the handle frame, because the dragged handle sits at its lower right
  // corner, not at that of the object's frame.
  RectF sized = handles;
  if (keepAspect) {
    // The new corner is where the line x + y = point.x + point.y meets the diagonal through the
    // top-left corner.
    const float w = handles.Width == 0 ? minWidth : handles.Width;
    const float h = handles.Height == 0 ? minHeight : handles.Height;
    // A handle frame of 100 by 50 at the origin, dragged to (130, 50), gives t = 180 / 150 = 1.2
    // and so 120 by 60; the reported distance to the pointer is about 14.1.
    const float t = (point.X + point.Y - handles.X - handles.Y) / (w + h);
    const PointF corner(handles.X + t * w, handles.Y + t * h);
    sized.Width = corner.X - handles.X;
    sized.Height = corner.Y - handles.Y;
    // A line-thin object may grow but not shrink while its proportion is kept.
    if (thin && (sized.Width < handles.Width || sized.Height < handles.Height)) sized = handles;
    if (distance) {
      const float cx = sized.X + sized.Width - point.X;
      const float cy = sized.Y + sized.Height - point.Y;
      *distance = std::sqrt(cx * cx + cy * cy);
    }
  } else {
    sized.Width = point.X - handles.X;
    sized.Height = point.Y - handles.Y;
  }
  // Margin first, then stroke: the reverse of the order in which HandleFrame added them. What
  // remains is the size of the plain frame.
  Inflate(&sized, -e, -e);
  DeflateByStroke(&sized, zoom);
  if (sized.Width <= 0 || sized.Height <= 0) {
    // With a fixed proportion, raising one side to the minimum would distort the object, so it is
    // left unchanged.
    if (keepAspect) return S_OK;
    if (sized.Width <= 0) sized.Width = minWidth;
    if (sized.Height <= 0) sized.Height = minHeight;
  }

  // Keep the top-left corner where it is on the page.
  PointF oldCorner(m_frame.X, m_frame.Y);
  // The rotation centre moves with the size, which would make a rotated object jump. Turned by 90
  // degrees, a 100 by 50 frame at the origin shows its corner at (75, -25); widened to 200, at
  // (125, -75). Shifting the new frame by (-50, 50) puts the corner back.
  RotatePointAbout(&oldCorner, Centre(m_frame), false);
  PointF newCorner(sized.X, sized.Y);
  RotatePointAbout(&newCorner, Centre(sized), false);
  sized.X += oldCorner.X - newCorner.X;
  sized.Y += oldCorner.Y - newCorner.Y;

  // A size below the minimum leaves the object as it was, and the call still succeeds.
  if (sized.Width >= minWidth && sized.Height >= minHeight) {
    SetRect(sized.X, sized.Y, sized.X + sized.Width, sized.Y + sized.Height);
  }
  return S_OK;
}

HRESULT CAnnotationBase::MapRect(float oldLeft, float oldTop, float oldRight, float oldBottom, float newLeft,
                                 float newTop, float newRight, float newBottom, float rotation) {
  const PointF ownCentre = Centre(m_frame);
  PointF corners[4] = {PointF(m_frame.X, m_frame.Y), PointF(m_frame.X + m_frame.Width, m_frame.Y),
                       PointF(m_frame.X + m_frame.Width, m_frame.Y + m_frame.Height),
                       PointF(m_frame.X, m_frame.Y + m_frame.Height)};
  // From here the corners are followed as points on the page. They are then turned into the
  // upright position of the surrounding rectangle, scaled there, and turned out again about its
  // new centre.
  RotateCornersAboutCentre(corners, m_rotation, ownCentre);

  const PointF oldCentre((oldLeft + oldRight) / 2, (oldTop + oldBottom) / 2);
  const PointF newCentre((newLeft + newRight) / 2, (newTop + newBottom) / 2);
  // A rectangle without width or height gives no scale in that direction.
  const float oldWidth = oldRight - oldLeft;
  const float oldHeight = oldBottom - oldTop;
  // Mapping 0 to 100 onto 0 to 200 gives a scale of 2, so a frame from x = 10 to 30 ends up at 20
  // to 60.
  const float sx = oldWidth != 0 ? (newRight - newLeft) / oldWidth : 1.0f;
  const float sy = oldHeight != 0 ? (newBottom - newTop) / oldHeight : 1.0f;
  RotateCornersAboutCentre(corners, -rotation, oldCentre);
  for (PointF& corner : corners) {
    corner.X = newLeft + (corner.X - oldLeft) * sx;
    corner.Y = newTop + (corner.Y - oldTop) * sy;
  }
  RotateCornersAboutCentre(corners, rotation, newCentre);

  // The middle of the diagonal is the object's new centre. Taking its own rotation off around that
  // point leaves an upright frame, and m_rotation itself does not change.
  const PointF middle((corners[0].X + corners[2].X) / 2, (corners[0].Y + corners[2].Y) / 2);
  RotateCornersAboutCentre(corners, -m_rotation, middle);

  // The direction is read while the old frame still stands and written back once the new one is
  // set. Objects that do not answer S_OK have no such property and are skipped.
  CLongProp direction(ANNPROP_LINE_DIRECTION);
  const bool hasDirection = GetProperty(direction) == S_OK;
  // A mapping that flips the surrounding rectangle swaps the corners; minimum and maximum keep the
  // width and height from going negative.
  const float left = std::min(corners[0].X, corners[2].X);
  const float top = std::min(corners[0].Y, corners[2].Y);
  m_frame = RectF(left, top, std::max(corners[0].X, corners[2].X) - left, std::max(corners[0].Y, corners[2].Y) - top);
  if (hasDirection) SetProperty(direction);
  return S_OK;
}

// Must run before EndCreateDefaultSize, which measures the elapsed time from this tick.
void CAnnotationBase::MarkCreationStart() { m_creationTick = static_cast<DWORD>(platform::Clock().TickCount64()); }

void CAnnotationBase::EndCreateDefaultSize(const PointF& start, PointF* end, float defaultSize) {
  // The unsigned subtraction stays right when the 32-bit tick wraps: from 0xFFFFFFF0 to 0x10 gives
  // 32.
  const DWORD elapsed = static_cast<DWORD>(platform::Clock().TickCount64()) - m_creationTick;
  // Either more than 200 ms or a movement of more than 3 units makes it a drag. Start and end are
  // then put in order, so dragging up or to the left works too.
  if (elapsed > 200 || std::fabs(end->X - start.X) > 3 || std::fabs(end->Y - start.Y) > 3) {
    SetRect(std::min(start.X, end->X), std::min(start.Y, end->Y), std::max(start.X, end->X), std::max(start.Y, end->Y));
    return;
  }
  // A click: the default size, the longer side taking it and the other keeping the proportion.
  const float width = m_frame.Width == 0 ? 1 : m_frame.Width;
  const float height = m_frame.Height == 0 ? 1 : m_frame.Height;
  float newWidth = defaultSize, newHeight = defaultSize;
  // With a default of 100, a 40 by 20 frame becomes 100 by 50. An empty frame counts as 1 by 1 and
  // becomes a square.
  if (width >= height) {
    newHeight = defaultSize * height / width;
  } else {
    newWidth = defaultSize * width / height;
  }
  SetRect(m_frame.X, m_frame.Y, m_frame.X + newWidth, m_frame.Y + newHeight);
  *end = PointF(m_frame.X + newWidth, m_frame.Y + newHeight);
}
