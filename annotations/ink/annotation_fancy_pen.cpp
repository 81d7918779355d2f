// The creative pen: its layers' pens, tiles and stamps, drawing, the stamp layout during creation,
// erasing stamps, splitting and the SVG forms.
#include "annotations/ink/annotation_fancy_pen.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "annotations/annotation_factory.h"
#include "annotations/ink/annotation_pen.h"
#include "annotations/ink/svg_point_attributes.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "core/zd/geometry_helpers.h"
#include "core/zd/zd_graphics.h"
#include "platform/win/numbers.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

// Draws, erases, splits and stores ink strokes made of layers: the stroke holds the points, and
// each CPenInk layer holds the templates that give them their look. Draw works out the positions
// once and passes them to the layers; solid and tiled ones pull a cached pen along the runs,
// stamped ones place their first template at the positions. Stamp types space their own points
// during creation and erase them one by one, while other types leave both to CAnnotationInkbased.
// Cached pens follow the drawn width through RebuildLayerPens, and split pieces share layers by
// reference count.
IAnnotation4Base* CreateFancyPenAnnotation(ITempFileManager* files) { return new CoAnnotationFancyPen(files); }

namespace {

// Numbers the layers of every creative pen the HTML export writes in this process, so that the
// definitions of two strokes on one page never share an id.
int g_htmlLayerCounter = 0;

// The properties that the layers' templates carry, which the object itself has no value for.
bool OwnedByTemplates(LONG id) {
  return id == ANNPROP_COLOR || id == ANNPROP_OPACITY || id == ANNPROP_START_CAP || id == ANNPROP_END_CAP ||
         id == ANNPROP_DASH_STYLE;
}

// Zero width or height counts as empty, which is how the erasers tell that no stamp was removed.
bool RectIsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

void Grow(RECT* r, LONG by) {
  r->left -= by;
  r->top -= by;
  r->right += by;
  r->bottom += by;
}

// The casts drop the fraction, so 10.9 counts as 10; ContinueCreate widens the result with Grow
// afterwards, which covers the lost part.
void GrowTo(RECT* r, const PointF& p) {
  const auto x = static_cast<LONG>(p.X), y = static_cast<LONG>(p.Y);
  r->left = std::min(r->left, x);
  r->top = std::min(r->top, y);
  r->right = std::max(r->right, x);
  r->bottom = std::max(r->bottom, y);
}

// Rectangles that only touch count as meeting, and one without width or height can still meet
// another, so the box around a straight vertical line is found too.
bool Meets(const RectF& a, const RectF& b) {
  return a.X <= b.X + b.Width && b.X <= a.X + a.Width && a.Y <= b.Y + b.Height && b.Y <= a.Y + a.Height;
}

// A template's colour, width or opacity, or the fallback when it does not answer.
LONG LongProperty(IAnnotation4Base* object, LONG id, LONG fallback) {
  if (id == ANNPROP_COLOR) {
    CColorProp value(id);
    return SUCCEEDED(object->GetProperty(value)) ? value.Value() : fallback;
  }
  CLongProp value(id);
  return SUCCEEDED(object->GetProperty(value)) ? value.Value() : fallback;
}

// Calls draw(first, count) for every run of the positions.
template <class DrawRun>
void ForEachRun(const CInkPointList& points, DrawRun draw) {
  size_t start = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    // A run ends at a point that is not connected, or at the last point whatever its flag says.
    // Flags 1, 1, 0, 1, 0 give draw(0, 3) and draw(3, 2).
    if (points[i].connected && i + 1 < points.size()) continue;
    draw(start, i + 1 - start);
    start = i + 1;
  }
}

std::string PointList(const std::vector<PointF>& points) {
  std::string text;
  text.reserve(points.size() * 12);
  for (const PointF& p : points) AppendSvgPoint(text, p, 1);
  return text;
}

}  // namespace

// --- layers ---

CPenInk::~CPenInk() {
  // Gives back the references that ReadSvg stored.
  for (IAnnotation4Base* object : m_templates) object->Release();
}

ULONG CPenInk::Release() {
  const ULONG left = --m_refs;
  if (left == 0) delete this;
  return left;
}

// BuildPen calls this on first use, after checking that there is a template, since m_templates[0]
// is read here without a test. If the clone fails, the tile stays plain white and is not tried
// again.
void CPenInk::MakeTile() {
  const INT size = EffectiveTileSize();
  m_tile = std::make_unique<ZDBitmap>(size, size);
  ZDGraphicsContext context(m_tile.get());
  context.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  ZDSolidBrush white(0xFFFFFFFF);
  // An opaque white ground, so that gaps in the template show white in the stroke and not what
  // lies beneath it.
  context.FillRectangle(&white, -1, -1, 100, 100);
  // Fitting a clone to the tile leaves the frame of the template itself unchanged, which is what
  // WriteSvg saves.
  IAnnotation4Base* copy = CloneAnnotation(m_templates[0], m_files);
  if (!copy) return;
  copy->SetRect(0, 0, static_cast<float>(size), static_cast<float>(size));
  copy->Draw(&context, 0, 0, 10000, 1000, false, 1);
  copy->Release();
}

