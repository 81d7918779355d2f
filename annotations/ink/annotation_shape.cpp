// Shapes: ellipse and polygons, their elements, hit codes, drawing with inset fills, creation and
// the text area.
#include "annotations/ink/annotation_shape.h"

#include <algorithm>
#include <cmath>

#include "annotations/annotation_factory.h"
#include "annotations/ink/annotation_pen.h"
#include "annotations/ink/svg_point_attributes.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "core/zd/zd_geometry.h"
#include "core/zd/zd_graphics.h"
#include "platform/win/numbers.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

// Implements ellipses and polygonal shapes, from properties and hit tests to drawing, creation by
// dragging and SVG. Type 0 is the ellipse, which the frame describes completely; the other shapes
// keep sub-paths in their own coordinates, with m_box as the bounding box of those points.
// Drawing, hit tests and writing map the points from that box into the current frame, so a new
// frame moves and scales the shape without touching them. The box must be rebuilt when the points
// are replaced, as reading does before it sets the frame. The text area is found separately, by
// probing a clone with hit tests.
IAnnotation4Base* CreateShapeAnnotation(ITempFileManager* files) { return new CoAnnotationShape(files); }

namespace {

// The margin is added on all four sides, so a 10 by 10 rectangle grown by 2 becomes 14 by 14 about
// the same centre. A negative margin shrinks it.
RectF Grown(RectF r, float m) { return RectF(r.X - m, r.Y - m, r.Width + 2 * m, r.Height + 2 * m); }

// A coordinate moved from the point box (start, size) into the frame (to, toSize). The product
// is formed in single precision as it always was, so the shapes of ordinary files place their
// points exactly as before; only when that product overflows (coordinates near 1e20 and beyond,
// which would be written as "inf" and never read back) is the same sum formed in double.
float MapCoordinate(float p, float start, float size, float to, float toSize) {
  // A box without extent in this direction cannot be scaled, so the point is only moved; this also
  // keeps the division below from meeting zero.
  if (size == 0) return p - start + to;
  // With p 15 in a box that starts at 10 and is 10 wide, a frame at 100 with width 40 gives 5 * 40
  // / 10 + 100 = 120.
  const float mapped = (p - start) * toSize / size + to;
  if (std::isfinite(mapped)) return mapped;
  return static_cast<float>((static_cast<double>(p) - start) * toSize / size + to);
}

}  // namespace

// --- properties ---

HRESULT CoAnnotationShape::GetKindProperty(CAnnProp& value) {
  switch (value.GetId()) {
    case ANNPROP_FILL_COLOR: return FillLongProp(value, m_fill);
    case ANNPROP_SHAPE_TYPE: return FillLongProp(value, m_type);
    case ANNPROP_PICTURE_FILL:
    case ANNPROP_SHAPE_REVEAL_STATE: {
      auto* flag = dynamic_cast<CBoolProp*>(&value);
      if (!flag) return E_INVALIDARG;
      flag->SetValue(value.GetId() == ANNPROP_PICTURE_FILL ? m_pictureFill : m_reveal);
      return S_OK;
    }
    case ANNPROP_START_CAP:
    case ANNPROP_END_CAP: return E_NOTIMPL;
    default: return CAnnotationLinebased::GetKindProperty(value);
  }
}

