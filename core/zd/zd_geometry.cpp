/*
 * Wraps Qt's transforms, painter paths and image pixels in matrix, path, region and
 * image-attribute classes with GDI+ conventions. Each wrapper except the colour matrix owns a
 * native object that can be marked null, and operations on a null one are refused with
 * InvalidParameter. A ZDGraphicsPath feeds a ZDRegion, which keeps its own copy of the outline. A
 * ZDColorMatrix feeds ZDImageAttributes, whose native form ApplyImageAttributes turns into changed
 * pixels or into a plain opacity.
 */
#include "core/zd/zd_geometry.h"

#include <algorithm>
#include <cmath>

#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "core/zd/zd_internal.h"

using namespace Gdiplus;
using namespace zd_internal;

namespace zd_internal {

// A finite square from -4194304 to 4194304 on both axes that counts as the whole plane, so that
// path operations can work on it like on other shapes.
QRectF InfiniteRect() { return QRectF(-4194304.0, -4194304.0, 8388608.0, 8388608.0); }

// The result has two parts: the caller has to draw the returned image at the returned opacity. The
// opacity differs from 1 only when the image comes back unchanged.
QImage ApplyImageAttributes(const QImage& image, const ZDNativeImageAttributes* attributes, double* opacity) {
  *opacity = 1.0;
  if (!attributes || attributes->IsNull() || (!attributes->colorKey && !attributes->colorMatrix)) return image;
  const auto& m = attributes->matrix;
  if (!attributes->colorKey) {
    // Only alpha scaled: the painter's opacity does it without touching the pixels.
    bool alphaOnly = true;
    // In a 5 x 5 matrix stored row by row the diagonal lies at the multiples of 6. Entry 18 (row
    // 3, column 3) scales alpha by alpha and is the only one allowed to differ from identity here.
    for (int i = 0; i < 25; ++i) {
      if (i == 18) continue;
      const float identity = (i % 6 == 0) ? 1.0f : 0.0f;
      if (m[static_cast<size_t>(i)] != identity) alphaOnly = false;
    }
    // A factor outside 0 to 1 cannot be an opacity, so it goes through the pixels, where the
    // results are clamped.
    if (alphaOnly && m[18] >= 0.0f && m[18] <= 1.0f) {
      *opacity = m[18];
      return image;
    }
  }
  // This layout lets the rows be read as QRgb with colours not multiplied by alpha, which both the
  // key and the matrix need. The caller's image is not changed.
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb lo = attributes->keyLow, hi = attributes->keyHigh;
  for (int y = 0; y < out.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      QRgb c = line[x];
      // The key is tested on the original colour, before the matrix, with both limits included and
      // alpha ignored. A match becomes fully transparent and skips the matrix.
      if (attributes->colorKey && qRed(c) >= qRed(lo) && qRed(c) <= qRed(hi) && qGreen(c) >= qGreen(lo) &&
          qGreen(c) <= qGreen(hi) && qBlue(c) >= qBlue(lo) && qBlue(c) <= qBlue(hi)) {
        line[x] = 0;
        continue;
      }
      if (attributes->colorMatrix) {
        const float in[4] = {qRed(c) / 255.0f, qGreen(c) / 255.0f, qBlue(c) / 255.0f, qAlpha(c) / 255.0f};
        int outc[4];
        for (int j = 0; j < 4; ++j) {
          // Row 4 of the matrix holds constants that are added; entry i * 5 + j says how much of
          // input channel i goes into output j. Red 100 with m[0] = 0.5, m[20] = 0.2 and no other
          // share gives 50 + 51 = 101.
          float v = m[static_cast<size_t>(20 + j)];
          for (int i = 0; i < 4; ++i) v += in[i] * m[static_cast<size_t>(i * 5 + j)];
          outc[j] = std::clamp(static_cast<int>(std::lround(v * 255.0f)), 0, 255);
        }
        line[x] = qRgba(outc[0], outc[1], outc[2], outc[3]);
      }
    }
  }
  return out;
}

}  // namespace zd_internal

// --- CZDMatrix ---

CZDMatrix::CZDMatrix() : m_native(std::make_shared<ZDNativeMatrix>()) {}

