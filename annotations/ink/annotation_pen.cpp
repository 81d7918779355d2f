// Drawing, SVG and splitting of pen and highlighter ink.
#include "annotations/ink/annotation_pen.h"

#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

#include "annotations/annotation_factory.h"
#include "annotations/ink/svg_point_attributes.h"
#include "core/xml/xml_writer.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_native.h"
#include "platform/win/numbers.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

// Draws pen and highlighter strokes, writes them as SVG and builds new strokes from parts of
// existing ones. Both kinds share one path: Draw prepares the transform with BeginInkDraw and
// splits the points with ForEachRun, and WriteSvg goes through WriteInk with a flag for the
// highlighter. The pen paints with a halo and line ends, while the highlighter chooses between a
// mask pen and a translucent one to suit the target. Live segments bypass that path and use the
// last two points at most. Model colours hold red in the low byte, so pens and brushes get theirs
// through this conversion.
Gdiplus::ARGB ModelColorToArgb(LONG colour, BYTE alpha) {
  const auto c = static_cast<DWORD>(colour);
  return Gdiplus::MakeARGB(alpha, static_cast<BYTE>(c & 0xFF), static_cast<BYTE>((c >> 8) & 0xFF),
                           static_cast<BYTE>((c >> 16) & 0xFF));
}

IAnnotation4Base* CreatePenAnnotation(ITempFileManager* files) { return new CoAnnotationPen(files); }
IAnnotation4Base* CreateHighlighterAnnotation(ITempFileManager* files) { return new CoAnnotationHilighter(files); }

namespace {

// Nothing is drawn for an object wholly outside the visible rectangle (screen drawing only);
// otherwise the transform is kept and the object's rotation and mirroring applied.
bool BeginInkDraw(CAnnotationInkbased* object, ZDGraphicsContext* context, RectF clip, bool drawAlways,
                  std::optional<CSaveTransform>& keep) {
  if (object->SkipsDrawing(clip.X, clip.Y, clip.Width, clip.Height, drawAlways)) return false;
  // The saved transform lives in the caller's variable, so the object's rotation stays in force
  // until Draw returns; a local one would be undone on leaving this function.
  keep.emplace(context);
  object->PrepareDrawTransform(context, &clip);
  return true;
}

// Calls draw(first, count, isFirstRun, endsAtLast) for every run of the points in the frame.
template <class DrawRun>
void ForEachRun(const CAnnotationInkbased& ink, std::vector<PointF>& positions, DrawRun draw) {
  const auto& points = ink.Points();
  positions.resize(points.size());
  // All positions are filled in before the first run is drawn, so the callback can pass the
  // address of a run's first point straight to the drawing call.
  for (size_t i = 0; i < points.size(); ++i) positions[i] = ink.GetPointPosition(i, false, false);
  size_t start = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    // A point's flag says that it is joined to the next one, and the last point ends its run
    // whatever its flag. With five points of which the second is not connected, the calls are
    // draw(0, 2, true, false) and draw(2, 3, false, true). Without points there is no call.
    if (points[i].connected && i + 1 < points.size()) continue;
    draw(start, i + 1 - start, start == 0, i + 1 == points.size());
    start = i + 1;
  }
}

// The custom cap on the pen with its width scale adjusted so the line end keeps its size relative
// to the drawn width; the scale is restored afterwards.
class CScaledCap {
 public:
  // The cap must not be null and must outlive this object. For a drawn width of 5 whose main line
  // is thinned to 4, the factor is 1.25, and 4 times 1.25 brings the line end back to the size it
  // has at 5.
  CScaledCap(ZDCustomLineCap* cap, float factor) : m_cap(cap), m_scale(cap->GetWidthScale()) {
    m_cap->SetWidthScale(m_scale * factor);
  }
  // The cap belongs to the annotation and serves the next draw too; without this the factors would
  // multiply from draw to draw.
  ~CScaledCap() { m_cap->SetWidthScale(m_scale); }

 private:
  ZDCustomLineCap* m_cap;
  float m_scale;
};

