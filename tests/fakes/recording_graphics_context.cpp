/*
 * Overrides drawing, transform, clip and text operations of ZDGraphicsContext so that a call from
 * outside leaves one line of text and is then carried out by the base class on a bitmap held in
 * memory. The helpers at the top turn pens, brushes, images, points and strings into text.
 * PAGORA_RECORD joins that text with the operation's name and hands it, together with the base
 * call, to Run. Run keeps a nesting count shared by the overrides, so an operation that the base
 * class builds from others still leaves a single line.
 */
#include "fakes/recording_graphics_context.h"

#include <QString>

#include "platform/win/text.h"

using namespace Gdiplus;

namespace {

// Seven significant digits hide the noise of a float widened to double: 0.1f comes out as "0.1".
// From 10000000 up the text takes an exponent, so 12345678 gives "1.234568e+07".
std::string N(double v) { return QString::number(v, 'g', 7).toStdString(); }

// Pads to eight digits so that a low alpha keeps its zeros: 0x00FF0000 prints as "ff0000" and
// becomes "#00FF0000".
std::string Hex(ARGB c) { return "#" + QString::number(c, 16).toUpper().rightJustified(8, u'0').toStdString(); }

// Gives "1,2.5,3" for 1, 2.5 and 3. A braced list of doubles accepts float variables but not int
// ones, which is why the integer overloads below write double(x).
std::string Args(std::initializer_list<double> values) {
  std::string out;
  // N never gives an empty text, so an empty result so far means that this is the first value.
  for (double v : values) out += (out.empty() ? "" : ",") + N(v);
  return out;
}

// Pairs are parted by spaces: (0,0) and (10,5) give "0,0 10,5". A null array, or a count of zero
// or less, gives an empty text.
std::string Points(const PointF* points, INT count) {
  std::string out;
  for (INT i = 0; points && i < count; ++i) out += (i ? " " : "") + N(points[i].X) + "," + N(points[i].Y);
  return out;
}

std::string RectText(const RectF& r) { return Args({r.X, r.Y, r.Width, r.Height}); }

// An opaque black pen 3 wide gives "pen(#FF000000 w3)". The dash style is added only when it isn't
// solid, and "gdi" only when the pen reports itself as a GDI pen.
std::string PenText(ZDPen* pen) {
  if (!pen) return "null";
  const ZDNativePen* n = pen->GetNativePen();
  // A pen with any other fill has no single colour to show, so "brush" stands in its place.
  std::string out = "pen(" + (n->fill.type == BrushTypeSolidColor ? Hex(n->fill.color) : std::string("brush")) + " w" +
                    N(n->width);
  if (n->dashStyle != DashStyleSolid) out += " dash" + N(n->dashStyle);
  if (pen->IsGdiPen()) out += " gdi";
  return out + ")";
}

// A missing brush and a brush without a native one both read "null", so a record can't tell them
// apart.
std::string BrushText(ZDBrush* brush) {
  if (!brush || !brush->GetNativeBrush()) return "null";
  const ZDNativeBrush* n = brush->GetNativeBrush();
  switch (n->type) {
    case BrushTypeSolidColor: return "solid(" + Hex(n->color) + ")";
    case BrushTypeHatchFill: return "hatch(" + N(n->hatchStyle) + ")";
    case BrushTypeTextureFill: return "texture";
    // Linear and path gradients both end here; their colours aren't recorded.
    default: return "gradient";
  }
}

// Only the size is written: two different 16 by 16 images both give "image(16x16)".
std::string ImageText(ZDImage* image) {
  if (!image) return "null";
  return "image(" + N(image->GetWidth()) + "x" + N(image->GetHeight()) + ")";
}

// A negative length means that the text ends at its null character; otherwise exactly that many
// UTF-16 units are taken, so "abc" with length 2 gives "ab". Quotes inside the text aren't
// escaped.
std::string Text(LPCWSTR text, INT length) {
  if (!text) return "null";
  const QString s = length < 0 ? QString::fromUtf16(text) : QString::fromUtf16(text, length);
  return "\"" + s.toStdString() + "\"";
}

}  // namespace