HRESULT CoAnnotationShape::SetKindProperty(const CAnnProp& value) {
  const auto flagOf = [&](bool* out) {
    const auto* flag = dynamic_cast<const CBoolProp*>(&value);
    // The flag is written only when the class fits, so a refused value leaves the old state in
    // place.
    if (flag) *out = flag->Value();
    return flag ? S_OK : E_INVALIDARG;
  };
  switch (value.GetId()) {
    case ANNPROP_FILL_COLOR: return ReadLongProp(value, &m_fill) ? S_OK : E_INVALIDARG;
    case ANNPROP_PICTURE_FILL: return flagOf(&m_pictureFill);
    case ANNPROP_SHAPE_REVEAL_STATE: return flagOf(&m_reveal);
    // The hatch ids act as commands: this one and the two that copy a flag never look at the value
    // they come with. They change m_hatch, which picks the brush in Draw and is not itself written
    // to SVG.
    case ANNPROP_HATCH_ON: m_hatch = true; return S_OK;
    case ANNPROP_HATCH_FROM_PICFILL: m_hatch = m_pictureFill; return S_OK;
    case ANNPROP_HATCH_IF_FILL: {
      LONG colour = 0;
      if (!ReadLongProp(value, &colour)) return E_INVALIDARG;
      // The comparison uses the fill of this moment, so a new fill colour has to be set before
      // this property. A different colour switches the hatch off.
      m_hatch = colour == m_fill;
      return S_OK;
    }
    case ANNPROP_HATCH_FROM_REVEAL: m_hatch = m_reveal; return S_OK;
    // Nothing is copied yet; WriteSvg turns the hatch state into the picture fill flag when it
    // next writes the element.
    case ANNPROP_HATCH_COMMIT: m_hatchCommit = true; return S_OK;
    default: return CAnnotationLinebased::SetKindProperty(value);
  }
}

LONG CoAnnotationShape::ToggleOnClick(float x, float y) {
  const LONG hit = HitTestBody(x, y, 0, HIT_BODY);
  // Only a body hit flips the state, and a filled shape answers with one anywhere inside. The hit
  // code is returned either way, so the caller can tell whether the click counted.
  if (hit == HIT_BODY) m_reveal = !m_reveal;
  return hit;
}

// --- geometry ---

PointF CoAnnotationShape::Shown(const PointF& p) const {
  const RectF& f = Frame();
  return PointF(MapCoordinate(p.X, m_box.X, m_box.Width, f.X, f.Width),
                MapCoordinate(p.Y, m_box.Y, m_box.Height, f.Y, f.Height));
}

PointFList CoAnnotationShape::ShownPoints(const SubPath& subPath) const {
  PointFList shown;
  shown.reserve(subPath.points.size());
  for (const PointF& p : subPath.points) shown.push_back(Shown(p));
  return shown;
}

// One box spans all sub-paths, so they keep their places relative to each other when the frame
// changes. Without points it becomes an empty rectangle at the origin.
void CoAnnotationShape::RebuildPointBox() {
  CFloatBounds bounds;
  for (const SubPath& s : m_subPaths)
    for (const PointF& p : s.points) bounds.Add(p);
  m_box = bounds.IsEmpty() ? RectF(0, 0, 0, 0) : bounds.Extent();
}

// Appends to the list without clearing it. A nonzero option gives the stored points unmapped and
// makes the selector irrelevant; otherwise the points are mapped into the frame, and a nonzero
// selector also mirrors and turns them.
HRESULT CoAnnotationShape::GetPoints(LONG selector, std::vector<PointF>* points, LONG option) {
  if (!points) return E_POINTER;
  for (const SubPath& s : m_subPaths) {
    for (const PointF& p : s.points) {
      PointF shown = option ? p : Shown(p);
      if (!option && selector) {
        // Mirroring comes before rotation; the other order would put the points of a turned shape
        // elsewhere.
        MirrorPoint(&shown);
        RotatePoint(&shown, false);
      }
      points->push_back(shown);
    }
  }
  return S_OK;
}

// The outline is centred on the frame, so half the line width lies outside it. DeflateByStroke
// takes off exactly the same amount, and the two must change together.
void CoAnnotationShape::InflateByStroke(RectF* rect, float) {
  if (rect) *rect = Grown(*rect, static_cast<float>(LineWidth()) * 0.5f + StrokeMargin());
}

void CoAnnotationShape::DeflateByStroke(RectF* rect, float) {
  if (rect) *rect = Grown(*rect, -(static_cast<float>(LineWidth()) * 0.5f + StrokeMargin()));
}