CZDMatrix::CZDMatrix(const REAL e[6]) : m_native(std::make_shared<ZDNativeMatrix>()) {
  if (!e)
    m_native->MakeNull(InvalidParameter);
  else
    m_native->m = QTransform(e[0], e[1], e[2], e[3], e[4], e[5]);
}

// The native matrix is copied, not shared, so changing one object leaves the other as it was.
CZDMatrix::CZDMatrix(const CZDMatrix& other) : m_native(std::make_shared<ZDNativeMatrix>(*other.m_native)) {}

CZDMatrix& CZDMatrix::operator=(const CZDMatrix& other) {
  // A new native matrix replaces the old one instead of being written into it, so another holder
  // of the old pointer keeps its values.
  if (this != &other) m_native = std::make_shared<ZDNativeMatrix>(*other.m_native);
  return *this;
}

CZDMatrix::~CZDMatrix() = default;

HRESULT CZDMatrix::RotateAt(REAL angle, const PointF& centre) {
  if (m_native->IsNull()) return m_native->Result(InvalidParameter);
  // QTransform puts each new step in front of the existing ones, so the three calls act on a point
  // from last to first: move the centre to the origin, turn, move back. Starting from identity, 90
  // degrees about (10, 10) takes (20, 10) to (10, 20).
  m_native->m.translate(centre.X, centre.Y);
  m_native->m.rotate(angle);
  m_native->m.translate(-centre.X, -centre.Y);
  return S_OK;
}

HRESULT CZDMatrix::Scale(REAL sx, REAL sy) {
  if (m_native->IsNull()) return m_native->Result(InvalidParameter);
  // The scale acts on points before what the matrix already does: after Translate(10, 0), Scale(2,
  // 2) takes x = 5 to 20.
  m_native->m.scale(sx, sy);
  return S_OK;
}

HRESULT CZDMatrix::GetElements(REAL e[6]) {
  if (m_native->IsNull() || !e) return m_native->Result(InvalidParameter);
  const QTransform& t = m_native->m;
  const qreal v[6] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
  for (int i = 0; i < 6; ++i) e[i] = static_cast<REAL>(v[i]);
  return S_OK;
}

// Replaces the points in place. A count of zero is refused as invalid, not treated as nothing to
// do.
HRESULT CZDMatrix::TransformPoints(PointF* points, INT count) {
  if (m_native->IsNull() || !points || count <= 0) return m_native->Result(InvalidParameter);
  for (INT i = 0; i < count; ++i) {
    const QPointF p = m_native->m.map(QPointF(points[i].X, points[i].Y));
    points[i] = PointF(static_cast<REAL>(p.x()), static_cast<REAL>(p.y()));
  }
  return S_OK;
}

HRESULT CZDMatrix::Translate(REAL dx, REAL dy) {
  if (m_native->IsNull()) return m_native->Result(InvalidParameter);
  m_native->m.translate(dx, dy);
  return S_OK;
}

// Returns a valid matrix to identity; a null matrix stays null.
HRESULT CZDMatrix::Reset() {
  if (m_native->IsNull()) return m_native->Result(InvalidParameter);
  m_native->m.reset();
  return S_OK;
}

// --- ZDGraphicsPath ---

ZDGraphicsPath::ZDGraphicsPath() : m_native(std::make_unique<ZDNativePath>()) {
  m_native->path.setFillRule(Qt::OddEvenFill);
}

// Takes ownership of the native path, such as one handed out by Clone.
ZDGraphicsPath::ZDGraphicsPath(ZDNativePath* native) : m_native(native) {}

ZDGraphicsPath::~ZDGraphicsPath() = default;

HRESULT ZDGraphicsPath::AddPolygon(const PointF* points, INT count) {
  if (!points || count < 0 || !m_native) return E_INVALIDARG;
  if (m_native->IsNull() || count < 3) return m_native->Result(InvalidParameter);
  QPolygonF polygon;
  polygon.reserve(count);
  for (INT i = 0; i < count; ++i) polygon << ToQPoint(points[i]);
  m_native->path.addPolygon(polygon);
  // Closing the polygon and clearing figureOpen make the next line or arc start a figure of its
  // own.
  m_native->path.closeSubpath();
  m_native->figureOpen = false;
  return S_OK;
}