void CPenInk::BuildPen(float drawnWidth) {
  // The old pen goes before the texture brush it was made from is replaced below. A layer without
  // templates is left with no pen, and GetPen then answers null.
  m_pen.reset();
  if (m_templates.empty()) return;
  if (m_style == PENINK_SOLID) {
    IAnnotation4Base* first = m_templates[0];
    const LONG colour = LongProperty(first, ANNPROP_COLOR, -2);
    const LONG width = LongProperty(first, ANNPROP_LINE_WIDTH, 3);
    const LONG opacity = LongProperty(first, ANNPROP_OPACITY, 255);
    // The template's width is added to the drawn width, so layers of different widths can show as
    // borders around each other: a template width of 4 on a drawn width of 10 gives 14.
    m_pen = std::make_unique<ZDPen>(ModelColorToArgb(colour, static_cast<BYTE>(opacity)),
                                    static_cast<float>(width) + drawnWidth, false);
  } else if (m_style == PENINK_TILED) {
    // The tile does not depend on the stroke's width, so it survives a rebuild; only the brush and
    // the pen are made anew.
    if (!m_tile) MakeTile();
    m_texture = std::make_unique<ZDTextureBrush>(m_tile.get(), Gdiplus::WrapModeTile);
    // A thin stroke would give a width of zero or less, which draws nothing at all.
    m_pen = std::make_unique<ZDPen>(m_texture.get(), std::max(drawnWidth - 3, 1.0f), false);
  } else {
    return;
  }
  m_pen->SetStartCap(Gdiplus::LineCapRound);
  m_pen->SetEndCap(Gdiplus::LineCapRound);
  m_pen->SetLineJoin(Gdiplus::LineJoinRound);
}

ZDPen* CPenInk::GetPen(float drawnWidth) {
  if (m_style != PENINK_SOLID && m_style != PENINK_TILED) return nullptr;
  // The width matters only while there is no pen; a cached pen comes back at the width it was
  // built with. After a change of width BuildPen has to run first, which RebuildLayerPens sees to.
  if (!m_pen) BuildPen(drawnWidth);
  return m_pen.get();
}

// Shifts the tile pattern to start at the given point, so that it moves along with the stroke. The
// shift adds to the brush's current transform, so each call must be followed by
// ResetTextureTransform before the next one.
void CPenInk::AlignTexture(const PointF& origin) {
  if (!m_texture || !m_pen) return;
  m_texture->TranslateTransform(origin.X, origin.Y);
  // The pen is given the brush again so that it takes up the new transform.
  m_pen->SetBrush(m_texture.get());
}

void CPenInk::ResetTextureTransform() {
  if (!m_texture || !m_pen) return;
  m_texture->ResetTransform();
  m_pen->SetBrush(m_texture.get());
}

// Resizes the first template only, the one StampLayer draws. Strokes split from one another share
// the layer, so the size left by the last drawing may belong to another stroke and has to be set
// before each use.
void CPenInk::SetStampSize(float size) {
  if (!m_templates.empty()) m_templates[0]->SetRect(0, 0, size, size);
  m_stampSize = size;
}

void CPenInk::DrawStamp(size_t index, float x, float y, ZDGraphicsContext* context, bool drawAlways) {
  if (index >= m_templates.size() || !context) return;
  RectF visible;
  if (FAILED(context->GetVisibleClipBounds(&visible))) return;
  const float s = m_stampSize;
  // A stamp reaches s / 2 from its centre, and the margin allows a full s. With s 20 and a visible
  // left edge at 100, a centre at 85 is still drawn and one at 75 is not.
  if (x < visible.X - s || x > visible.X + visible.Width + s || y < visible.Y - s || y > visible.Y + visible.Height + s)
    return;
  context->TranslateTransform(x - s / 2, y - s / 2);
  m_templates[index]->Draw(context, 0, 0, 10000, 10000, drawAlways, 1);
  // Takes the shift back, since the next stamp of the same drawing counts from the same origin.
  context->TranslateTransform(-(x - s / 2), -(y - s / 2));
}

