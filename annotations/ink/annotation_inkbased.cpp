// Ink strokes: points, mapping, creation with smoothing, reduction, hit tests, erasers and splits.
#include "annotations/ink/annotation_inkbased.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "annotations/ink/path_data.h"
#include "annotations/ink/svg_point_attributes.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "core/zd/geometry_helpers.h"
#include "core/zd/zd_geometry.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

// The points reserved when a stroke is begun (8 bytes each), about fifteen seconds of unbroken
// writing at three points a pointer move.
constexpr size_t kLivePointReserve = 4096;

// A width read as a decimal number, as a whole number: past the ends of the range it stands at
// them (as whole-number attributes read), and what is no number is 0.
LONG WholeWidth(float width) {
  // The test comes first because a NaN passes through std::clamp unchanged, and casting it to a
  // whole number is undefined.
  if (std::isnan(width)) return 0;
  // The clamp runs in double because float cannot hold the largest LONG: 2147483647 would round up
  // to 2147483648, and the cast would then overflow.
  return static_cast<LONG>(std::clamp(static_cast<double>(width), static_cast<double>(std::numeric_limits<LONG>::min()),
                                      static_cast<double>(std::numeric_limits<LONG>::max())));
}

// A rectangle with no width or no height is empty. The erasers rely on this: they start from a
// zero-size rectangle and read "still empty" as "nothing was erased".
bool RectIsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// An empty target is replaced, not merged, so a starting value of 0, 0, 0, 0 does not stretch the
// result to the origin.
void UnionInto(RECT* target, const RECT& other) {
  if (RectIsEmpty(other)) return;
  if (RectIsEmpty(*target)) {
    *target = other;
    return;
  }
  target->left = std::min(target->left, other.left);
  target->top = std::min(target->top, other.top);
  target->right = std::max(target->right, other.right);
  target->bottom = std::max(target->bottom, other.bottom);
}

RECT PointRect(const PointF& p, LONG grow) {
  const LONG x = static_cast<LONG>(p.X), y = static_cast<LONG>(p.Y);
  return RECT{x - grow, y - grow, x + grow, y + grow};
}

// Rounds outwards before growing, so no partly covered pixel is lost: X 1.2 and width 2.5 with
// grow 2 give left 1 - 2 = -1 and right 4 + 2 = 6.
RECT IntegerRect(const RectF& r, LONG grow) {
  return RECT{static_cast<LONG>(std::floor(r.X)) - grow, static_cast<LONG>(std::floor(r.Y)) - grow,
              static_cast<LONG>(std::ceil(r.X + r.Width)) + grow, static_cast<LONG>(std::ceil(r.Y + r.Height)) + grow};
}

// The left and top edges are inside, the right and bottom edges are not.
bool BoxContains(const RectF& r, float x, float y) {
  return x >= r.X && x < r.X + r.Width && y >= r.Y && y < r.Y + r.Height;
}

void Grow(RectF* r, float m) {
  r->X -= m;
  r->Y -= m;
  r->Width += 2 * m;
  r->Height += 2 * m;
}

// Boxes that merely touch count as meeting, so the flat box of a horizontal or vertical line still
// works here.
bool BoxesMeet(const RectF& a, const RectF& b) {
  return a.X <= b.X + b.Width && b.X <= a.X + a.Width && a.Y <= b.Y + b.Height && b.Y <= a.Y + a.Height;
}

RectF BoxOf(const PointF& a, const PointF& b, float grow) {
  const float left = std::min(a.X, b.X) - grow, top = std::min(a.Y, b.Y) - grow;
  return RectF(left, top, std::fabs(a.X - b.X) + 2 * grow, std::fabs(a.Y - b.Y) + 2 * grow);
}

// The exact box of one or more points.
RectF BoundsOf(const PointF* points, size_t count) {
  // Reads the first point unconditionally, so the count must be at least 1.
  float left = points[0].X, top = points[0].Y, right = left, bottom = top;
  for (size_t i = 1; i < count; ++i) {
    left = std::min(left, points[i].X);
    top = std::min(top, points[i].Y);
    right = std::max(right, points[i].X);
    bottom = std::max(bottom, points[i].Y);
  }
  return RectF(left, top, right - left, bottom - top);
}

// The box of the points with sides of at least 1.
RectF PointBox(const std::vector<PointF>& points) {
  // The points must not be empty. The minimum side of 1 keeps a dot or a straight horizontal line
  // from giving a box that ToFrame could not divide by.
  RectF box = BoundsOf(points.data(), points.size());
  box.Width = std::max(box.Width, 1.0f);
  box.Height = std::max(box.Height, 1.0f);
  return box;
}

