#include "platform/win/gdi.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/win/display_facts.h"
#include "platform/win/errors.h"
#include "platform/win/gdi_objects.h"
#include "platform/win/live_set.h"

namespace platform::gdi {
namespace {

// Objects and device contexts: their handles are their addresses.
platform::CLiveSet<void>& Live() {
  static auto* live = new platform::CLiveSet<void>();
  return *live;
}
void Track(void* p) { Live().Insert(p); }
void Untrack(void* p) { Live().Erase(p); }
bool IsLive(const void* p) { return Live().Find(p) != nullptr; }

HGDIOBJ Handle(CGdiObject* o) { return static_cast<void*>(o); }

CGdiObject* NewObject(Kind kind) {
  auto* o = new CGdiObject(kind);
  Track(o);
  return o;
}

// The stock objects, made once and never deleted.
struct CStock {
  CGdiObject whiteBrush{Kind::Brush}, blackBrush{Kind::Brush}, nullBrush{Kind::Brush};
  CGdiObject whitePen{Kind::Pen}, blackPen{Kind::Pen}, nullPen{Kind::Pen};
  CGdiObject systemFont{Kind::Font}, guiFont{Kind::Font};
  CGdiObject monoBitmap{Kind::Bitmap};
  CGdiObject sysBrushes[kSystemColorCount] = {
      CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush},
      CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush},
      CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush},
      CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush},
      CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush},
      CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush},
      CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush},
      CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush}, CGdiObject{Kind::Brush}};

  CStock() {
    whiteBrush.color = 0xFFFFFF;
    nullBrush.nullBrush = true;
    whitePen.color = 0xFFFFFF;
    nullPen.penStyle = PS_NULL;
    systemFont.stockFont = SYSTEM_FONT;
    guiFont.stockFont = DEFAULT_GUI_FONT;
    monoBitmap.image = QImage(1, 1, QImage::Format_RGB32);
    monoBitmap.image.fill(Qt::white);
    monoBitmap.mono = true;
    for (CGdiObject* o : {&whiteBrush, &blackBrush, &nullBrush, &whitePen, &blackPen, &nullPen, &systemFont,
                          &guiFont, &monoBitmap}) {
      o->stock = true;
      Track(o);
    }
    for (CGdiObject& b : sysBrushes) {
      b.stock = true;
      Track(&b);
    }
  }
};
CStock& Stock() {
  static auto* stock = new CStock();
  return *stock;
}

std::atomic<int> g_screenBits{32};

platform::WindowDCProvider& WindowProvider() {
  static platform::WindowDCProvider provider;
  return provider;
}

CDcState InitialState() {
  CDcState s;
  s.pen = &Stock().blackPen;
  s.brush = &Stock().whiteBrush;
  s.font = &Stock().systemFont;
  return s;
}

CDeviceContext* NewContext(CDeviceContext::Type type) {
  auto* dc = new CDeviceContext(type);
  dc->state = InitialState();
  Track(dc);
  return dc;
}

HDC HandleOf(CDeviceContext* dc) { return reinterpret_cast<HDC>(dc); }

// Device coordinates of a logical rectangle (mirrored for LAYOUT_RTL), right and bottom inclusive.
QRect MapRect(const CDeviceContext* dc, int left, int top, int right, int bottom) {
  const QPoint o = dc->state.origin;
  left += o.x(), right += o.x(), top += o.y(), bottom += o.y();
  if (dc->state.layout & LAYOUT_RTL) {
    int w = dc->Width();
    return QRect(QPoint(w - right, top), QPoint(w - left - 1, bottom - 1));
  }
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QPen PenOf(const COperation& op, const CGdiObject* pen) {
  if (pen->penStyle == PS_NULL) return QPen(Qt::NoPen);
  QPen p(op.Color(pen->color));
  p.setWidth(std::max(1, pen->penWidth));
  p.setCosmetic(pen->penWidth <= 1);
  p.setCapStyle(pen->penWidth > 1 ? Qt::RoundCap : Qt::FlatCap);
  p.setJoinStyle(pen->penWidth > 1 ? Qt::RoundJoin : Qt::MiterJoin);
  // The dash patterns of the system's one-pixel pens; wider pens scale Qt's with their width.
  const bool thin = pen->penWidth <= 1;
  switch (pen->penStyle) {
    case PS_DASH:
      thin ? p.setDashPattern({18, 6}) : p.setStyle(Qt::DashLine);
      break;
    case PS_DOT:
      thin ? p.setDashPattern({3, 3}) : p.setStyle(Qt::DotLine);
      break;
    case PS_DASHDOT:
      thin ? p.setDashPattern({9, 6, 3, 6}) : p.setStyle(Qt::DashDotLine);
      break;
    case PS_DASHDOTDOT:
      thin ? p.setDashPattern({9, 3, 3, 3, 3, 3}) : p.setStyle(Qt::DashDotDotLine);
      break;
    default:
      break;
  }
  return p;
}

QBrush BrushOf(const COperation& op, const CGdiObject* brush) {
  if (brush->nullBrush) return QBrush(Qt::NoBrush);
  return QBrush(op.Color(brush->color));
}

QPainter::CompositionMode ModeOf(int rop2) {
  switch (rop2) {
    case R2_BLACK: return QPainter::RasterOp_ClearDestination;
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_NOP: return QPainter::CompositionMode_Destination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    case R2_WHITE: return QPainter::RasterOp_SetDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

// The pixels of a line from a to b without its last pixel, as GDI draws a one-pixel line.
std::vector<QPoint> LinePixels(QPoint a, QPoint b) {
  std::vector<QPoint> pixels;
  int dx = std::abs(b.x() - a.x()), dy = -std::abs(b.y() - a.y());
  int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
  int err = dx + dy;
  QPoint p = a;
  while (p != b) {
    pixels.push_back(p);
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      p.rx() += sx;
    }
    if (e2 <= dx) {
      err += dx;
      p.ry() += sy;
    }
  }
  return pixels;
}

// On the screen's context only XOR outlines show, in the overlay.
bool DrawOnScreen(CDeviceContext* dc, std::vector<QPoint> points) {
  if (dc->type != CDeviceContext::Type::Screen) return false;
  const CGdiObject* pen = dc->state.pen;
  if (dc->state.rop2 == R2_XORPEN && pen->penStyle != PS_NULL && points.size() > 1)
    ToggleOverlayShape(COverlayShape{std::move(points), std::max(1, pen->penWidth), pen->color});
  return true;
}

void DrawPolyline(CDeviceContext* dc, const std::vector<QPoint>& logical) {
  COperation op(dc);
  QPainter* p = op.painter();
  if (!p || logical.size() < 2) return;
  const CGdiObject* pen = dc->state.pen;
  if (pen->penStyle == PS_NULL) return;
  std::vector<QPoint> pts;
  for (const QPoint& q : logical) pts.push_back(op.Map(q.x(), q.y()));
  QRect bounds;
  for (const QPoint& q : pts) bounds |= QRect(q, QSize(1, 1));
  int grow = pen->penWidth / 2 + 1;
  op.Changed(bounds.adjusted(-grow, -grow, grow, grow));
  if (pen->penWidth <= 1 && pen->penStyle == PS_SOLID) {
    // Exact GDI pixels: each segment without its last pixel.
    std::vector<QPoint> pixels;
    for (size_t i = 1; i < pts.size(); ++i) {
      auto seg = LinePixels(pts[i - 1], pts[i]);
      pixels.insert(pixels.end(), seg.begin(), seg.end());
    }
    p->setPen(QPen(op.Color(pen->color), 1));
    p->drawPoints(pixels.data(), static_cast<int>(pixels.size()));
    return;
  }
  p->setPen(PenOf(op, pen));
  // Wide pens are centred on the pixels of the line.
  if (pen->penWidth > 1) p->translate(0.5, 0.5);
  p->drawPolyline(pts.data(), static_cast<int>(pts.size()));
}

// A monochrome copy of an image: pixels equal to the background colour become white.
QImage ToMono(const QImage& src, COLORREF background) {
  QImage out = src.convertToFormat(QImage::Format_RGB32);
  const QRgb bk = ToQColor(background).rgb() & 0xFFFFFF;
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) row[x] = (row[x] & 0xFFFFFF) == bk ? 0xFFFFFFFF : 0xFF000000;
  }
  return out;
}