// Templates read before a failure stay in the layer; the stroke's ReadSvg then releases the layer,
// and its destructor releases them.
HRESULT CPenInk::ReadSvg(const TiXmlElement* element, ITempFileManager* files) {
  if (!element) return E_INVALIDARG;
  m_files = files;
  int style = 0;
  HRESULT hr = GetXmlIntAttribute(element, "inkstyle", style);
  if (FAILED(hr)) return hr;
  m_style = style;
  int tile = 0;
  // WriteSvg leaves this attribute out when the size is 0, so its absence is no error.
  if (SUCCEEDED(GetXmlIntAttribute(element, "tiled_size", tile))) m_tileSize = tile;
  if (m_style == PENINK_SOLID || m_style == PENINK_TILED) {
    // The layer's one template is written inside it; reading the layer element itself would wrap
    // that template in one more group at every save.
    const TiXmlElement* only = element->FirstChildElement();
    // Exactly one child is taken as the template itself; with none or several, the layer element
    // is read as one object.
    const bool single = only && !only->NextSiblingElement();
    IAnnotation4Base* object = nullptr;
    hr = CreateAnnotationFromSvgElement(single ? only : element, files, &object);
    if (FAILED(hr)) return hr;
    m_templates.push_back(object);
    return S_OK;
  }
  // Each child is a wrapper such as the "imageink" groups of WriteSvg. A wrapper without objects
  // fails the whole layer.
  for (const TiXmlElement* wrap = element->FirstChildElement(); wrap; wrap = wrap->NextSiblingElement()) {
    CAnnotationArray objects;
    hr = ReadAnnotationElement(objects, wrap, files);
    if (FAILED(hr)) return hr;
    if (objects.empty()) return E_FAIL;
    for (IAnnotation4Base* object : objects) m_templates.push_back(object);
  }
  return S_OK;
}

std::string CPenInk::NextDefinitionId(int number) {
  // The number tells layers apart and the counter tells apart the definitions within one layer:
  // number 7 with the counter at 2 gives ZDImage7_2.
  return platform::CFormat("ZDImage%d_%d", number, m_definitionCounter++);
}

// Writes every template through a clone, so the points, width and frame set for the page never
// reach the template, which other strokes may share.
HRESULT CPenInk::WriteHtml(IKAVRAXMLWriter* writer, int number, const std::vector<PointF>& points, float d) {
  for (IAnnotation4Base* object : m_templates) {
    IAnnotation4Base* copy = CloneAnnotation(object, m_files);
    if (!copy) return E_FAIL;
    HRESULT hr = S_OK;
    if (m_style == PENINK_SOLID) {
      if (points.size() >= 2) {
        copy->SetPoints(points);
        const LONG width = LongProperty(object, ANNPROP_LINE_WIDTH, 3);
        // The same sum as BuildPen uses on screen, here in whole units.
        copy->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, width + static_cast<LONG>(d)));
        hr = copy->WriteSvg(SVGMODE_HTML, writer, 0);
      }
    } else if (m_style == PENINK_TILED) {
      // An SVG pattern takes the place of the texture brush: the clone fills one tile, and the
      // polyline below uses the pattern as its stroke.
      const auto size = static_cast<float>(EffectiveTileSize());
      copy->SetRect(0, 0, size, size);
      const std::string id = NextDefinitionId(number);
      writer->StartElement("defs");
      writer->StartElement("pattern");
      writer->WriteAttribute("id", id);
      writer->WriteAttribute("patternUnits", "userSpaceOnUse");
      writer->WriteIntAttribute("x", 0);
      writer->WriteIntAttribute("y", 0);
      writer->WriteIntAttribute("width", EffectiveTileSize());
      writer->WriteIntAttribute("height", EffectiveTileSize());
      hr = copy->WriteSvg(SVGMODE_HTML, writer, 0);
      writer->EndElement("pattern");
      writer->EndElement("defs");
      writer->StartElement("polyline");
      writer->WriteAttribute("points", PointList(points));
      writer->WriteAttribute("stroke-linecap", "round");
      writer->WriteAttribute("stroke-linejoin", "round");
      writer->WriteAttribute("stroke", "url(#" + id + ")");
      writer->WriteAttribute("fill", "none");
      // Matches the tiled pen of BuildPen: a width of 10 gives 7, and 4 or less gives 1.
      writer->WriteFloatAttribute("stroke-width", std::max(d - 3, 1.0f));
      writer->EndElement("polyline");
    } else {
      // The stamp is defined once and placed by one use element per point, shifted by half its
      // width so that the point is its centre: d 20 at (50, 30) gives translate(40.00,20.00).
      copy->SetRect(0, 0, d, d);
      const std::string id = NextDefinitionId(number);
      writer->StartElement("defs");
      writer->StartElement("g");
      writer->WriteAttribute("class", "group");
      writer->WriteAttribute("id", id);
      hr = copy->WriteSvg(SVGMODE_HTML, writer, 0);
      writer->EndElement("g");
      writer->EndElement("defs");
      for (const PointF& p : points) {
        writer->StartElement("use");
        writer->WriteAttribute("xlink:href", "#" + id);
        writer->WriteAttribute("transform", platform::CFormat("translate(%.2f,%.2f)", p.X - d / 2, p.Y - d / 2));
        writer->EndElement("use");
      }
    }
    // Reached on a failed write too, so the clone is released before the error is returned.
    copy->Release();
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CPenInk::WriteSvg(int mode, IKAVRAXMLWriter* writer, int number, const std::vector<PointF>& points,
                          float drawnWidth) {
  if (!writer) return E_INVALIDARG;
  // The HTML form writes finished shapes and therefore needs the points; the form below saves only
  // the templates, because the stroke writes its points itself.
  if (mode == SVGMODE_HTML) return WriteHtml(writer, number, points, drawnWidth);
  writer->StartElement("g");
  writer->WriteAttribute("class", "penink");
  writer->WriteIntAttribute("inkstyle", m_style);
  writer->WriteIntAttribute("order", number);
  if (m_tileSize != 0) writer->WriteIntAttribute("tiled_size", m_tileSize);
  HRESULT hr = S_OK;
  for (size_t i = 0; i < m_templates.size() && SUCCEEDED(hr); ++i) {
    // These two styles get no wrapper, as ReadSvg takes a layer's single child for the template.
    if (m_style == PENINK_SOLID || m_style == PENINK_TILED) {
      hr = m_templates[i]->WriteSvg(mode, writer, 0);
      continue;
    }
    writer->StartElement("g");
    writer->WriteAttribute("class", "imageink");
    writer->WriteIntAttribute("anno_num", static_cast<int>(i));
    hr = m_templates[i]->WriteSvg(mode, writer, 0);
    writer->EndElement("g");
  }
  writer->EndElement("g");
  return hr;
}

