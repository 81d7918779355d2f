// Straight lines: end points, snapping, handles, icons, drawing and the "line" element.
#include "annotations/ink/annotation_line.h"

#include <algorithm>
#include <cmath>

#include "annotations/ink/annotation_pen.h"
#include "annotations/selection_drawing.h"
#include "annotations/transform_routines.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "core/zd/geometry_helpers.h"
#include "core/zd/zd_graphics.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

// Keeps a straight line as two end points and derives its rectangle from them. Creation, handle
// dragging, rotation and reading from SVG change the points and then call Recompute to refresh the
// frame. SetRect works the other way: the frame is given and PlaceOnDiagonal puts the points on
// its corners. Pulling and dragging both pass the pointer through SnapEnd with the opposite end as
// anchor. HitTestHandles has to run before DragHandle, because it records which end is being
// moved; likewise ContinueCreate records the snap state that EndCreate uses.
IAnnotation4Base* CreateLineAnnotation(ITempFileManager* files) { return new CoAnnotationStraightLine(files); }

namespace {

RectF SquareAround(const PointF& centre, float halfSide) {
  return RectF(centre.X - halfSide, centre.Y - halfSide, 2 * halfSide, 2 * halfSide);
}

// Left and top edges included, right and bottom excluded.
bool HalfOpenContains(const RectF& r, const PointF& p) {
  return p.X >= r.X && p.X < r.X + r.Width && p.Y >= r.Y && p.Y < r.Y + r.Height;
}

PointF CentreOf(const RectF& r) { return PointF(r.X + r.Width / 2, r.Y + r.Height / 2); }

}  // namespace

// --- points ---

void CoAnnotationStraightLine::Recompute() {
  // The base version is named explicitly because the points are the source here; this class's own
  // SetRect would derive them again from the frame.
  CAnnotationBase::SetRect(std::min(m_start.X, m_end.X), std::min(m_start.Y, m_end.Y), std::max(m_start.X, m_end.X),
                           std::max(m_start.Y, m_end.Y));
}

void CoAnnotationStraightLine::SetPoints(const PointF& start, const PointF& end) {
  m_start = start;
  m_end = end;
  Recompute();
}

// Numbers the corner where the start lies: 1 top left, 2 top right, 3 bottom left, 4 bottom right.
// Ties go to the first match, so a horizontal line drawn from right to left is 2, a vertical one
// drawn upwards is 3, and two equal points give 1.
LONG CoAnnotationStraightLine::Direction() const {
  if (m_start.X <= m_end.X && m_start.Y <= m_end.Y) return 1;
  if (m_start.X >= m_end.X && m_start.Y <= m_end.Y) return 2;
  if (m_start.X <= m_end.X && m_start.Y >= m_end.Y) return 3;
  return 4;
}

// Inverse of Direction: puts the points on opposite corners of the current frame, so the frame has
// to be set first. A number outside 1 to 4 gives E_NOTIMPL and leaves the points as they were.
HRESULT CoAnnotationStraightLine::PlaceOnDiagonal(LONG direction) {
  const RectF& f = Frame();
  const float l = f.X, t = f.Y, r = f.X + f.Width, b = f.Y + f.Height;
  switch (direction) {
    case 1: m_start = PointF(l, t), m_end = PointF(r, b); break;
    case 2: m_start = PointF(r, t), m_end = PointF(l, b); break;
    case 3: m_start = PointF(l, b), m_end = PointF(r, t); break;
    case 4: m_start = PointF(r, b), m_end = PointF(l, t); break;
    default: return E_NOTIMPL;
  }
  return S_OK;
}