// A colour copy of a monochrome image: black becomes the text colour, white the background.
QImage FromMono(const QImage& src, COLORREF text, COLORREF background) {
  QImage out = src.copy();
  const QRgb fg = ToQColor(text).rgb(), bg = ToQColor(background).rgb();
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) row[x] = (row[x] & 0xFFFFFF) == 0xFFFFFF ? bg : fg;
  }
  return out;
}

// The source pixels of a blit, already in the destination's colour form.
QImage SourcePixels(CDeviceContext* src, CDeviceContext* dst, const QRect& rect) {
  QImage pixels;
  if (src->type == CDeviceContext::Type::Screen) {
    QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                                    : nullptr;
    if (screen) pixels = screen->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
    if (pixels.isNull() || pixels.size() != rect.size()) {
      pixels = QImage(rect.size(), QImage::Format_RGB32);
      pixels.fill(Qt::white);
    }
    pixels = pixels.convertToFormat(QImage::Format_RGB32);
  } else {
    pixels = src->Target()->copy(rect.translated(src->TargetOffset()));
  }
  if (src->Mono() && !dst->Mono()) return FromMono(pixels, dst->state.textColor, dst->state.bkColor);
  if (!src->Mono() && dst->Mono()) return ToMono(pixels, src->state.bkColor);
  return pixels;
}

bool RopMode(DWORD rop, QPainter::CompositionMode* mode) {
  switch (rop & ~CAPTUREBLT) {
    case SRCCOPY:
      *mode = QPainter::CompositionMode_Source;
      return true;
    case SRCAND:
      *mode = QPainter::RasterOp_SourceAndDestination;
      return true;
    case SRCPAINT:
      *mode = QPainter::RasterOp_SourceOrDestination;
      return true;
    case SRCINVERT:
      *mode = QPainter::RasterOp_SourceXorDestination;
      return true;
    default:
      return false;
  }
}

