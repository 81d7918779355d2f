/*
 * Draws shapes, images and text in the GDI+ manner through a QPainter that is borrowed from a
 * device context or opened on an image or a metafile recording. A native state object holds that
 * painter with the world transform, the quality settings and the last status; a surface that
 * cannot be drawn on still gets such an object, in a null state that makes later calls fail. The
 * drawing methods build a path, set the painter's whole transform afresh from world and origin,
 * and then stroke or fill; nothing may rely on the transform left by an earlier call. Pens marked
 * as GDI pens take another way, through a device context and a masking raster operation. Quality
 * setters must be followed by ApplyQuality, which carries the settings over to the painter's
 * hints.
 */
#include "core/zd/zd_graphics.h"

#include <QGuiApplication>
#include <QTextLayout>
#include <atomic>
#include <cmath>
#include <vector>

#include "core/zd/zd_internal.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_strokes.h"

using namespace Gdiplus;
using namespace zd_internal;

// The order matters: our own painter ends before the image's drawing is closed, and a borrowed
// painter gets back the state saved in GraphicsOnDC before the window's device context, to which
// it belongs, is released.
ZDNativeGraphics::~ZDNativeGraphics() {
  if (ownPainter) ownPainter->end();
  if (painter && lenderStateSaved) painter->restore();
  if (image) EndDrawing(*image);
  if (windowDC) ReleaseDC(window, windowDC);
}

namespace {

// Gives a context that exists but cannot draw. Callers then need no special case for a failed
// construction: m_native is set, IsNull answers true and the status tells the reason.
std::unique_ptr<ZDNativeGraphics> NullGraphics(Status status) {
  auto native = std::make_unique<ZDNativeGraphics>();
  native->MakeNull(status);
  return native;
}

// Graphics over the painter of a device context, which keeps its own state.
std::unique_ptr<ZDNativeGraphics> GraphicsOnDC(HDC hdc) {
  // The painter stays the property of the device context, so it is saved here and restored in the
  // destructor, never ended. Its transform at this moment becomes the origin, which every later
  // transform is multiplied onto; without it, drawing would lose the offset or scale the lender
  // had set.
  QPainter* painter = platform::DCPainter(hdc);
  if (!painter) return NullGraphics(Win32Error);
  auto native = std::make_unique<ZDNativeGraphics>();
  native->painter = painter;
  painter->save();
  native->lenderStateSaved = true;
  native->origin = painter->transform();
  native->size = QSize(GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(hdc, VERTRES));
  return native;
}

// Opens an image for drawing, or gives a null context with the reason: InvalidParameter for no
// image, OutOfMemory for an indexed format, ObjectBusy while the image is locked. These checks
// come before BeginDrawing, so a refused image is left untouched.
std::unique_ptr<ZDNativeGraphics> GraphicsOnImage(const std::shared_ptr<ZDNativeImage>& image) {
  if (!image || image->IsNull()) return NullGraphics(InvalidParameter);
  if (IsIndexed(image->format)) return NullGraphics(OutOfMemory);
  if (image->lock) return NullGraphics(ObjectBusy);
  auto native = std::make_unique<ZDNativeGraphics>();
  BeginDrawing(*image);
  native->image = image;  // its drawing ends with the context
  native->ownPainter = std::make_unique<QPainter>(&image->image);
  // Since the image is already stored in native, leaving here destroys native and so runs
  // EndDrawing; a BeginDrawing must not stay without its counterpart.
  if (!native->ownPainter->isActive()) return NullGraphics(OutOfMemory);
  native->painter = native->ownPainter.get();
  native->size = image->image.size();
  return native;
}

// SmoothingModeInvalid is -1, so the lower bound rejects it along with other negative values.
bool ValidSmoothing(SmoothingMode m) { return m >= SmoothingModeDefault && m <= SmoothingModeAntiAlias8x8; }
bool Antialiased(SmoothingMode m) {
  return m == SmoothingModeHighQuality || m == SmoothingModeAntiAlias || m == SmoothingModeAntiAlias8x8;
}
// Only the two single-bit hints turn antialiasing off; the system default counts as antialiased.
bool TextAntialiased(TextRenderingHint h) {
  return h != TextRenderingHintSingleBitPerPixel && h != TextRenderingHintSingleBitPerPixelGridFit;
}

QPainterPath RectPath(const QRectF& rect) {
  QPainterPath path;
  path.addRect(rect);
  return path;
}

QPainterPath EllipsePath(const QRectF& rect) {
  QPainterPath path;
  path.addEllipse(rect);
  return path;
}

// With closed set, a line joins the last point to the first, so that a stroke gets a join there
// and not two caps. The points must be valid for count entries.
QPainterPath PolylinePath(const PointF* points, INT count, bool closed) {
  QPolygonF polygon;
  polygon.reserve(count);
  for (INT i = 0; i < count; ++i) polygon << ToQPoint(points[i]);
  QPainterPath path;
  path.addPolygon(polygon);
  if (closed) path.closeSubpath();
  return path;
}

// The segments of an open polyline that can touch the visible area (the device, narrowed by the
// clip), as sub-paths of one path; every other segment lies farther from that area than the pen's
// widest join or cap reaches, so leaving it out changes no pixel. Dashed pens (whose pattern runs
// along the whole line) and pens with differing or custom ends keep the whole line.
QPainterPath VisiblePolylinePath(const QPainter& painter, const PointF* points, INT count, const ZDNativePen& pen) {
  // Each cut leaves new sub-path ends, which the pen draws with its caps. Flat, square and round
  // caps stay within the margin below; a custom cap could reach farther, so such pens are not cut.
  const bool uniformEnds = !pen.customStartCap && !pen.customEndCap && pen.startCap == pen.endCap &&
                           pen.startCap <= LineCapRound && pen.dashStyle == DashStyleSolid;
  const QPaintDevice* device = painter.device();
  if (!uniformEnds || pen.width <= 0 || count < 3 || !device) return PolylinePath(points, count, false);
  const QTransform t = painter.combinedTransform();
  // Everything is compared in device pixels: the clip's bounds are in the painter's units and go
  // through the same transform as the points.
  QRectF visible(0, 0, device->width(), device->height());
  if (painter.hasClipping()) visible &= t.mapRect(painter.clipBoundingRect());
  // The longer image of the two unit axes, so that under uneven scaling the margin is large enough
  // in both directions.
  const double scale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
  // Half the width times the longest miter (or a square cap's corner), plus antialiasing.
  const double margin = pen.width * 0.5 * std::max<double>(pen.miterLimit, 2.0) * scale + 2;
  // A pen of width 3 with miter limit 10 at scale 2 gives a margin of 3 * 0.5 * 10 * 2 + 2 = 32
  // pixels on each side.
  const QRectF area = visible.adjusted(-margin, -margin, margin, margin);

  QPainterPath path;
  // While open is true, the previous segment was kept and the sub-path simply goes on, which
  // preserves the join between the two. After a gap a new sub-path starts at the segment's first
  // point.
  bool open = false;
  bool cut = false;
  QPointF previous = t.map(ToQPoint(points[0]));
  for (INT i = 1; i < count; ++i) {
    const QPointF next = t.map(ToQPoint(points[i]));
    // Compares the segment's bounding box with the area, not its ends alone: a line from x = -500
    // to x = 5000 crosses an 800 pixel wide surface though both ends lie outside. A diagonal that
    // only passes a corner may be kept needlessly, which costs time but changes nothing.
    const bool meets =
        std::max(previous.x(), next.x()) >= area.left() && std::min(previous.x(), next.x()) <= area.right() &&
        std::max(previous.y(), next.y()) >= area.top() && std::min(previous.y(), next.y()) <= area.bottom();
    if (meets) {
      if (!open) path.moveTo(ToQPoint(points[i - 1]));
      path.lineTo(ToQPoint(points[i]));
    } else {
      cut = true;
    }
    open = meets;
    previous = next;
  }
  // When nothing was left out, the plain polyline is returned. When everything was, the path is
  // empty, and DrawLines then draws nothing.
  return cut ? path : PolylinePath(points, count, false);
}

// The pixels a clip that is one upright rectangle lets through, as the painter fills them: those
// whose centres lie inside, which is each edge rounded (a page rectangle under the zoom has
// fractional edges); a null rectangle for any other clip, and for one that lets nothing through.
// The painter answers the clip's outline in whole pixels, its bounds exactly.
QRect DevicePixelsOfRectangleClip(QPainter& painter) {
  // Taken off only while the clip is read, and put back before the first return, because the
  // caller goes on drawing with it.
  const QTransform world = painter.worldTransform();
  painter.resetTransform();
  // Without the world transform the clip is in the device's units; the rest of the combined
  // transform (the device pixel ratio of a high-resolution image) takes it to its pixels, where
  // the points are.
  const QTransform toPixels = painter.combinedTransform();
  const QPainterPath path = toPixels.map(painter.clipPath());
  const QRectF bounds = toPixels.mapRect(painter.clipBoundingRect());
  painter.setWorldTransform(world);
  // Four corners, each edge upright, and perhaps the first corner again to close it.
  const bool closedAgain = path.elementCount() == 5 && QPointF(path.elementAt(4)) == QPointF(path.elementAt(0));
  // A clip with no outline has no elements and is turned away here as well.
  const int corners = closedAgain ? 4 : path.elementCount();
  if (corners != 4) return {};
  const QRectF outline = path.boundingRect();
  const qreal tolerance = 1e-6 * std::max<qreal>(1, outline.width() + outline.height());
  const auto near = [tolerance](qreal a, qreal b) { return std::fabs(a - b) <= tolerance; };
  // Each corner must lie on a vertical and on a horizontal side of the bounding box and share x or
  // y with the next one. That rules out curves, rotated rectangles and four points in crossed
  // order. The tolerance grows with the size, as rounding errors do.
  for (int i = 0; i < 4; ++i) {
    const QPainterPath::Element e = path.elementAt(i), next = path.elementAt((i + 1) % 4);
    if (e.isCurveTo() || !(near(e.x, outline.left()) || near(e.x, outline.right())) ||
        !(near(e.y, outline.top()) || near(e.y, outline.bottom())) || !(near(e.x, next.x) || near(e.y, next.y))) {
      return {};
    }
  }
  // Bounds from 10.4 to 20.6 round to 10 and 21, so pixels 10 to 20 are let through: their
  // centres, 10.5 to 20.5, lie inside. The 1 is taken off because a QRect built from two points
  // includes the second.
  const QRect pixels(QPoint(qRound(bounds.left()), qRound(bounds.top())),
                     QPoint(qRound(bounds.right()) - 1, qRound(bounds.bottom()) - 1));
  // The exact bounds belong to that outline (not to some other shape's).
  if (std::fabs(bounds.left() - outline.left()) > 1 || std::fabs(bounds.top() - outline.top()) > 1 ||
      std::fabs(bounds.right() - outline.right()) > 1 || std::fabs(bounds.bottom() - outline.bottom()) > 1) {
    return {};
  }
  return pixels.isEmpty() ? QRect() : pixels;
}

// Draws the polyline with the direct round-stroke rasterizer when the pen, the painter and the
// surface are its case (solid colour, round joins and caps, antialiased source-over onto a 32-bit
// image of our own, a transform that keeps circles round, no clip or one upright rectangle);
// false leaves the polyline to the painter.
bool DrawnAsRoundStroke(QPainter& painter, const PointF* points, INT count, const ZDNativePen& pen) {
  // The pen's own conditions come first, as they need no look at the painter. Caps, join and fill
  // must all fit, since the rasterizer is given only a width and one colour.
  const bool roundPen = pen.fill.type == BrushTypeSolidColor && pen.dashStyle == DashStyleSolid &&
                        !pen.customStartCap && !pen.customEndCap && pen.startCap == LineCapRound &&
                        pen.endCap == LineCapRound && pen.lineJoin == LineJoinRound && pen.width > 0;
  QPaintDevice* device = painter.device();
  if (!roundPen || !device || device->devType() != QInternal::Image ||
      !painter.testRenderHint(QPainter::Antialiasing) ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0) {
    return false;
  }
  auto* image = static_cast<QImage*>(device);
  // Qt copies a shared image when it is written to, so only an image that holds its pixels alone
  // is drawn on directly.
  if (!platform::CanDrawRoundStrokes(*image) || !image->isDetached()) return false;
  const QTransform t = painter.combinedTransform();
  // A circle stays a circle when the images of both axes have equal length and stand at right
  // angles. Scaling by 2 with any rotation gives lengths 2 and 2 and a dot product of 0 and
  // passes; scaling by 2 and 3 fails. The tolerances are relative to the scale, so that tiny and
  // huge zooms are judged alike.
  const double scale = std::hypot(t.m11(), t.m12());
  if (t.type() == QTransform::TxProject || std::fabs(std::hypot(t.m21(), t.m22()) - scale) > 1e-9 * scale ||
      std::fabs(t.m11() * t.m21() + t.m12() * t.m22()) > 1e-9 * scale * scale) {
    return false;
  }
  QRect clip = image->rect();
  if (painter.hasClipping()) {
    const QRect pixels = DevicePixelsOfRectangleClip(painter);
    // An invalid rectangle means another clip shape or a clip that lets nothing through; both are
    // left to the painter, which knows the exact clip.
    if (!pixels.isValid()) return false;
    clip &= pixels;
  }
  // The rasterizer works in image pixels, so the points go through the combined transform,
  // half-pixel shift included, and the width is multiplied by the scale.
  std::vector<QPointF> mapped(static_cast<size_t>(count));
  for (INT i = 0; i < count; ++i) mapped[i] = t.map(ToQPoint(points[i]));
  return platform::DrawRoundStroke(*image, clip, mapped.data(), count, pen.width * scale, qPremultiply(pen.fill.color));
}

// A negative length means that the text ends at its terminating zero; otherwise exactly length
// UTF-16 units are taken.
QString TextOf(LPCWSTR text, INT length) {
  if (length < 0) return QString::fromUtf16(text);
  return QString::fromUtf16(text, length);
}

// A GDI pen can have only one plain colour, so a pen with another kind of fill, or one without a
// usable native pen, comes out as opaque black.
ARGB PenColor(ZDPen* pen) {
  const ZDNativePen* native = pen->GetNativePen();
  if (!native || native->IsNull() || native->fill.type != BrushTypeSolidColor) return 0xFF000000;
  return native->fill.color;
}

// Cuts toward zero and does not round: 10.9 becomes 10 and -0.5 becomes 0.
POINT Truncated(const QPointF& p) { return POINT{static_cast<LONG>(p.x()), static_cast<LONG>(p.y())}; }

// TransformPoints works in place, so a local point is used.
QPointF Mapped(CZDMatrix* matrix, REAL x, REAL y) {
  PointF p(x, y);
  matrix->TransformPoints(&p, 1);
  return ToQPoint(p);
}

// Source of the tokens InitGdiplus hands out. It is raised before use, so the first token is 1;
// being atomic, it gives simultaneous callers different values.
std::atomic<ULONG_PTR> g_tokens{0};

}  // namespace