// --- the object ---

CoAnnotationFancyPen::CoAnnotationFancyPen(ITempFileManager* files) : CAnnotationInkbased(files) {
  SetLineWidth(3);
  SetThicknessFactor(1.0f);
  SetCreating(false);
  SetFixedRatio(false);
}

CoAnnotationFancyPen::~CoAnnotationFancyPen() {
  // After a split other strokes may still hold the layer; the last one to let go deletes it.
  for (CPenInk* layer : m_layers) layer->Release();
}

HRESULT CoAnnotationFancyPen::GetKindProperty(CAnnProp& value) {
  return OwnedByTemplates(value.GetId()) ? E_NOTIMPL : CAnnotationInkbased::GetKindProperty(value);
}

HRESULT CoAnnotationFancyPen::SetKindProperty(const CAnnProp& value) {
  return OwnedByTemplates(value.GetId()) ? E_NOTIMPL : CAnnotationInkbased::SetKindProperty(value);
}

HRESULT CoAnnotationFancyPen::SetProperty(const CAnnProp& value) {
  if (OwnedByTemplates(value.GetId())) return E_NOTIMPL;
  const HRESULT hr = CAnnotationInkbased::SetProperty(value);
  // A property can change the drawn width; when it has not, RebuildLayerPens returns at once.
  if (SUCCEEDED(hr)) RebuildLayerPens();
  return hr;
}

bool CoAnnotationFancyPen::HasTiledLayer() const {
  return std::any_of(m_layers.begin(), m_layers.end(),
                     [](const CPenInk* layer) { return layer->GetInkStyle() == PENINK_TILED; });
}

void CoAnnotationFancyPen::RebuildLayerPens() {
  const float d = DrawnWidth();
  // GetPen does not check the width of a cached pen, so the pens are rebuilt here as soon as the
  // drawn width differs from the recorded one.
  if (d == m_builtWidth) return;
  for (CPenInk* layer : m_layers) layer->BuildPen(d);
  m_builtWidth = d;
}

void CoAnnotationFancyPen::DeflateByStroke(RectF* rect, float zoom) {
  CAnnotationInkbased::DeflateByStroke(rect, zoom);
  RebuildLayerPens();
}

bool CoAnnotationFancyPen::MustWriteAsPicture(int mode) {
  return mode == SVGMODE_LEGACY_2 || CAnnotationInkbased::MustWriteAsPicture(mode);
}

// --- drawing ---