// The crossings of the line through P and Q with the circle about c (in reference units).
bool CutLineWithCircle(const PointF& p, const PointF& q, const PointF& c, float r, PointF* k1, PointF* k2) {
  // A vertical line has no slope, so it is handled separately below; two equal points also take
  // that path.
  if (p.X != q.X) {
    // With the centre moved to the origin, putting y = m * x + b into x² + y² = r² gives a
    // quadratic in x with discriminant d. For P (-10, 0), Q (10, 0), centre (0, 0) and r 5: m = 0,
    // b = 0, d = 100, so x1 = -5 and x2 = 5.
    const double px = p.X - c.X, py = p.Y - c.Y, qx = q.X - c.X, qy = q.Y - c.Y;
    const double m = (qy - py) / (qx - px);
    const double b = qy - m * qx;
    const double d = 4 * m * m * b * b - 4 * (b * b - static_cast<double>(r) * r) * (m * m + 1);
    // The line misses the circle. When d is 0 it touches it, and both crossings are the same
    // point.
    if (d < 0) return false;
    // x1 is the crossing with the smaller x, whichever way the stroke runs from P to Q, so a
    // caller that needs them in stroke order has to sort them.
    const double x1 = (-2 * m * b - std::sqrt(d)) / (2 * (m * m + 1));
    const double x2 = (std::sqrt(d) - 2 * m * b) / (2 * (m * m + 1));
    *k1 = PointF(static_cast<float>(x1 + c.X), static_cast<float>(b + m * x1 + c.Y));
    *k2 = PointF(static_cast<float>(x2 + c.X), static_cast<float>(b + m * x2 + c.Y));
    return true;
  }
  const double dx = p.X - c.X;
  if (std::fabs(dx) >= r) return false;
  // The floor of 0.01 keeps the two crossings at least about 0.2 apart, so a vertical line near
  // the rim does not yield one doubled point.
  const double u = std::max(static_cast<double>(r) * r - dx * dx, 0.01);
  *k1 = PointF(p.X, static_cast<float>(c.Y + std::sqrt(u)));
  *k2 = PointF(p.X, static_cast<float>(c.Y - std::sqrt(u)));
  return true;
}

// The crossing is no farther from either end than the other end is.
bool OnSegment(const PointF& p, const PointF& q, const PointF& k) {
  // Enough to tell that K lies between the ends, because K is already on the line through them.
  // The ends themselves count as on the segment.
  const double length = std::hypot(q.X - p.X, q.Y - p.Y);
  return std::hypot(k.X - p.X, k.Y - p.Y) <= length && std::hypot(k.X - q.X, k.Y - q.Y) <= length;
}

}  // namespace

// --- smoothing ---

void CInkSmoother::Reset(const PointF& p) {
  // Both remembered points start at the pen-down position, so the first Update yields a q1 equal
  // to it, which AddPoint then drops as a repeat.
  m_a = m_b = p;
  q1 = p;
}

void CInkSmoother::Update(const PointF& p) {
  // Cuts the corner at the middle point b twice, at thirds. The weights of each result add up to
  // 1, so the curve stays among its input points. With a = b = 0 and p = 27 the results are 0, 3
  // and 8; a then becomes 8 and b becomes 27. The output trails the pointer, which is why a
  // stroke's end has to be added separately.
  q1 = PointF((2 * m_a.X + m_b.X) / 3, (2 * m_a.Y + m_b.Y) / 3);
  q2 = PointF((4 * m_a.X + 4 * m_b.X + p.X) / 9, (4 * m_a.Y + 4 * m_b.Y + p.Y) / 9);
  q3 = PointF((8 * m_a.X + 11 * m_b.X + 8 * p.X) / 27, (8 * m_a.Y + 11 * m_b.Y + 8 * p.Y) / 27);
  m_a = q3;
  m_b = p;
}

void CInkSmoother::UpdateToEnd(const PointF& p) {
  // Update has already stored the smoothed q3 as the next starting point; the line below changes
  // just the value handed out, not that state.
  Update(p);
  q3 = p;
}

// --- points and mapping ---

float CAnnotationInkbased::Scale() const {
  // A box with almost no extent gives no usable ratio. Otherwise the smaller ratio counts, so an
  // uneven resize does not over-thicken the ink: a 100 x 50 box shown at 200 x 150 gives 2, not 3.
  if (m_ref.Width < 0.001f || m_ref.Height < 0.001f) return 1.0f;
  return std::min(Frame().Width / m_ref.Width, Frame().Height / m_ref.Height);
}

PointF CAnnotationInkbased::ToFrame(const CInkPoint& p) const {
  const RectF& f = Frame();
  // Without a reference box the points are taken as frame positions already. Otherwise a point
  // keeps its relative place: x 60 in a box from 10 with width 100 lies halfway, so a frame from
  // 50 with width 200 shows it at 150.
  if (m_ref.Width == 0 || m_ref.Height == 0) return PointF(p.x, p.y);
  return PointF(f.X + (p.x - m_ref.X) / m_ref.Width * f.Width, f.Y + (p.y - m_ref.Y) / m_ref.Height * f.Height);
}

PointF CAnnotationInkbased::GetPointPosition(size_t index, bool transform, bool raw) const {
  if (index >= m_points.size()) return PointF();
  const CInkPoint& p = m_points[index];
  // The raw form wins over the transform flag: it is the stored position, before the frame,
  // mirroring and rotation.
  if (raw) return PointF(p.x, p.y);
  PointF shown = ToFrame(p);
  if (transform) {
    MirrorPoint(&shown);
    RotatePoint(&shown, false);
  }
  return shown;
}