// Turns the pull into an angle, picks a target angle and projects the pointer onto it. With snap,
// anchor (0, 0) and pointer (30, -20), the angle is about 56 degrees, which rounds to 45, and the
// result is (25, -25).
PointF CoAnnotationStraightLine::SnapEnd(bool snap, const PointF& b, const PointF& p) {
  const double dx = static_cast<double>(p.X) - b.X, dy = static_cast<double>(p.Y) - b.Y;
  const double length = std::sqrt(dx * dx + dy * dy);
  // Avoids a division by zero below when the pointer is on the anchor.
  if (length == 0) return b;
  // 0 points up, 90 right, 180 down and 270 left (y grows downwards).
  double t = std::asin(dx / length) * 57.295776;
  // The arcsine covers only -90 to 90 degrees, so downward pulls are reflected into the lower
  // half; the next step moves negative angles of the upper left quarter to 270 to 360.
  if (dy > 0) t = 180 - t;
  if (t < 0) t += 360;
  int v = 0;
  if (snap) {
    const int w = static_cast<int>(t);
    // Rounds whole degrees to the nearest multiple of 45: 70 leaves a remainder of 25 and becomes
    // 90, while 60 leaves 15 and becomes 45. An angle of 350 becomes 360, which is why the switch
    // lists 360 beside 0.
    v = 45 * (w % 45 > 22 ? w / 45 + 1 : w / 45);
  } else {
    const float u = NormalizeSnapAngle(static_cast<float>(t));
    // An angle that NormalizeSnapAngle returns unchanged means no snapping, so the pointer is used
    // exactly as given.
    if (u == static_cast<float>(t)) return p;
    v = static_cast<int>(u);
  }
  // Mean of the horizontal and vertical distances, carrying the sign of dx. Using it for both
  // coordinates gives an exact diagonal, and its sign lets one formula serve two opposite
  // directions, such as 45 and 225.
  const double h = dx >= 0 ? (dx + std::fabs(dy)) / 2 : (dx - std::fabs(dy)) / 2;
  switch (v) {
    case 0:
    case 180:
    case 360: return PointF(b.X, p.Y);
    case 90:
    case 270: return PointF(p.X, b.Y);
    case 135:
    case 315: return PointF(static_cast<float>(b.X + h), static_cast<float>(b.Y + h));
    default: return PointF(static_cast<float>(b.X + h), static_cast<float>(b.Y - h));
  }
}

// --- properties ---

float CoAnnotationStraightLine::StrokeExtent() const {
  const float m = static_cast<float>(LineWidth()) * 0.5f;
  return HasCap() ? m * 4 : m;
}

HRESULT CoAnnotationStraightLine::GetKindProperty(CAnnProp& value) {
  switch (value.GetId()) {
    case ANNPROP_STROKE_MARGIN: return FillFloatProp(value, StrokeExtent());
    case ANNPROP_LINE_DIRECTION: return FillLongProp(value, Direction());
    default: return CAnnotationLinebased::GetKindProperty(value);
  }
}

HRESULT CoAnnotationStraightLine::SetKindProperty(const CAnnProp& value) {
  switch (value.GetId()) {
    // The margin is computed from the line width and caps, so it cannot be set.
    case ANNPROP_STROKE_MARGIN: return E_NOTIMPL;
    case ANNPROP_LINE_DIRECTION: {
      LONG direction = 0;
      if (!ReadLongProp(value, &direction)) return E_INVALIDARG;
      return PlaceOnDiagonal(direction);
    }
    case ANNPROP_MIRROR_H:
    case ANNPROP_MIRROR_V: {
      const auto* flag = dynamic_cast<const CBoolProp*>(&value);
      if (!flag) return E_INVALIDARG;
      // The end points move; no mirror flag is kept.
      if (flag->Value() && value.GetId() == ANNPROP_MIRROR_H) std::swap(m_start.X, m_end.X);
      // Swapping one coordinate between the ends leaves their bounding box the same, so the frame
      // needs no update. A false flag changes nothing and still succeeds.
      if (flag->Value() && value.GetId() == ANNPROP_MIRROR_V) std::swap(m_start.Y, m_end.Y);
      return S_OK;
    }
    default: return CAnnotationLinebased::SetKindProperty(value);
  }
}

// --- geometry ---

HRESULT CoAnnotationStraightLine::SetRect(float left, float top, float right, float bottom) {
  const LONG direction = Direction();
  CAnnotationBase::SetRect(left, top, right, bottom);
  return PlaceOnDiagonal(direction);
}

// Points and frame move by the same amount, which keeps the frame equal to their bounding box
// without a Recompute.
HRESULT CoAnnotationStraightLine::Offset(float dx, float dy) {
  m_start.X += dx;
  m_start.Y += dy;
  m_end.X += dx;
  m_end.Y += dy;
  return CAnnotationBase::Offset(dx, dy);
}

HRESULT CoAnnotationStraightLine::SetRotation(float degrees) {
  if (degrees == 0 || degrees == kKeepRotation) return S_OK;
  // Taken once before either point moves, so that both turn about the same centre and the length
  // is kept.
  const PointF centre = CentreOf(Frame());
  RotatePointAboutCentre(&m_start, centre, degrees);
  RotatePointAboutCentre(&m_end, centre, degrees);
  Recompute();
  return S_OK;
}