void CoAnnotationFancyPen::DrawLayer(CPenInk* layer, ZDGraphicsContext* context, const std::vector<PointF>& positions,
                                     const RectF&) {
  ZDPen* pen = layer->GetPen(DrawnWidth());
  if (!pen || positions.empty()) return;
  const bool tiled = layer->GetInkStyle() == PENINK_TILED;
  if (tiled) layer->AlignTexture(positions[0]);
  // A single position makes no line, so the dot is an ellipse filled with the pen's brush. The
  // brush from GetBrush is owned and freed here.
  if (positions.size() == 1) {
    std::unique_ptr<ZDBrush> brush(pen->GetBrush());
    if (brush) context->FillEllipseRect(brush.get(), DotSquare());
  } else {
    // The runs are found in Points() but index into positions, so the two must have the same
    // length and order.
    ForEachRun(Points(), [&](size_t first, size_t count) {
      // A run of one point has no segment, and GDI+ needs at least two points to draw lines.
      if (count >= 2) context->DrawLines(pen, &positions[first], static_cast<INT>(count));
    });
  }
  if (tiled) layer->ResetTextureTransform();
}

void CoAnnotationFancyPen::StampLayer(CPenInk* layer, ZDGraphicsContext* context, const std::vector<PointF>& positions,
                                      const RectF& visible) {
  if (positions.size() == 1) {
    const RectF square = DotSquare();
    layer->SetStampSize(std::max(square.Width, 1.0f));
    layer->DrawStamp(0, square.X + square.Width / 2, square.Y + square.Height / 2, context, false);
    return;
  }
  const float d = DrawnWidth();
  // The stamp is as large as the distance AddStampPoint leaves between points, so a straight row
  // sits edge to edge: a drawn width of 20 and a gap of 5 give 25 for both.
  layer->SetStampSize(StampSpacing());
  for (size_t i = 0; i < positions.size(); ++i) {
    const PointF& p = positions[i];
    // Repeats of the previous position are passed over. JoinLonePoints doubles a point left alone
    // by erasing, and it must still show as one stamp.
    if (i > 0 && p.X == positions[i - 1].X && p.Y == positions[i - 1].Y) continue;
    const RectF box(std::trunc(p.X) - d / 2, std::trunc(p.Y) - d / 2, d, d);
    if (Meets(box, visible)) layer->DrawStamp(0, p.X, p.Y, context, false);
  }
}

HRESULT CoAnnotationFancyPen::Draw(ZDGraphicsContext* context, float clipX, float clipY, float clipWidth,
                                   float clipHeight, bool drawAlways, float) {
  if (!context) return E_INVALIDARG;
  if (SkipsDrawing(clipX, clipY, clipWidth, clipHeight, drawAlways)) return S_OK;
  CSaveTransform keep(context);
  RectF visible(clipX, clipY, clipWidth, clipHeight);
  PrepareDrawTransform(context, &visible);
  // A resize changes the drawn width without a property set: pens follow it here.
  RebuildLayerPens();
  std::vector<PointF> positions(Points().size());
  // Worked out once for all layers, under the same indexes as Points().
  for (size_t i = 0; i < positions.size(); ++i) positions[i] = GetPointPosition(i, false, false);
  for (CPenInk* layer : m_layers) {
    switch (layer->GetInkStyle()) {
      case PENINK_SOLID:
      case PENINK_TILED: DrawLayer(layer, context, positions, visible); break;
      case PENINK_STAMPED: StampLayer(layer, context, positions, visible); break;
      default: break;
    }
  }
  return S_OK;
}

// Draws just the newest segment while the stroke is being made; the first point gives a segment
// from itself to itself. GetPen answers null for stamped layers, so they draw nothing here.
void CoAnnotationFancyPen::DrawLiveSegment(ZDGraphicsContext* context, float) {
  const size_t count = Points().size();
  if (!context || count == 0) return;
  const PointF to = GetPointPosition(count - 1, false, false);
  const PointF from = count == 1 ? to : GetPointPosition(count - 2, false, false);
  if (count >= 2 && from.X == to.X && from.Y == to.Y) return;
  m_builtWidth = DrawnWidth();
  for (CPenInk* layer : m_layers) {
    if (ZDPen* pen = layer->GetPen(m_builtWidth)) context->DrawLinePoints(pen, from, to);
  }
}

// --- points and creation ---

HRESULT CoAnnotationFancyPen::SetPoints(const std::vector<PointF>& points) {
  MutablePoints().clear();
  for (const PointF& p : points) AddPoint(p.X, p.Y);
  // Closes the last run, so that a point added later does not join onto it.
  if (!Points().empty()) MutablePoints().SetConnected(Points().size() - 1, false);
  return S_OK;
}

float CoAnnotationFancyPen::StampSpacing() const {
  const float s = DrawnWidth() + static_cast<float>(m_imageGap);
  // The lower limit of 1 keeps the loop in AddStampPoint finite, since that loop takes the spacing
  // off the distance at each step.
  return s > 1 ? s : 1;
}