BOOL Blit(HDC dcHandle, int x, int y, int w, int h, HDC srcHandle, int sx, int sy, int sw, int sh, DWORD rop,
          std::optional<COLORREF> transparent) {
  CDeviceContext* dc = Context(dcHandle);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const DWORD plain = rop & ~CAPTUREBLT;
  if (plain == PATCOPY || plain == BLACKNESS || plain == WHITENESS) return PatBlt(dcHandle, x, y, w, h, rop);
  CDeviceContext* src = Context(srcHandle);
  QPainter::CompositionMode mode;
  if (!src || !RopMode(rop, &mode)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (dc->type == CDeviceContext::Type::Screen) return TRUE;
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return TRUE;
  sx += src->state.origin.x();
  sy += src->state.origin.y();
  bool flipX = (sw < 0) != (w < 0), flipY = (sh < 0) != (h < 0);
  QRect srcRect = QRect(QPoint(std::min(sx, sx + sw), std::min(sy, sy + sh)), QSize(std::abs(sw), std::abs(sh)));
  if (src->type != CDeviceContext::Type::Screen) {
    if (!src->Target()) return FALSE;
    srcRect &= QRect(QPoint(), src->Size());
  }
  if (srcRect.isEmpty()) return TRUE;
  COperation op(dc);
  QPainter* p = op.painter();
  if (!p) return TRUE;
  QRect target = op.Map(std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h));
  // A mirrored context flips bitmaps unless it preserves their orientation.
  if (op.Mirrored() && !(dc->state.layout & LAYOUT_BITMAPORIENTATIONPRESERVED)) flipX = !flipX;
  // The source's pixels as they are when nothing needs changing in them (the usual copy of a
  // back buffer), else a changed copy.
  const QImage* from = nullptr;
  QRect fromRect;
  QImage pixels;
  if (src->type != CDeviceContext::Type::Screen && src->Mono() == dc->Mono() && !transparent && !flipX && !flipY &&
      src->Target() != dc->Target()) {
    from = src->Target();
    fromRect = srcRect.translated(src->TargetOffset()) & from->rect();
  } else {
    pixels = SourcePixels(src, dc, srcRect);
    if (flipX || flipY) pixels = pixels.mirrored(flipX, flipY);
    from = &pixels;
    fromRect = pixels.rect();
  }
  if (transparent) {
    pixels = pixels.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = ToQColor(*transparent).rgb() & 0xFFFFFF;
    for (int row = 0; row < pixels.height(); ++row) {
      auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(row));
      for (int col = 0; col < pixels.width(); ++col)
        if ((line[col] & 0xFFFFFF) == key) line[col] = 0;
    }
    mode = QPainter::CompositionMode_SourceOver;
  }
  p->setCompositionMode(mode);
  p->setRenderHint(QPainter::SmoothPixmapTransform, dc->state.stretchMode == HALFTONE);
  // The part of the source that was clipped away keeps its place in the target.
  double scaleX = double(target.width()) / std::abs(sw), scaleY = double(target.height()) / std::abs(sh);
  QRectF to(target.x() + (srcRect.x() - std::min(sx, sx + sw)) * scaleX,
            target.y() + (srcRect.y() - std::min(sy, sy + sh)) * scaleY, srcRect.width() * scaleX,
            srcRect.height() * scaleY);
  if (flipX) to.moveLeft(target.x() + target.right() + 1 - to.right());
  p->drawImage(to, *from, QRectF(fromRect));
  op.Changed(target);
  return TRUE;
}

}  // namespace

CGdiObject* Object(HGDIOBJ handle) {
  if (!handle) return nullptr;
  Stock();
  return IsLive(handle) ? static_cast<CGdiObject*>(handle) : nullptr;
}

CGdiObject* Object(HGDIOBJ handle, Kind kind) {
  CGdiObject* o = Object(handle);
  return o && o->kind == kind ? o : nullptr;
}

CDeviceContext* Context(HDC dc) {
  void* p = reinterpret_cast<void*>(dc);
  return IsLive(p) ? static_cast<CDeviceContext*>(p) : nullptr;
}

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF FromQColor(const QColor& c) {
  return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

QImage* CDeviceContext::Target() const {
  switch (type) {
    case Type::Memory: return bitmap ? &bitmap->image : nullptr;
    case Type::Surface: return surface;
    case Type::Lent:
      return lent && lent->device() && lent->device()->devType() == QInternal::Image ? static_cast<QImage*>(lent->device())
                                                                                     : nullptr;
    case Type::Screen: return nullptr;
  }
  return nullptr;
}

QSize CDeviceContext::Size() const {
  if (type == Type::Lent) return lentSize;
  if (type == Type::Screen) return QSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  QImage* t = Target();
  return t ? t->size() : QSize();
}

QPoint CDeviceContext::TargetOffset() const {
  if (type != Type::Lent) return {};
  return lentOrigin.map(QPoint(0, 0));
}

COperation::COperation(CDeviceContext* dc) : m_dc(dc) {
  bool lasting = false;
  if (dc->type == CDeviceContext::Type::Lent) {
    m_painter = dc->lent;
    lasting = true;
  } else if (dc->painter) {
    m_painter = dc->painter.get();
    lasting = true;
  } else {
    QImage* target = dc->Target();
    if (!target || target->isNull()) return;
    m_own.emplace(target);
    m_painter = &*m_own;
  }
  if (!m_painter || !m_painter->isActive()) {
    m_painter = nullptr;
    return;
  }
  if (lasting) {
    m_painter->save();
    m_saved = true;
    m_painter->setOpacity(1.0);
    m_painter->setBrush(Qt::NoBrush);
  }
  const bool lent = dc->type == CDeviceContext::Type::Lent;
  m_painter->setTransform(lent ? dc->lentOrigin : QTransform());
  m_painter->setRenderHint(QPainter::Antialiasing, false);
  m_painter->setRenderHint(QPainter::TextAntialiasing, true);
  m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  m_painter->setCompositionMode(ModeOf(dc->state.rop2));
  // A lender's clip stays and the context's narrows it; other painters clip to the context's alone.
  if (dc->state.clip)
    m_painter->setClipRegion(*dc->state.clip, lent && m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  else if (!lent)
    m_painter->setClipping(false);
}

COperation::~COperation() {
  if (m_saved) m_painter->restore();
}

QPoint COperation::Map(int x, int y) const {
  x += m_dc->state.origin.x();
  y += m_dc->state.origin.y();
  return Mirrored() ? QPoint(m_dc->Width() - 1 - x, y) : QPoint(x, y);
}

QRect COperation::Map(int left, int top, int right, int bottom) const { return MapRect(m_dc, left, top, right, bottom); }

QColor COperation::Color(COLORREF c) const {
  if (!m_dc->Mono()) return ToQColor(c);
  return qGray(GetRValue(c), GetGValue(c), GetBValue(c)) >= 128 ? QColor(Qt::white) : QColor(Qt::black);
}

void COperation::Changed(const QRect& r) { m_dc->changed |= r & QRect(QPoint(), m_dc->Size()); }

}  // namespace platform::gdi

using namespace platform::gdi;

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  long long product = static_cast<long long>(number) * numerator;
  long long half = std::llabs(static_cast<long long>(denominator)) / 2;
  bool negative = (product < 0) != (denominator < 0);
  long long magnitude = (std::llabs(product) + half) / std::llabs(static_cast<long long>(denominator));
  long long result = negative ? -magnitude : magnitude;
  if (result > INT32_MAX || result < INT32_MIN) return -1;
  return static_cast<int>(result);
}