// --- construction ---

ZDGraphicsContext::ZDGraphicsContext(HDC hdc) : m_native(GraphicsOnDC(hdc)), m_hdc(hdc) { ApplyQuality(); }

// The device context is obtained here and therefore kept in the native object, whose destructor
// releases it, even when GraphicsOnDC could only give a null context. Unlike the constructor from
// an HDC, this one does not store it in m_hdc.
ZDGraphicsContext::ZDGraphicsContext(HWND window) {
  HDC hdc = GetDC(window);
  if (!hdc) {
    m_native = NullGraphics(Win32Error);
    return;
  }
  m_native = GraphicsOnDC(hdc);
  m_native->window = window;
  m_native->windowDC = hdc;
  ApplyQuality();
}

// A missing image is passed on as a null pointer, so that GraphicsOnImage makes the null context
// and its status.
ZDGraphicsContext::ZDGraphicsContext(ZDImage* image)
    : m_native(GraphicsOnImage(image ? image->GetNativeImage() : nullptr)) {
  ApplyQuality();
}

ZDGraphicsContext::ZDGraphicsContext(ZDBitmap* bitmap)
    : m_native(GraphicsOnImage(bitmap ? bitmap->GetNativeImage() : nullptr)) {
  ApplyQuality();
}

// Records into the metafile's picture. The native object shares ownership of the recording, so
// that the picture outlives the painter, and ending that painter in the destructor completes it.
ZDGraphicsContext::ZDGraphicsContext(ZDMetaFile* metafile) {
  auto recording = metafile ? metafile->GetNativeMetafile() : nullptr;
  if (!recording || recording->IsNull()) {
    m_native = NullGraphics(InvalidParameter);
    return;
  }
  m_native = std::make_unique<ZDNativeGraphics>();
  m_native->ownPainter = std::make_unique<QPainter>(&recording->picture);
  m_native->painter = m_native->ownPainter.get();
  m_native->metafile = recording;
  // A recording has no pixel size of its own, so a very large one, 4194304 units each way, stands
  // in where a surface size is asked for.
  m_native->size = QSize(1 << 22, 1 << 22);
  ApplyQuality();
}