HRESULT ZDGraphicsPath::AddRectangle(const RectF& rect) {
  if (m_native->IsNull()) return m_native->Result(InvalidParameter);
  m_native->path.addRect(ToQRect(rect));
  m_native->figureOpen = false;
  return S_OK;
}

HRESULT ZDGraphicsPath::AddEllipse(REAL x, REAL y, REAL width, REAL height) {
  if (m_native->IsNull()) return m_native->Result(InvalidParameter);
  m_native->path.addEllipse(QRectF(x, y, width, height));
  m_native->figureOpen = false;
  return S_OK;
}

HRESULT ZDGraphicsPath::AddArcI(INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle) {
  if (m_native->IsNull() || width <= 0 || height <= 0) return m_native->Result(InvalidParameter);
  const QRectF box(x, y, width, height);
  // Angles run clockwise on the screen; Qt's run counter-clockwise.
  if (!m_native->figureOpen) m_native->path.arcMoveTo(box, -startAngle);
  // With a figure open, arcTo first joins its end to the start of the arc by a straight line;
  // without one, the arcMoveTo above avoids that line. A start of 0 and a sweep of 90 run from the
  // rightmost point of the box down to the lowest.
  m_native->path.arcTo(box, -startAngle, -sweepAngle);
  m_native->figureOpen = true;
  return S_OK;
}

HRESULT ZDGraphicsPath::AddLineI(INT x1, INT y1, INT x2, INT y2) {
  return AddLine(static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2), static_cast<REAL>(y2));
}

HRESULT ZDGraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2) {
  if (m_native->IsNull()) return m_native->Result(InvalidParameter);
  // In an open figure this line joins the previous end to the new start, so AddLine calls that
  // share end points form one connected outline.
  if (m_native->figureOpen)
    m_native->path.lineTo(x1, y1);
  else
    m_native->path.moveTo(x1, y1);
  m_native->path.lineTo(x2, y2);
  m_native->figureOpen = true;
  return S_OK;
}

HRESULT ZDGraphicsPath::Reset() {
  if (m_native->IsNull()) return m_native->Result(InvalidParameter);
  m_native->path = QPainterPath();
  m_native->path.setFillRule(Qt::OddEvenFill);
  m_native->figureOpen = false;
  return S_OK;
}

// The caller owns the copy, whereas GetNativePath only lends the path's own object.
ZDNativePath* ZDGraphicsPath::Clone() { return m_native ? new ZDNativePath(*m_native) : nullptr; }

ZDNativePath* ZDGraphicsPath::GetNativePath() { return m_native.get(); }

// --- ZDRegion ---

namespace {
QPainterPath RectPath(const QRectF& rect) {
  QPainterPath path;
  path.addRect(rect);
  return path;
}
}  // namespace

ZDRegion::ZDRegion() : m_native(std::make_unique<ZDNativeRegion>()) { m_native->path = RectPath(InfiniteRect()); }

ZDRegion::ZDRegion(const RectF& rect) : m_native(std::make_unique<ZDNativeRegion>()) {
  m_native->path = RectPath(ToQRect(rect));
}

ZDRegion::ZDRegion(const ZDRegion& other) : m_native(std::make_unique<ZDNativeRegion>(*other.m_native)) {}

// The region begins as the whole plane and stays so when the path is null, because SetPath then
// returns before changing it.
ZDRegion::ZDRegion(ZDGraphicsPath* path) : ZDRegion() { SetPath(path); }

ZDRegion::~ZDRegion() = default;

// The context is only checked for being usable; the bounds are in the path's own coordinates, with
// no transform of the context applied.
HRESULT ZDRegion::GetBounds(RectF* bounds, ZDGraphicsContext* context) {
  auto graphics = context ? context->GetNativeGraphics() : nullptr;
  if (m_native->IsNull() || !bounds || !graphics || graphics->IsNull()) return m_native->Result(InvalidParameter);
  *bounds = ToRectF(m_native->path.boundingRect());
  return S_OK;
}

HRESULT ZDRegion::SetPath(ZDGraphicsPath* path) {
  if (!path) return E_INVALIDARG;
  // A fresh native region is made first, so this also works on a region that was null. A path
  // without a valid native object makes the region null, although the call still returns S_OK.
  m_native = std::make_unique<ZDNativeRegion>();
  ZDNativePath* native = path->GetNativePath();
  if (!native || native->IsNull())
    m_native->MakeNull(InvalidParameter);
  else
    m_native->path = native->path;
  return S_OK;
}