HRESULT WritePolyline(CAnnotationInkbased& ink, int mode, IKAVRAXMLWriter* writer, bool highlighter) {
  writer->StartElement("polyline");
  writer->WriteAttribute("fill", "none");
  std::string points;
  // Twelve characters fit a point such as "123.4,567.8 " with its space; longer ones just make the
  // string grow.
  points.reserve(ink.Points().size() * 12);
  for (size_t i = 0; i < ink.Points().size(); ++i) {
    AppendSvgPoint(points, ink.GetPointPosition(i, false, false), 1);
  }
  writer->WriteAttribute("points", points);
  // In SVG the cap style also applies to the ends of each dash, so round caps would lengthen the
  // dashes and close up the gaps. A dashed pen therefore keeps the SVG default.
  if (highlighter || ink.DashStyle() == 0) {
    writer->WriteAttribute("stroke-linecap", "round");
    writer->WriteAttribute("stroke-linejoin", "round");
  }
  if (highlighter) writer->WriteIntAttribute("hilighter", 1);
  const HRESULT hr = ink.WriteWidthAttributes(mode, writer);
  writer->EndElement("polyline");
  return hr;
}

HRESULT WriteDotEllipse(CAnnotationInkbased& ink, int mode, IKAVRAXMLWriter* writer) {
  // The width serves for both directions, as the dot is taken to be square: X 10 and width 6 give
  // cx 13 and rx 3.
  const RectF dot = ink.DotSquare();
  const float s = dot.Width;
  writer->StartElement("ellipse");
  writer->WriteFloatAttribute("cx", dot.X + s / 2);
  writer->WriteFloatAttribute("cy", dot.Y + s / 2);
  writer->WriteFloatAttribute("rx", s / 2);
  writer->WriteFloatAttribute("ry", s / 2);
  writer->WriteColorAttribute("fill", ink.Color());
  const HRESULT hr = ink.WriteStrokeAttributes(mode, writer);
  writer->EndElement("ellipse");
  return hr;
}

HRESULT WriteInk(CAnnotationInkbased& ink, int mode, IKAVRAXMLWriter* writer, int page, bool highlighter) {
  if (!writer) return E_INVALIDARG;
  if (ink.MustWriteAsPicture(mode)) return ink.WriteAsPicture(writer);
  ink.WriteHtmlLinkStart(mode, writer, page);
  // The ellipse is for the HTML export alone; in other modes a single point is still a polyline
  // with one pair of coordinates.
  if (mode == SVGMODE_HTML && ink.Points().size() == 1) {
    WriteDotEllipse(ink, mode, writer);
  } else {
    WritePolyline(ink, mode, writer, highlighter);
  }
  // The definitions need the marker ids made while the polyline was written, hence the order. The
  // highlighter has no line ends to define.
  if (!highlighter) {
    const HRESULT hr = ink.WriteMarkerDefinitions(mode, writer);
    if (FAILED(hr)) return hr;
  }
  ink.WriteHtmlLinkEnd(mode, writer, page);
  return S_OK;
}

}  // namespace

// --- pen ---