PointF CAnnotationInkbased::PageToReference(PointF page) const {
  // Undoes GetPointPosition in reverse order: rotation first, then mirroring, then the frame
  // mapping. Swapping the first two would put the eraser in the wrong place on an object that is
  // both mirrored and rotated.
  RotatePoint(&page, true);
  MirrorPoint(&page);
  const RectF& f = Frame();
  const float sx = f.Width != 0 ? m_ref.Width / f.Width : 1, sy = f.Height != 0 ? m_ref.Height / f.Height : 1;
  return PointF((page.X - f.X) * sx + m_ref.X, (page.Y - f.Y) * sy + m_ref.Y);
}

bool CAnnotationInkbased::AddPoint(float x, float y) {
  // A repeat of the last point is refused, so there are no zero-length segments; the false result
  // also tells AddLive that there is nothing to draw.
  if (!m_points.empty() && m_points.back().x == x && m_points.back().y == y) return false;
  if (m_points.empty()) {
    m_ref = RectF(x, y, 1, 1);
    m_farthest = PointF(x, y);
  }
  // The third value says whether a line runs from this point to the next one. New points are
  // joined; the erasers later write 0 where the ink breaks.
  m_points.push_back(CInkPoint{x, y, 1});
  // The box is the points' own, widened to 1 only where they are narrower: grown from the first
  // point's unit box, a stroke that runs left or up would keep that box's far corner, and its
  // file, whose box is the points' when read, would turn about another centre each time.
  m_farthest = PointF(std::max(m_farthest.X, x), std::max(m_farthest.Y, y));
  // For points at x 100 and then x 60, the left edge is 60 and the width 100 - 60 = 40; growing
  // the first point's unit box would have given 41.
  const float left = std::min(m_ref.X, x), top = std::min(m_ref.Y, y);
  m_ref = RectF(left, top, std::max(m_farthest.X - left, 1.0f), std::max(m_farthest.Y - top, 1.0f));
  // Frame and reference box are equal while points are added, so ToFrame changes nothing and live
  // drawing can use the stored coordinates directly.
  SetFrame(m_ref);
  return true;
}

// Unlike AddPoint, this keeps consecutive repeats. Every point comes out joined to the next, so
// breaks do not survive, and an empty list leaves a zero box, which Scale and ToFrame handle
// specially.
void CAnnotationInkbased::ReplacePoints(const std::vector<PointF>& points) {
  m_points.clear();
  m_points.reserve(points.size());
  for (const PointF& p : points) m_points.push_back(CInkPoint{p.X, p.Y, 1});
  m_ref = points.empty() ? RectF(0, 0, 0, 0) : PointBox(points);
  SetFrame(m_ref);
}

bool CAnnotationInkbased::XVaries() const {
  if (m_points.empty()) return false;
  // Whole-number parts are compared, so 10.2 and 10.9 count as the same position.
  const LONG first = static_cast<LONG>(m_points[0].x);
  return std::any_of(m_points.begin(), m_points.end(),
                     [&](const CInkPoint& p) { return static_cast<LONG>(p.x) != first; });
}

bool CAnnotationInkbased::YVaries() const {
  if (m_points.empty()) return false;
  const LONG first = static_cast<LONG>(m_points[0].y);
  return std::any_of(m_points.begin(), m_points.end(),
                     [&](const CInkPoint& p) { return static_cast<LONG>(p.y) != first; });
}

HRESULT CAnnotationInkbased::ResetStroke() {
  SetLineWidth(3);
  SetDashStyle(0);
  SetStartStyle(LINECAP_NO_ANCHOR);
  SetEndStyle(LINECAP_NO_ANCHOR);
  m_thicknessFactor = 1.0f;
  // Swapping with an empty temporary gives the old storage away with it, where clearing could keep
  // the block allocated.
  CInkPointList().swap(m_points);
  m_ref.Width = m_ref.Height = 0;
  return S_OK;
}

HRESULT CAnnotationInkbased::SetPoints(const std::vector<PointF>& points) {
  m_points.clear();
  // The list is empty at the first AddPoint, which therefore starts a fresh box. Consecutive
  // repeats in the input are dropped.
  for (const PointF& p : points) AddPoint(p.X, p.Y);
  return S_OK;
}

HRESULT CAnnotationInkbased::GetPoints(LONG selector, std::vector<PointF>* points, LONG option) {
  if (!points) return E_POINTER;
  // Appends to the caller's list without clearing it first.
  for (size_t i = 0; i < m_points.size(); ++i) points->push_back(GetPointPosition(i, selector != 0, option != 0));
  return S_OK;
}

HRESULT CAnnotationInkbased::SetInkStyle(LONG unused1, LONG unused2, LONG colour, float thickness, LONG transparency) {
  return CAnnotationLinebased::SetInkStyle(unused1, unused2, colour, thickness, transparency);
}

HRESULT CAnnotationInkbased::SetBoardInk(const std::vector<POINT>& points, LONG colour, float thickness,
                                         LONG transparency) {
  if (points.empty()) return E_FAIL;
  std::vector<PointF> list;
  list.reserve(points.size());
  for (const POINT& p : points) list.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
  ReplacePoints(list);
  return CAnnotationLinebased::SetInkStyle(0, 0, colour, thickness, transparency);
}

// --- properties and geometry ---