HRESULT CoAnnotationShape::GetBounds(RECT* bounds, bool withHandles, float zoom) {
  if (!bounds) return E_POINTER;
  if (m_type == 0 && DashStyle() == 0) return CAnnotationBase::GetBounds(bounds, withHandles, zoom);
  RectF box = Frame();
  if (withHandles) {
    InflateByStroke(&box, zoom);
    // The room for the handles is given in device pixels and divided by the zoom, which must not
    // be zero here. The height grows by 46 pixels, 32 above and 14 below; at zoom 2 that is 16 and
    // 7 units. A box narrower than 8 units also gets 9 pixels on the left.
    const float left = box.Width < 8 ? 9 / zoom : 0;
    box = RectF(box.X - left, box.Y - 32 / zoom, box.Width + left + 14 / zoom, box.Height + 46 / zoom);
  }
  // Draw sets a miter limit of 10, and about half of a miter lies beyond the corner point, so a
  // sharp corner can reach five line widths outside the frame.
  const RectF wide = Grown(Frame(), static_cast<float>(LineWidth()) * 5);
  const float l = std::min(box.X, wide.X), t = std::min(box.Y, wide.Y);
  const float r = std::max(box.X + box.Width, wide.X + wide.Width),
              b = std::max(box.Y + box.Height, wide.Y + wide.Height);
  PointF corners[4] = {PointF(l, t), PointF(r, t), PointF(r, b), PointF(l, b)};
  CFloatBounds turned;
  // A turned rectangle is no longer upright, so its corners are turned and boxed anew. The result
  // is rounded outwards with 2 added at the right and bottom: 10.2 to 20.3 becomes 10 to 23.
  for (PointF& c : corners) {
    RotatePoint(&c, false);
    turned.Add(c);
  }
  *bounds = RECT{static_cast<LONG>(std::floor(turned.MinX())), static_cast<LONG>(std::floor(turned.MinY())),
                 static_cast<LONG>(std::ceil(turned.MaxX())) + 2, static_cast<LONG>(std::ceil(turned.MaxY())) + 2};
  return S_OK;
}

// --- hit tests ---

LONG CoAnnotationShape::HitTestEllipse(float x, float y, float zoom, DWORD flags) {
  const RectF& f = Frame();
  const float lw = static_cast<float>(LineWidth());
  const float dx = x - (f.X + f.Width / 2), dy = y - (f.Y + f.Height / 2);
  // The ellipse is tested with a full line width added on each side, though the stroke covers only
  // half of that, so a near miss still counts.
  if (PointInEllipse(dx, dy, f.Width + 2 * lw, f.Height + 2 * lw)) {
    if (m_fill != kColorNone) return HIT_BODY;
    // The outline of an unfilled ellipse can be hit in a band of at least 15 units. For a frame of
    // 100 by 60 and a line width of 3, the body lies between an ellipse of 106 by 66 and one of 85
    // by 45.
    const float band = std::max(lw, 15.0f);
    const float iw = f.Width - band, ih = f.Height - band;
    // An ellipse too small to have an inside after the band is taken off counts as body
    // throughout.
    if (iw < 0.1f || ih < 0.1f || !PointInEllipse(dx, dy, iw, ih)) return HIT_BODY;
    // A caller that did not ask for interior hits gets the base's answer for the hollow middle,
    // just as for a point outside.
    if (flags & HIT_INTERIOR) return HIT_INTERIOR;
  }
  return CAnnotationBase::HitTestBody(x, y, zoom, flags);
}

LONG CoAnnotationShape::HitTestPolygon(float x, float y, float zoom, DWORD flags) {
  if (m_subPaths.empty()) return CAnnotationBase::HitTestBody(x, y, zoom, flags);
  const PointFList shown = ShownPoints(m_subPaths[0]);
  const LONG lw = LineWidth();
  const float t = lw > 10 ? static_cast<float>(lw) : 10.0f;
  for (size_t i = 0; i < shown.size(); ++i) {
    // The first round pairs the last point with the first, so the closing edge is tested as well.
    const PointF& a = shown[i == 0 ? shown.size() - 1 : i - 1];
    const PointF& b = shown[i];
    // Thin lines are tested as if 10 units wide, so that they can be hit at all.
    if (PointOnThickSegment(x, y, a.X, a.Y, b.X, b.Y, std::max<LONG>(lw, 10))) return HIT_BODY;
  }
  const RectF& f = Frame();
  PointFList grown;
  grown.reserve(shown.size());
  for (const PointF& k : shown) {
    // Scales about the frame's left edge and then shifts back by half the growth, so both sides
    // move out equally. With a frame from 0 to 100 and t 10, the points 0, 50 and 100 become -5,
    // 50 and 105. A frame without width keeps the coordinate, as the division would fail.
    const float gx = f.Width < 0.0001f ? k.X : f.X + (t / f.Width + 1) * (k.X - f.X) - t / 2;
    const float gy = f.Height < 0.0001f ? k.Y : f.Y + (t / f.Height + 1) * (k.Y - f.Y) - t / 2;
    grown.emplace_back(gx, gy);
  }
  if (PointInPolygon(&grown, x, y, false)) {
    if (m_fill != kColorNone) return HIT_BODY;
    if (flags & HIT_INTERIOR) return HIT_INTERIOR;
  }
  return CAnnotationBase::HitTestBody(x, y, zoom, flags);
}

