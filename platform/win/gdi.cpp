#include "platform/win/gdi.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <atomic>
#include <memory>
#include <utility>

#include "platform/win/errors.h"

namespace platform::gdi_detail {
enum class Kind { Pen, Brush, Bitmap };
// The first member of every GDI object, so that a HGDIOBJ can be told apart.
struct Header {
  Kind kind;
  bool stock = false;
};
}  // namespace platform::gdi_detail

using platform::gdi_detail::Header;
using platform::gdi_detail::Kind;

struct HPEN__ {
  Header header{Kind::Pen};
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

struct HBRUSH__ {
  Header header{Kind::Brush};
  bool null = false;
  COLORREF color = 0;
};

struct HBITMAP__ {
  Header header{Kind::Bitmap};
  QImage image;
  HDC selectedInto = nullptr;
};

struct HICON__ {
  QImage image;
};

struct HDC__ {
  QPainter* lentPainter = nullptr;
  std::unique_ptr<QPainter> ownPainter;
  QTransform origin;
  QSize lentSize;
  HBITMAP bitmap = nullptr;
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  int rop2 = R2_COPYPEN;
  int graphicsMode = GM_COMPATIBLE;
  DWORD layout = 0;
  QPoint position;
};

namespace {

std::atomic<int> g_screenBits{32};

platform::WindowDCProvider& WindowProvider() {
  static platform::WindowDCProvider provider;
  return provider;
}

HPEN StockPen(int index) {
  static HPEN__ black{{Kind::Pen, true}, PS_SOLID, 1, RGB(0, 0, 0)};
  static HPEN__ white{{Kind::Pen, true}, PS_SOLID, 1, RGB(255, 255, 255)};
  static HPEN__ none{{Kind::Pen, true}, PS_NULL, 1, 0};
  return index == WHITE_PEN ? &white : index == NULL_PEN ? &none : &black;
}

HBRUSH StockBrush(int index) {
  static HBRUSH__ white{{Kind::Brush, true}, false, RGB(255, 255, 255)};
  static HBRUSH__ black{{Kind::Brush, true}, false, RGB(0, 0, 0)};
  static HBRUSH__ none{{Kind::Brush, true}, true, 0};
  return index == BLACK_BRUSH ? &black : index == NULL_BRUSH ? &none : &white;
}

// The bitmap every memory device context starts with: it has no pixels.
HBITMAP StockBitmap() {
  static HBITMAP__ empty{{Kind::Bitmap, true}, QImage(), nullptr};
  return &empty;
}

Header* HeaderOf(HGDIOBJ object) { return static_cast<Header*>(object); }

QColor ColorOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QPainter::CompositionMode ModeOfRop2(int rop2) {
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
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    case R2_WHITE: return QPainter::RasterOp_SetDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

QSize SurfaceSize(HDC hdc) {
  if (hdc->lentPainter) return hdc->lentSize;
  return hdc->bitmap ? hdc->bitmap->image.size() : QSize();
}

bool Mirrored(HDC hdc) { return (hdc->layout & LAYOUT_RTL) != 0; }

// Coordinates of GDI drawing: pixel edges (fills, wide pens) or pixel indexes (one-pixel pens).
enum class Space { Edges, Indexes };

QTransform GdiTransform(HDC hdc, Space space) {
  QTransform t;
  if (Mirrored(hdc)) {
    int w = SurfaceSize(hdc).width();
    t = QTransform(-1, 0, 0, 1, space == Space::Edges ? w : w - 1, 0);
  }
  return t * hdc->origin;
}

// Runs one GDI drawing on the device context's painter with its raster operation.
template <class Draw>
BOOL WithPainter(HDC hdc, Draw draw) {
  if (!hdc) return FALSE;
  QPainter* p = platform::DCPainter(hdc);
  if (!p) return FALSE;
  if (hdc->rop2 == R2_NOP) return TRUE;
  p->save();
  p->setRenderHint(QPainter::Antialiasing, false);
  p->setCompositionMode(ModeOfRop2(hdc->rop2));
  p->setOpacity(1.0);
  draw(p);
  p->restore();
  return TRUE;
}

bool HasPen(HDC hdc) { return hdc->pen && hdc->pen->style != PS_NULL; }
bool HasBrush(HDC hdc) { return hdc->brush && !hdc->brush->null; }

Qt::PenStyle QtStyle(int style) {
  switch (style) {
    case PS_DASH: return Qt::DashLine;
    case PS_DOT: return Qt::DotLine;
    case PS_DASHDOT: return Qt::DashDotLine;
    case PS_DASHDOTDOT: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
  }
}

bool WidePen(HDC hdc) { return hdc->pen->width > 1; }

// Sets up the painter for the pen: a one-pixel line at pixel indexes, or a wide line centred on
// the pixels (half a pixel into the edge space).
void UsePen(HDC hdc, QPainter* p) {
  const HPEN pen = hdc->pen;
  p->setBrush(Qt::NoBrush);
  if (pen->width > 1) {
    p->setPen(QPen(ColorOf(pen->color), pen->width, QtStyle(pen->style), Qt::RoundCap, Qt::RoundJoin));
    p->setTransform(QTransform::fromTranslate(0.5, 0.5) * GdiTransform(hdc, Space::Edges));
  } else {
    p->setPen(QPen(ColorOf(pen->color), 0, QtStyle(pen->style)));
    p->setTransform(GdiTransform(hdc, Space::Indexes));
  }
}

void UseBrush(HDC hdc, QPainter* p) {
  p->setPen(Qt::NoPen);
  p->setBrush(ColorOf(hdc->brush->color));
  p->setTransform(GdiTransform(hdc, Space::Edges));
}

QRect NormalRect(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

// The outline of a box drawn with the current pen inside it, as GDI draws rectangles and ellipses.
QRectF OutlineBox(HDC hdc, const QRect& box) {
  if (!WidePen(hdc)) return QRectF(box.left(), box.top(), box.width() - 1, box.height() - 1);
  double half = hdc->pen->width / 2.0;
  // The wide pen works half a pixel into the edge space; the box is in edges.
  return QRectF(box.left() + half - 0.5, box.top() + half - 0.5, box.width() - 2 * half, box.height() - 2 * half);
}

QImage* ImageDevice(HDC hdc) {
  if (QImage* surface = platform::DCSurface(hdc)) return surface;
  if (hdc->lentPainter && hdc->lentPainter->device() && hdc->lentPainter->device()->devType() == QInternal::Image)
    return static_cast<QImage*>(hdc->lentPainter->device());
  return nullptr;
}

}  // namespace

HDC CreateCompatibleDC(HDC) {
  auto* hdc = new HDC__;
  hdc->bitmap = StockBitmap();
  hdc->pen = StockPen(BLACK_PEN);
  hdc->brush = StockBrush(WHITE_BRUSH);
  return hdc;
}

BOOL DeleteDC(HDC hdc) {
  if (!hdc) return FALSE;
  hdc->ownPainter.reset();
  if (hdc->bitmap) hdc->bitmap->selectedInto = nullptr;
  delete hdc;
  return TRUE;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS) {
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
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight >= 0 || h.biPlanes != 1 ||
      h.biCompression != BI_RGB || format == QImage::Format_Invalid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  QImage image(h.biWidth, -static_cast<qint64>(h.biHeight), format);
  if (image.isNull()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  image.fill(0);
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  auto* bitmap = new HBITMAP__;
  bitmap->image = std::move(image);
  if (bits) *bits = bitmap->image.bits();
  return bitmap;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  if (!hdc || !object) return nullptr;
  Header* header = HeaderOf(object);
  switch (header->kind) {
    case Kind::Pen: return std::exchange(hdc->pen, static_cast<HPEN>(object));
    case Kind::Brush: return std::exchange(hdc->brush, static_cast<HBRUSH>(object));
    case Kind::Bitmap: {
      auto* bitmap = static_cast<HBITMAP>(object);
      if (hdc->lentPainter) return nullptr;
      if (bitmap == hdc->bitmap) return bitmap;
      if (bitmap->selectedInto && !header->stock) return nullptr;
      hdc->ownPainter.reset();
      HBITMAP previous = hdc->bitmap;
      if (previous) previous->selectedInto = nullptr;
      if (!header->stock) bitmap->selectedInto = hdc;
      hdc->bitmap = bitmap;
      return previous;
    }
  }
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
  if (!object) return FALSE;
  Header* header = HeaderOf(object);
  if (header->stock) return TRUE;
  switch (header->kind) {
    case Kind::Pen: delete static_cast<HPEN>(object); return TRUE;
    case Kind::Brush: delete static_cast<HBRUSH>(object); return TRUE;
    case Kind::Bitmap: {
      auto* bitmap = static_cast<HBITMAP>(object);
      if (bitmap->selectedInto) return FALSE;
      delete bitmap;
      return TRUE;
    }
  }
  return FALSE;
}

HGDIOBJ GetStockObject(int index) {
  switch (index) {
    case WHITE_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH: return StockBrush(index);
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN: return StockPen(index);
    default: return nullptr;
  }
}

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < PS_SOLID || style > PS_NULL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* pen = new HPEN__;
  pen->style = style;
  pen->width = width < 1 ? 1 : width;
  pen->color = color & 0x00FFFFFF;
  return pen;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* brush = new HBRUSH__;
  brush->color = color & 0x00FFFFFF;
  return brush;
}

int SetROP2(HDC hdc, int mode) {
  if (!hdc || mode < R2_BLACK || mode > R2_WHITE) return 0;
  return std::exchange(hdc->rop2, mode);
}

int GetROP2(HDC hdc) { return hdc ? hdc->rop2 : 0; }

int SetGraphicsMode(HDC hdc, int mode) {
  if (!hdc || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) return 0;
  return std::exchange(hdc->graphicsMode, mode);
}

DWORD SetLayout(HDC hdc, DWORD layout) {
  if (!hdc) return GDI_ERROR;
  return std::exchange(hdc->layout, layout);
}

DWORD GetLayout(HDC hdc) { return hdc ? hdc->layout : GDI_ERROR; }

int GetDeviceCaps(HDC hdc, int index) {
  if (!hdc) return 0;
  switch (index) {
    case BITSPIXEL: return platform::ScreenBitsPerPixel();
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case HORZRES: return SurfaceSize(hdc).width();
    case VERTRES: return SurfaceSize(hdc).height();
    default: return 0;
  }
}

BOOL GdiFlush() { return TRUE; }

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
  if (!hdc) return FALSE;
  if (previous) *previous = POINT{hdc->position.x(), hdc->position.y()};
  hdc->position = QPoint(x, y);
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  if (!hdc) return FALSE;
  const QPoint from = hdc->position;
  BOOL ok = WithPainter(hdc, [&](QPainter* p) {
    if (!HasPen(hdc)) return;
    UsePen(hdc, p);
    p->drawLine(QPointF(from), QPointF(x, y));
  });
  if (ok) hdc->position = QPoint(x, y);
  return ok;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
  if (!hdc || !points || count < 2) return FALSE;
  QPolygonF polygon;
  polygon.reserve(count);
  for (int i = 0; i < count; ++i) polygon << QPointF(points[i].x, points[i].y);
  return WithPainter(hdc, [&](QPainter* p) {
    if (HasBrush(hdc)) {
      UseBrush(hdc, p);
      p->drawPolygon(polygon, Qt::OddEvenFill);
    }
    if (HasPen(hdc)) {
      UsePen(hdc, p);
      p->drawPolygon(polygon, Qt::OddEvenFill);
    }
  });
}

namespace {

// A rectangle or an ellipse in the box: filled with the brush, outlined inside it with the pen.
BOOL DrawBox(HDC hdc, int left, int top, int right, int bottom, bool ellipse) {
  if (!hdc) return FALSE;
  const QRect box = NormalRect(left, top, right, bottom);
  return WithPainter(hdc, [&](QPainter* p) {
    if (box.isEmpty()) return;
    if (HasBrush(hdc)) {
      UseBrush(hdc, p);
      if (ellipse)
        p->drawEllipse(QRectF(box));
      else
        p->drawRect(QRectF(box));
    }
    if (HasPen(hdc)) {
      UsePen(hdc, p);
      if (ellipse) {
        p->drawEllipse(OutlineBox(hdc, box));
      } else {
        QPen pen = p->pen();
        pen.setJoinStyle(Qt::MiterJoin);
        p->setPen(pen);
        p->drawRect(OutlineBox(hdc, box));
      }
    }
  });
}

}  // namespace

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) { return DrawBox(hdc, left, top, right, bottom, true); }

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) { return DrawBox(hdc, left, top, right, bottom, false); }

BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
  if (!target || !source) return FALSE;
  QPainter::CompositionMode mode;
  switch (rop) {
    case SRCCOPY: mode = QPainter::CompositionMode_Source; break;
    case SRCAND: mode = QPainter::RasterOp_SourceAndDestination; break;
    case SRCPAINT: mode = QPainter::RasterOp_SourceOrDestination; break;
    case SRCINVERT: mode = QPainter::RasterOp_SourceXorDestination; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
  QImage* from = ImageDevice(source);
  QPainter* p = platform::DCPainter(target);
  if (!from || !p) return FALSE;
  if (width <= 0 || height <= 0) return TRUE;
  const QRect sourceRect(sourceX, sourceY, width, height);
  // Reading the surface that is being painted needs a copy of the pixels first.
  const QImage pixels = (ImageDevice(target) == from) ? from->copy(sourceRect) : QImage();
  p->save();
  p->setRenderHint(QPainter::SmoothPixmapTransform, false);
  p->setCompositionMode(mode);
  p->setOpacity(1.0);
  QRect targetRect(x, y, width, height);
  if (Mirrored(target)) {
    const int w = SurfaceSize(target).width();
    if (target->layout & LAYOUT_BITMAPORIENTATIONPRESERVED) {
      targetRect.moveLeft(w - x - width);
      p->setTransform(target->origin);
    } else {
      p->setTransform(QTransform(-1, 0, 0, 1, w, 0) * target->origin);
    }
  } else {
    p->setTransform(target->origin);
  }
  if (pixels.isNull())
    p->drawImage(targetRect, *from, sourceRect);
  else
    p->drawImage(targetRect, pixels);
  p->restore();
  return TRUE;
}