// Takes over a native object prepared elsewhere. A null pointer is accepted: ApplyQuality then
// does nothing.
ZDGraphicsContext::ZDGraphicsContext(std::unique_ptr<ZDNativeGraphics> native) : m_native(std::move(native)) {
  ApplyQuality();
}

// Leaves the context without a native object until DrawInto gives it one; this is why the methods
// test m_native before they use it.
ZDGraphicsContext::ZDGraphicsContext() = default;

// Points the context at another bitmap. World transform, quality and saved states belong to the
// native object, so they start anew, and the assignment destroys the former object, which ends its
// drawing.
void ZDGraphicsContext::DrawInto(ZDBitmap* bitmap) {
  m_native = GraphicsOnImage(bitmap ? bitmap->GetNativeImage() : nullptr);
  ApplyQuality();
}

// Deletes a device context left over from a GDI pen mode that was not ended. The members are
// destroyed after this body, so it goes before the painter it was made on.
ZDGraphicsContext::~ZDGraphicsContext() {
  if (m_dcOwned) DeleteDC(m_hdc);
}

// The caller owns the result. A null pointer means only that memory ran out; a device context that
// cannot be drawn on still gives an object, in the null state.
ZDGraphicsContext* CreateGraphicsFromHDC(HDC hdc) { return new (std::nothrow) ZDGraphicsContext(hdc); }

// Here a missing bitmap gives a null pointer, whereas the constructor would make a null context.
ZDGraphicsContext* CreateGraphicsOnBitmap(ZDBitmap* bitmap) {
  return bitmap ? new (std::nothrow) ZDGraphicsContext(bitmap) : nullptr;
}

// --- state of the painter ---

QPainter* ZDGraphicsContext::Painter() {
  // Without a native object there is nowhere to keep a status; with a null one the failed use is
  // recorded. A painter returned from here thus proves that m_native can be used.
  if (!m_native) return nullptr;
  if (m_native->IsNull() || !m_native->painter) {
    m_native->Keep(InvalidParameter);
    return nullptr;
  }
  return m_native->painter;
}

// Sets the transform for strokes and fills: world, then a shift of about half a pixel, then the
// origin.
void ZDGraphicsContext::UseVectorSpace(QPainter* painter) {
  // Qt puts pixel centres on halves. Without antialiasing Qt gives a pixel whose centre lies on an
  // edge to the shape left of or above it; the shift stops short of a half so that such a pixel
  // belongs to the shape right of or below the edge, as the program expects.
  // The shift is half a pixel of the device, which on a high-resolution back buffer is less than
  // half a unit.
  const double ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
  // Antialiased at ratio 1 the shift is 0.5, at ratio 2 it is 0.25; without antialiasing at ratio
  // 1 it is 0.46875.
  const double shift = (Antialiased(m_native->smoothing) ? 0.5 : 0.5 - 1.0 / 32) / (ratio > 0 ? ratio : 1.0);
  // Qt applies the left factor first. With the shift after the world transform, a zoom does not
  // enlarge it; placed before, a zoom of 4 would turn half a pixel into two.
  painter->setTransform(m_native->world * QTransform::fromTranslate(shift, shift) * m_native->origin);
}

// The same transform without the shift, for text and clip rectangles, whose coordinates are meant
// as pixel edges.
void ZDGraphicsContext::UseEdgeSpace(QPainter* painter) { painter->setTransform(m_native->world * m_native->origin); }

// Derives the painter's hints from the native settings, which are the ones that count. It must run
// whenever the painter or one of those settings changes, as after construction, DrawInto and
// Restore. Any interpolation mode but nearest neighbour smooths images.
void ZDGraphicsContext::ApplyQuality() {
  if (!m_native || m_native->IsNull() || !m_native->painter) return;
  QPainter* p = m_native->painter;
  p->setRenderHint(QPainter::Antialiasing, Antialiased(m_native->smoothing));
  p->setRenderHint(QPainter::SmoothPixmapTransform, m_native->interpolation != InterpolationModeNearestNeighbor);
  p->setRenderHint(QPainter::TextAntialiasing, TextAntialiased(m_native->textHint));
}

// --- GDI pen mode ---

HRESULT ZDGraphicsContext::BeginGdiPenMode(ZDPen* pen) {
  // Prepares m_hdc with a plain pen and a masking raster operation. Each successful call needs
  // EndGdiPenMode, which puts the earlier pen and operation back.
  if (!pen) return E_INVALIDARG;
  if (!m_hdc) {
    QPainter* painter = Painter();
    if (!painter) return E_FAIL;
    // The Gdi methods apply the world transform to their points themselves. The painter under the
    // device context must therefore carry the origin only, or the world transform would count
    // twice.
    painter->setTransform(m_native->origin);
    m_hdc = platform::CreatePainterDC(painter, m_native->size);
    m_dcOwned = true;
  }
  // Completes batched GDI calls, so that they do not mix with what follows.
  GdiFlush();
  const ZDNativePen* native = pen->GetNativePen();
  REAL width = native ? native->width : 1;
  // Pen widths below one become 1, and larger ones lose their fraction in the cast: 2.7 gives 2.
  // The width is not scaled by the world transform.
  if (width <= 1) width = 1;
  m_gdiPen = CreatePen(PS_SOLID, static_cast<int>(width), ToColorRef(PenColor(pen)));
  // R2_MASKPEN combines pen and surface with a bitwise AND, so drawing can only darken: yellow
  // (255, 255, 0) over cyan (0, 255, 255) gives green (0, 255, 0), and black text stays black
  // under a highlighter stroke.
  m_previousRop = SetROP2(m_hdc, R2_MASKPEN);
  m_previousPen = SelectObject(m_hdc, m_gdiPen);
  return S_OK;
}

// Undoes BeginGdiPenMode in reverse. The old pen is selected back before ours is deleted, because
// GDI objects must not be deleted while selected. Steps without a stored value are skipped, so
// DrawThroughGdi may call this after a failed start too.
HRESULT ZDGraphicsContext::EndGdiPenMode() {
  GdiFlush();
  if (m_hdc) {
    if (m_previousRop) SetROP2(m_hdc, m_previousRop);
    if (m_previousPen) SelectObject(m_hdc, m_previousPen);
  }
  if (m_gdiPen) DeleteObject(m_gdiPen);
  m_gdiPen = nullptr;
  m_previousPen = nullptr;
  m_previousRop = 0;
  // Clearing m_hdc lets the next BeginGdiPenMode make a fresh device context over the painter; one
  // that came from the caller is kept.
  if (m_dcOwned) {
    DeleteDC(m_hdc);
    m_hdc = nullptr;
    m_dcOwned = false;
  }
  return S_OK;
}

// Overwrites the caller's points with the transformed ones, which is why DrawPolygon hands over a
// copy. BeginGdiPenMode must have run, since m_hdc is used as it is.
HRESULT ZDGraphicsContext::GdiPolygon(CZDMatrix* matrix, PointF* points, INT count) {
  if (!matrix || !points || count < 1) return E_INVALIDARG;
  matrix->TransformPoints(points, count);
  std::vector<POINT> gdi(static_cast<size_t>(count));
  for (INT i = 0; i < count; ++i) gdi[static_cast<size_t>(i)] = Truncated(ToQPoint(points[i]));
  return Polygon(m_hdc, gdi.data(), count) ? S_OK : E_FAIL;
}