float CAnnotationInkbased::InkStrokeMargin() const {
  const float margin = DrawnWidth() * 0.5f;
  // Line ends reach beyond the stroke, so the margin is four times as large with them: a drawn
  // width of 6 gives 3 plain and 12 with line ends. A single point has no ends to allow for.
  return HasCap() && m_points.size() >= 2 ? margin * 4 : margin;
}

HRESULT CAnnotationInkbased::GetKindProperty(CAnnProp& value) {
  switch (value.GetId()) {
    case ANNPROP_STROKE_MARGIN: return FillFloatProp(value, InkStrokeMargin());
    case ANNPROP_START_CAP:
      // An end that was rubbed out reports no line end although the stored style stays; splitting
      // clears the flag again.
      if (m_startErased) return FillLongProp(value, LINECAP_NO_ANCHOR);
      break;
    case ANNPROP_END_CAP:
      if (m_endErased) return FillLongProp(value, LINECAP_NO_ANCHOR);
      break;
    // The value is a multiplier, not a width, and includes the resize scale. Setting the property
    // stores the factor without that scale.
    case ANNPROP_DRAWN_WIDTH: return FillFloatProp(value, Scale() * m_thicknessFactor);
    default: break;
  }
  return CAnnotationLinebased::GetKindProperty(value);
}

HRESULT CAnnotationInkbased::SetKindProperty(const CAnnProp& value) {
  switch (value.GetId()) {
    case ANNPROP_STROKE_MARGIN: return E_NOTIMPL;
    case ANNPROP_DRAWN_WIDTH: {
      float factor = 0;
      if (!ReadFloatProp(value, &factor)) return E_INVALIDARG;
      m_thicknessFactor = factor;
      return S_OK;
    }
    default: return CAnnotationLinebased::SetKindProperty(value);
  }
}

HRESULT CAnnotationInkbased::GetBounds(RECT* bounds, bool withHandles, float zoom) {
  if (!bounds) return E_POINTER;
  // The frame can still hold the old box after the last point has been erased, so an empty stroke
  // answers with a zero rectangle instead.
  if (m_points.empty()) {
    *bounds = RECT{0, 0, 0, 0};
    return S_OK;
  }
  return CAnnotationBase::GetBounds(bounds, withHandles, zoom);
}

void CAnnotationInkbased::InflateByStroke(RectF* rect, float) {
  if (!rect) return;
  float m = DrawnWidth() * 0.5f;
  // A dot grows by half the drawn width alone; the line-end allowance and the extra margin apply
  // from two points on.
  if (m_points.size() >= 2) {
    if (HasCap()) m *= 4;
    m += StrokeMargin();
  }
  Grow(rect, m);
}

RectF CAnnotationInkbased::DotSquare() {
  RectF grown = Frame();
  InflateByStroke(&grown, 1);
  const float side = std::min(grown.Width, grown.Height);
  return RectF(grown.X, grown.Y, side, side);
}

void CAnnotationInkbased::DeflateByStroke(RectF* rect, float) {
  if (!rect) return;
  const float k = HasCap() ? 4.0f : 1.0f;
  const float stroke = k * static_cast<float>(LineWidth()) * m_thicknessFactor;
  // The rectangle includes the stroke, which scales along with the ink, so the margin is found
  // from the ratio of the full sizes. For a box width of 100, stroke 10 and rectangle width 220,
  // the scale is 220 / 110 = 2 and the margin 10, which leaves 200 for the frame.
  const float mx = 0.5f * stroke * rect->Width / (m_ref.Width + stroke);
  const float my = 0.5f * stroke * rect->Height / (m_ref.Height + stroke);
  // The smaller margin is taken because Scale also follows the smaller of the two ratios.
  const float m = std::min(mx, my) + StrokeMargin();
  rect->Width -= 2 * m;
  rect->Height -= 2 * m;
  rect->X = Frame().X;
  rect->Y = Frame().Y;
}

LONG CAnnotationInkbased::HitTestBody(float x, float y, float zoom, DWORD requestFlags) {
  if (m_points.empty()) return CAnnotationBase::HitTestBody(x, y, zoom, requestFlags);
  RectF grown = Frame();
  InflateByStroke(&grown, zoom);
  if (BoxContains(grown, x, y)) {
    if (m_points.size() == 1) {
      const float cx = Frame().X + Frame().Width / 2, cy = Frame().Y + Frame().Height / 2;
      if (PointInEllipse(x - cx, y - cy, grown.Width, grown.Height)) return HIT_BODY;
    } else {
      // Thin ink stays easy to pick: any half width up to 14 is raised to 15, while a drawn width
      // of 40 gives 20. The box test above still limits how far outside the stroke a hit can be.
      const LONG half = static_cast<LONG>(DrawnWidth()) / 2;
      const LONG t = half > 14 ? half : 15;
      for (size_t i = 0; i + 1 < m_points.size(); ++i) {
        // Gaps left by the eraser cannot be hit.
        if (!m_points[i].connected) continue;
        const PointF a = ToFrame(m_points[i]), b = ToFrame(m_points[i + 1]);
        if (PointOnThickSegment(x, y, a.X, a.Y, b.X, b.Y, t)) return HIT_BODY;
      }
    }
  }
  return CAnnotationBase::HitTestBody(x, y, zoom, requestFlags);
}