HRESULT CoAnnotationPen::Draw(ZDGraphicsContext* context, float clipX, float clipY, float clipWidth, float clipHeight,
                              bool drawAlways, float zoom) {
  if (!context) return E_INVALIDARG;
  std::optional<CSaveTransform> keep;
  if (!BeginInkDraw(this, context, RectF(clipX, clipY, clipWidth, clipHeight), drawAlways, keep)) return S_OK;

  // The halo suits solid, opaque strokes on screen. Under a translucent stroke it would show
  // through the main line and darken it.
  const bool halo = DashStyle() == 0 && Opacity() == 255 && !drawAlways;
  const float d = DrawnWidth();
  // One device pixel in drawing units; a zoom of zero or less counts as 1, which avoids the
  // division.
  const float e = zoom > 0 ? 1 / zoom : 1;
  ZDPen haloPen(ModelColorToArgb(Color(), 128), std::max(d + e, 1.0f), false);
  haloPen.SetLineJoin(Gdiplus::LineJoinRound);
  // The main line gives up one pixel of width and the halo gains one: a width of 5 at zoom 2 gives
  // 4.5 and 5.5, which leaves a half-transparent rim a quarter unit wide visible on either side.
  // Neither pen goes below 1.
  const float mainWidth = halo ? std::max(d - e, 1.0f) : std::max(d, 1.0f);
  ZDPen mainPen(ModelColorToArgb(Color(), static_cast<BYTE>(Opacity())), mainWidth, false);
  mainPen.SetStartCap(Gdiplus::LineCapRound);
  mainPen.SetEndCap(Gdiplus::LineCapRound);
  mainPen.SetLineJoin(Gdiplus::LineJoinRound);
  // The stored number is used directly as a Gdiplus::DashStyle, where 0 is solid, so the two
  // numberings must stay the same.
  if (DashStyle() != 0) mainPen.SetDashStyle(static_cast<Gdiplus::DashStyle>(DashStyle()));

  if (Points().size() == 1) {
    ZDSolidBrush brush(ModelColorToArgb(Color(), static_cast<BYTE>(Opacity())));
    return context->FillEllipseRect(&brush, DotSquare());
  }
  std::vector<PointF> positions;
  ForEachRun(*this, positions, [&](size_t first, size_t count, bool firstRun, bool endsAtLast) {
    std::optional<CScaledCap> startScale, endScale;
    if (StartCap() && firstRun && !StartErased()) {
      startScale.emplace(StartCap(), d / mainWidth);
      mainPen.SetCustomStartCap(StartCap());
    } else {
      // One pair of pens serves all the runs, so a run without a custom cap has to set the round
      // cap itself and not rely on what the run before it left.
      mainPen.SetStartCap(Gdiplus::LineCapRound);
      haloPen.SetStartCap(Gdiplus::LineCapRound);
    }
    if (EndCap() && !IsCreating() && endsAtLast) {
      endScale.emplace(EndCap(), d / mainWidth);
      mainPen.SetCustomEndCap(EndCap());
    } else {
      mainPen.SetEndCap(Gdiplus::LineCapRound);
      haloPen.SetEndCap(Gdiplus::LineCapRound);
    }
    // A line needs two points, so a run of one point inside a longer stroke draws nothing.
    if (count < 2) return;
    // The halo goes first, so that the main line covers its middle and only the rim stays visible.
    if (halo) context->DrawLines(&haloPen, &positions[first], static_cast<INT>(count));
    context->DrawLines(&mainPen, &positions[first], static_cast<INT>(count));
  });
  return S_OK;
}

void CoAnnotationPen::DrawLiveSegment(ZDGraphicsContext* context, float zoom) {
  const size_t count = Points().size();
  // Without points, count - 1 below would wrap round, as the count is unsigned.
  if (!context || count == 0) return;
  const float e = zoom > 0 ? 1 / zoom : 1;
  const float c = static_cast<float>(LineWidth());
  // The live segment shows neither dash style nor custom line ends; Draw adds them when it paints
  // the whole stroke.
  ZDPen mainPen(ModelColorToArgb(Color(), static_cast<BYTE>(Opacity())), std::max(c - e, 1.0f), false);
  mainPen.SetStartCap(Gdiplus::LineCapRound);
  mainPen.SetEndCap(Gdiplus::LineCapRound);
  ZDPen haloPen(ModelColorToArgb(Color(), 128), std::max(c + e, 1.0f), false);
  const PointF to = GetPointPosition(count - 1, false, false);
  const PointF from = count == 1 ? PointF(to.X + 0.001f, to.Y) : GetPointPosition(count - 2, false, false);
  context->DrawLinePoints(&haloPen, from, to);
  context->DrawLinePoints(&mainPen, from, to);
}

HRESULT CoAnnotationPen::WriteSvg(int mode, IKAVRAXMLWriter* writer, int currentPage) {
  return WriteInk(*this, mode, writer, currentPage, false);
}

// Builds a separate annotation of the same kind from some of this stroke's points and passes the
// settings on through properties. The two flags say whether the piece holds the stroke's original
// start and end. Returns null when no object could be created.
IAnnotation4Base* CoAnnotationPen::MakeStrokeFromPoints(const std::vector<PointF>& points, bool first, bool last) {
  IAnnotation4Base* piece = CreateAnnotationOfKind(GetKind(), GetTempFileManager());
  if (!piece) return nullptr;
  piece->SetPoints(points);
  piece->SetProperty(CColorProp(ANNPROP_COLOR, Color()));
  piece->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, LineWidth()));
  piece->SetProperty(CLongProp(ANNPROP_OPACITY, Opacity()));
  piece->SetProperty(CDashStyleProp(ANNPROP_DASH_STYLE, DashStyle()));
  // This value is the product of two factors, not a width in units; the unscaled line width is
  // passed separately above.
  piece->SetProperty(CFloatProp(ANNPROP_DRAWN_WIDTH, Scale() * ThicknessFactor()));
  // A line end goes only to the piece that holds the matching original end. Of a stroke cut in
  // three, the first piece can get the start style, the last the end style and the middle one
  // neither.
  if (first && !StartErased() && StartStyle() != LINECAP_NO_ANCHOR)
    piece->SetProperty(CLineCapProp(ANNPROP_START_CAP, StartStyle()));
  if (last && !EndErased() && EndStyle() != LINECAP_NO_ANCHOR)
    piece->SetProperty(CLineCapProp(ANNPROP_END_CAP, EndStyle()));
  return piece;
}