HRESULT ZDGraphicsContext::GdiEllipse(CZDMatrix* matrix, REAL x, REAL y, REAL width, REAL height) {
  if (!matrix) return E_INVALIDARG;
  const QPointF p = Mapped(matrix, x, y);
  // The far corner is added up before its fraction is cut: 10.6 + 5.6 gives 16, where cutting
  // first would give 15.
  return Ellipse(m_hdc, static_cast<int>(p.x()), static_cast<int>(p.y()), static_cast<int>(p.x() + width),
                 static_cast<int>(p.y() + height))
             ? S_OK
             : E_FAIL;
}

HRESULT ZDGraphicsContext::GdiLine(CZDMatrix* matrix, REAL x1, REAL y1, REAL x2, REAL y2) {
  if (!matrix) return E_INVALIDARG;
  const POINT a = Truncated(Mapped(matrix, x1, y1)), b = Truncated(Mapped(matrix, x2, y2));
  MoveToEx(m_hdc, a.x, a.y, nullptr);
  return LineTo(m_hdc, b.x, b.y) ? S_OK : E_FAIL;
}

// The first point only moves the current position, the others draw to it. Points are transformed
// in place one by one, so after a failure the earlier ones are already changed. A count of 0
// succeeds without drawing.
HRESULT ZDGraphicsContext::GdiLines(CZDMatrix* matrix, PointF* points, INT count) {
  if (!matrix || (!points && count > 0)) return E_INVALIDARG;
  for (INT i = 0; i < count; ++i) {
    matrix->TransformPoints(&points[i], 1);
    const POINT p = Truncated(ToQPoint(points[i]));
    const BOOL ok = i == 0 ? MoveToEx(m_hdc, p.x, p.y, nullptr) : LineTo(m_hdc, p.x, p.y);
    if (!ok) return E_FAIL;
  }
  return S_OK;
}

HRESULT ZDGraphicsContext::GdiRectangle(CZDMatrix* matrix, REAL x, REAL y, REAL width, REAL height) {
  if (!matrix) return E_INVALIDARG;
  const QPointF p = Mapped(matrix, x, y);
  return Rectangle(m_hdc, static_cast<int>(p.x()), static_cast<int>(p.y()), static_cast<int>(p.x() + width),
                   static_cast<int>(p.y() + height))
             ? S_OK
             : E_FAIL;
}

// Only remembers the flag for IsGdiPenMode. The drawing methods choose the GDI way by asking the
// pen, not this flag.
HRESULT ZDGraphicsContext::SetGdiPenMode(bool flag) {
  m_modeFlag = flag;
  return S_OK;
}

bool ZDGraphicsContext::IsGdiPenMode() { return m_modeFlag; }

// Wraps one GDI drawing call in the pen mode. The call receives the current world transform, since
// the device context does not apply it. EndGdiPenMode runs whatever the outcome, so pen and device
// context do not leak, and the result is that of the first step that failed.
template <class GdiCall>
HRESULT ZDGraphicsContext::DrawThroughGdi(ZDPen* pen, GdiCall call) {
  CZDMatrix matrix;
  GetTransform(&matrix);
  HRESULT hr = BeginGdiPenMode(pen);
  if (SUCCEEDED(hr)) hr = call(&matrix);
  EndGdiPenMode();
  return hr;
}

// --- pens ---

HRESULT ZDGraphicsContext::StrokeShape(ZDPen* pen, const QPainterPath& path) {
  // Common end of the outline methods. The pen must not be null, which the callers check; a pen
  // whose native part is unusable is recorded as InvalidParameter in the context's status.
  QPainter* p = Painter();
  if (!p) return E_FAIL;
  ZDNativePen* native = pen->GetNativePen();
  if (!native || native->IsNull()) return m_native->Result(InvalidParameter);
  UseVectorSpace(p);
  StrokePath(*p, path, *native);
  return S_OK;
}

HRESULT ZDGraphicsContext::DrawPolygon(ZDPen* pen, const PointF* points, INT count) {
  if (!pen || !points || count < 1) return E_INVALIDARG;
  // The GDI helper transforms its points in place, so the const input is copied first.
  if (pen->IsGdiPen()) {
    std::vector<PointF> copy(points, points + count);
    return DrawThroughGdi(pen, [&](CZDMatrix* m) { return GdiPolygon(m, copy.data(), count); });
  }
  // A single point passes the argument check above but has no outline. It fails through the stored
  // status, as GDI+ reports it, not as a missing argument.
  if (count < 2) return m_native ? m_native->Result(InvalidParameter) : E_FAIL;
  return StrokeShape(pen, PolylinePath(points, count, true));
}

HRESULT ZDGraphicsContext::DrawEllipseRect(ZDPen* pen, const RectF& rect) {
  return DrawEllipse(pen, rect.X, rect.Y, rect.Width, rect.Height);
}

HRESULT ZDGraphicsContext::DrawEllipse(ZDPen* pen, REAL x, REAL y, REAL width, REAL height) {
  if (!pen) return E_INVALIDARG;
  if (pen->IsGdiPen()) return DrawThroughGdi(pen, [&](CZDMatrix* m) { return GdiEllipse(m, x, y, width, height); });
  return StrokeShape(pen, EllipsePath(QRectF(x, y, width, height)));
}

HRESULT ZDGraphicsContext::DrawEllipseI(ZDPen* pen, INT x, INT y, INT width, INT height) {
  return DrawEllipse(pen, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width), static_cast<REAL>(height));
}

HRESULT ZDGraphicsContext::DrawLinePoints(ZDPen* pen, const PointF& p1, const PointF& p2) {
  return DrawLine(pen, p1.X, p1.Y, p2.X, p2.Y);
}

HRESULT ZDGraphicsContext::DrawLineI(ZDPen* pen, INT x1, INT y1, INT x2, INT y2) {
  return DrawLine(pen, static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2), static_cast<REAL>(y2));
}

// All line overloads end here, so the choice between GDI and painter is made in one place.
HRESULT ZDGraphicsContext::DrawLine(ZDPen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
  if (!pen) return E_INVALIDARG;
  if (pen->IsGdiPen()) return DrawThroughGdi(pen, [&](CZDMatrix* m) { return GdiLine(m, x1, y1, x2, y2); });
  QPainterPath path(QPointF(x1, y1));
  path.lineTo(x2, y2);
  return StrokeShape(pen, path);
}

// Tries the quickest way first: the direct rasterizer, then a path reduced to its visible
// segments. Both read the painter's transform, so UseVectorSpace has to come before them.
HRESULT ZDGraphicsContext::DrawLines(ZDPen* pen, const PointF* points, INT count) {
  if (!pen || count < 0) return E_INVALIDARG;
  if (pen->IsGdiPen()) {
    // A null pointer becomes an empty copy, and GdiLines then succeeds without drawing. For other
    // pens the same input is an InvalidParameter.
    std::vector<PointF> copy(points, points + (points ? count : 0));
    return DrawThroughGdi(pen, [&](CZDMatrix* m) { return GdiLines(m, copy.data(), static_cast<INT>(copy.size())); });
  }
  if (!points || count < 2) return m_native ? m_native->Result(InvalidParameter) : E_FAIL;
  QPainter* p = Painter();
  if (!p) return E_FAIL;
  ZDNativePen* native = pen->GetNativePen();
  if (!native || native->IsNull()) return m_native->Result(InvalidParameter);
  UseVectorSpace(p);
  if (DrawnAsRoundStroke(*p, points, count, *native)) return S_OK;
  const QPainterPath path = VisiblePolylinePath(*p, points, count, *native);
  // The path is empty when every segment lies outside the visible area; that is a success, not an
  // error.
  if (!path.isEmpty()) StrokePath(*p, path, *native);
  return S_OK;
}

HRESULT ZDGraphicsContext::DrawRectangleI(ZDPen* pen, INT x, INT y, INT width, INT height) {
  return DrawRectangle(pen, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width), static_cast<REAL>(height));
}

HRESULT ZDGraphicsContext::DrawRectangle(ZDPen* pen, REAL x, REAL y, REAL width, REAL height) {
  if (!pen) return E_INVALIDARG;
  if (pen->IsGdiPen()) return DrawThroughGdi(pen, [&](CZDMatrix* m) { return GdiRectangle(m, x, y, width, height); });
  return StrokeShape(pen, RectPath(QRectF(x, y, width, height)));
}

HRESULT ZDGraphicsContext::DrawRectangleRect(ZDPen* pen, const RectF& rect) {
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
  if (!pen || !(rect.Width > 0) || !(rect.Height > 0)) return E_INVALIDARG;
  return DrawRectangle(pen, rect.X, rect.Y, rect.Width, rect.Height);
}