LONG CoAnnotationShape::HitTestBody(float x, float y, float zoom, DWORD requestFlags) {
  return m_type == 0 ? HitTestEllipse(x, y, zoom, requestFlags) : HitTestPolygon(x, y, zoom, requestFlags);
}

// --- drawing ---

PointFList CoAnnotationShape::BuildInsetPolygon(size_t index) const {
  const PointFList shown = ShownPoints(m_subPaths[index]);
  const float lw = static_cast<float>(LineWidth());
  // For a line this thin the inset would be half a unit at most, so the shape is filled as it
  // stands.
  if (lw <= 1) return shown;
  PointFList out;
  if (shown.size() < 3) return out;
  // A negative frame width mirrors the points and reverses their order round the shape, so the
  // sideways direction has to change sign to keep pointing inwards.
  const float s = Frame().Width > 0 ? 1.0f : -1.0f;
  const float d = lw * 0.5f * s;
  const size_t n = shown.size();
  for (size_t k = 0; k < n; ++k) {
    const PointF& a = shown[(k + n - 1) % n];
    const PointF& p = shown[k];
    const PointF& b = shown[(k + 1) % n];
    const float ax = p.X - a.X, ay = p.Y - a.Y, bx = b.X - p.X, by = b.Y - p.Y;
    const float la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    PointF candidate = p;
    // An edge of almost no length has no usable direction; its corner is kept as it is, and the
    // division by the length is avoided.
    if (la >= 0.0001f && lb >= 0.0001f) {
      // Both edges moved sideways along their normals; the candidate is where they meet.
      const PointF a1(a.X - d * ay / la, a.Y + d * ax / la), p2(p.X - d * by / lb, p.Y + d * bx / lb);
      // For the square (0, 0) to (100, 100) with line width 10, d is 5: at the first corner the
      // left edge moves to x 5 and the top edge to y 5, which meet at (5, 5). A corner whose edges
      // give no meeting point is left out.
      if (!LineIntersection(ax, ay, a1.X, a1.Y, bx, by, p2.X, p2.Y, &candidate)) continue;
    }
    // In narrow parts the moved edges can meet beyond the opposite side; such corners would make
    // the fill stick out of the shape and are dropped.
    if (PointInPolygon(&shown, candidate.X, candidate.Y, false)) out.push_back(candidate);
  }
  return out;
}