// Adds stamps from the last point towards (x, y), one spacing apart, and none when the target is
// nearer than that. The remainder is not lost, because the next call measures from the last stamp
// again. With spacing 10 and the last stamp at (0, 0), a move to (25, 0) adds (10, 0) and (20, 0).
void CoAnnotationFancyPen::AddStampPoint(float x, float y) {
  const float s = StampSpacing();
  m_builtWidth = static_cast<float>(LineWidth() + m_imageGap);
  CInkPointList& points = MutablePoints();
  if (points.empty()) {
    AddPoint(x, y);
    points.SetConnected(points.size() - 1, false);
    return;
  }
  PointF last(points.back().x, points.back().y);
  const float dx = x - last.X, dy = y - last.Y;
  // A repeated point comes out at 0.001, below the least possible spacing, and leaves at the next
  // line.
  float dist = std::sqrt(std::max(dx * dx + dy * dy, 0.000001f));
  if (dist < s) return;
  // These defaults serve a vertical move, for which dy / dx cannot be formed.
  float cosA = 0, sinA = 1;
  if (dx != 0) {
    const float a = std::atan(dy / dx);
    // atan does not tell opposite directions apart, so only the sizes are taken here and the signs
    // of dx and dy restore the direction in step. A move of (-30, 40) at spacing 10 gives the step
    // (-6, 8).
    cosA = std::fabs(std::cos(a));
    sinA = std::fabs(std::sin(a));
  }
  const PointF step(s * (dx < 0 ? -1.0f : 1.0f) * cosA, s * (dy < 0 ? -1.0f : 1.0f) * sinA);
  while (dist >= s) {
    // The old end is joined before the new stamp goes in, and the new stamp then becomes the open
    // end of the run.
    points.SetConnected(points.size() - 1, true);
    last = PointF(last.X + step.X, last.Y + step.Y);
    AddPoint(last.X, last.Y);
    points.SetConnected(points.size() - 1, false);
    dist -= s;
  }
}

HRESULT CoAnnotationFancyPen::RespaceStampPoints() {
  // Copied by value, because the live list is emptied and then refilled from the copy at the
  // current spacing.
  const CInkPointList copy = Points();
  MutablePoints().clear();
  for (const CInkPoint& p : copy) AddStampPoint(p.x, p.y);
  return S_OK;
}

HRESULT CoAnnotationFancyPen::BeginCreate(ZDGraphicsContext* context, float x, float y, LONG value1, LONG zoomPercent) {
  if (!IsStampType()) return CAnnotationInkbased::BeginCreate(context, x, y, value1, zoomPercent);
  SetThicknessFactor(1.0f);
  MutablePoints().clear();
  ClearReferenceSize();
  SetCreating(true);
  MarkCreationStart();
  Smoother().Reset(PointF(x, y));
  AddPoint(x, y);
  if (context) DrawLiveSegment(context, ZoomOfPercent(zoomPercent));
  // The first point ends its own run until AddStampPoint places a second one.
  MutablePoints().SetConnected(0, false);
  return S_OK;
}

HRESULT CoAnnotationFancyPen::ContinueCreate(ZDGraphicsContext* context, float x, float y, LONG value1,
                                             LONG zoomPercent, RECT* repaint) {
  if (!IsStampType()) return CAnnotationInkbased::ContinueCreate(context, x, y, value1, zoomPercent, repaint);
  if (!repaint) return E_INVALIDARG;
  CInkSmoother& smoother = Smoother();
  smoother.Update(PointF(x, y));
  // Read before new stamps go in, so that the repaint area starts at the old end of the stroke.
  const PointF last = Points().empty() ? PointF(x, y) : PointF(Points().back().x, Points().back().y);
  *repaint =
      RECT{static_cast<LONG>(last.X), static_cast<LONG>(last.Y), static_cast<LONG>(last.X), static_cast<LONG>(last.Y)};
  // Each smoothed point goes through the spacing rule and may add no stamp, one or several; the
  // repaint area grows to it in any case.
  for (const PointF& q : {smoother.q1, smoother.q2, smoother.q3}) {
    AddStampPoint(q.X, q.Y);
    GrowTo(repaint, q);
  }
  // Room for the stroke's width: a line width of 10 adds 12 on each side, or 60 when the start
  // style is an anchor.
  Grow(repaint, StartStyle() == LINECAP_NO_ANCHOR ? LineWidth() + 2 : LineWidth() * 6);
  return S_OK;
}

HRESULT CoAnnotationFancyPen::EndCreate(ZDGraphicsContext* context, float x, float y, LONG zoomPercent) {
  if (!IsStampType()) return CAnnotationInkbased::EndCreate(context, x, y, zoomPercent);
  Smoother().UpdateToEnd(PointF(x, y));
  // The end point obeys the spacing too: nearer than one spacing to the last stamp, it adds
  // nothing.
  AddStampPoint(x, y);
  SetCreating(false);
  return S_OK;
}