// --- SVG ---

HRESULT CAnnotationInkbased::ReadSvg(const TiXmlElement* element) {
  CAnnotationLinebased::ReadSvg(element);
  PointFList points;
  const HRESULT hr = ReadPointsAttribute(element, points);
  // A "points" text that is there but does not read is refused: no object is made from it.
  if (hr == E_FAIL) return E_FAIL;
  float origWidth = 0;
  // LineWidth holds the width the base class has just read, so the fallback factor must be worked
  // out before SetLineWidth replaces it. A width of 6 with an "OrigWidth" of 3 gives factor 2 and
  // line width 3.
  if (SUCCEEDED(GetXmlFloatAttribute(element, "OrigWidth", origWidth))) {
    float multiplier = 0;
    if (SUCCEEDED(GetXmlFloatAttribute(element, "thicknessMultiplier", multiplier)))
      m_thicknessFactor = multiplier;
    else
      m_thicknessFactor = static_cast<float>(LineWidth()) / origWidth;
    SetLineWidth(WholeWidth(origWidth));
    // An "OrigWidth" of 0 would otherwise leave an endless factor.
    if (!(m_thicknessFactor > 0) || !std::isfinite(m_thicknessFactor)) m_thicknessFactor = 1.0f;
  }
  // This makes the frame equal to the points' box, so Scale is 1 after reading. The factor alone
  // carries the thickness, which is why the writer folds the scale into it.
  ReplacePoints(points);
  return S_OK;
}

HRESULT CAnnotationInkbased::WriteWidthAttributes(int mode, IKAVRAXMLWriter* writer) {
  const float drawnFactor = Scale() * m_thicknessFactor;
  const LONG width = LineWidth();
  // For a width of 3 on ink resized to double with factor 1, the attributes are 3 and 2. The line
  // width is then changed for a moment so that the ordinary stroke attributes carry the width as
  // drawn, for readers that ignore these two.
  if (drawnFactor != 1.0f) {
    writer->WriteIntAttribute("OrigWidth", width);
    writer->WriteFloatAttribute("thicknessMultiplier", drawnFactor);
    SetLineWidth(std::max<LONG>(1, static_cast<LONG>(std::lround(DrawnWidth()))));
  }
  const HRESULT hr = WriteStrokeAttributes(mode, writer);
  // Restores the width whether or not the write succeeded; returning before this point would leave
  // the object changed by a mere save.
  SetLineWidth(width);
  return hr;
}

// --- creation ---

void CAnnotationInkbased::DrawLiveSegment(ZDGraphicsContext*, float) {}

CAnnotationInkbased::~CAnnotationInkbased() {
  // Pieces that nobody collected through TakeSplitPieces are still owned here.
  for (IAnnotation4Base* piece : m_splitPieces) piece->Release();
}

void CAnnotationInkbased::AddLive(ZDGraphicsContext* context, const PointF& p, float zoom, bool live) {
  // The point is stored before the other conditions are looked at, so ink that is not drawn live
  // still gets its points.
  if (!AddPoint(p.X, p.Y) || !live || !context) return;
  DrawLiveSegment(context, zoom);
  const size_t n = m_points.size();
  const CInkPoint& to = m_points[n - 1];
  // The first point has no predecessor and stands in for it, which gives the damage of a dot.
  const CInkPoint& from = n > 1 ? m_points[n - 2] : to;
  const LONG grow = LineWidth() / 2 + 2;
  UnionInto(&m_liveDamage, IntegerRect(BoxOf(PointF(from.x, from.y), PointF(to.x, to.y), 0), grow));
}

// Hands the collected area over and empties it, so the next call reports just what was drawn in
// between.
RECT CAnnotationInkbased::TakeLiveDamage() { return std::exchange(m_liveDamage, RECT{0, 0, 0, 0}); }

HRESULT CAnnotationInkbased::BeginCreate(ZDGraphicsContext* context, float x, float y, LONG, LONG zoomPercent) {
  m_thicknessFactor = 1.0f;
  m_points.clear();
  // Most strokes stay below this, so writing them never moves the list to a larger block.
  m_points.reserve(kLivePointReserve);
  m_ref.Width = m_ref.Height = 0;
  m_creating = true;
  m_smoother.Reset(PointF(x, y));
  // The first point is drawn whatever the style; the limits on live drawing apply from the first
  // move on.
  AddLive(context, PointF(x, y), ZoomOfPercent(zoomPercent), true);
  return S_OK;
}

void CAnnotationInkbased::RepaintOfLastPoints(RECT* repaint) const {
  // One move adds up to three smoothed points, so the last four also take in the point that the
  // new part joins on to.
  const size_t first = m_points.size() > 4 ? m_points.size() - 4 : 0;
  std::vector<PointF> last;
  for (size_t i = first; i < m_points.size(); ++i) last.emplace_back(m_points[i].x, m_points[i].y);
  if (last.empty()) return;
  // With a line end at the start the area grows by six line widths instead of one, to cover the
  // larger shape.
  const LONG grow = StartStyle() == LINECAP_NO_ANCHOR ? LineWidth() + 2 : LineWidth() * 6;
  *repaint = IntegerRect(BoundsOf(last.data(), last.size()), grow);
}