void CoAnnotationStraightLine::InflateByStroke(RectF* rect, float) {
  if (!rect) return;
  const float m = StrokeExtent() + StrokeMargin();
  rect->X -= m;
  rect->Y -= m;
  rect->Width += 2 * m;
  rect->Height += 2 * m;
}

void CoAnnotationStraightLine::DeflateByStroke(RectF* rect, float) {
  if (!rect) return;
  const float m = StrokeExtent() + StrokeMargin();
  rect->X += m;
  rect->Y += m;
  rect->Width -= 2 * m;
  rect->Height -= 2 * m;
}

HRESULT CoAnnotationStraightLine::GetBounds(RECT* bounds, bool withHandles, float zoom) {
  const auto shaped = [](LONG style) { return style == 17 || style == 19 || style == 20; };
  const bool link = ShowsLinkIcon() || (HasLink() && LinkArea() != 1);
  const bool sound = HasSound() && SoundLaunch() != 1;
  if (!shaped(StartStyle()) && !shaped(EndStyle()) && !link && !sound)
    return CAnnotationBase::GetBounds(bounds, withHandles, zoom);
  const RectF kept = Frame();
  // Room on each side for the icons and for shaped line ends: link and sound together on a line of
  // width 4 give 36, a shaped end alone gives the line width.
  const float m = std::max((link ? 18.0f : 0.0f) + (sound ? 18.0f : 0.0f), static_cast<float>(LineWidth()));
  // The frame is enlarged only for the base calculation and must be put back before returning,
  // since the end points do not move with it.
  SetFrame(RectF(kept.X - m, kept.Y - m, kept.Width + 2 * m, kept.Height + 2 * m));
  const HRESULT hr = CAnnotationBase::GetBounds(bounds, withHandles, zoom);
  SetFrame(kept);
  return hr;
}

LONG CoAnnotationStraightLine::HitTestBody(float x, float y, float, DWORD) {
  // Thin lines are tested as if 15 wide so that they remain easy to hit; wider lines use their own
  // width.
  const LONG width = std::max<LONG>(LineWidth(), 15);
  return PointOnThickSegment(x, y, m_start.X, m_start.Y, m_end.X, m_end.Y, width) ? HIT_BODY : HIT_NONE;
}

LONG CoAnnotationStraightLine::HitTestHandles(float x, float y, float zoom, DWORD requestFlags) {
  if (!(requestFlags & HIT_RESIZE_HANDLE)) return HIT_NONE;
  // Dividing by the zoom keeps the grab area constant on screen: the smaller size reaches 7 units
  // each way at zoom 1 and 3.5 at zoom 2.
  const float half = (IsLargeAtZoom(zoom) ? 14 : 7) / zoom;
  const RectF square = SquareAround(PointF(x, y), half);
  // The square lies around the pointer and the ends are tested against it. The start is tested
  // first, so it wins when a short line has both ends inside.
  if (HalfOpenContains(square, m_start)) {
    m_dragStart = true;
    return HIT_RESIZE_HANDLE;
  }
  if (HalfOpenContains(square, m_end)) {
    m_dragStart = false;
    return HIT_RESIZE_HANDLE;
  }
  return HIT_NONE;
}

// Moves the end chosen by the last successful HitTestHandles and leaves the other fixed as the
// anchor. The keepAspect flag acts as the snap flag here. A rotate handle is accepted without any
// change, and distance is then not written.
HRESULT CoAnnotationStraightLine::DragHandle(LONG hitCode, float, float x, float y, bool keepAspect, float* distance) {
  if (hitCode == HIT_ROTATE_HANDLE) return S_OK;
  if (m_dragStart)
    m_start = SnapEnd(keepAspect, m_end, PointF(x, y));
  else
    m_end = SnapEnd(keepAspect, m_start, PointF(x, y));
  Recompute();
  if (distance) *distance = 0;
  return S_OK;
}

// --- icons ---

HRESULT CoAnnotationStraightLine::GetLinkIconAnchor(PointF anchor[2]) {
  if (!anchor) return E_POINTER;
  const RectF& f = Frame();
  const PointF c = CentreOf(f);
  if (LinkArea() == 1) {
    anchor[0] = PointF(f.X, f.Y + f.Height);
    anchor[1] = PointF(f.X + f.Width, f.Y);
  } else {
    anchor[0] = PointF(c.X - 9, c.Y + 9);
    anchor[1] = PointF(c.X + 9, c.Y - 9);
  }
  return S_OK;
}