HDC CreateCompatibleDC(HDC) {
  CDeviceContext* dc = NewContext(CDeviceContext::Type::Memory);
  dc->bitmap = &Stock().monoBitmap;
  return HandleOf(dc);
}

BOOL DeleteDC(HDC handle) {
  CDeviceContext* dc = Context(handle);
  if (!dc || dc->type == CDeviceContext::Type::Screen) return FALSE;
  dc->painter.reset();
  if (dc->type == CDeviceContext::Type::Memory && dc->bitmap && !dc->bitmap->stock) dc->bitmap->selectedInto = nullptr;
  Untrack(dc);
  delete dc;
  return TRUE;
}

int SaveDC(HDC handle) {
  CDeviceContext* dc = Context(handle);
  if (!dc) return 0;
  dc->saved.push_back(dc->state);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC handle, int saved) {
  CDeviceContext* dc = Context(handle);
  if (!dc) return FALSE;
  int count = static_cast<int>(dc->saved.size());
  int level = saved < 0 ? count + saved + 1 : saved;
  if (level < 1 || level > count) return FALSE;
  CDcState s = dc->saved[static_cast<size_t>(level - 1)];
  dc->saved.resize(static_cast<size_t>(level - 1));
  // Objects deleted meanwhile are not selected again.
  if (!Object(s.pen)) s.pen = &Stock().blackPen;
  if (!Object(s.brush)) s.brush = &Stock().whiteBrush;
  if (!Object(s.font)) s.font = &Stock().systemFont;
  dc->state = s;
  return TRUE;
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
  CDeviceContext* dc = Context(handle);
  CGdiObject* o = Object(object);
  if (!dc || !o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  CGdiObject** slot = nullptr;
  switch (o->kind) {
    case Kind::Pen:
      slot = &dc->state.pen;
      break;
    case Kind::Brush:
      slot = &dc->state.brush;
      break;
    case Kind::Font:
      slot = &dc->state.font;
      break;
    case Kind::Bitmap: {
      if (dc->type != CDeviceContext::Type::Memory) return nullptr;
      if (o->selectedInto && o->selectedInto != dc) return nullptr;  // a bitmap is in one context at a time
      CGdiObject* old = dc->bitmap;
      if (o == old) return Handle(old);
      dc->painter.reset();
      if (old && !old->stock) old->selectedInto = nullptr;
      dc->bitmap = o;
      if (!o->stock) o->selectedInto = dc;
      return Handle(old);
    }
  }
  CGdiObject* old = *slot;
  *slot = o;
  return Handle(old);
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
  CDeviceContext* dc = Context(handle);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN:
      return Handle(dc->state.pen);
    case OBJ_BRUSH:
      return Handle(dc->state.brush);
    case OBJ_FONT:
      return Handle(dc->state.font);
    case OBJ_BITMAP:
      return dc->type == CDeviceContext::Type::Memory ? Handle(dc->bitmap) : nullptr;
    default:
      return nullptr;
  }
}

int GetDeviceCaps(HDC handle, int index) {
  CDeviceContext* dc = Context(handle);
  if (!dc) return 0;
  const int dpi = platform::DisplayFacts().dpi;
  const int width = dc->Size().width(), height = dc->Size().height();
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
      return dpi;
    case HORZRES:
      return width;
    case VERTRES:
      return height;
    case HORZSIZE:
      return width * 254 / (dpi * 10);
    case VERTSIZE:
      return height * 254 / (dpi * 10);
    case BITSPIXEL:
      return platform::ScreenBitsPerPixel();
    case PLANES:
      return 1;
    case RASTERCAPS:
      return 0x7E99;  // bit blits, stretching, DIBs and the like; no palette
    default:
      return 0;
  }
}

BOOL GdiFlush() { return TRUE; }

HGDIOBJ GetStockObject(int index) {
  CStock& s = Stock();
  switch (index) {
    case WHITE_BRUSH:
      return Handle(&s.whiteBrush);
    case BLACK_BRUSH:
      return Handle(&s.blackBrush);
    case NULL_BRUSH:
      return Handle(&s.nullBrush);
    case WHITE_PEN:
      return Handle(&s.whitePen);
    case BLACK_PEN:
      return Handle(&s.blackPen);
    case NULL_PEN:
      return Handle(&s.nullPen);
    case SYSTEM_FONT:
      return Handle(&s.systemFont);
    case DEFAULT_GUI_FONT:
      return Handle(&s.guiFont);
    default:
      return nullptr;
  }
}