HRESULT ZDRegion::SetEmpty() {
  if (m_native->IsNull()) return m_native->Result(InvalidParameter);
  m_native->path = QPainterPath();
  return S_OK;
}

// False can also mean that the question could not be answered, for lack of a valid region or
// context; the status is then kept in the native region.
bool ZDRegion::IsEmpty(ZDGraphicsContext* context) {
  auto graphics = context ? context->GetNativeGraphics() : nullptr;
  if (m_native->IsNull() || !graphics || graphics->IsNull()) {
    m_native->Keep(InvalidParameter);
    return false;
  }
  // The bounds catch shapes that have elements but no extent, such as a rectangle of width 0.
  return m_native->path.isEmpty() || m_native->path.boundingRect().isEmpty();
}

bool ZDRegion::IsVisiblePoint(const PointF& point) {
  if (m_native->IsNull()) {
    m_native->Keep(InvalidParameter);
    return false;
  }
  return m_native->path.contains(ToQPoint(point));
}

HRESULT ZDRegion::ComplementWithPath(ZDGraphicsPath* path) {
  if (!path) return E_INVALIDARG;
  ZDNativePath* native = path->GetNativePath();
  if (m_native->IsNull() || !native || native->IsNull()) return m_native->Result(InvalidParameter);
  // What remains is the path without the old region, not the reverse: a region spanning x 0 to 10
  // and a path spanning 5 to 20, equally high, leave 10 to 20.
  m_native->path = native->path.subtracted(m_native->path);
  return S_OK;
}

// --- ZDColorMatrix, ZDImageAttributes ---

ZDColorMatrix::ZDColorMatrix() : m_entries(new REAL[25]()) {}
ZDColorMatrix::~ZDColorMatrix() = default;

ZDImageAttributes::ZDImageAttributes() : m_native(std::make_unique<ZDNativeImageAttributes>()) {}
ZDImageAttributes::~ZDImageAttributes() = default;

HRESULT ZDImageAttributes::SetColorKey(ARGB low, ARGB high, ColorAdjustType type) {
  // The type is only checked for its range and not stored, so the key is not limited to one kind
  // of drawing.
  if (m_native->IsNull() || type < ColorAdjustTypeDefault || type > ColorAdjustTypeText)
    return m_native->Result(InvalidParameter);
  m_native->colorKey = true;
  m_native->keyLow = low;
  m_native->keyHigh = high;
  return S_OK;
}

HRESULT ZDImageAttributes::SetColorMatrix(ZDColorMatrix* matrix) {
  if (!matrix) return E_INVALIDARG;
  if (m_native->IsNull()) return m_native->Result(InvalidParameter);
  // The 25 entries are copied, so the matrix may be changed or destroyed afterwards.
  std::copy(matrix->GetEntries(), matrix->GetEntries() + 25, m_native->matrix.begin());
  m_native->colorMatrix = true;
  return S_OK;
}

ZDNativeImageAttributes* ZDImageAttributes::GetNativeAttributes() { return m_native.get(); }

// A transparency of 0 means opaque and 255 invisible; values outside are clamped. The whole image
// is scaled into the rectangle.
void DrawImageWithOpacity(ZDGraphicsContext* context, ZDImage* image, int transparency, const RectF& rect) {
  ZDImageAttributes attributes;
  ZDColorMatrix matrix;
  REAL* m = matrix.GetEntries();
  // Sets the diagonal entries 0, 6, 12, 18 and 24, which gives identity, since the matrix starts
  // with zeros.
  for (int i = 0; i < 5; ++i) m[i * 6] = 1.0f;
  transparency = std::clamp(transparency, 0, 255);
  // The factor is about 1/255, and only the alpha entry is changed: a transparency of 51 gives 204
  // x 0.003921569, about 0.8.
  m[18] = static_cast<REAL>((255 - transparency) * 0.003921569);
  attributes.SetColorMatrix(&matrix);
  if (!context || !image) return;
  context->DrawImageRectRectI(image, rect, 0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()),
                              UnitPixel, &attributes);
}