// Checks the path, then strokes it through the painter; there is no GDI way for paths here,
// whatever the pen.
HRESULT ZDGraphicsContext::DrawPath(ZDPen* pen, ZDGraphicsPath* path) {
  if (!pen || !path) return E_INVALIDARG;
  ZDNativePath* native = path->GetNativePath();
  if (!native || native->IsNull()) return m_native ? m_native->Result(InvalidParameter) : E_FAIL;
  return StrokeShape(pen, native->path);
}

// --- brushes ---

HRESULT ZDGraphicsContext::FillShape(ZDBrush* brush, const QPainterPath& path) {
  // Common end of the fill methods, which only build a path and leave the check of the brush to
  // this one.
  if (!brush) return E_INVALIDARG;
  QPainter* p = Painter();
  if (!p) return E_FAIL;
  ZDNativeBrush* native = brush->GetNativeBrush();
  if (!native || native->IsNull()) return m_native->Result(InvalidParameter);
  UseVectorSpace(p);
  if (native->type == BrushTypeTextureFill && native->wrapMode == WrapModeClamp) {
    // The image once, where the brush transform puts it; nothing around it.
    p->save();
    // The clip is set while the painter still has the shape's transform; the brush transform that
    // follows moves the image and not the clip. The surrounding save and restore take both away
    // again.
    p->setClipPath(path, Qt::IntersectClip);
    p->setTransform(native->transform * p->transform());
    p->drawImage(QPointF(0, 0), native->texture);
    p->restore();
    return S_OK;
  }
  // The brush is made from the combined transform, so UseVectorSpace must already have set it.
  p->fillPath(path, MakeQBrush(*native, p->combinedTransform()));
  return S_OK;
}

HRESULT ZDGraphicsContext::FillEllipseRect(ZDBrush* brush, const RectF& rect) {
  return FillShape(brush, EllipsePath(ToQRect(rect)));
}

HRESULT ZDGraphicsContext::FillEllipse(ZDBrush* brush, REAL x, REAL y, REAL width, REAL height) {
  return FillShape(brush, EllipsePath(QRectF(x, y, width, height)));
}

HRESULT ZDGraphicsContext::FillEllipseI(ZDBrush* brush, INT x, INT y, INT width, INT height) {
  return FillShape(brush, EllipsePath(QRectF(x, y, width, height)));
}

HRESULT ZDGraphicsContext::FillRectangleI(ZDBrush* brush, INT x, INT y, INT width, INT height) {
  return FillShape(brush, RectPath(QRectF(x, y, width, height)));
}

HRESULT ZDGraphicsContext::FillRectangle(ZDBrush* brush, REAL x, REAL y, REAL width, REAL height) {
  return FillShape(brush, RectPath(QRectF(x, y, width, height)));
}

HRESULT ZDGraphicsContext::FillRectangleRect(ZDBrush* brush, const RectF& rect) {
  return FillShape(brush, RectPath(ToQRect(rect)));
}

HRESULT ZDGraphicsContext::FillPolygon(ZDBrush* brush, const PointF* points, INT count, FillMode fillMode) {
  if (!brush || !points || count < 1) return E_INVALIDARG;
  // Fewer than three points enclose no area, and only the two known fill modes are accepted.
  if (count < 3 || (fillMode != FillModeAlternate && fillMode != FillModeWinding))
    return m_native ? m_native->Result(InvalidParameter) : E_FAIL;
  QPainterPath path = PolylinePath(points, count, true);
  // The rule matters where outlines cross: in a five-pointed star drawn in one stroke, the
  // alternate rule leaves the inner pentagon empty and the winding rule fills it.
  path.setFillRule(fillMode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
  return FillShape(brush, path);
}

// Uses the fill rule stored in the path itself, unlike FillPolygon, which is told one.
HRESULT ZDGraphicsContext::FillPath(ZDBrush* brush, ZDGraphicsPath* path) {
  if (!brush || !path) return E_INVALIDARG;
  ZDNativePath* native = path->GetNativePath();
  if (!native || native->IsNull()) return m_native ? m_native->Result(InvalidParameter) : E_FAIL;
  return FillShape(brush, native->path);
}

HRESULT ZDGraphicsContext::FillPie(ZDBrush* brush, const RectF& rect, REAL startAngle, REAL sweepAngle) {
  const QRectF box = ToQRect(rect);
  QPainterPath path(box.center());
  // GDI+ counts angles clockwise and Qt counterclockwise, hence the signs. Start 0 and sweep 90
  // become 0 and -90, which runs from three o'clock down to six o'clock. The path starts at the
  // centre, so arcTo adds the first radius and closeSubpath the second.
  path.arcTo(box, -startAngle, -sweepAngle);
  path.closeSubpath();
  return FillShape(brush, path);
}

// --- images ---

HRESULT ZDGraphicsContext::DrawImageArea(ZDImage* image, const QRectF& destination, const QRectF& source,
                                         ZDImageAttributes* attributes) {
  // Common end of the image methods. Missing arguments return E_INVALIDARG without touching the
  // context's status.
  auto native = image ? image->GetNativeImage() : nullptr;
  if (!native || !m_native || m_native->IsNull() || !m_native->painter) return E_INVALIDARG;
  // A picture that did not load is there but cannot be drawn: a failed call, not a missing argument.
  if (native->IsNull()) return m_native->Result(InvalidParameter);
  QPainter* p = m_native->painter;
  // An empty source or destination is a success that draws nothing, and it must leave here because
  // both sizes are divided by or scaled with below. A negative destination size is let through and
  // mirrors the image.
  if (source.width() <= 0 || source.height() <= 0 || destination.width() == 0 || destination.height() == 0) return S_OK;

  // The whole pixels that cover the source, cut to the image: a source from x = 1.5 to 4.5 takes
  // the pixels from 1 up to 5. Copying only these keeps the later steps small.
  const QRect area = source.toAlignedRect().intersected(native->image.rect());
  if (area.isEmpty()) return S_OK;
  double opacity = 1.0;
  // Premultiplied pixels take the painter's fast path; attributes work on the colours as set.
  const bool premultiply = !attributes && native->image.format() == QImage::Format_ARGB32;
  // When the whole image is wanted, it is converted directly, without an extra copy before.
  QImage part = premultiply ? (area == native->image.rect() ? native->image : native->image.copy(area))
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                            : native->image.copy(area);
  QImage pixels = ApplyImageAttributes(part, attributes ? attributes->GetNativeAttributes() : nullptr, &opacity);
  // The transform below maps the source's pixels onto the destination: a picture drawn for a finer
  // screen (its pixels marked with that ratio) must not be shrunk by the ratio a second time.
  pixels.setDevicePixelRatio(1.0);
  // The source relative to the copied part. In the example above it starts at 0.5; it may also
  // reach beyond the part when the source extends past the image, so that the scale still follows
  // the full source rectangle.
  QRectF from = source.translated(-area.topLeft());
  // Maps the source rectangle onto the destination.
  QTransform place = QTransform::fromTranslate(-from.x(), -from.y()) *
                     QTransform::fromScale(destination.width() / from.width(), destination.height() / from.height()) *
                     QTransform::fromTranslate(destination.x(), destination.y());
  const QTransform device = place * m_native->world * m_native->origin;
  const bool highQuality = m_native->interpolation == InterpolationModeHighQuality ||
                           m_native->interpolation == InterpolationModeHighQualityBicubic ||
                           m_native->interpolation == InterpolationModeHighQualityBilinear;
  // Only for upright, unmirrored placement, where m11 and m22 alone are the scale, and only when a
  // side shrinks below half; there, interpolating between neighbouring pixels would skip some of
  // them.
  if (highQuality && device.type() <= QTransform::TxScale && device.m11() > 0 && device.m22() > 0 &&
      (device.m11() < 0.5 || device.m22() < 0.5)) {
    // Strong reductions average the pixels first, so that they keep their detail.
    const QSize size(std::max(1, static_cast<int>(std::lround(pixels.width() * device.m11()))),
                     std::max(1, static_cast<int>(std::lround(pixels.height() * device.m22()))));
    // The real ratios after rounding, not the wanted scale: 1001 pixels at 0.25 give 250, so sx is
    // 250 / 1001. Using them for the source rectangle keeps the destination exact.
    const double sx = static_cast<double>(size.width()) / pixels.width(), sy = static_cast<double>(size.height()) / pixels.height();
    pixels = pixels.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    from = QRectF(from.x() * sx, from.y() * sy, from.width() * sx, from.height() * sy);
    place = QTransform::fromTranslate(-from.x(), -from.y()) *
            QTransform::fromScale(destination.width() / from.width(), destination.height() / from.height()) *
            QTransform::fromTranslate(destination.x(), destination.y());
  }
  // No half-pixel shift here: image pixels are areas whose edges lie on pixel edges.
  p->setTransform(place * m_native->world * m_native->origin);
  p->setOpacity(opacity);
  p->drawImage(from.topLeft(), pixels, from);
  // Set back at once, because the painter is shared by the other methods; DrawnAsRoundStroke, for
  // one, works only at full opacity.
  p->setOpacity(1.0);
  return S_OK;
}

// Draws the source part at its own size, one image pixel to one world unit, whatever the image's
// resolution. The unit argument is ignored.
HRESULT ZDGraphicsContext::DrawImagePointRect(ZDImage* image, INT x, INT y, INT sourceX, INT sourceY, INT sourceWidth,
                                              INT sourceHeight, Unit) {
  return DrawImageArea(image, QRectF(x, y, sourceWidth, sourceHeight), QRectF(sourceX, sourceY, sourceWidth, sourceHeight),
                       nullptr);
}

HRESULT ZDGraphicsContext::DrawImageAtI(ZDImage* image, INT x, INT y) {
  return DrawImageAt(image, static_cast<REAL>(x), static_cast<REAL>(y));
}

HRESULT ZDGraphicsContext::DrawImageAt(ZDImage* image, REAL x, REAL y) {
  auto native = image ? image->GetNativeImage() : nullptr;
  // Passes the bad image on so that DrawImageArea alone decides between a missing argument and a
  // picture that did not load; it returns before it looks at the empty rectangles.
  if (!native || native->IsNull()) return DrawImageArea(image, QRectF(), QRectF(), nullptr);
  const QImage& pixels = native->image;
  const double dpiX = DotsPerInch(pixels.dotsPerMeterX()), dpiY = DotsPerInch(pixels.dotsPerMeterY());
  // The natural size at 96 units to the inch: 300 pixels at 150 dots per inch cover 192 units. An
  // image without a resolution is drawn one pixel to a unit.
  const double w = pixels.width() * (dpiX > 0 ? 96.0 / dpiX : 1.0),
               h = pixels.height() * (dpiY > 0 ? 96.0 / dpiY : 1.0);
  return DrawImageArea(image, QRectF(x, y, w, h), QRectF(pixels.rect()), nullptr);
}

HRESULT ZDGraphicsContext::DrawImageRect(ZDImage* image, REAL x, REAL y, REAL width, REAL height) {
  auto native = image ? image->GetNativeImage() : nullptr;
  if (!native || native->IsNull()) return DrawImageArea(image, QRectF(), QRectF(), nullptr);
  return DrawImageArea(image, QRectF(x, y, width, height), QRectF(native->image.rect()), nullptr);
}

HRESULT ZDGraphicsContext::DrawImageRectI(ZDImage* image, INT x, INT y, INT width, INT height) {
  return DrawImageRect(image, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width), static_cast<REAL>(height));
}