// --- highlighter ---

CoAnnotationHilighter::CoAnnotationHilighter(ITempFileManager* files) : CAnnotationInkbased(files) {
  // A starting value for the object's opacity; Draw does not read it and uses its own alphas, 255
  // for the mask pen and 150 for the translucent one.
  SetOpacityValue(128);
}

HRESULT CoAnnotationHilighter::GetKindProperty(CAnnProp& value) {
  switch (value.GetId()) {
    case ANNPROP_OPACITY:
    case ANNPROP_START_CAP:
    case ANNPROP_END_CAP:
    // The inherited handler would answer the line ends and the dash style, so they are stopped
    // before it is reached.
    case ANNPROP_DASH_STYLE: return E_NOTIMPL;
    default: return CAnnotationInkbased::GetKindProperty(value);
  }
}

// Refuses the same ids as the getter; one accepted here alone would store a value that could not
// be read back.
HRESULT CoAnnotationHilighter::SetKindProperty(const CAnnProp& value) {
  switch (value.GetId()) {
    case ANNPROP_OPACITY:
    case ANNPROP_START_CAP:
    case ANNPROP_END_CAP:
    case ANNPROP_DASH_STYLE: return E_NOTIMPL;
    default: return CAnnotationInkbased::SetKindProperty(value);
  }
}

namespace {

void MakeMaskPen(ZDPen& pen) {
  pen.SetStartCap(Gdiplus::LineCapRound);
  pen.SetEndCap(Gdiplus::LineCapRound);
  pen.SetLineJoin(Gdiplus::LineJoinRound);
}

// False on a vector device (a PDF, a recorded picture), which paints raster operations such as
// the mask pen's as plain opaque paint.
bool DrawsRasterOperations(ZDGraphicsContext* context) {
  const ZDNativeGraphics* native = context->GetNativeGraphics();
  const QPaintEngine* engine = native && native->painter ? native->painter->paintEngine() : nullptr;
  // A context without a painter or engine counts as able to draw raster operations.
  if (!engine) return true;
  const QPaintEngine::Type type = engine->type();
  return type != QPaintEngine::Pdf && type != QPaintEngine::Picture && type != QPaintEngine::SVG;
}

// How many device pixels one unit of the context's current transform covers.
float DeviceScaleOf(ZDGraphicsContext* context) {
  CZDMatrix transform;
  context->GetTransform(&transform);
  Gdiplus::REAL m[6] = {};
  transform.GetElements(m);
  // This is the length of the transformed unit vector along x, so rotation does not change it: a
  // scale of 2 turned by 90 degrees gives (0, 2) and still 2.
  return std::hypot(m[0], m[1]);
}

}  // namespace