BOOL DestroyIcon(HICON icon) {
  if (!icon) return FALSE;
  delete icon;
  return TRUE;
}

HDC GetDC(HWND window) {
  const auto& provider = WindowProvider();
  return provider.getDC ? provider.getDC(window) : nullptr;
}

int ReleaseDC(HWND window, HDC hdc) {
  const auto& provider = WindowProvider();
  if (!hdc || !provider.releaseDC) return 0;
  provider.releaseDC(window, hdc);
  return 1;
}

namespace platform {

HDC CreatePainterDC(QPainter* painter, QSize size) {
  if (!painter) return nullptr;
  HDC hdc = CreateCompatibleDC(nullptr);
  hdc->bitmap = nullptr;
  hdc->lentPainter = painter;
  hdc->lentSize = size;
  hdc->origin = painter->transform();
  return hdc;
}

QPainter* DCPainter(HDC hdc) {
  if (!hdc) return nullptr;
  if (hdc->lentPainter) return hdc->lentPainter;
  if (!hdc->ownPainter) {
    if (!hdc->bitmap || hdc->bitmap->image.isNull()) return nullptr;
    hdc->ownPainter = std::make_unique<QPainter>(&hdc->bitmap->image);
    if (!hdc->ownPainter->isActive()) {
      hdc->ownPainter.reset();
      return nullptr;
    }
  }
  return hdc->ownPainter.get();
}

QImage* DCSurface(HDC hdc) {
  if (!hdc || !hdc->bitmap || hdc->bitmap->image.isNull()) return nullptr;
  return &hdc->bitmap->image;
}

HBITMAP CreateBitmapFromImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  auto* bitmap = new HBITMAP__;
  bitmap->image = image.copy();
  return bitmap;
}

const QImage* BitmapImage(HBITMAP bitmap) { return bitmap && !bitmap->image.isNull() ? &bitmap->image : nullptr; }

HICON CreateIconFromImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  auto* icon = new HICON__;
  icon->image = image.convertToFormat(QImage::Format_ARGB32);
  return icon;
}

const QImage* IconImage(HICON icon) { return icon ? &icon->image : nullptr; }

void SetWindowDCProvider(WindowDCProvider provider) { WindowProvider() = std::move(provider); }

int ScreenBitsPerPixel() { return g_screenBits.load(); }
void SetScreenBitsPerPixel(int bits) { g_screenBits.store(bits); }

}  // namespace platform