HRESULT ZDGraphicsContext::DrawImageRectF(ZDImage* image, const RectF& rect) {
  return DrawImageRect(image, rect.X, rect.Y, rect.Width, rect.Height);
}

HRESULT ZDGraphicsContext::DrawImageRectRectI(ZDImage* image, RectF destination, INT sourceX, INT sourceY, INT sourceWidth,
                                              INT sourceHeight, Unit, ZDImageAttributes* attributes) {
  // Cuts the destination to whole units, position and size each on its own: x = 10.9 with width
  // 20.9 becomes 10 and 20. DrawImageRectRect keeps the fractions.
  const QRectF to(static_cast<INT>(destination.X), static_cast<INT>(destination.Y), static_cast<INT>(destination.Width),
                  static_cast<INT>(destination.Height));
  return DrawImageArea(image, to, QRectF(sourceX, sourceY, sourceWidth, sourceHeight), attributes);
}

HRESULT ZDGraphicsContext::DrawImageRectRect(ZDImage* image, const RectF& destination, REAL sourceX, REAL sourceY,
                                             REAL sourceWidth, REAL sourceHeight, Unit, ZDImageAttributes* attributes) {
  return DrawImageArea(image, ToQRect(destination), QRectF(sourceX, sourceY, sourceWidth, sourceHeight), attributes);
}

// --- world transform ---

HRESULT ZDGraphicsContext::ChangeWorld(const QTransform& world) {
  // A world transform without an inverse is refused and the old one stays, since
  // GetVisibleClipBounds needs the inverse. ScaleTransform(0, 1) fails in this way. Callers must
  // have checked m_native.
  if (!world.isInvertible()) return m_native->Result(InvalidParameter);
  m_native->world = world;
  return S_OK;
}

HRESULT ZDGraphicsContext::GetTransform(CZDMatrix* matrix) {
  if (!m_native) return E_FAIL;
  if (!matrix) return E_INVALIDARG;
  if (m_native->IsNull()) return m_native->Result(InvalidParameter);
  // Hands out the world transform alone, without origin or pixel shift, so that it can go back
  // through SetTransform unchanged.
  matrix->GetNativeMatrix()->m = m_native->world;
  return S_OK;
}

HRESULT ZDGraphicsContext::MultiplyTransform(CZDMatrix* matrix) {
  if (!m_native) return E_FAIL;
  if (!matrix) return E_INVALIDARG;
  if (m_native->IsNull() || matrix->GetNativeMatrix()->IsNull()) return m_native->Result(InvalidParameter);
  // The new matrix is the left factor, so it acts on points first, as in the translate and scale
  // methods.
  return ChangeWorld(matrix->GetNativeMatrix()->m * m_native->world);
}

HRESULT ZDGraphicsContext::SetTransform(CZDMatrix* matrix) {
  if (!m_native) return E_FAIL;
  if (!matrix || !matrix->GetNativeMatrix() || matrix->GetNativeMatrix()->IsNull()) return E_INVALIDARG;
  if (m_native->IsNull()) return m_native->Result(InvalidParameter);
  return ChangeWorld(matrix->GetNativeMatrix()->m);
}

HRESULT ZDGraphicsContext::TranslateTransform(REAL dx, REAL dy) {
  if (!m_native) return E_FAIL;
  if (m_native->IsNull()) return m_native->Result(InvalidParameter);
  return ChangeWorld(QTransform::fromTranslate(dx, dy) * m_native->world);
}

HRESULT ZDGraphicsContext::ScaleTransform(REAL sx, REAL sy) {
  if (!m_native) return E_FAIL;
  if (m_native->IsNull()) return m_native->Result(InvalidParameter);
  // With a world that translates by 10, scaling by 2 takes x = 3 to 6 and then to 16; the other
  // order would give 26.
  return ChangeWorld(QTransform::fromScale(sx, sy) * m_native->world);
}

HRESULT ZDGraphicsContext::ResetTransform() {
  if (!m_native) return E_FAIL;
  if (m_native->IsNull()) return m_native->Result(InvalidParameter);
  // The identity can be inverted, so no check is needed. The origin stays, and drawing still
  // starts where the lender's painter did.
  m_native->world.reset();
  return S_OK;
}

// --- quality ---

HRESULT ZDGraphicsContext::SetSmoothingMode(SmoothingMode mode) {
  if (!m_native) return E_FAIL;
  if (m_native->IsNull() || !ValidSmoothing(mode)) return m_native->Result(InvalidParameter);
  m_native->smoothing = mode;
  ApplyQuality();
  return S_OK;
}

// The invalid mode serves as the error value, as there is no HRESULT to return; the reason goes
// into the stored status.
SmoothingMode ZDGraphicsContext::GetSmoothingMode() {
  if (!m_native) return SmoothingModeInvalid;
  if (m_native->IsNull()) {
    m_native->Keep(InvalidParameter);
    return SmoothingModeInvalid;
  }
  return m_native->smoothing;
}