IAnnotation4Base* CoAnnotationFancyPen::MakeStrokeFromPoints(const std::vector<PointF>& points, bool, bool) {
  auto* piece = new CoAnnotationFancyPen(GetTempFileManager());
  piece->m_penType = m_penType;
  piece->SetLineWidth(LineWidth());
  piece->m_imageGap = m_imageGap;
  piece->m_builtWidth = m_builtWidth;
  for (CPenInk* layer : m_layers) {
    // The piece's destructor releases its layers, so each shared layer needs a reference of its
    // own.
    layer->AddRef();
    piece->m_layers.push_back(layer);
  }
  piece->SetPoints(points);
  // The scale of this stroke goes into the piece's own factor: a scale of 2 and a factor of 1.5
  // give 3.
  piece->SetThicknessFactor(Scale() * ThicknessFactor());
  return piece;
}

// --- erasing stamps ---

void CoAnnotationFancyPen::RemoveStampPoint(size_t i, RECT* changed) {
  // Has to come before the erase, while i still names the point being removed.
  UnionPointRect(i, changed);
  CInkPointList& points = MutablePoints();
  points.erase(i);
  // Cuts the run at the gap; otherwise the point before would stay joined to the one that has
  // moved into place i.
  if (i > 0) points.SetConnected(i - 1, false);
}

template <class Inside>
void CoAnnotationFancyPen::RemoveStampPointsWhere(Inside inside, RECT* changed) {
  // After a removal i stays put, because the next point has moved into its place. The test
  // receives an index and must look the point up afresh, as the list shrinks during the walk.
  for (size_t i = 0; i < Points().size();) {
    if (!inside(i)) {
      ++i;
      continue;
    }
    BackupPoints();
    RemoveStampPoint(i, changed);
  }
}

// Puts a copy in front of each point that forms a run by itself, so that the run has two points;
// StampLayer skips the repeat when drawing.
void CoAnnotationFancyPen::JoinLonePoints() {
  CInkPointList& points = MutablePoints();
  for (size_t i = 0; i < points.size(); ++i) {
    const bool startsRun = i == 0 || !points[i - 1].connected;
    const bool endsRun = !points[i].connected || i + 1 == points.size();
    if (!startsRun || !endsRun) continue;
    points.insert(i, CInkPoint{points[i].x, points[i].y, 1});
    // Together with the loop's own step this passes the original, now at i + 1, so it is not
    // examined again.
    ++i;
  }
}

HRESULT CoAnnotationFancyPen::EraseInRegion(const ZDRegion& region, RECT* changed) {
  if (!IsStampType()) return CAnnotationInkbased::EraseInRegion(region, changed);
  if (!changed) return E_POINTER;
  *changed = RECT{0, 0, 0, 0};
  auto& test = const_cast<ZDRegion&>(region);
  // Tests the points at the positions Draw uses, whereas the other two erasers convert their shape
  // into reference coordinates and compare the stored points.
  RemoveStampPointsWhere([&](size_t i) { return test.IsVisiblePoint(GetPointPosition(i, false, false)); }, changed);
  if (!RectIsEmpty(*changed)) {
    RemoveStrayPoints();
    Grow(changed, 2 * m_imageGap);
  }
  return S_OK;
}

HRESULT CoAnnotationFancyPen::EraseAtPoint(float x, float y, float radius, RECT* changed) {
  if (!IsStampType()) return CAnnotationInkbased::EraseAtPoint(x, y, radius, changed);
  if (!changed) return E_POINTER;
  if (Points().empty()) {
    *changed = RECT{0, 0, 0, 0};
    return S_OK;
  }
  *changed = RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x), static_cast<LONG>(y)};
  const PointF c = PageToReference(PointF(x, y));
  const RectF& ref = ReferenceBox();
  // Brings the radius into reference units: 10 with a reference box 100 wide and a frame 200 wide
  // gives 5. A frame without width keeps the radius, which avoids a division by zero.
  const float e = Frame().Width != 0 ? radius * ref.Width / Frame().Width : radius;
  // The eraser is a square, not a circle: with e 5, a stamp 4 to the right of and 4 below the
  // centre is removed although it is about 5.7 away.
  const RectF eraser(c.X - e, c.Y - e, 2 * e, 2 * e);
  if (!Meets(eraser, ref)) return S_OK;
  RemoveStampPointsWhere(
      [&](size_t i) {
        const CInkPoint& p = Points()[i];
        return p.x >= eraser.X && p.x <= eraser.X + eraser.Width && p.y >= eraser.Y && p.y <= eraser.Y + eraser.Height;
      },
      changed);
  JoinLonePoints();
  if (!RectIsEmpty(*changed)) Grow(changed, 2 * m_imageGap + 40);
  return S_OK;
}