HRESULT CAnnotationInkbased::ContinueCreate(ZDGraphicsContext* context, float x, float y, LONG, LONG zoomPercent,
                                            RECT* repaint) {
  if (!repaint) return E_INVALIDARG;
  m_smoother.Update(PointF(x, y));
  const LONG kind = GetKind();
  // Drawing piece by piece suits plain strokes. Translucent pieces would show darker where they
  // overlap, dashes would start afresh with each piece, and line ends would be left behind as the
  // stroke grows.
  const bool live = (Opacity() == 255 || kind == ANNKIND_HIGHLIGHTER) && DashStyle() == 0 &&
                    StartStyle() == LINECAP_NO_ANCHOR && kind != ANNKIND_FANCY_PEN;
  const float zoom = ZoomOfPercent(zoomPercent);
  // The three points go in along the curve, in the order the smoother made them; another order
  // would fold the line back on itself.
  AddLive(context, m_smoother.q1, zoom, live);
  AddLive(context, m_smoother.q2, zoom, live);
  AddLive(context, m_smoother.q3, zoom, live);
  *repaint = RECT{0, 0, 0, 0};
  // For live ink the repaint rectangle stays empty, because AddLive has already drawn it and noted
  // the area in m_liveDamage.
  if (live) return S_OK;
  RepaintOfLastPoints(repaint);
  return S_OK;
}

HRESULT CAnnotationInkbased::EndCreate(ZDGraphicsContext* context, float x, float y, LONG zoomPercent) {
  m_smoother.Update(PointF(x, y));
  // The true position is added, not the smoothed one, which trails behind; the ink thus ends
  // exactly where the pointer was lifted.
  AddLive(context, PointF(x, y), ZoomOfPercent(zoomPercent), true);
  ReducePoints();
  m_creating = false;
  // A click without movement ends up here, since AddPoint refused the repeats of the first point.
  if (m_points.size() == 1) {
    // A dot has no dashes or line ends.
    SetDashStyle(0);
    SetStartStyle(LINECAP_NO_ANCHOR);
    SetEndStyle(LINECAP_NO_ANCHOR);
  }
  return S_OK;
}

void CAnnotationInkbased::ReducePoints() {
  PointFList points, reduced;
  points.reserve(m_points.size());
  for (const CInkPoint& p : m_points) points.emplace_back(p.x, p.y);
  // If simplifying fails, the stroke keeps all its points. The reference box is not recomputed in
  // either case, so the ink does not shift.
  if (FAILED(SimplifyPoints(points, reduced, kSimplifyMaxCosine, kSimplifyTolerance, 0, 0))) return;
  // A list of its own size: the finished stroke does not keep the block reserved for writing.
  CInkPointList kept;
  kept.reserve(reduced.size());
  for (const PointF& p : reduced) kept.push_back(CInkPoint{p.X, p.Y, 1});
  m_points.swap(kept);
}

// --- erasing ---

void CAnnotationInkbased::BackupPoints() {
  // Must run before the list is changed. The first call saves the stroke and later ones leave that
  // copy alone, so several eraser moves can be undone together until SplitStrokesInto puts it
  // back.
  if (m_backup.empty()) m_backup = m_points;
}

void CAnnotationInkbased::RemovePoint(size_t i) {
  // Both tests need the index and size from before the removal. Removing the sole point marks both
  // ends.
  if (i == 0) m_startErased = true;
  if (i + 1 == m_points.size()) m_endErased = true;
  m_points.erase(i);
}

void CAnnotationInkbased::MovePoint(size_t i, const PointF& k) {
  m_points.Set(i, CInkPoint{k.X, k.Y, 1});
  // The point moves to the eraser's edge and begins a new run. Whatever led up to it is cut off:
  // for the first point that is the line end, for any other the line from its predecessor.
  if (i == 0)
    m_startErased = true;
  else
    m_points.SetConnected(i - 1, false);
}

// The point before the new one stays joined to it, while its own 0 breaks the line towards the
// point after it.
void CAnnotationInkbased::InsertBreakPoint(size_t i, const PointF& k) { m_points.insert(i, CInkPoint{k.X, k.Y, 0}); }

void CAnnotationInkbased::InsertGap(size_t i, const PointF& k1, const PointF& k2) {
  // P, Q becomes P, k1, k2, Q: ink from P to k1, a gap, then ink from k2 to Q. k1 must therefore
  // be the crossing nearer to P.
  m_points.insert(i + 1, CInkPoint{k1.X, k1.Y, 0});
  m_points.insert(i + 2, CInkPoint{k2.X, k2.Y, 1});
}

void CAnnotationInkbased::UnionPointRect(size_t i, RECT* rect) const {
  const bool capped = EndCap() && (i + 1 == m_points.size());
  // The last point of a stroke with a line end needs far more room: a drawn width of 10 gives 5 +
  // 6 = 11 normally and 77 there.
  const LONG grow = (static_cast<LONG>(DrawnWidth()) / 2 + 6) * (capped ? 7 : 1);
  UnionInto(rect, PointRect(GetPointPosition(i, true, false), grow));
}