// The upper bound is the last mode of the enumeration; the invalid mode, -1, falls below the lower
// one.
HRESULT ZDGraphicsContext::SetInterpolationMode(InterpolationMode mode) {
  if (!m_native) return E_FAIL;
  if (m_native->IsNull() || mode < InterpolationModeDefault || mode > InterpolationModeHighQualityBicubic)
    return m_native->Result(InvalidParameter);
  m_native->interpolation = mode;
  ApplyQuality();
  return S_OK;
}

TextRenderingHint ZDGraphicsContext::GetTextRenderingHint() {
  if (!m_native) return TextRenderingHintSystemDefault;
  if (m_native->IsNull()) {
    m_native->Keep(InvalidParameter);
    return TextRenderingHintSystemDefault;
  }
  return m_native->textHint;
}

HRESULT ZDGraphicsContext::SetTextRenderingHint(TextRenderingHint hint) {
  if (!m_native) return E_FAIL;
  if (m_native->IsNull() || hint < TextRenderingHintSystemDefault || hint > TextRenderingHintClearTypeGridFit)
    return m_native->Result(InvalidParameter);
  m_native->textHint = hint;
  ApplyQuality();
  return S_OK;
}

// --- text ---

HRESULT ZDGraphicsContext::MeasureCharacterRanges(LPCWSTR text, INT length, ZDFont* font, const RectF& layout,
                                                  ZDStringFormat* format, INT regionCount, ZDRegion* regions) {
  if (!m_native || m_native->IsNull() || !font || !format || !regions) return E_INVALIDARG;
  if (regionCount < 1 || !regions[0].GetNativeRegion()) return E_FAIL;
  ZDNativeFont* nativeFont = font->GetNativeFont();
  ZDNativeStringFormat* nativeFormat = format->GetNativeFormat();
  // The caller must supply at least one region for each range of the format, because the loop
  // below indexes the regions by range.
  if (!text || nativeFont->IsNull() || nativeFormat->IsNull() ||
      regionCount < static_cast<INT>(nativeFormat->ranges.size()))
    return m_native->Result(InvalidParameter);
  // Uses the same layout routine and antialiasing choice as DrawText, so that the measured areas
  // match the drawn text.
  const LaidOutText laid = LayOutText(TextOf(text, length), *nativeFont, ToQRect(layout), nativeFormat,
                                      TextAntialiased(m_native->textHint));
  for (size_t r = 0; r < nativeFormat->ranges.size(); ++r) {
    const CharacterRange range = nativeFormat->ranges[r];
    QPainterPath area;
    for (int i = 0; i < laid.visibleLines; ++i) {
      const QTextLine line = laid.layout->lineAt(i);
      // The part of the range on this line: a range of 10 characters from 5 and a line of 4 from 8
      // meet in 8 up to 12. Lines outside the range give from >= to and add nothing.
      const int from = std::max(range.First, line.textStart());
      const int to = std::min(range.First + range.Length, line.textStart() + line.textLength());
      if (from >= to) continue;
      const double x1 = line.cursorToX(from), x2 = line.cursorToX(to);
      // In right-to-left text the later cursor position lies to the left, hence the minimum and
      // the absolute width.
      area.addRect(QRectF(std::min(x1, x2), line.position().y(), std::abs(x2 - x1), line.height()));
    }
    ZDNativeRegion* region = regions[r].GetNativeRegion();
    // Replaces what the region held, in layout coordinates without the world transform. A range
    // with no visible characters leaves it empty.
    if (region) region->path = area.simplified();
  }
  return S_OK;
}

// Serves both measuring methods. The format may be null here; the box is written only on success.
HRESULT ZDGraphicsContext::Measure(LPCWSTR text, INT length, ZDFont* font, const PointF& origin, ZDStringFormat* format,
                                   RectF* box) {
  if (!m_native || m_native->IsNull() || !font) return E_INVALIDARG;
  ZDNativeFont* nativeFont = font->GetNativeFont();
  ZDNativeStringFormat* nativeFormat = format ? format->GetNativeFormat() : nullptr;
  if (!text || !box || nativeFont->IsNull() || (nativeFormat && nativeFormat->IsNull()))
    return m_native->Result(InvalidParameter);
  const LaidOutText laid = LayOutText(TextOf(text, length), *nativeFont, QRectF(ToQPoint(origin), QSizeF(0, 0)),
                                      nativeFormat, TextAntialiased(m_native->textHint));
  *box = ToRectF(laid.bounds);
  return S_OK;
}

HRESULT ZDGraphicsContext::MeasureString(LPCWSTR text, INT length, ZDFont* font, const PointF& origin, RectF* box) {
  return Measure(text, length, font, origin, nullptr, box);
}

HRESULT ZDGraphicsContext::MeasureStringWithFormat(LPCWSTR text, INT length, ZDFont* font, const PointF& origin,
                                                   ZDStringFormat* format, RectF* box) {
  // A format is required by this method, so its absence is caught before Measure, which would
  // accept it.
  if (!format) return E_INVALIDARG;
  return Measure(text, length, font, origin, format, box);
}

// Font and brush must not be null; the callers check them. The format may be.
HRESULT ZDGraphicsContext::DrawText(LPCWSTR text, INT length, ZDFont* font, const QRectF& layout, ZDStringFormat* format,
                                    ZDBrush* brush) {
  if (!m_native || m_native->IsNull() || !m_native->painter) return E_INVALIDARG;
  ZDNativeFont* nativeFont = font->GetNativeFont();
  ZDNativeStringFormat* nativeFormat = format ? format->GetNativeFormat() : nullptr;
  ZDNativeBrush* nativeBrush = brush->GetNativeBrush();
  if (!text || nativeFont->IsNull() || (nativeFormat && nativeFormat->IsNull()) || !nativeBrush || nativeBrush->IsNull())
    return m_native->Result(InvalidParameter);
  QPainter* p = m_native->painter;
  const LaidOutText laid = LayOutText(TextOf(text, length), *nativeFont, layout, nativeFormat,
                                      TextAntialiased(m_native->textHint));
  // Set before the brush is made, because MakeQBrush takes the combined transform, and before
  // save, so that restore removes only the clip and the pen.
  UseEdgeSpace(p);
  p->save();
  if (!laid.clip.isEmpty()) p->setClipRect(laid.clip, Qt::IntersectClip);
  // Text layouts are painted with the painter's pen, so the brush travels inside a pen.
  p->setPen(QPen(MakeQBrush(*nativeBrush, p->combinedTransform()), 0));
  for (int i = 0; i < laid.visibleLines; ++i) laid.layout->lineAt(i).draw(p, QPointF(0, 0));
  p->restore();
  return S_OK;
}

HRESULT ZDGraphicsContext::DrawStringInRect(LPCWSTR text, INT length, ZDFont* font, const RectF& layout,
                                            ZDStringFormat* format, ZDBrush* brush) {
  // Missing or empty text is a success even without font or brush, so this test must stay before
  // the argument check.
  if (!text || text[0] == 0) return S_OK;
  if (!font || !format || !brush) return E_INVALIDARG;
  return DrawText(text, length, font, ToQRect(layout), format, brush);
}

HRESULT ZDGraphicsContext::DrawStringAt(LPCWSTR text, INT length, ZDFont* font, const PointF& origin, ZDBrush* brush) {
  if (!font || !brush) return E_INVALIDARG;
  return DrawText(text, length, font, QRectF(ToQPoint(origin), QSizeF(0, 0)), nullptr, brush);
}

HRESULT ZDGraphicsContext::DrawStringAtWithFormat(LPCWSTR text, INT length, ZDFont* font, const PointF& origin,
                                                  ZDStringFormat* format, ZDBrush* brush) {
  if (!font || !format || !brush) return E_INVALIDARG;
  return DrawText(text, length, font, QRectF(ToQPoint(origin), QSizeF(0, 0)), format, brush);
}

// --- device context, clipping, dot, state ---

HDC ZDGraphicsContext::GetHDC() {
  // Gives the context's own device context if there is one, otherwise a new one over the painter
  // in origin space, where the world transform does not apply. Give the result to ReleaseHDC in
  // either case.
  if (!m_native) return nullptr;
  if (m_hdc) return m_hdc;
  QPainter* p = Painter();
  if (!p) return nullptr;
  p->setTransform(m_native->origin);
  return platform::CreatePainterDC(p, m_native->size);
}