BOOL DeleteObject(HGDIOBJ object) {
  CGdiObject* o = Object(object);
  if (!o) return FALSE;
  if (o->stock) return TRUE;
  if (o->kind == Kind::Bitmap && o->selectedInto) return FALSE;  // still selected into a context
  Untrack(o);
  delete o;
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
  if (CDeviceContext* dc = Context(reinterpret_cast<HDC>(object)))
    return dc->type == CDeviceContext::Type::Memory ? OBJ_MEMDC : OBJ_DC;
  CGdiObject* o = Object(object);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Pen:
      return OBJ_PEN;
    case Kind::Brush:
      return OBJ_BRUSH;
    case Kind::Font:
      return OBJ_FONT;
    case Kind::Bitmap:
      return OBJ_BITMAP;
  }
  return 0;
}

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
  CGdiObject* o = Object(object);
  if (!o) return 0;
  if (o->kind == Kind::Font) {
    if (!buffer) return sizeof(LOGFONTW);
    if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
    platform::LogFontOf(reinterpret_cast<HFONT>(object), static_cast<LOGFONTW*>(buffer));
    return sizeof(LOGFONTW);
  }
  if (o->kind == Kind::Bitmap) {
    if (!buffer) return sizeof(BITMAP);
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP bm;
    bm.bmWidth = o->image.width();
    bm.bmHeight = o->image.height();
    bm.bmBitsPixel = static_cast<WORD>(o->mono ? 1 : o->image.depth());
    bm.bmPlanes = 1;
    bm.bmWidthBytes = o->mono ? ((bm.bmWidth + 15) / 16) * 2 : static_cast<LONG>(o->image.bytesPerLine());
    bm.bmBits = o->bits.get();
    std::memcpy(buffer, &bm, sizeof bm);
    return sizeof(BITMAP);
  }
  return 0;
}

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < PS_SOLID || style > PS_NULL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  CGdiObject* o = NewObject(Kind::Pen);
  o->penStyle = style;
  o->penWidth = std::max(1, width);
  o->color = color & 0xFFFFFF;
  return reinterpret_cast<HPEN>(o);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  CGdiObject* o = NewObject(Kind::Brush);
  o->color = color & 0xFFFFFF;
  return reinterpret_cast<HBRUSH>(o);
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= kSystemColorCount) return nullptr;
  CGdiObject& b = Stock().sysBrushes[index];
  b.color = GetSysColor(index);
  return reinterpret_cast<HBRUSH>(&b);
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) return nullptr;
  CGdiObject* o = NewObject(Kind::Font);
  o->logFont = *font;
  return reinterpret_cast<HFONT>(o);
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
  LOGFONTW lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}

HBITMAP CreateCompatibleBitmap(HDC handle, int width, int height) {
  CDeviceContext* dc = Context(handle);
  if (width < 0 || height < 0) return nullptr;
  // A memory context with its initial bitmap makes monochrome bitmaps, as the system does.
  if (dc && dc->Mono()) return CreateBitmap(width, height, 1, 1, nullptr);
  CGdiObject* o = NewObject(Kind::Bitmap);
  o->image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  o->image.fill(Qt::black);
  return reinterpret_cast<HBITMAP>(o);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width < 0 || height < 0 || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32)) return nullptr;
  CGdiObject* o = NewObject(Kind::Bitmap);
  o->image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  o->mono = bitsPerPixel == 1;
  o->image.fill(Qt::black);
  if (bits && o->mono) {
    // Rows of 1-bit pixels padded to 16 bits, 1 meaning white.
    const auto* p = static_cast<const uchar*>(bits);
    int stride = ((width + 15) / 16) * 2;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (p[y * stride + x / 8] & (0x80 >> (x % 8))) o->image.setPixel(x, y, 0xFFFFFFFF);
  } else if (bits) {
    for (int y = 0; y < height; ++y)
      std::memcpy(o->image.scanLine(y), static_cast<const uchar*>(bits) + size_t(y) * width * 4, size_t(width) * 4);
  }
  return reinterpret_cast<HBITMAP>(o);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || section) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  QImage::Format format = QImage::Format_Invalid;
  switch (h.biBitCount) {
    case 16: format = QImage::Format_RGB555; break;
    case 24: format = QImage::Format_BGR888; break;
    case 32: format = QImage::Format_ARGB32_Premultiplied; break;
    default: break;
  }
  const int width = h.biWidth;
  const LONGLONG height = -LONGLONG{h.biHeight};
  if (h.biSize < sizeof(BITMAPINFOHEADER) || width <= 0 || height <= 0 || h.biPlanes != 1 ||
      h.biCompression != BI_RGB || format == QImage::Format_Invalid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const size_t stride = ((size_t(width) * h.biBitCount + 31) / 32) * 4;
  if (height > (LONGLONG{1} << 28) / LONGLONG(stride)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  CGdiObject* o = NewObject(Kind::Bitmap);
  o->bits.reset(new uchar[stride * size_t(height)]());
  o->image = QImage(o->bits.get(), width, static_cast<int>(height), static_cast<qsizetype>(stride), format);
  o->image.setDotsPerMeterX(3780);
  o->image.setDotsPerMeterY(3780);
  if (bits) *bits = o->bits.get();
  return reinterpret_cast<HBITMAP>(o);
}

COLORREF SetTextColor(HDC handle, COLORREF color) {
  CDeviceContext* dc = Context(handle);
  if (!dc) return CLR_INVALID;
  return std::exchange(dc->state.textColor, color & 0xFFFFFF);
}
COLORREF GetTextColor(HDC handle) {
  CDeviceContext* dc = Context(handle);
  return dc ? dc->state.textColor : CLR_INVALID;
}
COLORREF SetBkColor(HDC handle, COLORREF color) {
  CDeviceContext* dc = Context(handle);
  if (!dc) return CLR_INVALID;
  return std::exchange(dc->state.bkColor, color & 0xFFFFFF);
}
COLORREF GetBkColor(HDC handle) {
  CDeviceContext* dc = Context(handle);
  return dc ? dc->state.bkColor : CLR_INVALID;
}
int SetBkMode(HDC handle, int mode) {
  CDeviceContext* dc = Context(handle);
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(dc->state.bkMode, mode);
}
int GetBkMode(HDC handle) {
  CDeviceContext* dc = Context(handle);
  return dc ? dc->state.bkMode : 0;
}
int SetROP2(HDC handle, int mode) {
  CDeviceContext* dc = Context(handle);
  if (!dc || mode < 1 || mode > 16) return 0;
  return std::exchange(dc->state.rop2, mode);
}
int GetROP2(HDC handle) {
  CDeviceContext* dc = Context(handle);
  return dc ? dc->state.rop2 : 0;
}
DWORD SetLayout(HDC handle, DWORD layout) {
  CDeviceContext* dc = Context(handle);
  if (!dc) return 0xFFFFFFFF;  // GDI_ERROR
  return std::exchange(dc->state.layout, layout & (LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED));
}
DWORD GetLayout(HDC handle) {
  CDeviceContext* dc = Context(handle);
  return dc ? dc->state.layout : 0xFFFFFFFF;
}
int SetGraphicsMode(HDC handle, int mode) {
  CDeviceContext* dc = Context(handle);
  if (!dc || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) return 0;
  return std::exchange(dc->state.graphicsMode, mode);
}
int SetStretchBltMode(HDC handle, int mode) {
  CDeviceContext* dc = Context(handle);
  if (!dc || mode < 1 || mode > 4) return 0;
  return std::exchange(dc->state.stretchMode, mode);
}

BOOL SetViewportOrgEx(HDC handle, int x, int y, LPPOINT previous) {
  CDeviceContext* dc = Context(handle);
  if (!dc) return FALSE;
  if (previous) *previous = POINT{dc->state.origin.x(), dc->state.origin.y()};
  dc->state.origin = QPoint(x, y);
  return TRUE;
}

BOOL GetViewportOrgEx(HDC handle, LPPOINT origin) {
  CDeviceContext* dc = Context(handle);
  if (!dc || !origin) return FALSE;
  *origin = POINT{dc->state.origin.x(), dc->state.origin.y()};
  return TRUE;
}

BOOL OffsetViewportOrgEx(HDC handle, int dx, int dy, LPPOINT previous) {
  CDeviceContext* dc = Context(handle);
  if (!dc) return FALSE;
  return SetViewportOrgEx(handle, dc->state.origin.x() + dx, dc->state.origin.y() + dy, previous);
}

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
  CDeviceContext* dc = Context(handle);
  if (!dc) return 0;
  QRegion r(right > left && bottom > top ? MapRect(dc, left, top, right, bottom) : QRect());
  QRegion current = dc->state.clip ? *dc->state.clip : QRegion(QRect(QPoint(), dc->Size()));
  dc->state.clip = current & r;
  return dc->state.clip->isEmpty() ? NULLREGION : (dc->state.clip->rectCount() > 1 ? COMPLEXREGION : SIMPLEREGION);
}