HRESULT CoAnnotationStraightLine::GetMenuHandlePos(PointF* position, float zoom) {
  if (!position) return E_POINTER;
  *position = CentreOf(Frame());
  const bool link = HasLink() && LinkArea() != 1;
  const bool sound = HasSound() && SoundLaunch() != 1;
  // Moves the menu handle to the right of the centre, which an icon reaching 9 / zoom to each side
  // occupies.
  if (link || sound) position->X += 16 / zoom;
  return S_OK;
}

HRESULT CoAnnotationStraightLine::GetSoundIconRect(RectF* rect, float zoom) {
  if (!rect) return E_POINTER;
  *rect = SquareAround(CentreOf(Frame()), 9 / zoom);
  return S_OK;
}

HRESULT CoAnnotationStraightLine::GetLinkIconRect(RectF* rect, float zoom) {
  if (!rect) return E_POINTER;
  *rect = SquareAround(CentreOf(Frame()), 9 / zoom);
  // The sound icon has the centre, so the link icon moves left by one full icon width and the two
  // touch without overlapping.
  if (HasSound() && SoundLaunch() != 1) rect->X -= 18 / zoom;
  return S_OK;
}

LONG CoAnnotationStraightLine::HitTestLinkIcon(DWORD, float x, float y, float zoom, QString* text) {
  if (!(HasLink() && LinkArea() != 1)) return HIT_NONE;
  RectF square = SquareAround(CentreOf(Frame()), 9 / zoom);
  if (HasSound()) square.X -= 18 / zoom;
  if (!HalfOpenContains(square, PointF(x, y))) return HIT_NONE;
  if (text) *text = Link();
  return HIT_LINK_ICON;
}

LONG CoAnnotationStraightLine::HitTestSoundIcon(DWORD, float x, float y, float zoom, QString* text) {
  if (!(HasSound() && SoundLaunch() != 1)) return HIT_NONE;
  if (!HalfOpenContains(SquareAround(CentreOf(Frame()), 9 / zoom), PointF(x, y))) return HIT_NONE;
  if (text) *text = ResolvedSoundPath();
  return HIT_SOUND_ICON;
}

// --- drawing ---

ZDPen* CoAnnotationStraightLine::MakePen(ZDPen& pen) const {
  if (StartCap())
    pen.SetCustomStartCap(StartCap());
  else
    pen.SetStartCap(Gdiplus::LineCapRound);
  if (EndCap())
    pen.SetCustomEndCap(EndCap());
  else
    pen.SetEndCap(Gdiplus::LineCapRound);
  return &pen;
}

HRESULT CoAnnotationStraightLine::Draw(ZDGraphicsContext* context, float clipX, float clipY, float clipWidth,
                                       float clipHeight, bool drawAlways, float) {
  if (!context) return E_INVALIDARG;
  if (SkipsDrawing(clipX, clipY, clipWidth, clipHeight, drawAlways)) return S_OK;
  ZDPen pen(ModelColorToArgb(Color(), static_cast<BYTE>(Opacity())), static_cast<float>(LineWidth()), false);
  MakePen(pen);
  if (DashStyle() != 0) pen.SetDashStyle(static_cast<Gdiplus::DashStyle>(DashStyle()));
  return context->DrawLinePoints(&pen, m_start, m_end);
}

HRESULT CoAnnotationStraightLine::DrawHoverGlow(ZDGraphicsContext* context, float) {
  if (!context) return E_INVALIDARG;
  const struct {
    Gdiplus::ARGB colour;
    float extra;
  } passes[] = {{0x1E0000FF, 7}, {0x320000FF, 3}, {0x460000FF, 1}};
  // The passes run from widest and faintest to narrowest and strongest, so the glow builds up
  // towards the line: a width of 2 is drawn 9, 5 and 3 wide.
  for (const auto& pass : passes) {
    ZDPen pen(pass.colour, static_cast<float>(LineWidth()) + pass.extra, false);
    context->DrawLinePoints(MakePen(pen), m_start, m_end);
  }
  return S_OK;
}