HRESULT CoAnnotationShape::Draw(ZDGraphicsContext* context, float clipX, float clipY, float clipWidth, float clipHeight,
                                bool drawAlways, float) {
  if (!context) return E_INVALIDARG;
  if (SkipsDrawing(clipX, clipY, clipWidth, clipHeight, drawAlways)) return S_OK;
  const float lw = static_cast<float>(LineWidth());
  const BYTE alpha = static_cast<BYTE>(Opacity());
  ZDPen pen(ModelColorToArgb(Color(), alpha), lw, false);
  if (DashStyle() != 0) pen.SetDashStyle(static_cast<Gdiplus::DashStyle>(DashStyle()));
  pen.SetStartCap(Gdiplus::LineCapRound);
  pen.SetEndCap(Gdiplus::LineCapRound);
  pen.SetLineJoin(Gdiplus::LineJoinMiterClipped);
  pen.SetMiterLimit(10);
  std::unique_ptr<ZDBrush> brush;
  // The second pattern colour is black, except over a black fill, where light grey keeps the hatch
  // visible.
  if (m_hatch)
    brush = std::make_unique<ZDHatchBrush>(2, m_fill == 0 ? 0xFFD3D3D3 : 0xFF000000, ModelColorToArgb(m_fill, alpha));
  else
    brush = std::make_unique<ZDSolidBrush>(ModelColorToArgb(m_fill, alpha));

  // Saved before the object's rotation is applied, so that every return below restores the
  // caller's transform.
  CSaveTransform keep(context);
  RectF clip(clipX, clipY, clipWidth, clipHeight);
  PrepareDrawTransform(context, &clip);
  const RectF& f = Frame();
  // With fill and outline in one solid colour, or a shape no larger than its own line, there is no
  // separate inner area to fill, so the inset is not needed.
  const bool solidOutline =
      (m_fill == Color() || std::fabs(f.Width) <= lw || std::fabs(f.Height) <= lw) && DashStyle() == 0;
  const bool stroked = Color() != kColorNone && Color() != kColorUnset;
  if (m_type == 0) {
    // One ellipse out to the stroke's outer edge replaces fill and outline: a frame 100 wide with
    // line width 10 is filled 110 wide. A translucent colour is thus laid on once.
    if (solidOutline) return context->FillEllipseRect(brush.get(), Grown(f, lw / 2));
    // The fill ends where the inner edge of the stroke begins, so a translucent outline does not
    // mix with the fill beneath it.
    if (m_fill != kColorNone) context->FillEllipseRect(brush.get(), Grown(f, -lw / 2));
    if (stroked) context->DrawEllipseRect(&pen, f);
    return S_OK;
  }
  if (m_subPaths.size() == 1) {
    const PointFList shown = ShownPoints(m_subPaths[0]);
    if (shown.empty()) return S_OK;
    if (m_fill != kColorNone) {
      if (solidOutline) {
        context->FillPolygon(brush.get(), shown.data(), static_cast<INT>(shown.size()), Gdiplus::FillModeWinding);
      } else {
        // Built anew at each draw, because it depends on the frame and the line width, either of
        // which may have changed since.
        m_subPaths[0].inset = BuildInsetPolygon(0);
        const PointFList& inset = m_subPaths[0].inset;
        if (inset.size() > 2)
          context->FillPolygon(brush.get(), inset.data(), static_cast<INT>(inset.size()), Gdiplus::FillModeWinding);
      }
    }
    // In GDI+ a pen of width 0 still draws a hairline, so a shape without an outline has to skip
    // the call.
    if (stroked && LineWidth() != 0) context->DrawPolygon(&pen, shown.data(), static_cast<INT>(shown.size()));
    return S_OK;
  }
  ZDGraphicsPath path;
  for (const SubPath& s : m_subPaths) {
    const PointFList shown = ShownPoints(s);
    if (!shown.empty()) path.AddPolygon(shown.data(), static_cast<INT>(shown.size()));
  }
  if (LineWidth() != 0) context->DrawPath(&pen, &path);
  if (m_fill != kColorNone) context->FillPath(brush.get(), &path);
  return S_OK;
}

// --- creation ---

HRESULT CoAnnotationShape::BeginCreate(ZDGraphicsContext*, float x, float y, LONG, LONG) {
  m_createStart = PointF(x, y);
  // The frame starts one unit wide and high, so it has a size before the pointer has moved.
  m_createEnd = PointF(x + 1, y + 1);
  MarkCreationStart();
  SetRect(x, y, x + 1, y + 1);
  return S_OK;
}

void CoAnnotationShape::FollowPointer(float x, float y) {
  m_createEnd.X = x;
  if (m_keepSquare) {
    // The horizontal distance alone sets the side, and the vertical position only chooses up or
    // down. From (10, 10) with the pointer at (40, 15) the side is 30 and the end is (40, 40).
    const float side = std::fabs(m_createStart.X - x);
    m_createEnd.Y = y >= m_createStart.Y ? m_createStart.Y + side : m_createStart.Y - side;
  } else {
    m_createEnd.Y = y;
  }
  // The start point stays where it was, and sorting the corners gives the frame a positive size in
  // whichever direction the pointer is dragged.
  SetRect(std::min(m_createStart.X, m_createEnd.X), std::min(m_createStart.Y, m_createEnd.Y),
          std::max(m_createStart.X, m_createEnd.X), std::max(m_createStart.Y, m_createEnd.Y));
}