int GetClipBox(HDC handle, LPRECT rect) {
  CDeviceContext* dc = Context(handle);
  if (!dc || !rect) return 0;
  QRect box = dc->state.clip ? dc->state.clip->boundingRect() : QRect(QPoint(), dc->Size());
  if (dc->state.layout & LAYOUT_RTL) box.moveLeft(dc->Width() - 1 - box.right());
  box.translate(-dc->state.origin);
  *rect = RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
  return box.isEmpty() ? NULLREGION : SIMPLEREGION;
}

BOOL MoveToEx(HDC handle, int x, int y, LPPOINT previous) {
  CDeviceContext* dc = Context(handle);
  if (!dc) return FALSE;
  if (previous) *previous = POINT{dc->state.position.x(), dc->state.position.y()};
  dc->state.position = QPoint(x, y);
  return TRUE;
}

BOOL LineTo(HDC handle, int x, int y) {
  CDeviceContext* dc = Context(handle);
  if (!dc) return FALSE;
  std::vector<QPoint> pts{dc->state.position, QPoint(x, y)};
  dc->state.position = QPoint(x, y);
  if (!DrawOnScreen(dc, pts)) DrawPolyline(dc, pts);
  return TRUE;
}

BOOL Polyline(HDC handle, const POINT* points, int count) {
  CDeviceContext* dc = Context(handle);
  if (!dc || !points || count < 2) return FALSE;
  std::vector<QPoint> pts;
  for (int i = 0; i < count; ++i) pts.emplace_back(points[i].x, points[i].y);
  if (!DrawOnScreen(dc, pts)) DrawPolyline(dc, pts);
  return TRUE;
}