HRESULT CoAnnotationStraightLine::DrawSelection(ZDGraphicsContext* context, float zoom, DWORD handleFlags, bool) {
  if (!context) return E_INVALIDARG;
  if (handleFlags & HIT_RESIZE_HANDLE) {
    const float d = 14 / zoom;
    ZDSolidBrush white(0xFFFFFFFF);
    ZDPen outline(0xFF000000, 1 / zoom, false);
    for (const PointF& end : {m_start, m_end}) {
      const RectF circle(end.X - d / 2, end.Y - d / 2, d, d);
      context->FillEllipseRect(&white, circle);
      context->DrawEllipseRect(&outline, circle);
    }
  }
  RECT bounds{};
  GetBounds(&bounds, false, zoom);
  // The menu button needs bounds larger than this in at least one direction, so very short lines
  // go without it.
  const float limit = 24 / zoom;
  if ((handleFlags & HIT_MENU_HANDLE) && (bounds.right - bounds.left > limit || bounds.bottom - bounds.top > limit)) {
    PointF position;
    GetMenuHandlePos(&position, zoom);
    DrawMenuHandleButton(*this, context, position, zoom);
  }
  return S_OK;
}

// --- creation ---

HRESULT CoAnnotationStraightLine::BeginCreate(ZDGraphicsContext*, float x, float y, LONG, LONG) {
  m_start = PointF(x, y);
  // Cleared here so that EndCreate does not reuse the snap state of an earlier creation if no
  // ContinueCreate comes between.
  m_snap = false;
  m_end = PointF(x + 1, y + 1);
  MarkCreationStart();
  Recompute();
  return S_OK;
}

HRESULT CoAnnotationStraightLine::ContinueCreate(ZDGraphicsContext*, float x, float y, LONG keyFlags, LONG,
                                                 RECT* repaint) {
  if (!repaint) return E_INVALIDARG;
  // Computed before m_end changes, so the area covers the line as last shown as well as the new
  // pointer position; otherwise the old line could stay visible.
  const float left = std::min({m_start.X, m_end.X, x}), top = std::min({m_start.Y, m_end.Y, y});
  const float right = std::max({m_start.X, m_end.X, x}), bottom = std::max({m_start.Y, m_end.Y, y});
  const LONG grow = LineWidth() * 6;
  *repaint = RECT{static_cast<LONG>(std::floor(left)) - grow, static_cast<LONG>(std::floor(top)) - grow,
                  static_cast<LONG>(std::ceil(right)) + grow, static_cast<LONG>(std::ceil(bottom)) + grow};
  // Kept in a member because EndCreate receives no key flags.
  m_snap = (keyFlags & 0x4) != 0;
  m_end = SnapEnd(m_snap, m_start, PointF(x, y));
  Recompute();
  return S_OK;
}

HRESULT CoAnnotationStraightLine::EndCreate(ZDGraphicsContext*, float x, float y, LONG) {
  m_end = SnapEnd(m_snap, m_start, PointF(x, y));
  Recompute();
  // Local copies are passed because the default sizing may go through SetRect, which rewrites both
  // members.
  PointF end = m_end;
  const PointF start = m_start;
  EndCreateDefaultSize(start, &end, 15);
  // SetRect placed the points on the rectangle's diagonal in their direction.
  return S_OK;
}

// --- SVG ---

HRESULT CoAnnotationStraightLine::WriteSvg(int mode, IKAVRAXMLWriter* writer, int currentPage) {
  if (!writer) return E_INVALIDARG;
  if (MustWriteAsPicture(mode)) return WriteAsPicture(writer);
  WriteHtmlLinkStart(mode, writer, currentPage);
  writer->StartElement("line");
  writer->WriteFloatAttribute("x1", m_start.X);
  writer->WriteFloatAttribute("y1", m_start.Y);
  writer->WriteFloatAttribute("x2", m_end.X);
  writer->WriteFloatAttribute("y2", m_end.Y);
  // Round caps would lengthen each dash by half the stroke width at both ends and narrow the gaps,
  // so dashed lines get butt caps.
  writer->WriteAttribute("stroke-linecap", DashStyle() != 0 ? "butt" : "round");
  WriteStrokeAttributes(mode, writer);
  writer->EndElement("line");
  const HRESULT hr = WriteMarkerDefinitions(mode, writer);
  if (FAILED(hr)) return hr;
  WriteHtmlLinkEnd(mode, writer, currentPage);
  return S_OK;
}

HRESULT CoAnnotationStraightLine::ReadSvg(const TiXmlElement* element) {
  float v[4] = {};
  const HRESULT hr = ReadFourFloats(element, {"x1", "y1", "x2", "y2"}, v);
  // If reading the coordinates fails, the method leaves before changing the line.
  if (FAILED(hr)) return hr;
  SetPoints(PointF(v[0], v[1]), PointF(v[2], v[3]));
  // The result is ignored, so reading succeeds once the coordinates are known, whatever the base
  // class reports.
  CAnnotationLinebased::ReadSvg(element);
  return S_OK;
}