HRESULT CoAnnotationFancyPen::EraseInPolygon(const PointF corners[4], RECT* changed) {
  if (!IsStampType()) return CAnnotationInkbased::EraseInPolygon(corners, changed);
  if (!changed || !corners) return E_POINTER;
  *changed = RECT{static_cast<LONG>(corners[0].X), static_cast<LONG>(corners[0].Y), static_cast<LONG>(corners[0].X),
                  static_cast<LONG>(corners[0].Y)};
  if (Points().empty()) return S_OK;
  PointF c[4];
  float left = 0, top = 0, right = 0, bottom = 0;
  // The first corner starts the box, so the zeros set above never count as a corner.
  for (int k = 0; k < 4; ++k) {
    c[k] = PageToReference(corners[k]);
    left = k == 0 ? c[k].X : std::min(left, c[k].X);
    top = k == 0 ? c[k].Y : std::min(top, c[k].Y);
    right = k == 0 ? c[k].X : std::max(right, c[k].X);
    bottom = k == 0 ? c[k].Y : std::max(bottom, c[k].Y);
  }
  // A cheap test with the box around the corners, before every point is tested against the exact
  // shape.
  if (!Meets(RectF(left, top, right - left, bottom - top), ReferenceBox())) return S_OK;
  RemoveStampPointsWhere(
      [&](size_t i) {
        const CInkPoint& p = Points()[i];
        return PointInQuadrilateral(c[0], c[1], c[2], c[3], PointF(p.x, p.y), false);
      },
      changed);
  JoinLonePoints();
  if (!RectIsEmpty(*changed)) Grow(changed, 2 * static_cast<LONG>(DrawnWidth()));
  return S_OK;
}

// --- SVG ---

HRESULT CoAnnotationFancyPen::WriteSvg(int mode, IKAVRAXMLWriter* writer, int currentPage) {
  if (!writer) return E_INVALIDARG;
  if (MustWriteAsPicture(mode)) return WriteAsPicture(writer);
  std::vector<PointF> points(Points().size());
  if (mode == SVGMODE_HTML) {
    for (size_t i = 0; i < points.size(); ++i) points[i] = GetPointPosition(i, true, false);
    WriteHtmlLinkStart(mode, writer, currentPage);
    // Drops the fraction, so that all layers are written from one whole width: 12.7 becomes 12.
    const auto d = static_cast<float>(static_cast<LONG>(DrawnWidth()));
    for (CPenInk* layer : m_layers) {
      const HRESULT hr = layer->WriteSvg(mode, writer, g_htmlLayerCounter++, points, d);
      if (FAILED(hr)) return hr;
    }
    return WriteHtmlLinkEnd(mode, writer, currentPage);
  }
  for (size_t i = 0; i < points.size(); ++i) points[i] = GetPointPosition(i, false, false);
  writer->StartElement("g");
  writer->WriteAttribute("class", "fancypen");
  writer->WriteIntAttribute("pentype", m_penType);
  if (m_imageGap != 0) writer->WriteIntAttribute("image_size", m_imageGap);
  HRESULT hr = WriteWidthAttributes(mode, writer);
  if (static_cast<float>(LineWidth()) != DrawnWidth()) writer->WriteAttribute("need_regen", "1");
  writer->WriteAttribute("points", PointList(points));
  for (size_t i = 0; i < m_layers.size() && SUCCEEDED(hr); ++i) {
    // Here the number is the layer's place, saved as "order"; ReadSvg goes by the sequence of the
    // elements and does not read it.
    hr = m_layers[i]->WriteSvg(mode, writer, static_cast<int>(i), points, DrawnWidth());
  }
  writer->EndElement("g");
  return hr;
}

HRESULT CoAnnotationFancyPen::ReadSvg(const TiXmlElement* element) {
  if (!element) return E_INVALIDARG;
  HRESULT hr = CAnnotationInkbased::ReadSvg(element);
  if (FAILED(hr)) return hr;
  int type = 0;
  hr = GetXmlIntAttribute(element, "pentype", type);
  // The pen type is required, while "image_size" may be absent, because WriteSvg leaves it out for
  // 0.
  if (FAILED(hr)) return hr;
  m_penType = type;
  int gap = 0;
  m_imageGap = SUCCEEDED(GetXmlIntAttribute(element, "image_size", gap)) ? gap : 0;
  // The layers read below have no pens yet. If the drawn width equals this value, RebuildLayerPens
  // does nothing and GetPen builds each pen on first use.
  m_builtWidth = static_cast<float>(LineWidth());
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    auto* layer = new CPenInk;
    // A child that cannot be read as a layer is dropped and the rest still load; Release frees it
    // along with the templates it had already read.
    if (FAILED(layer->ReadSvg(child, GetTempFileManager()))) {
      layer->Release();
      continue;
    }
    m_layers.push_back(layer);
  }
  return S_OK;
}