BOOL Polygon(HDC handle, const POINT* points, int count) {
  CDeviceContext* dc = Context(handle);
  if (!dc || !points || count < 2) return FALSE;
  std::vector<QPoint> logical;
  for (int i = 0; i < count; ++i) logical.emplace_back(points[i].x, points[i].y);
  logical.push_back(logical.front());
  if (DrawOnScreen(dc, logical)) return TRUE;
  COperation op(dc);
  QPainter* p = op.painter();
  if (!p) return TRUE;
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly << op.Map(points[i].x, points[i].y);
  if (!dc->state.brush->nullBrush) {
    p->setPen(Qt::NoPen);
    p->setBrush(BrushOf(op, dc->state.brush));
    p->drawPolygon(poly, Qt::OddEvenFill);
  }
  op.Changed(poly.boundingRect());
  DrawPolyline(dc, logical);
  return TRUE;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom) {
  CDeviceContext* dc = Context(handle);
  if (!dc) return FALSE;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  std::vector<QPoint> outline{{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
  if (DrawOnScreen(dc, outline)) return TRUE;
  if (right - left < 2 || bottom - top < 2) return TRUE;
  {
    COperation op(dc);
    QPainter* p = op.painter();
    if (!p) return TRUE;
    // The interior leaves out the right and bottom edge, which a pen covers.
    if (!dc->state.brush->nullBrush) {
      QRect inside = op.Map(left, top, right - 1, bottom - 1);
      p->fillRect(inside, BrushOf(op, dc->state.brush));
      op.Changed(inside);
    }
  }
  const CGdiObject* pen = dc->state.pen;
  if (pen->penStyle != PS_NULL) {
    if (pen->penWidth > 1) {
      COperation op(dc);
      QPainter* p = op.painter();
      QPen qp = PenOf(op, pen);
      qp.setJoinStyle(Qt::MiterJoin);
      p->setPen(qp);
      p->setBrush(Qt::NoBrush);
      QRect r = op.Map(left, top, right, bottom);
      p->drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
      op.Changed(r.adjusted(-pen->penWidth, -pen->penWidth, pen->penWidth, pen->penWidth));
    } else {
      DrawPolyline(dc, outline);
    }
  }
  return TRUE;
}

BOOL Ellipse(HDC handle, int left, int top, int right, int bottom) {
  CDeviceContext* dc = Context(handle);
  if (!dc) return FALSE;
  if (dc->type == CDeviceContext::Type::Screen) return TRUE;
  COperation op(dc);
  QPainter* p = op.painter();
  if (!p) return TRUE;
  QRect r = op.Map(left, top, right, bottom);
  p->setPen(PenOf(op, dc->state.pen));
  p->setBrush(BrushOf(op, dc->state.brush));
  p->drawEllipse(QRect(r.x(), r.y(), r.width() - 1, r.height() - 1));
  op.Changed(r.adjusted(-dc->state.pen->penWidth, -dc->state.pen->penWidth, dc->state.pen->penWidth,
                        dc->state.pen->penWidth));
  return TRUE;
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brush) {
  CDeviceContext* dc = Context(handle);
  CGdiObject* b = Object(brush, Kind::Brush);
  if (!dc || !rect || !b) return 0;
  if (rect->right <= rect->left || rect->bottom <= rect->top || b->nullBrush) return 1;
  COperation op(dc);
  QPainter* p = op.painter();
  if (!p) return 1;
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  QRect r = op.Map(rect->left, rect->top, rect->right, rect->bottom);
  p->fillRect(r, BrushOf(op, b));
  op.Changed(r);
  return 1;
}

int FrameRect(HDC handle, const RECT* rect, HBRUSH brush) {
  if (!rect) return 0;
  const RECT sides[] = {{rect->left, rect->top, rect->right, rect->top + 1},
                        {rect->left, rect->bottom - 1, rect->right, rect->bottom},
                        {rect->left, rect->top, rect->left + 1, rect->bottom},
                        {rect->right - 1, rect->top, rect->right, rect->bottom}};
  for (const RECT& s : sides)
    if (!FillRect(handle, &s, brush)) return 0;
  return 1;
}

BOOL DrawEdge(HDC handle, LPRECT rect, UINT edge, UINT flags) {
  CDeviceContext* dc = Context(handle);
  if (!dc || !rect) return FALSE;
  // Outer and inner line colours of each border kind: top-left, bottom-right.
  struct Pair {
    int topLeft, bottomRight;
  };
  auto pairOf = [](bool raised, bool outer) -> Pair {
    if (raised) return outer ? Pair{COLOR_3DLIGHT, COLOR_3DDKSHADOW} : Pair{COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
    return outer ? Pair{COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT} : Pair{COLOR_3DDKSHADOW, COLOR_3DLIGHT};
  };
  RECT r = *rect;
  for (int ring = 0; ring < 2; ++ring) {
    UINT raisedBit = ring == 0 ? BDR_RAISEDOUTER : BDR_RAISEDINNER;
    UINT sunkenBit = ring == 0 ? BDR_SUNKENOUTER : BDR_SUNKENINNER;
    if (!(edge & (raisedBit | sunkenBit))) continue;
    Pair c = pairOf((edge & raisedBit) != 0, ring == 0);
    HBRUSH tl = GetSysColorBrush(c.topLeft), br = GetSysColorBrush(c.bottomRight);
    if (flags & BF_TOP) {
      RECT s{r.left, r.top, r.right, r.top + 1};
      FillRect(handle, &s, tl);
    }
    if (flags & BF_LEFT) {
      RECT s{r.left, r.top, r.left + 1, r.bottom};
      FillRect(handle, &s, tl);
    }
    if (flags & BF_BOTTOM) {
      RECT s{r.left, r.bottom - 1, r.right, r.bottom};
      FillRect(handle, &s, br);
    }
    if (flags & BF_RIGHT) {
      RECT s{r.right - 1, r.top, r.right, r.bottom};
      FillRect(handle, &s, br);
    }
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  }
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

BOOL DrawFocusRect(HDC handle, const RECT* rect) {
  CDeviceContext* dc = Context(handle);
  if (!dc || !rect) return FALSE;
  COperation op(dc);
  QPainter* p = op.painter();
  if (!p) return TRUE;
  // Every other pixel of the outline, inverted: drawing it twice removes it.
  p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  QRect r = op.Map(rect->left, rect->top, rect->right, rect->bottom);
  std::vector<QPoint> dots;
  for (int x = r.left(); x <= r.right(); x += 2) dots.insert(dots.end(), {{x, r.top()}, {x, r.bottom()}});
  for (int y = r.top() + 2; y < r.bottom(); y += 2) dots.insert(dots.end(), {{r.left(), y}, {r.right(), y}});
  p->setPen(QPen(Qt::white, 1));
  p->drawPoints(dots.data(), static_cast<int>(dots.size()));
  op.Changed(r);
  return TRUE;
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF color) {
  CDeviceContext* dc = Context(handle);
  if (!dc) return CLR_INVALID;
  COperation op(dc);
  QPainter* p = op.painter();
  QPoint pt = op.Map(x, y);
  if (!p || !QRect(QPoint(), dc->Size()).contains(pt)) return CLR_INVALID;
  QColor c = op.Color(color);
  p->setCompositionMode(QPainter::CompositionMode_Source);
  p->fillRect(QRect(pt, QSize(1, 1)), c);
  op.Changed(QRect(pt, QSize(1, 1)));
  return FromQColor(c);
}

COLORREF GetPixel(HDC handle, int x, int y) {
  CDeviceContext* dc = Context(handle);
  QImage* target = dc ? dc->Target() : nullptr;
  if (!target) return CLR_INVALID;
  x += dc->state.origin.x();
  y += dc->state.origin.y();
  QPoint pt = (dc->state.layout & LAYOUT_RTL) ? QPoint(dc->Width() - 1 - x, y) : QPoint(x, y);
  if (!QRect(QPoint(), dc->Size()).contains(pt) || (dc->state.clip && !dc->state.clip->contains(pt))) return CLR_INVALID;
  pt += dc->TargetOffset();
  if (!target->rect().contains(pt)) return CLR_INVALID;
  // GDI reads the colour bytes of 32-bit pixels as they are, whatever their fourth byte holds.
  if (target->depth() == 32) {
    const QRgb raw = reinterpret_cast<const QRgb*>(target->constScanLine(pt.y()))[pt.x()];
    return RGB(qRed(raw), qGreen(raw), qBlue(raw));
  }
  return FromQColor(QColor(target->pixel(pt)));
}

BOOL PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop) {
  CDeviceContext* dc = Context(handle);
  if (!dc) return FALSE;
  if (dc->type == CDeviceContext::Type::Screen) return TRUE;
  COperation op(dc);
  QPainter* p = op.painter();
  if (!p) return TRUE;
  QRect r = op.Map(std::min(x, x + width), std::min(y, y + height), std::max(x, x + width), std::max(y, y + height));
  p->setCompositionMode(QPainter::CompositionMode_Source);
  switch (rop) {
    case BLACKNESS:
      p->fillRect(r, Qt::black);
      break;
    case WHITENESS:
      p->fillRect(r, Qt::white);
      break;
    case PATCOPY:
      if (!dc->state.brush->nullBrush) p->fillRect(r, BrushOf(op, dc->state.brush));
      break;
    default:
      return FALSE;
  }
  op.Changed(r);
  return TRUE;
}

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  return Blit(dc, x, y, width, height, source, sx, sy, width, height, rop, std::nullopt);
}

BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, DWORD rop) {
  return Blit(dc, x, y, width, height, source, sx, sy, sw, sh, rop, std::nullopt);
}

BOOL TransparentBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                    UINT transparent) {
  if (width < 0 || height < 0 || sw < 0 || sh < 0) return FALSE;
  return Blit(dc, x, y, width, height, source, sx, sy, sw, sh, SRCCOPY, COLORREF{transparent & 0xFFFFFF});
}