void CAnnotationInkbased::RemoveStrayPoints() {
  while (!m_points.empty() && !m_points.front().connected) m_points.erase(0);
  // A point is stray when no line reaches it and none leaves it. Flags 1 0 0 1 1 lose the third
  // point and become 1 0 1 1. The index stays put after a removal, because the next point has
  // moved into its place.
  for (size_t i = 1; i < m_points.size();) {
    if (!m_points[i].connected && !m_points[i - 1].connected) {
      m_points.erase(i);
    } else {
      ++i;
    }
  }
  // After erasing, one remaining point is a leftover, not a dot that somebody drew.
  if (m_points.size() == 1) m_points.clear();
}

void CAnnotationInkbased::EraseLonePoint(bool inside, RECT* changed) {
  if (!inside) return;
  BackupPoints();
  RemovePoint(0);
  RectF grown = Frame();
  InflateByStroke(&grown, 1);
  *changed = IntegerRect(grown, 1);
}

// The visitor may insert or remove points and returns the index to go on with: the same one after
// a removal, or one past whatever it inserted. The size is read anew on each pass, and p and q are
// copies, so they stay valid while the list changes.
template <class Visit>
void CAnnotationInkbased::WalkSegmentsNear(const RectF& box, Visit visit) {
  for (size_t i = 0; i + 1 < m_points.size();) {
    const PointF p(m_points[i].x, m_points[i].y), q(m_points[i + 1].x, m_points[i + 1].y);
    i = m_points[i].connected && BoxesMeet(BoxOf(p, q, 0.5f), box) ? visit(i, p, q) : i + 1;
  }
}

HRESULT CAnnotationInkbased::EraseAtPoint(float x, float y, float radius, RECT* changed) {
  if (!changed) return E_POINTER;
  if (m_points.empty()) return S_OK;
  *changed = RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x), static_cast<LONG>(y)};
  // The hit tests run in the coordinates the points are stored in, so cuts can be written back
  // without converting them. The radius is scaled to match: 10 on a frame twice as wide as the box
  // becomes 5.
  const PointF c = PageToReference(PointF(x, y));
  const float r = Frame().Width != 0 ? radius * m_ref.Width / Frame().Width : radius;
  const RectF eraser(c.X - r, c.Y - r, 2 * r, 2 * r);
  if (!BoxesMeet(eraser, m_ref)) return S_OK;
  if (m_points.size() == 1) {
    EraseLonePoint(BoxContains(eraser, m_points[0].x, m_points[0].y), changed);
    return S_OK;
  }
  const float r2 = r * r;
  WalkSegmentsNear(eraser, [&](size_t i, const PointF& p, const PointF& q) -> size_t {
    const bool inP = (p.X - c.X) * (p.X - c.X) + (p.Y - c.Y) * (p.Y - c.Y) < r2;
    const bool inQ = (q.X - c.X) * (q.X - c.X) + (q.Y - c.Y) * (q.Y - c.Y) < r2;
    // P goes and Q takes its index, so the same index is looked at again with the following
    // segment.
    if (inP && inQ) {
      BackupPoints();
      const LONG grow = static_cast<LONG>(radius) + (static_cast<LONG>(DrawnWidth()) / 2 + 2) * (m_startErased ? 7 : 1);
      *changed = PointRect(GetPointPosition(i + 1, true, false), grow);
      RemovePoint(i);
      return i;
    }
    PointF k1, k2;
    if (!CutLineWithCircle(p, q, c, r, &k1, &k2)) return i + 1;
    BackupPoints();
    UnionPointRect(i + 1, changed);
    const bool on1 = OnSegment(p, q, k1);
    // Where the line just touches the circle both crossings coincide and count once, so no gap of
    // zero length is made.
    const bool on2 = !(k1.X == k2.X && k1.Y == k2.Y) && OnSegment(p, q, k2);
    // The eraser lies across the middle of the segment. The crossings come sorted by x, not along
    // the stroke, so they are put in order by their distance from P; Q then sits at i + 3.
    if (on1 && on2) {
      const bool k1Nearer = std::hypot(k1.X - p.X, k1.Y - p.Y) <= std::hypot(k2.X - p.X, k2.Y - p.Y);
      InsertGap(i, k1Nearer ? k1 : k2, k1Nearer ? k2 : k1);
      return i + 3;
    }
    if (on1 == on2) return i + 1;
    const PointF k = on1 ? k1 : k2;
    // The stroke leaves the eraser here, so P is pulled forward to the edge.
    if (inP) {
      MovePoint(i, k);
      return i + 1;
    }
    // One crossing with neither end inside is a mere touch and erases nothing.
    if (!inQ) return i + 1;
    // The stroke enters the eraser here. The ink stops at the new point, and Q, now at i + 2, is
    // dealt with as the start of the next segment.
    InsertBreakPoint(i + 1, k);
    return i + 2;
  });
  if (!RectIsEmpty(*changed)) RemoveStrayPoints();
  return S_OK;
}