HRESULT ZDGraphicsContext::ReleaseHDC(HDC hdc) {
  if (!m_native) return E_FAIL;
  // While m_hdc is set, GetHDC hands out that one, which must not be deleted here.
  if (m_hdc) return S_OK;
  if (hdc) DeleteDC(hdc);
  return S_OK;
}

HRESULT ZDGraphicsContext::GetVisibleClipBounds(RectF* bounds) {
  if (!bounds || !m_native) return E_INVALIDARG;
  QPainter* p = Painter();
  if (!p) return E_FAIL;
  p->setTransform(m_native->origin);
  // With the origin set, the clip's bounds come out in the same device units as the size. The
  // inverse world then takes them to world units: 800 x 600 at zoom 2 gives 400 x 300, and under a
  // rotation the bounding box.
  QRectF visible(QPointF(0, 0), QSizeF(m_native->size));
  if (p->hasClipping()) visible = visible.intersected(p->clipBoundingRect());
  *bounds = ToRectF(m_native->world.inverted().mapRect(visible));
  return S_OK;
}

HRESULT ZDGraphicsContext::SetClipRectCombine(const RectF& rect, CombineMode mode) {
  if (!m_native) return E_FAIL;
  QPainter* p = Painter();
  if (!p) return E_FAIL;
  if (mode < CombineModeReplace || mode > CombineModeComplement) return m_native->Result(InvalidParameter);
  UseEdgeSpace(p);
  if (mode == CombineModeReplace || mode == CombineModeIntersect) {
    // Without a clip everything is visible, so intersecting amounts to replacing.
    p->setClipRect(ToQRect(rect), mode == CombineModeReplace || !p->hasClipping() ? Qt::ReplaceClip : Qt::IntersectClip);
    return S_OK;
  }
  // The other combinations work on the areas in device pixels.
  const QPainterPath added = (m_native->world).map(RectPath(ToQRect(rect)));
  // Qt reports and accepts clip paths in the current transform's units, so the world is taken off
  // before the old clip is read and the new one set; added already has it applied.
  p->setTransform(m_native->origin);
  const QPainterPath current = p->hasClipping() ? p->clipPath() : RectPath(InfiniteRect());
  QPainterPath combined;
  // With a current clip from 0 to 10 and an added one from 5 to 15, exclusive or leaves 0 to 5 and
  // 10 to 15, exclusion 0 to 5, and the complement, which is the default case, 10 to 15.
  switch (mode) {
    case CombineModeUnion: combined = current.united(added); break;
    case CombineModeXor: combined = current.subtracted(added).united(added.subtracted(current)); break;
    case CombineModeExclude: combined = current.subtracted(added); break;
    default: combined = added.subtracted(current); break;
  }
  p->setClipPath(combined, Qt::ReplaceClip);
  return S_OK;
}

HRESULT ZDGraphicsContext::SetClipRect(const RectF& rect) { return SetClipRectCombine(rect, CombineModeReplace); }

HRESULT ZDGraphicsContext::ResetClip() {
  if (!m_native) return E_FAIL;
  QPainter* p = Painter();
  if (!p) return E_FAIL;
  p->setClipping(false);
  return S_OK;
}

// Draws a filled circle that darkens what lies below it, as the GDI pen mode does, but with its
// own brush and pen, so BeginGdiPenMode is not needed.
HRESULT ZDGraphicsContext::FillGdiDot(ZDPen* pen, REAL x, REAL y, REAL width, REAL height) {
  if (!pen) return E_INVALIDARG;
  CZDMatrix matrix;
  GetTransform(&matrix);
  const COLORREF color = ToColorRef(PenColor(pen));
  // The smaller side decides, so the dot is round even in an oblong box; it sits at the box's x
  // and y.
  const REAL s = std::min(width, height);
  const QPointF p1 = Mapped(&matrix, x, y), p2 = Mapped(&matrix, x + s, y + s), c = Mapped(&matrix, x + s / 2, y + s / 2);
  // The divisor is twice the square root of 2. The diagonal is the side times that root, so the
  // quotient is half the side, also after rotation: a 10 unit dot at zoom 2 has corners 28.28
  // apart and a radius of 10.
  const double r = std::hypot(p2.x() - p1.x(), p2.y() - p1.y()) / 2.8284271247461900975;
  GdiFlush();
  HDC hdc = m_hdc;
  // Tells whether the device context was fetched just for this dot and has to be given back.
  const bool obtained = !hdc;
  if (obtained) hdc = GetHDC();
  if (!hdc) return S_OK;
  SetGraphicsMode(hdc, GM_ADVANCED);
  const int previousRop = SetROP2(hdc, R2_MASKPEN);
  HBRUSH brush = CreateSolidBrush(color);
  HPEN gdiPen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ previousBrush = SelectObject(hdc, brush);
  HGDIOBJ previousPen = SelectObject(hdc, gdiPen);
  Ellipse(hdc, static_cast<int>(c.x() - r), static_cast<int>(c.y() - r), static_cast<int>(c.x() + r),
          static_cast<int>(c.y() + r));
  // Brush and pen must be out of the device context before they are deleted.
  SelectObject(hdc, previousBrush);
  SelectObject(hdc, previousPen);
  SetROP2(hdc, previousRop);
  DeleteObject(brush);
  DeleteObject(gdiPen);
  GdiFlush();
  if (obtained) ReleaseHDC(hdc);
  return S_OK;
}

HRESULT ZDGraphicsContext::Save() {
  if (!m_native) return E_FAIL;
  QPainter* p = Painter();
  if (!p) return S_OK;
  // The clip is read in device units, so that Restore brings back the same area even if the world
  // transform has changed since.
  p->setTransform(m_native->origin);
  ZDNativeGraphics::SavedState state{m_native->nextState++, m_native->world, p->hasClipping(),
                                     p->hasClipping() ? p->clipPath() : QPainterPath(), m_native->smoothing,
                                     m_native->interpolation, m_native->textHint};
  // Only the newest id is remembered, so Restore always aims at the latest Save; earlier states
  // are not reached by restoring again.
  m_savedState = state.id;
  m_native->states.push_back(std::move(state));
  return S_OK;
}

// Goes back to the latest saved state. After one Save, two calls of Restore lead to the same
// state. Finding no state is recorded as InvalidParameter, yet the call returns S_OK.
HRESULT ZDGraphicsContext::Restore() {
  if (!m_native) return E_FAIL;
  QPainter* p = Painter();
  if (!p) return S_OK;
  auto& states = m_native->states;
  auto it = std::find_if(states.begin(), states.end(), [&](const auto& s) { return s.id == m_savedState; });
  if (it == states.end()) {
    m_native->Keep(InvalidParameter);
    return S_OK;
  }
  m_native->world = it->world;
  m_native->smoothing = it->smoothing;
  m_native->interpolation = it->interpolation;
  m_native->textHint = it->textHint;
  // The stored clip is in device units, so the painter must be in origin space before it is set.
  p->setTransform(m_native->origin);
  if (it->clipping)
    p->setClipPath(it->clip, Qt::ReplaceClip);
  else
    p->setClipping(false);
  // The state stays for further restores until the next Save; states saved after it are gone.
  states.erase(std::next(it), states.end());
  // The painter's hints still show the settings from before the restore until this call.
  ApplyQuality();
  return S_OK;
}

// --- the layer as a whole ---

HRESULT InitGdiplus(ULONG_PTR* token) {
  if (!token) return E_INVALIDARG;
  // A QCoreApplication alone is not enough: Qt's fonts and screen drawing need the GUI application
  // object, which must exist before this call.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return E_FAIL;
  *token = ++g_tokens;
  return S_OK;
}

// Initialization allocates nothing, so there is nothing to release and the token is ignored.
HRESULT ShutdownGdiplus(ULONG_PTR) { return S_OK; }

// Keeps the world transform for the length of a scope and puts it back at its end. Clip and
// quality are not covered. The context is only pointed to and must outlive this object; a null one
// is allowed.
CSaveTransform::CSaveTransform(ZDGraphicsContext* context) : m_context(context), m_matrix(std::make_unique<CZDMatrix>()) {
  if (m_context) m_context->GetTransform(m_matrix.get());
}

CSaveTransform::~CSaveTransform() {
  if (m_context) m_context->SetTransform(m_matrix.get());
}