HRESULT CoAnnotationShape::ContinueCreate(ZDGraphicsContext*, float x, float y, LONG keyFlags, LONG, RECT* repaint) {
  if (!repaint) return E_INVALIDARG;
  // Must run before FollowPointer: m_createEnd still holds the previous end here, so the old
  // outline falls inside the repainted area and is cleared.
  const float l = std::min({m_createStart.X, m_createEnd.X, x}), t = std::min({m_createStart.Y, m_createEnd.Y, y});
  const float r = std::max({m_createStart.X, m_createEnd.X, x}), b = std::max({m_createStart.Y, m_createEnd.Y, y});
  // Polygon corners may have long miters and get the same five line widths as in GetBounds; a
  // solid ellipse manages with the line and a small margin.
  const LONG grow = (m_type == 1 || DashStyle() != 0) ? LineWidth() * 5 : LineWidth() + 4;
  *repaint = RECT{static_cast<LONG>(std::floor(l)) - grow, static_cast<LONG>(std::floor(t)) - grow,
                  static_cast<LONG>(std::ceil(r)) + grow, static_cast<LONG>(std::ceil(b)) + grow};
  // The state is kept in a member because EndCreate receives no key flags and uses that of the
  // last move.
  m_keepSquare = (keyFlags & 0x4) != 0;
  FollowPointer(x, y);
  return S_OK;
}

HRESULT CoAnnotationShape::EndCreate(ZDGraphicsContext*, float x, float y, LONG) {
  FollowPointer(x, y);
  // The default size is worked out on a copy, so m_createEnd keeps the place where the pointer was
  // released.
  PointF end = m_createEnd;
  EndCreateDefaultSize(m_createStart, &end, 20);
  return S_OK;
}

// --- SVG ---

void CoAnnotationShape::RemoveRepeatedPoints(PointFList& points) {
  const auto same = [](const PointF& a, const PointF& b) { return FloatsEqual(a.X, b.X) && FloatsEqual(a.Y, b.Y); };
  // Only neighbours are compared, so a corner the outline returns to later is kept. The closing
  // point goes too, as polygons close by themselves: A A B C A becomes A B C.
  points.erase(std::unique(points.begin(), points.end(), same), points.end());
  if (points.size() > 1 && same(points.back(), points.front())) points.pop_back();
}

std::vector<PointFList> CoAnnotationShape::ParsePath(const std::string& text) {
  std::vector<std::string> tokens;
  // The added space ends the last token, and empty stretches between several spaces are skipped.
  const std::string padded = text + " ";
  for (size_t start = 0, end; (end = padded.find(' ', start)) != std::string::npos; start = end + 1)
    if (end > start) tokens.push_back(padded.substr(start, end - start));
  std::vector<PointFList> subPaths;
  // Tokens are taken in pairs, a letter with x and then y, the form WriteSvg produces. "M0 0 L10 0
  // L10 10 z" has seven tokens and gives three points; the final z has no partner and ends the
  // loop.
  for (size_t i = 0; i + 1 < tokens.size(); i += 2) {
    if (tokens[i][0] == 'M') subPaths.emplace_back();
    // Data that does not begin with an M gives no sub-path at all, which the caller answers with
    // E_INVALIDARG.
    if (subPaths.empty()) break;
    subPaths.back().emplace_back(static_cast<float>(platform::AtoF(std::string_view(tokens[i]).substr(1))),
                                 static_cast<float>(platform::AtoF(tokens[i + 1])));
  }
  for (PointFList& points : subPaths) {
    RemoveRepeatedPoints(points);
    // The sub-paths are brought to one orientation, because BuildInsetPolygon takes the inward
    // side from the order of the points.
    if (!PolygonHasPositiveOrientation(&points)) std::reverse(points.begin(), points.end());
  }
  return subPaths;
}