HRESULT CAnnotationInkbased::EraseInPolygon(const PointF corners[4], RECT* changed) {
  if (!changed || !corners) return E_POINTER;
  *changed = PointRect(corners[0], 0);
  if (m_points.empty()) return S_OK;
  PointF c[4];
  // Turning every corner into stored coordinates lets the quadrilateral be tested against
  // unrotated points; its bounding box then serves as the quick rejection test.
  for (int k = 0; k < 4; ++k) c[k] = PageToReference(corners[k]);
  const RectF box = BoundsOf(c, 4);
  if (!BoxesMeet(box, m_ref)) return S_OK;
  if (m_points.size() == 1) {
    EraseLonePoint(PointInQuadrilateral(c[0], c[1], c[2], c[3], PointF(m_points[0].x, m_points[0].y), false), changed);
    return S_OK;
  }
  WalkSegmentsNear(box, [&](size_t i, const PointF& p, const PointF& q) -> size_t {
    PointF k1, k2;
    const int clip = ClipSegmentToQuadrilateral(c[0], c[1], c[2], c[3], p, q, &k1, &k2);
    if (clip == SegmentClipMisses) return i + 1;
    BackupPoints();
    UnionPointRect(i + 1, changed);
    // With one end inside, k1 is the single crossing; when the segment passes right through, k1
    // and k2 bound the gap. The returned indexes follow the same rules as in EraseAtPoint.
    switch (clip) {
      case SegmentClipStartInside: MovePoint(i, k1); return i + 1;
      case SegmentClipEndInside: InsertBreakPoint(i + 1, k1); return i + 2;
      case SegmentClipInside: RemovePoint(i); return i;
      default: InsertGap(i, k1, k2); return i + 3;
    }
  });
  if (!RectIsEmpty(*changed)) RemoveStrayPoints();
  return S_OK;
}

HRESULT CAnnotationInkbased::EraseInRegion(const ZDRegion& region, RECT* changed) {
  if (!changed) return E_POINTER;
  *changed = RECT{0, 0, 0, 0};
  auto& test = const_cast<ZDRegion&>(region);
  if (m_points.size() == 1) {
    const PointF shown = GetPointPosition(0, true, false);
    if (test.IsVisiblePoint(shown)) {
      BackupPoints();
      *changed = PointRect(shown, (static_cast<LONG>(DrawnWidth()) / 2 + 2) * (m_startErased ? 7 : 1));
      RemovePoint(0);
    }
  } else {
    for (size_t i = 0; i + 1 < m_points.size();) {
      if (!m_points[i].connected) {
        ++i;
        continue;
      }
      // The region is in page coordinates, so the shown position is tested here rather than the
      // stored one. Whole points are removed, without cutting segments at the region's edge.
      PointF next = GetPointPosition(i + 1, true, false);
      next.X += 0.5f;
      next.Y += 0.5f;
      if (!test.IsVisiblePoint(next)) {
        ++i;
        continue;
      }
      BackupPoints();
      UnionPointRect(i + 1, changed);
      // The point inside goes; the stroke breaks where it was, so no segment is drawn across the
      // erased area.
      RemovePoint(i + 1);
      m_points.SetConnected(i, false);
    }
  }
  if (!RectIsEmpty(*changed)) RemoveStrayPoints();
  return S_OK;
}

// --- splitting ---

HRESULT CAnnotationInkbased::SplitStrokesInto(bool* split, CAnnotationArray* pieces) {
  if (split) *split = false;
  // No saved copy means nothing has been erased since the last split, so there is nothing to
  // divide.
  if (m_backup.empty()) {
    m_startErased = m_endErased = false;
    return E_FAIL;
  }
  const size_t count = m_points.size();
  std::vector<PointF> run;
  for (size_t i = 0; i < count; ++i) {
    // Pieces get page positions with mirroring and rotation already applied.
    run.push_back(GetPointPosition(i, true, false));
    // A run ends at a break or at the final point: flags 1 0 1 1 give the runs 0-1 and 2-3.
    const bool ends = !m_points[i].connected || i + 1 == count;
    if (!ends) continue;
    const bool last = i + 1 == count;
    // A run that is only the final point is dropped; a single point elsewhere becomes a dot.
    if (!(last && run.size() == 1)) {
      // The list's emptiness marks the first piece, so it has to be empty on entry. If no object
      // is made for a run, the next one counts as the first.
      IAnnotation4Base* piece = MakeStrokeFromPoints(run, pieces->empty(), last);
      if (piece) pieces->push_back(piece);
    }
    run.clear();
  }
  // This object gets its ink back as it was before erasing; the pieces are separate objects that
  // stand for the erased result. The clear that follows lets BackupPoints save again.
  m_points = std::move(m_backup);
  m_backup.clear();
  if (split) *split = true;
  m_startErased = m_endErased = false;
  return S_OK;
}

HRESULT CAnnotationInkbased::SplitStrokes(bool* split, LONG) {
  // Pieces of an earlier split that were not taken are released before the list is filled again.
  for (IAnnotation4Base* old : m_splitPieces) old->Release();
  m_splitPieces.clear();
  return SplitStrokesInto(split, &m_splitPieces);
}

// Ownership passes to the caller, who must release the pieces; the list left behind is empty, so
// the destructor does not release them a second time.
CAnnotationArray CAnnotationInkbased::TakeSplitPieces() { return std::exchange(m_splitPieces, {}); }