// The bitmap is a member, so it exists before the body passes it to DrawInto.
CRecordingGraphicsContext::CRecordingGraphicsContext(int width, int height)
    : m_surface(std::make_unique<ZDBitmap>(width, height)) {
  DrawInto(m_surface.get());
}

// Members are destroyed after this body and the base class after them, so this is the last point
// at which DropNative can run with m_surface still alive.
CRecordingGraphicsContext::~CRecordingGraphicsContext() { DropNative(); }

// Base operations may call other virtual operations, which come back through the overrides here.
// If DrawRectangleI reached DrawRectangle this way, the inner call would find m_depth at 1 and add
// no line, but still draw. The record is stored before the call, so a failed operation is recorded
// too, and the caller gets the base's HRESULT unchanged.
template <class Call>
HRESULT CRecordingGraphicsContext::Run(const std::string& record, Call call) {
  if (m_depth == 0) m_calls.push_back(record);
  ++m_depth;
  const HRESULT hr = call();
  --m_depth;
  return hr;
}

// The qualified ZDGraphicsContext::name bypasses virtual dispatch; a plain call would re-enter the
// same override without end. The lambda may capture by reference because Run calls it before
// returning. The text is pasted without brackets, so a conditional inside it needs its own. A line
// from 0,0 to 5,5 gives "DrawLine(pen(#FF000000 w1) 0,0,5,5)".
#define PAGORA_RECORD(name, text, ...) \
  Run(std::string(#name "(") + text + ")", [&] { return ZDGraphicsContext::name(__VA_ARGS__); })

HRESULT CRecordingGraphicsContext::DrawPolygon(ZDPen* pen, const PointF* points, INT count) {
  return PAGORA_RECORD(DrawPolygon, PenText(pen) + " " + Points(points, count), pen, points, count);
}
HRESULT CRecordingGraphicsContext::DrawEllipseRect(ZDPen* pen, const RectF& rect) {
  return PAGORA_RECORD(DrawEllipseRect, PenText(pen) + " " + RectText(rect), pen, rect);
}
HRESULT CRecordingGraphicsContext::DrawEllipse(ZDPen* pen, REAL x, REAL y, REAL width, REAL height) {
  return PAGORA_RECORD(DrawEllipse, PenText(pen) + " " + Args({x, y, width, height}), pen, x, y, width, height);
}
HRESULT CRecordingGraphicsContext::DrawEllipseI(ZDPen* pen, INT x, INT y, INT width, INT height) {
  return PAGORA_RECORD(DrawEllipseI, PenText(pen) + " " + Args({double(x), double(y), double(width), double(height)}), pen,
                       x, y, width, height);
}
HRESULT CRecordingGraphicsContext::DrawLinePoints(ZDPen* pen, const PointF& p1, const PointF& p2) {
  return PAGORA_RECORD(DrawLinePoints, PenText(pen) + " " + Args({p1.X, p1.Y, p2.X, p2.Y}), pen, p1, p2);
}
HRESULT CRecordingGraphicsContext::DrawLineI(ZDPen* pen, INT x1, INT y1, INT x2, INT y2) {
  return PAGORA_RECORD(DrawLineI, PenText(pen) + " " + Args({double(x1), double(y1), double(x2), double(y2)}), pen, x1, y1,
                       x2, y2);
}
HRESULT CRecordingGraphicsContext::DrawLine(ZDPen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
  return PAGORA_RECORD(DrawLine, PenText(pen) + " " + Args({x1, y1, x2, y2}), pen, x1, y1, x2, y2);
}
HRESULT CRecordingGraphicsContext::DrawLines(ZDPen* pen, const PointF* points, INT count) {
  return PAGORA_RECORD(DrawLines, PenText(pen) + " " + Points(points, count), pen, points, count);
}
HRESULT CRecordingGraphicsContext::DrawRectangleI(ZDPen* pen, INT x, INT y, INT width, INT height) {
  return PAGORA_RECORD(DrawRectangleI, PenText(pen) + " " + Args({double(x), double(y), double(width), double(height)}),
                       pen, x, y, width, height);
}
HRESULT CRecordingGraphicsContext::DrawRectangle(ZDPen* pen, REAL x, REAL y, REAL width, REAL height) {
  return PAGORA_RECORD(DrawRectangle, PenText(pen) + " " + Args({x, y, width, height}), pen, x, y, width, height);
}
HRESULT CRecordingGraphicsContext::DrawRectangleRect(ZDPen* pen, const RectF& rect) {
  return PAGORA_RECORD(DrawRectangleRect, PenText(pen) + " " + RectText(rect), pen, rect);
}
// Only the pen is recorded: two different paths drawn with the same pen give the same line.
HRESULT CRecordingGraphicsContext::DrawPath(ZDPen* pen, ZDGraphicsPath* path) {
  return PAGORA_RECORD(DrawPath, PenText(pen), pen, path);
}

HRESULT CRecordingGraphicsContext::FillEllipseRect(ZDBrush* brush, const RectF& rect) {
  return PAGORA_RECORD(FillEllipseRect, BrushText(brush) + " " + RectText(rect), brush, rect);
}
HRESULT CRecordingGraphicsContext::FillEllipse(ZDBrush* brush, REAL x, REAL y, REAL width, REAL height) {
  return PAGORA_RECORD(FillEllipse, BrushText(brush) + " " + Args({x, y, width, height}), brush, x, y, width, height);
}
HRESULT CRecordingGraphicsContext::FillEllipseI(ZDBrush* brush, INT x, INT y, INT width, INT height) {
  return PAGORA_RECORD(FillEllipseI, BrushText(brush) + " " + Args({double(x), double(y), double(width), double(height)}),
                       brush, x, y, width, height);
}
HRESULT CRecordingGraphicsContext::FillRectangleI(ZDBrush* brush, INT x, INT y, INT width, INT height) {
  return PAGORA_RECORD(FillRectangleI, BrushText(brush) + " " + Args({double(x), double(y), double(width), double(height)}),
                       brush, x, y, width, height);
}
HRESULT CRecordingGraphicsContext::FillRectangle(ZDBrush* brush, REAL x, REAL y, REAL width, REAL height) {
  return PAGORA_RECORD(FillRectangle, BrushText(brush) + " " + Args({x, y, width, height}), brush, x, y, width, height);
}
HRESULT CRecordingGraphicsContext::FillRectangleRect(ZDBrush* brush, const RectF& rect) {
  return PAGORA_RECORD(FillRectangleRect, BrushText(brush) + " " + RectText(rect), brush, rect);
}
// The fill mode is written as its number: "mode0" is alternate, "mode1" is winding.
HRESULT CRecordingGraphicsContext::FillPolygon(ZDBrush* brush, const PointF* points, INT count, FillMode fillMode) {
  return PAGORA_RECORD(FillPolygon, BrushText(brush) + " " + Points(points, count) + " mode" + N(fillMode), brush, points,
                       count, fillMode);
}
HRESULT CRecordingGraphicsContext::FillPath(ZDBrush* brush, ZDGraphicsPath* path) {
  return PAGORA_RECORD(FillPath, BrushText(brush), brush, path);
}
// The angles form their own group after the rectangle, as in "0,0,10,10 0,90".
HRESULT CRecordingGraphicsContext::FillPie(ZDBrush* brush, const RectF& rect, REAL startAngle, REAL sweepAngle) {
  return PAGORA_RECORD(FillPie, BrushText(brush) + " " + RectText(rect) + " " + Args({startAngle, sweepAngle}), brush, rect,
                       startAngle, sweepAngle);
}

// Target position and source rectangle run together in one group of six numbers; the unit is
// passed on but not recorded.
HRESULT CRecordingGraphicsContext::DrawImagePointRect(ZDImage* image, INT x, INT y, INT sourceX, INT sourceY,
                                                      INT sourceWidth, INT sourceHeight, Unit sourceUnit) {
  return PAGORA_RECORD(DrawImagePointRect,
                       ImageText(image) + " " +
                           Args({double(x), double(y), double(sourceX), double(sourceY), double(sourceWidth),
                                 double(sourceHeight)}),
                       image, x, y, sourceX, sourceY, sourceWidth, sourceHeight, sourceUnit);
}
HRESULT CRecordingGraphicsContext::DrawImageAtI(ZDImage* image, INT x, INT y) {
  return PAGORA_RECORD(DrawImageAtI, ImageText(image) + " " + Args({double(x), double(y)}), image, x, y);
}
HRESULT CRecordingGraphicsContext::DrawImageAt(ZDImage* image, REAL x, REAL y) {
  return PAGORA_RECORD(DrawImageAt, ImageText(image) + " " + Args({x, y}), image, x, y);
}
HRESULT CRecordingGraphicsContext::DrawImageRect(ZDImage* image, REAL x, REAL y, REAL width, REAL height) {
  return PAGORA_RECORD(DrawImageRect, ImageText(image) + " " + Args({x, y, width, height}), image, x, y, width, height);
}
HRESULT CRecordingGraphicsContext::DrawImageRectI(ZDImage* image, INT x, INT y, INT width, INT height) {
  return PAGORA_RECORD(DrawImageRectI, ImageText(image) + " " + Args({double(x), double(y), double(width), double(height)}),
                       image, x, y, width, height);
}
HRESULT CRecordingGraphicsContext::DrawImageRectF(ZDImage* image, const RectF& rect) {
  return PAGORA_RECORD(DrawImageRectF, ImageText(image) + " " + RectText(rect), image, rect);
}
// Destination and source are separate groups here. Attributes leave only a word saying that they
// were passed, not what they hold.
HRESULT CRecordingGraphicsContext::DrawImageRectRectI(ZDImage* image, RectF destination, INT sourceX, INT sourceY,
                                                      INT sourceWidth, INT sourceHeight, Unit sourceUnit,
                                                      ZDImageAttributes* attributes) {
  return PAGORA_RECORD(DrawImageRectRectI,
                       ImageText(image) + " " + RectText(destination) + " " +
                           Args({double(sourceX), double(sourceY), double(sourceWidth), double(sourceHeight)}) +
                           (attributes ? " attributes" : ""),
                       image, destination, sourceX, sourceY, sourceWidth, sourceHeight, sourceUnit, attributes);
}
HRESULT CRecordingGraphicsContext::DrawImageRectRect(ZDImage* image, const RectF& destination, REAL sourceX, REAL sourceY,
                                                     REAL sourceWidth, REAL sourceHeight, Unit sourceUnit,
                                                     ZDImageAttributes* attributes) {
  return PAGORA_RECORD(DrawImageRectRect,
                       ImageText(image) + " " + RectText(destination) + " " +
                           Args({sourceX, sourceY, sourceWidth, sourceHeight}) + (attributes ? " attributes" : ""),
                       image, destination, sourceX, sourceY, sourceWidth, sourceHeight, sourceUnit, attributes);
}

// The elements are read first because the record needs them as text. A null matrix is recorded as
// six zeros and still passed to the base as null.
HRESULT CRecordingGraphicsContext::MultiplyTransform(CZDMatrix* matrix) {
  REAL e[6] = {};
  if (matrix) matrix->GetElements(e);
  return PAGORA_RECORD(MultiplyTransform, Args({e[0], e[1], e[2], e[3], e[4], e[5]}), matrix);
}
// Records the matrix passed in, not one combined with earlier transforms.
HRESULT CRecordingGraphicsContext::SetTransform(CZDMatrix* matrix) {
  REAL e[6] = {};
  if (matrix) matrix->GetElements(e);
  return PAGORA_RECORD(SetTransform, Args({e[0], e[1], e[2], e[3], e[4], e[5]}), matrix);
}
HRESULT CRecordingGraphicsContext::TranslateTransform(REAL dx, REAL dy) {
  return PAGORA_RECORD(TranslateTransform, Args({dx, dy}), dx, dy);
}
HRESULT CRecordingGraphicsContext::ScaleTransform(REAL sx, REAL sy) {
  return PAGORA_RECORD(ScaleTransform, Args({sx, sy}), sx, sy);
}
HRESULT CRecordingGraphicsContext::ResetTransform() { return PAGORA_RECORD(ResetTransform, ""); }
// Modes and hints are recorded as enum numbers, so SmoothingModeAntiAlias gives
// "SetSmoothingMode(4)".
HRESULT CRecordingGraphicsContext::SetSmoothingMode(SmoothingMode mode) {
  return PAGORA_RECORD(SetSmoothingMode, N(mode), mode);
}
HRESULT CRecordingGraphicsContext::SetInterpolationMode(InterpolationMode mode) {
  return PAGORA_RECORD(SetInterpolationMode, N(mode), mode);
}
HRESULT CRecordingGraphicsContext::SetTextRenderingHint(TextRenderingHint hint) {
  return PAGORA_RECORD(SetTextRenderingHint, N(hint), hint);
}

// Font and format go to the base but leave no trace in the record, so a test can't see a change of
// either there.
HRESULT CRecordingGraphicsContext::DrawStringInRect(LPCWSTR text, INT length, ZDFont* font, const RectF& layout,
                                                    ZDStringFormat* format, ZDBrush* brush) {
  return PAGORA_RECORD(DrawStringInRect, Text(text, length) + " " + RectText(layout) + " " + BrushText(brush), text, length,
                       font, layout, format, brush);
}
HRESULT CRecordingGraphicsContext::DrawStringAt(LPCWSTR text, INT length, ZDFont* font, const PointF& origin,
                                                ZDBrush* brush) {
  return PAGORA_RECORD(DrawStringAt, Text(text, length) + " " + Args({origin.X, origin.Y}) + " " + BrushText(brush), text,
                       length, font, origin, brush);
}
// The line has the same form as that of DrawStringAt; only the name shows that a format was
// involved.
HRESULT CRecordingGraphicsContext::DrawStringAtWithFormat(LPCWSTR text, INT length, ZDFont* font, const PointF& origin,
                                                          ZDStringFormat* format, ZDBrush* brush) {
  return PAGORA_RECORD(DrawStringAtWithFormat, Text(text, length) + " " + Args({origin.X, origin.Y}) + " " + BrushText(brush),
                       text, length, font, origin, format, brush);
}

// The rectangle is the one passed in, not the resulting clip: "mode0" replaces the old clip and
// "mode1" intersects with it.
HRESULT CRecordingGraphicsContext::SetClipRectCombine(const RectF& rect, CombineMode mode) {
  return PAGORA_RECORD(SetClipRectCombine, RectText(rect) + " mode" + N(mode), rect, mode);
}
HRESULT CRecordingGraphicsContext::ResetClip() { return PAGORA_RECORD(ResetClip, ""); }
// This fill takes a pen, so its line starts with the pen text, not a brush text.
HRESULT CRecordingGraphicsContext::FillGdiDot(ZDPen* pen, REAL x, REAL y, REAL width, REAL height) {
  return PAGORA_RECORD(FillGdiDot, PenText(pen) + " " + Args({x, y, width, height}), pen, x, y, width, height);
}
// Leaves just "Save()", so a test can check its pairing with "Restore()" by their places in the
// list.
HRESULT CRecordingGraphicsContext::Save() { return PAGORA_RECORD(Save, ""); }
HRESULT CRecordingGraphicsContext::Restore() { return PAGORA_RECORD(Restore, ""); }

#undef PAGORA_RECORD