HRESULT CoAnnotationShape::ReadByTag(const TiXmlElement* element, const std::string& tag) {
  if (tag == "rect") {
    m_type = 1;
    float v[4] = {};
    const HRESULT hr = ReadFourFloats(element, {"x", "y", "width", "height"}, v);
    if (FAILED(hr)) return hr;
    // A width or height of zero or less becomes one unit: x 10 with width 0 gives a right edge at
    // 11.
    const float right = v[2] > 0 ? v[0] + v[2] : v[0] + 1, bottom = v[3] > 0 ? v[1] + v[3] : v[1] + 1;
    m_subPaths = {SubPath{{{v[0], v[1]}, {right, v[1]}, {right, bottom}, {v[0], bottom}}, {}}};
  } else if (tag == "ellipse") {
    m_type = 0;
    float v[4] = {};
    const HRESULT hr = ReadFourFloats(element, {"cx", "cy", "rx", "ry"}, v);
    if (FAILED(hr)) return hr;
    // SVG gives centre and radii, the frame needs edges: cx 50 and rx 20 become 30 and 70.
    CAnnotationBase::SetRect(v[0] - v[2], v[1] - v[3], v[0] + v[2], v[1] + v[3]);
  } else if (tag == "polygon") {
    m_type = 1;
    PointFList points;
    const HRESULT hr = ReadPointsAttribute(element, points);
    if (FAILED(hr)) return hr;
    // Like a path without segments, a polygon without points makes no object (it would be
    // written in a form that no longer reads).
    if (points.empty()) return E_INVALIDARG;
    RemoveRepeatedPoints(points);
    m_subPaths = {SubPath{points, {}}};
  } else if (tag == "path") {
    m_type = 1;
    std::string d;
    if (FAILED(GetXmlAttributeA(element, "d", d))) return E_INVALIDARG;
    // The path data itself must read (a malformed "d" makes no object).
    CPathData checked;
    if (FAILED(ReadPathData(element, checked))) return E_FAIL;
    // The old sub-paths are cleared only after the data has passed the check, so a malformed path
    // leaves them alone.
    m_subPaths.clear();
    for (PointFList& points : ParsePath(d)) m_subPaths.push_back(SubPath{std::move(points), {}});
    if (m_subPaths.empty()) return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT CoAnnotationShape::ReadSvg(const TiXmlElement* element) {
  // The result is deliberately unused: it is a failure when "stroke-width" is missing, and such a
  // shape is still read.
  CAnnotationLinebased::ReadSvg(element);
  std::string tag;
  HRESULT hr = GetXmlElementName(element, tag);
  if (FAILED(hr)) return hr;
  LONG fill = 0;
  if (SUCCEEDED(GetXmlColorAttribute(element, "fill", fill))) m_fill = fill;
  bool picture = false;
  // Unlike the fill, this flag does not keep its old value: a missing attribute clears it.
  m_pictureFill = SUCCEEDED(GetXmlBoolAttribute(element, "PicFill", picture)) && picture;
  // A shape without a stroke colour takes its fill colour and a width of 0, so Draw sees equal
  // colours and adds no border. The fill has to be read before this point.
  if (Color() == kColorUnset) {
    SetColorValue(m_fill);
    SetLineWidth(0);
  }
  hr = ReadByTag(element, tag);
  if (FAILED(hr)) return hr;
  if (m_type == 1) {
    // Box and frame start out equal, so the mapping changes nothing until the frame is altered. An
    // ellipse has already set its frame in ReadByTag.
    RebuildPointBox();
    CAnnotationBase::SetRect(m_box.X, m_box.Y, m_box.X + m_box.Width, m_box.Y + m_box.Height);
  }
  return S_OK;
}

HRESULT CoAnnotationShape::WriteSvg(int mode, IKAVRAXMLWriter* writer, int currentPage) {
  if (!writer) return E_INVALIDARG;
  if (MustWriteAsPicture(mode)) return WriteAsPicture(writer);
  WriteHtmlLinkStart(mode, writer, currentPage);
  // Has to come before the "PicFill" attribute is written. Writing thus changes the object, but
  // not on the picture path above, which has already returned.
  if (m_hatchCommit) m_pictureFill = m_hatch;
  const RectF& f = Frame();
  // Rectangles and polygons are written as paths too, so they come back through the path branch of
  // ReadByTag.
  const char* element = m_type == 0 ? "ellipse" : "path";
  writer->StartElement(element);
  if (m_type == 0) {
    writer->WriteFloatAttribute("cx", f.X + f.Width / 2);
    writer->WriteFloatAttribute("cy", f.Y + f.Height / 2);
    writer->WriteFloatAttribute("rx", f.Width / 2);
    writer->WriteFloatAttribute("ry", f.Height / 2);
  } else {
    writer->WriteAttribute("fill-rule", "evenodd");
    std::string d;
    for (const SubPath& s : m_subPaths) {
      for (size_t i = 0; i < s.points.size(); ++i) {
        // The mapped positions are written, so a shape that was moved or resized reads back in its
        // new place with a fresh point box.
        const PointF p = Shown(s.points[i]);
        d += platform::CFormat("%s%.2f %.2f ", i == 0 ? "M" : "L", p.X, p.Y);
      }
    }
    d += "z";
    writer->WriteAttribute("d", d);
  }
  if (m_pictureFill) writer->WriteIntAttribute("PicFill", 1);
  // SVG fills with black when the attribute is missing, so an empty fill must be written out as
  // "none". An unset fill writes no attribute.
  if (m_fill == kColorNone)
    writer->WriteAttribute("fill", "none");
  else if (m_fill != kColorUnset)
    writer->WriteColorAttribute("fill", m_fill);
  WriteStrokeAttributes(mode, writer);
  writer->EndElement(element);
  WriteHtmlLinkEnd(mode, writer, currentPage);
  return S_OK;
}

// --- text area ---

HRESULT ComputeShapeTextArea(IAnnotation4Base* shape, RectF* area) {
  // Gives the area as fractions of the frame, found by growing a box inside a clone; the shape
  // itself is not changed. The whole frame, (0, 0, 1, 1), is the answer when no large enough box
  // is found.
  if (!shape || !area) return E_INVALIDARG;
  *area = RectF(0, 0, 1, 1);
  IAnnotation4Base* copy = CloneAnnotation(shape, nullptr);
  if (!copy) return E_FAIL;
  // In a frame of 100 by 100 one unit is one percent, so whole-number hit tests are fine enough.
  copy->SetRect(0, 0, 100, 100);
  // A filled shape would answer inside points with HIT_BODY, and the probe below accepts
  // HIT_INTERIOR alone.
  copy->SetProperty(CColorProp(ANNPROP_FILL_COLOR, kColorNone));
  const auto fits = [&](float l, float t, float r, float b) {
    const float xs[3] = {l, (l + r) / 2, r}, ys[3] = {t, (t + b) / 2, b};
    for (float x : xs)
      for (float y : ys) {
        // Eight points are tested, the corners and the middles of the sides; the centre is
        // skipped.
        if (x == xs[1] && y == ys[1]) continue;
        if (copy->HitTestPoint(static_cast<LONG>(x), static_cast<LONG>(y), 1, 11, nullptr) != HIT_INTERIOR)
          return false;
      }
    return true;
  };
  float side[4] = {49, 49, 51, 51};  // left, top, right, bottom
  if (fits(side[0], side[1], side[2], side[3])) {
    bool stopped[4] = {};
    const float step[4] = {-1, -1, 1, 1};
    const int order[4] = {0, 2, 1, 3};  // left, right, top, bottom
    // The sides take turns, one unit each per round, so the box grows evenly instead of using up
    // the room in one direction. After 45 rounds it can reach from 4 to 96 at most.
    for (int round = 0; round < 45; ++round) {
      for (int k : order) {
        if (stopped[k]) continue;
        side[k] += step[k];
        if (!fits(side[0], side[1], side[2], side[3])) {
          // The step that no longer fits is taken back, and the side stays fixed from then on
          // while the others go on growing.
          side[k] -= step[k];
          stopped[k] = true;
        }
      }
    }
    // Sides at 20, 30, 80 and 70 give (0.2, 0.3, 0.6, 0.4). A box under 0.3 in either direction is
    // not used, and the whole frame stands.
    const RectF box(side[0] * 0.01f, side[1] * 0.01f, (side[2] - side[0]) * 0.01f, (side[3] - side[1]) * 0.01f);
    if (box.Width >= 0.3f && box.Height >= 0.3f) *area = box;
  }
  copy->Release();
  return S_OK;
}