HDC GetDC(HWND window) {
  if (window) {
    const auto& provider = WindowProvider();
    return provider.getDC ? provider.getDC(window) : nullptr;
  }
  return HandleOf(NewContext(CDeviceContext::Type::Screen));
}

int ReleaseDC(HWND window, HDC hdc) {
  if (window) {
    const auto& provider = WindowProvider();
    if (!hdc || !provider.releaseDC) return 0;
    provider.releaseDC(window, hdc);
    return 1;
  }
  CDeviceContext* c = Context(hdc);
  if (!c || c->type != CDeviceContext::Type::Screen) return 0;
  Untrack(c);
  delete c;
  return 1;
}

namespace platform {

HDC CreatePainterDC(QPainter* painter, QSize size) {
  if (!painter) return nullptr;
  CDeviceContext* dc = NewContext(CDeviceContext::Type::Lent);
  dc->lent = painter;
  dc->lentSize = size;
  dc->lentOrigin = painter->transform();
  return HandleOf(dc);
}

HDC CreateSurfaceDC(QImage* surface, DWORD layout, const std::optional<QRegion>& clip) {
  CDeviceContext* dc = NewContext(CDeviceContext::Type::Surface);
  dc->surface = surface;
  dc->state.layout = layout;
  dc->state.clip = clip;
  return HandleOf(dc);
}

QPainter* DCPainter(HDC hdc) {
  CDeviceContext* dc = Context(hdc);
  if (!dc) return nullptr;
  if (dc->type == CDeviceContext::Type::Lent) return dc->lent;
  if (!dc->painter) {
    QImage* target = dc->type == CDeviceContext::Type::Screen ? nullptr : dc->Target();
    if (!target || target->isNull()) return nullptr;
    dc->painter = std::make_unique<QPainter>(target);
    if (!dc->painter->isActive()) {
      dc->painter.reset();
      return nullptr;
    }
    if (dc->state.clip) dc->painter->setClipRegion(*dc->state.clip);
  }
  dc->changed = QRect(QPoint(), dc->Size());
  return dc->painter.get();
}

QImage* DCSurface(HDC hdc) {
  CDeviceContext* dc = Context(hdc);
  if (!dc) return nullptr;
  if (dc->type == CDeviceContext::Type::Memory) return dc->bitmap && !dc->bitmap->stock ? &dc->bitmap->image : nullptr;
  return dc->type == CDeviceContext::Type::Surface ? dc->surface : nullptr;
}

QRect TakeChangedRect(HDC hdc) {
  CDeviceContext* dc = Context(hdc);
  if (!dc) return {};
  return std::exchange(dc->changed, QRect());
}

QImage* BitmapImage(HBITMAP bitmap) {
  CGdiObject* o = Object(bitmap, Kind::Bitmap);
  return o && !o->image.isNull() ? &o->image : nullptr;
}

HBITMAP CreateBitmapFromImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  CGdiObject* o = NewObject(Kind::Bitmap);
  // Formats that painters cannot draw on become 32-bit ones.
  switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_BGR888:
    case QImage::Format_RGB555:
    case QImage::Format_RGB16:
      o->image = image.copy();
      break;
    default:
      o->image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                               : QImage::Format_RGB32);
      break;
  }
  return reinterpret_cast<HBITMAP>(o);
}

void SetWindowDCProvider(WindowDCProvider provider) { WindowProvider() = std::move(provider); }

int ScreenBitsPerPixel() { return g_screenBits.load(); }
void SetScreenBitsPerPixel(int bits) { g_screenBits.store(bits); }

}  // namespace platform