HRESULT CoAnnotationHilighter::Draw(ZDGraphicsContext* context, float clipX, float clipY, float clipWidth,
                                    float clipHeight, bool drawAlways, float zoom) {
  if (!context) return E_INVALIDARG;
  // The width in device pixels: neither the object's scale nor the thickness factor enters. The
  // page's own scale does: previews, thumbnails and exports scale the context and pass a zoom of 1,
  // the screen scales it by the zoom it passes.
  const float w = std::max(std::fabs(static_cast<float>(LineWidth()) * DeviceScaleOf(context)), 1.0f);
  std::optional<CSaveTransform> keep;
  if (!BeginInkDraw(this, context, RectF(clipX, clipY, clipWidth, clipHeight), drawAlways, keep)) return S_OK;

  ZDPen maskPen(ModelColorToArgb(Color(), 255), w, true);
  MakeMaskPen(maskPen);
  if (Points().size() == 1) {
    RectF grown = Frame();
    InflateByStroke(&grown, zoom);
    return context->FillGdiDot(&maskPen, grown.X, grown.Y, grown.Width, grown.Height);
  }
  // Images, prints and vector devices (a PDF) have no raster operation: a translucent stroke
  // stands in for the mask pen.
  const float objectScale = DeviceScaleOf(context);
  // The plain pen is measured in drawing units, so the pixel width is divided by the scale now in
  // force: 5 pixels at scale 0.5 give 10 units, which land as 5 pixels again. A zero scale leaves
  // the width undivided.
  ZDPen plainPen(ModelColorToArgb(Color(), 150), objectScale > 0 ? w / objectScale : w, false);
  plainPen.SetStartCap(Gdiplus::LineCapRound);
  plainPen.SetEndCap(Gdiplus::LineCapRound);
  ZDPen* pen = drawAlways || !DrawsRasterOperations(context) ? &plainPen : &maskPen;
  std::vector<PointF> positions;
  ForEachRun(*this, positions, [&](size_t first, size_t count, bool, bool) {
    // A run is stroked in one call, so the translucent pen does not darken at the joints as it
    // would with segments drawn one by one.
    if (count >= 2) context->DrawLines(pen, &positions[first], static_cast<INT>(count));
  });
  return S_OK;
}

void CoAnnotationHilighter::DrawLiveSegment(ZDGraphicsContext* context, float zoom) {
  const size_t count = Points().size();
  // If the earlier point is not connected, the newest one starts a new run and there is no segment
  // to draw yet.
  if (!context || count < 2 || !Points()[count - 2].connected) return;
  // The mask pen is measured in device pixels, so the zoom is multiplied in here, where Draw takes
  // the scale from the context.
  const float width = std::max(static_cast<float>(LineWidth()) * zoom, 1.0f);
  ZDPen maskPen(ModelColorToArgb(Color(), 255), width, true);
  MakeMaskPen(maskPen);
  const PointF from = GetPointPosition(count - 2, true, false), to = GetPointPosition(count - 1, true, false);
  ClipToSegment(context, from, to, width);
  context->DrawLinePoints(&maskPen, from, to);
}

void CoAnnotationHilighter::ClipToSegment(ZDGraphicsContext* context, const PointF& from, const PointF& to,
                                          float penWidth) {
  // The ends as they land on the device, through the context's transform. The box is grown by
  // half the mask pen (whose width is in device pixels) and a pixel, so that the round ends and a
  // level or upright segment show whole.
  CZDMatrix transform;
  context->GetTransform(&transform);
  PointF ends[2] = {from, to};
  transform.TransformPoints(ends, 2);
  // A level segment from (20, 50) to (40, 50) with a pen of 10 has a margin of 6 and so the box
  // from (14, 44) to (46, 56).
  const float margin = penWidth / 2 + 1;
  const float left = std::min(ends[0].X, ends[1].X) - margin, top = std::min(ends[0].Y, ends[1].Y) - margin;
  const RectF box(left, top, std::max(ends[0].X, ends[1].X) + margin - left,
                  std::max(ends[0].Y, ends[1].Y) + margin - top);
  CSaveTransform keep(context);
  // The box is already in device coordinates, so it must not pass through the transform again; the
  // saved transform comes back when this function returns.
  context->ResetTransform();
  context->SetClipRectCombine(box, Gdiplus::CombineModeReplace);
}

HRESULT CoAnnotationHilighter::WriteSvg(int mode, IKAVRAXMLWriter* writer, int currentPage) {
  return WriteInk(*this, mode, writer, currentPage, true);
}

// Opacity, dash style and line ends are not passed on, because this kind refuses them as
// properties. The two end flags therefore make no difference.
IAnnotation4Base* CoAnnotationHilighter::MakeStrokeFromPoints(const std::vector<PointF>& points, bool, bool) {
  IAnnotation4Base* piece = CreateAnnotationOfKind(GetKind(), GetTempFileManager());
  if (!piece) return nullptr;
  piece->SetPoints(points);
  piece->SetProperty(CColorProp(ANNPROP_COLOR, Color()));
  piece->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, LineWidth()));
  piece->SetProperty(CFloatProp(ANNPROP_DRAWN_WIDTH, Scale() * ThicknessFactor()));
  return piece;
}
