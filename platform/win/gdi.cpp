/*
 * Carries out GDI drawing calls with QPainter on QImage surfaces. A device context holds the
 * selected objects and modes, and it draws through one of three routes: a painter of its own on
 * the selected bitmap, a painter lent by the caller, or, for the screen, an overlay that shows XOR
 * outlines. Shapes set up the pen or brush and a transform that handles mirrored layouts; blits
 * bring both rectangles to a normal form and meet in Blit. Handles are plain pointers to objects
 * that begin with a Header, whose kind and stock mark steer selecting and deleting. A bitmap
 * belongs to at most one context at a time and must be selected out before it is deleted.
 */
#include "platform/win/gdi.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QScreen>
#include <QTransform>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/win/dib_pixels.h"
#include "platform/win/errors.h"
#include "platform/win/gdi_objects.h"

using platform::gdi_detail::ColorOf;
using platform::gdi_detail::GdiTransform;
using platform::gdi_detail::Header;
using platform::gdi_detail::Kind;
using platform::gdi_detail::Mirrored;
using platform::gdi_detail::ModeOfRop2;
using platform::gdi_detail::NormalRect;
using platform::gdi_detail::Space;
using platform::gdi_detail::StockFont;
using platform::gdi_detail::SurfaceSize;
using platform::gdi_detail::WithPainter;

namespace {

// The depth the screen claims to have. It decides the depth of compatible bitmaps and, at 8 bits
// or less, whether the palette capabilities are reported.
std::atomic<int> g_screenBits{32};

// A static inside the function exists from its first use, so a provider can be installed during
// the start-up of other static objects.
platform::WindowDCProvider& WindowProvider() {
  static platform::WindowDCProvider provider;
  return provider;
}

// Stock objects are static and marked as stock, which makes DeleteObject leave them alone. An
// index other than WHITE_PEN or NULL_PEN gets the black pen.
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
  // Its image is null, so DCPainter finds nothing to paint on until a real bitmap is selected. Its
  // depth of 1 is what CompatibleDepth reports for a fresh memory context.
  static HBITMAP__ empty{{Kind::Bitmap, true}, QImage(), nullptr, 1, false};
  return &empty;
}

// The order matters: HalftoneEntries puts the first ten at the start and the last ten at the end,
// and TableFor picks its 16 colours by index.
constexpr PALETTEENTRY kStaticColors[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};

// The stock palette: the 20 static colours.
HPALETTE StockPalette() {
  static HPALETTE__ palette{{Kind::Palette, true}, std::vector<PALETTEENTRY>(std::begin(kStaticColors), std::end(kStaticColors))};
  return &palette;
}

// The static colours at both ends, a 6 x 6 x 6 colour cube and 20 greys between them.
const std::vector<PALETTEENTRY>& HalftoneEntries() {
  // The parts add up to a full 8-bit table: 10 + 216 + 20 + 10 = 256. They are built once and
  // shared.
  static const std::vector<PALETTEENTRY> entries = [] {
    std::vector<PALETTEENTRY> e(kStaticColors, kStaticColors + 10);
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          e.push_back({static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(b * 51), 0});
    // The steps leave out both ends, since black and white are in the table already: i = 1 gives
    // 12 and i = 20 gives 242.
    for (int i = 1; i <= 20; ++i) {
      const BYTE v = static_cast<BYTE>(i * 255 / 21);
      e.push_back({v, v, v, 0});
    }
    e.insert(e.end(), kStaticColors + 10, kStaticColors + 20);
    return e;
  }();
  return entries;
}

}  // namespace

HFONT platform::gdi_detail::StockFont() {
  static HFONT__ font = [] {
    HFONT__ f;
    f.header.stock = true;
    f.logFont.lfHeight = -11;
    f.logFont.lfWeight = FW_NORMAL;
    // Six units are the five letters and the terminator.
    std::copy_n(u"Arial", 6, f.logFont.lfFaceName);
    return f;
  }();
  return &font;
}

namespace {

// Works only because the Header is the first member of each object type; a new kind of object must
// keep it there.
Header* HeaderOf(HGDIOBJ object) { return static_cast<Header*>(object); }

// Null while no QGuiApplication exists, so callers have to check it.
QScreen* PrimaryScreen() { return qGuiApp ? QGuiApplication::primaryScreen() : nullptr; }

}  // namespace

QColor platform::gdi_detail::ColorOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// These modes combine the bits of pen and surface. In the R2 names NOT negates the word it stands
// before or after: MASKNOTPEN is (not pen) and surface, MASKPENNOT is pen and (not surface).
// R2_COPYPEN has no case of its own and takes the default, plain painting.
QPainter::CompositionMode platform::gdi_detail::ModeOfRop2(int rop2) {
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

// The size in drawing units, not pixels. Mirroring and the bounds checks of SetPixel and GetPixel
// rely on it.
QSize platform::gdi_detail::SurfaceSize(HDC hdc) {
  if (hdc->screen) {
    QScreen* screen = PrimaryScreen();
    return screen ? screen->geometry().size() : QSize();
  }
  if (hdc->lentPainter) return hdc->lentSize;
  // A bitmap of a high-resolution back buffer holds more pixels than units.
  return hdc->bitmap ? hdc->bitmap->image.deviceIndependentSize().toSize() : QSize();
}

// Edges are the lines between pixels, indexes the pixels themselves, so mirroring them differs by
// one. On a surface 100 wide, pixel 10 has index 99 - 10 = 89, and its edges 10 and 11 go to 90
// and 89: the same pixel. The context's origin is applied after the mirroring.
QTransform platform::gdi_detail::GdiTransform(HDC hdc, Space space) {
  QTransform t;
  if (Mirrored(hdc)) {
    int w = SurfaceSize(hdc).width();
    t = QTransform(-1, 0, 0, 1, space == Space::Edges ? w : w - 1, 0);
  }
  return t * hdc->origin;
}

// The clip is stored already mirrored but without the origin, so the origin alone is the transform
// here. A clip the painter has already is narrowed, not replaced, which keeps drawing inside a
// lender's limits. The transform stays changed, so the caller sets its own afterwards.
void platform::gdi_detail::ApplyClip(HDC hdc, QPainter* p) {
  if (!hdc->clip) return;
  p->setTransform(hdc->origin);
  p->setClipRegion(*hdc->clip, p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

// Right and bottom are exclusive, as in a RECT: 0 to 10 gives a width of 10. Building from a QSize
// avoids QRect's inclusive corner form.
QRect platform::gdi_detail::NormalRect(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

namespace {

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

// Reads the pen without a check, as UsePen does; callers ask HasPen first.
bool WidePen(HDC hdc) { return hdc->pen->width > 1; }

// Sets up the painter for the pen: a one-pixel line at pixel indexes, or a wide line centred on
// the pixels (half a pixel into the edge space).
void UsePen(HDC hdc, QPainter* p) {
  // Leaves the brush off, so a shape drawn next gets only its outline and keeps the fill painted
  // before it.
  const HPEN pen = hdc->pen;
  p->setBrush(Qt::NoBrush);
  if (pen->width > 1) {
    p->setPen(QPen(ColorOf(pen->color), pen->width, QtStyle(pen->style), Qt::RoundCap, Qt::RoundJoin));
    // Half a unit centres the line on its pixels: 3 wide at y = 10 is centred at 10.5 and covers 9
    // to 12, the rows 9, 10 and 11.
    p->setTransform(QTransform::fromTranslate(0.5, 0.5) * GdiTransform(hdc, Space::Edges));
  } else if (p->device() && p->device()->devicePixelRatio() != 1) {
    // On a high-resolution surface a thin pen is one unit wide, as many pixels as a unit has.
    p->setPen(QPen(ColorOf(pen->color), 1, QtStyle(pen->style), Qt::FlatCap, Qt::MiterJoin));
    // At a ratio of 2, the line at y = 10 covers units 10 to 11, which are two full rows of
    // pixels.
    p->setTransform(QTransform::fromTranslate(0.5, 0.5) * GdiTransform(hdc, Space::Edges));
  } else {
    // Width 0 is Qt's cosmetic pen, one pixel wide under every transform; coordinates then name
    // pixels, hence the index space.
    p->setPen(QPen(ColorOf(pen->color), 0, QtStyle(pen->style)));
    p->setTransform(GdiTransform(hdc, Space::Indexes));
  }
}

// The counterpart of UsePen for fills: no outline, and edge space, so a box from 0 to 10 fills the
// pixels 0 to 9. The brush must have passed HasBrush.
void UseBrush(HDC hdc, QPainter* p) {
  p->setPen(Qt::NoPen);
  p->setBrush(ColorOf(hdc->brush->color));
  p->setTransform(GdiTransform(hdc, Space::Edges));
}

// The outline of a box drawn with the current pen inside it, as GDI draws rectangles and ellipses.
QRectF OutlineBox(HDC hdc, const QRect& box) {
  // A thin pen runs on pixel indexes: a box from 0 to 10 has its lines at 0 and 9, both inside it.
  if (!WidePen(hdc)) return QRectF(box.left(), box.top(), box.width() - 1, box.height() - 1);
  // With a pen 3 wide and a box from 0 to 10, the rectangle runs from 1 to 8. The half unit that
  // UsePen adds makes that 1.5 to 8.5, and the line's own 1.5 on either side reaches exactly 0 and
  // 10.
  double half = hdc->pen->width / 2.0;
  // The wide pen works half a pixel into the edge space; the box is in edges.
  return QRectF(box.left() + half - 0.5, box.top() + half - 0.5, box.width() - 2 * half, box.height() - 2 * half);
}

// Monochrome is a property of the bitmap's recorded depth, not of its image: NewBitmap stores such
// pixels in 32 bits too. The drawing calls that ask this reduce their colours to black or white
// themselves.
bool IsMonochrome(HDC hdc) { return hdc && !hdc->screen && !hdc->lentPainter && hdc->bitmap && hdc->bitmap->bitsPixel == 1; }

// A device point (mirrored as the layout asks, before the lender's origin) of a logical one.
QPoint DevicePoint(HDC hdc, int x, int y) { return Mirrored(hdc) ? QPoint(SurfaceSize(hdc).width() - 1 - x, y) : QPoint(x, y); }

// The image whose pixels can be read directly: the selected bitmap's, or the one a lent painter
// draws on. The device type is tested before the cast, as a painter may also draw on a widget,
// pixmap or printer, and those give null.
QImage* ImageDevice(HDC hdc) {
  if (QImage* surface = platform::DCSurface(hdc)) return surface;
  if (hdc->lentPainter && hdc->lentPainter->device() && hdc->lentPainter->device()->devType() == QInternal::Image)
    return static_cast<QImage*>(hdc->lentPainter->device());
  return nullptr;
}

// The pixels of a rectangle of units on an image of a high-resolution back buffer.
QRect DevicePixels(const QImage& image, const QRect& units) {
  // Fractions are rounded outwards: at a ratio of 1.5 the unit 1 to 2 is 1.5 to 3 in pixels and
  // becomes the pixels 1 and 2.
  const qreal r = image.devicePixelRatio();
  if (r == 1) return units;
  return QRectF(units.x() * r, units.y() * r, units.width() * r, units.height() * r).toAlignedRect();
}

}  // namespace

// The argument is ignored. Stock objects fill every slot, so the first SelectObject of each kind
// has something to return and the caller something to restore.
HDC CreateCompatibleDC(HDC) {
  auto* hdc = new HDC__;
  hdc->bitmap = StockBitmap();
  hdc->pen = StockPen(BLACK_PEN);
  hdc->brush = StockBrush(WHITE_BRUSH);
  hdc->font = StockFont();
  hdc->palette = StockPalette();
  return hdc;
}

BOOL DeleteDC(HDC hdc) {
  if (!hdc) return FALSE;
  // The painter must end while the image it draws on still exists and before another context opens
  // one on the same bitmap.
  hdc->ownPainter.reset();
  // The bitmap outlives the context. With its mark cleared it can be selected elsewhere or
  // deleted.
  if (hdc->bitmap) hdc->bitmap->selectedInto = nullptr;
  delete hdc;
  return TRUE;
}

// Accepts only what a QImage can hold in place: uncompressed, 16, 24 or 32 bits, and top-down,
// which a negative height states. A height of -100 makes an image of 100 rows, the top one first
// in memory. The out pointer is cleared before the checks, so it is null after a failure.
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
    // A DIB stores blue first in memory, which is BGR888 in Qt's naming.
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
  // 3780 dots per metre are about 96 per inch (3780 x 0.0254), the resolution GetDeviceCaps
  // answers.
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  auto* bitmap = new HBITMAP__;
  bitmap->image = std::move(image);
  bitmap->bitsPixel = h.biBitCount;
  bitmap->dibSection = true;
  // The caller writes pixels through this pointer for as long as the bitmap lives. QImage shares
  // data implicitly, so a second QImage holding these pixels would make the next write detach to
  // new memory and leave the pointer behind; take a deep copy when one is needed.
  if (bits) *bits = bitmap->image.bits();
  return bitmap;
}

// Returns the object selected before, which the caller puts back when done. Null means nothing
// changed.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  if (!hdc || !object) return nullptr;
  Header* header = HeaderOf(object);
  switch (header->kind) {
    case Kind::Pen: return std::exchange(hdc->pen, static_cast<HPEN>(object));
    case Kind::Brush: return std::exchange(hdc->brush, static_cast<HBRUSH>(object));
    case Kind::Font: return std::exchange(hdc->font, static_cast<HFONT>(object));
    case Kind::Palette: return nullptr;  // palettes are selected with SelectPalette
    case Kind::Bitmap: {
      auto* bitmap = static_cast<HBITMAP>(object);
      // Contexts for the screen or a lent painter have no bitmap to exchange.
      if (hdc->lentPainter || hdc->screen) return nullptr;
      if (bitmap == hdc->bitmap) return bitmap;
      // A bitmap serves one context at a time, since two painters can't be active on one image.
      // The stock bitmap has no pixels and may be in many.
      if (bitmap->selectedInto && !header->stock) return nullptr;
      // The open painter draws on the old bitmap. It ends here, and DCPainter opens a new one on
      // the next drawing call.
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

// Pens, brushes, fonts and palettes don't know where they are selected, so the caller must select
// them out of their contexts before deleting them. Bitmaps do know it and are refused.
BOOL DeleteObject(HGDIOBJ object) {
  if (!object) return FALSE;
  Header* header = HeaderOf(object);
  if (header->stock) return TRUE;
  switch (header->kind) {
    // The handle has no type of its own, so each kind is cast back for its own destructor to run.
    case Kind::Pen: delete static_cast<HPEN>(object); return TRUE;
    case Kind::Brush: delete static_cast<HBRUSH>(object); return TRUE;
    case Kind::Font: delete static_cast<HFONT>(object); return TRUE;
    case Kind::Palette: delete static_cast<HPALETTE>(object); return TRUE;
    case Kind::Bitmap: {
      auto* bitmap = static_cast<HBITMAP>(object);
      // The context holding the bitmap may have a painter open on its image.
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
    case DEFAULT_PALETTE: return StockPalette();
    case DEFAULT_GUI_FONT: return StockFont();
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
  // Width 0 asks for the thinnest line and is stored as 1, which UsePen draws with its thin pens.
  pen->width = width < 1 ? 1 : width;
  pen->color = color & 0x00FFFFFF;
  return pen;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* brush = new HBRUSH__;
  brush->color = color & 0x00FFFFFF;
  return brush;
}

// Zero can report failure because the valid modes start at R2_BLACK, which is 1.
int SetROP2(HDC hdc, int mode) {
  if (!hdc || mode < R2_BLACK || mode > R2_WHITE) return 0;
  return std::exchange(hdc->rop2, mode);
}

int GetROP2(HDC hdc) { return hdc ? hdc->rop2 : 0; }

int SetGraphicsMode(HDC hdc, int mode) {
  if (!hdc || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) return 0;
  return std::exchange(hdc->graphicsMode, mode);
}

// Zero is a valid layout, left to right, so failure has to be GDI_ERROR.
DWORD SetLayout(HDC hdc, DWORD layout) {
  if (!hdc) return GDI_ERROR;
  return std::exchange(hdc->layout, layout);
}

DWORD GetLayout(HDC hdc) { return hdc ? hdc->layout : GDI_ERROR; }

// A context without a clip is unlimited; the first call sets one and later calls can only narrow
// it.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  if (!hdc) return 0;
  // A reversed or empty rectangle is not turned around: it yields an empty region, which hides
  // everything.
  QRect box = right > left && bottom > top ? NormalRect(left, top, right, bottom) : QRect();
  // The clip is kept in mirrored coordinates. On a surface 100 wide, a box at 10 with width 20
  // moves to 100 - 10 - 20 = 70.
  if (Mirrored(hdc)) box.moveLeft(SurfaceSize(hdc).width() - box.left() - box.width());
  hdc->clip = hdc->clip ? (*hdc->clip & QRegion(box)) : QRegion(box);
  if (hdc->clip->isEmpty()) return NULLREGION;
  return hdc->clip->rectCount() > 1 ? COMPLEXREGION : SIMPLEREGION;
}

int GetDeviceCaps(HDC hdc, int index) {
  if (!hdc) return 0;
  if (hdc->deviceCaps) {
    // A device such as a printer answers first. A negative answer means it has none, and the
    // general values below apply.
    const int answer = hdc->deviceCaps(index);
    if (answer >= 0) return answer;
  }
  switch (index) {
    case BITSPIXEL: return platform::ScreenBitsPerPixel();
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case HORZRES: return SurfaceSize(hdc).width();
    case VERTRES: return SurfaceSize(hdc).height();
    case HORZSIZE:
    case VERTSIZE: {
      // Only the screen has a physical size here; other contexts answer 0 unless their device
      // spoke above.
      QScreen* screen = hdc->screen ? PrimaryScreen() : nullptr;
      if (!screen) return 0;
      const QSizeF mm = screen->physicalSize();
      return static_cast<int>(index == HORZSIZE ? mm.width() : mm.height());
    }
    case RASTERCAPS:
      return RC_BITBLT | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
             (platform::ScreenBitsPerPixel() <= 8 ? RC_PALETTE : 0);
    case SIZEPALETTE: return platform::ScreenBitsPerPixel() <= 8 ? 256 : 0;
    default: return 0;
  }
}

BOOL GdiFlush() { return TRUE; }

namespace {

// On the screen's device context only outlines in R2_XORPEN show, in the screen overlay.
BOOL DrawOnScreen(HDC hdc, std::vector<QPoint> points) {
  // Other raster operations and null pens succeed without drawing. A single point makes no line
  // and is left out too.
  if (hdc->rop2 == R2_XORPEN && hdc->pen && hdc->pen->style != PS_NULL && points.size() > 1)
    platform::gdi_detail::ToggleOverlayShape(platform::COverlayShape{std::move(points), hdc->pen->width, hdc->pen->color});
  return TRUE;
}

}  // namespace

// The position is kept in the caller's coordinates, before mirroring and origin, and is where the
// next LineTo starts.
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
  if (!hdc) return FALSE;
  if (previous) *previous = POINT{hdc->position.x(), hdc->position.y()};
  hdc->position = QPoint(x, y);
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  if (!hdc) return FALSE;
  const QPoint from = hdc->position;
  if (hdc->screen) {
    hdc->position = QPoint(x, y);
    return DrawOnScreen(hdc, {from, QPoint(x, y)});
  }
  BOOL ok = WithPainter(hdc, [&](QPainter* p) {
    // Without a pen nothing is drawn, yet the position below still moves, so a path can go on from
    // there.
    if (!HasPen(hdc)) return;
    UsePen(hdc, p);
    p->drawLine(QPointF(from), QPointF(x, y));
  });
  // When the context can't be drawn on, the position stays where it was.
  if (ok) hdc->position = QPoint(x, y);
  return ok;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
  if (!hdc || !points || count < 2) return FALSE;
  if (hdc->screen) {
    std::vector<QPoint> outline;
    for (int i = 0; i < count; ++i) outline.emplace_back(points[i].x, points[i].y);
    // The overlay draws an open run of points, so the first one is repeated to close the shape.
    // QPainter closes polygons by itself below.
    outline.push_back(outline.front());
    return DrawOnScreen(hdc, std::move(outline));
  }
  QPolygonF polygon;
  polygon.reserve(count);
  for (int i = 0; i < count; ++i) polygon << QPointF(points[i].x, points[i].y);
  return WithPainter(hdc, [&](QPainter* p) {
    // The fill comes first so that the outline ends up on top of it. UsePen then switches the
    // brush off, and the second call draws the border only.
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
    // A box without area is a success that draws nothing.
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
        // UsePen gives wide pens round joins, which would round the corners; a rectangle needs
        // them square.
        pen.setJoinStyle(Qt::MiterJoin);
        p->setPen(pen);
        p->drawRect(OutlineBox(hdc, box));
      }
    }
  });
}

}  // namespace

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) { return DrawBox(hdc, left, top, right, bottom, true); }

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  if (hdc && hdc->screen) {
    const QRect box = NormalRect(left, top, right, bottom);
    if (box.isEmpty()) return TRUE;
    // QRect's corners are inclusive, so a box from 0 to 10 has its right side at 9. The first
    // corner is repeated to close the outline.
    return DrawOnScreen(hdc, {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft(), box.topLeft()});
  }
  return DrawBox(hdc, left, top, right, bottom, false);
}

// Fills with the given brush, not the selected one, and writes the colour whatever the raster
// operation of the context is. A null brush or a reversed rectangle counts as success and paints
// nothing.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  if (!hdc || !rect || !brush) return 0;
  if (brush->null) return 1;
  const QRect box = NormalRect(rect->left, rect->top, rect->right, rect->bottom);
  if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
  return WithPainter(hdc, [&](QPainter* p) {
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->setTransform(GdiTransform(hdc, Space::Edges));
    QColor color = ColorOf(brush->color);
    // A monochrome bitmap holds black and white only, so the brightness decides at 128: pure red
    // has a qGray of 87 and turns black, yellow has 215 and turns white.
    if (IsMonochrome(hdc)) color = qGray(color.rgb()) >= 128 ? Qt::white : Qt::black;
    p->fillRect(box, color);
  });
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  if (!hdc || !QRect(QPoint(), SurfaceSize(hdc)).contains(x, y)) return CLR_INVALID;
  QColor c = ColorOf(color);
  if (IsMonochrome(hdc)) c = qGray(c.rgb()) >= 128 ? Qt::white : Qt::black;
  const BOOL ok = WithPainter(hdc, [&](QPainter* p) {
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->setTransform(GdiTransform(hdc, Space::Edges));
    // One unit square in edge space, so mirroring moves it to the right pixel and a
    // high-resolution surface gets all the pixels of that unit.
    p->fillRect(QRect(x, y, 1, 1), c);
  });
  // Returns the colour that was written, which on a monochrome bitmap can differ from the one
  // asked for.
  return ok ? RGB(c.red(), c.green(), c.blue()) : CLR_INVALID;
}

// Takes the same steps as drawing, in the same order: mirror, test the clip, add the origin, then
// scale units to pixels. CLR_INVALID stands for a point outside the surface or the clip, and for a
// context without a readable image.
COLORREF GetPixel(HDC hdc, int x, int y) {
  QImage* image = hdc ? ImageDevice(hdc) : nullptr;
  if (!image || !QRect(QPoint(), SurfaceSize(hdc)).contains(x, y)) return CLR_INVALID;
  const QPoint gdi = DevicePoint(hdc, x, y);
  if (hdc->clip && !hdc->clip->contains(gdi)) return CLR_INVALID;
  const QPoint device = DevicePixels(*image, QRect(hdc->origin.map(gdi), QSize(1, 1))).topLeft();
  if (!image->rect().contains(device)) return CLR_INVALID;
  // The colour bytes of 32-bit pixels are read as they are, whatever the fourth byte holds.
  if (image->depth() == 32) {
    const QRgb raw = reinterpret_cast<const QRgb*>(image->constScanLine(device.y()))[device.x()];
    return RGB(qRed(raw), qGreen(raw), qBlue(raw));
  }
  const QRgb c = image->pixel(device);
  return RGB(qRed(c), qGreen(c), qBlue(c));
}

// Draws up to two rings, each one unit wide, the inner one inside whatever the outer one took.
// With both rings and all four sides, a rectangle from 0 to 20 leaves 2 to 18, which BF_ADJUST
// hands back to the caller.
BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags) {
  if (!hdc || !rect) return FALSE;
  // Each ring: the colours of its top-left and bottom-right lines.
  struct CRing {
    UINT raised, sunken;
    int raisedColors[2], sunkenColors[2];
  };
  const CRing rings[] = {{BDR_RAISEDOUTER, BDR_SUNKENOUTER, {COLOR_3DLIGHT, COLOR_3DDKSHADOW}, {COLOR_3DSHADOW, COLOR_3DHILIGHT}},
                         {BDR_RAISEDINNER, BDR_SUNKENINNER, {COLOR_3DHILIGHT, COLOR_3DSHADOW}, {COLOR_3DDKSHADOW, COLOR_3DLIGHT}}};
  RECT r = *rect;
  for (const CRing& ring : rings) {
    if (!(edge & (ring.raised | ring.sunken))) continue;
    // If both forms of a ring are asked for, the raised one wins.
    const int* colors = (edge & ring.raised) ? ring.raisedColors : ring.sunkenColors;
    HBRUSH topLeft = GetSysColorBrush(colors[0]), bottomRight = GetSysColorBrush(colors[1]);
    const RECT sides[] = {{r.left, r.top, r.right, r.top + 1}, {r.left, r.top, r.left + 1, r.bottom},
                          {r.left, r.bottom - 1, r.right, r.bottom}, {r.right - 1, r.top, r.right, r.bottom}};
    // The order decides the shared corners: bottom and right are painted last and so own the lower
    // left and upper right pixels.
    if (flags & BF_TOP) FillRect(hdc, &sides[0], topLeft);
    if (flags & BF_LEFT) FillRect(hdc, &sides[1], topLeft);
    if (flags & BF_BOTTOM) FillRect(hdc, &sides[2], bottomRight);
    if (flags & BF_RIGHT) FillRect(hdc, &sides[3], bottomRight);
    // Only sides that were drawn make the rectangle smaller, so the inner ring stays flush with a
    // side left out.
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  }
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= kSystemColorCount) return nullptr;
  static HBRUSH__ brushes[kSystemColorCount];
  HBRUSH b = &brushes[index];
  // Marked as stock because the brushes are static and callers may pass them to DeleteObject.
  b->header.stock = true;
  // The colour is read again on each call. The brush for an index is the same object each time, so
  // handles given out earlier change along with it.
  b->color = GetSysColor(index);
  return b;
}

namespace {


// The pixels of the source device context in the rectangle; the screen's as QScreen grabs them.
QImage SourceRegion(HDC source, const QRect& rect) {
  if (source->screen) {
    QScreen* screen = PrimaryScreen();
    if (!screen) return {};
    return screen->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage().convertToFormat(QImage::Format_RGB32);
  }
  QImage* from = ImageDevice(source);
  // Copies pixels, so the result is independent of later drawing. QImage fills any part of the
  // rectangle outside the image with zero pixels, which keeps the requested size.
  return from ? from->copy(DevicePixels(*from, rect)) : QImage();
}

// Monochrome pixels for a colour target take its text (black) and background (white) colours;
// colour pixels for a monochrome target become white where they have the source's background
// colour and black elsewhere.
void ConvertForTarget(QImage& pixels, HDC source, HDC target) {
  const bool monoSource = IsMonochrome(source), monoTarget = IsMonochrome(target);
  // Two surfaces of the same sort need no translation.
  if (monoSource == monoTarget) return;
  pixels = pixels.convertToFormat(QImage::Format_RGB32);
  const QRgb white = 0xFFFFFFFFu;
  // A monochrome target compares with the source's background colour; a colour target takes both
  // of its own colours.
  const QRgb background = qRgb(GetRValue(source->bkColor), GetGValue(source->bkColor), GetBValue(source->bkColor));
  const QRgb text = qRgb(GetRValue(target->textColor), GetGValue(target->textColor), GetBValue(target->textColor));
  const QRgb targetBackground = qRgb(GetRValue(target->bkColor), GetGValue(target->bkColor), GetBValue(target->bkColor));
  for (int y = 0; y < pixels.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(pixels.scanLine(y));
    // The top byte of RGB32 pixels carries no meaning, so it is set on both sides before
    // comparing. With a white source background, a white pixel becomes white on a monochrome
    // target and a light grey one black.
    for (int x = 0; x < pixels.width(); ++x) {
      if (monoTarget)
        row[x] = (row[x] | 0xFF000000u) == background ? white : 0xFF000000u;
      else
        row[x] = (row[x] | 0xFF000000u) == white ? targetBackground : text;
    }
  }
}

// CAPTUREBLT doesn't change how pixels combine and is masked out first. For an unknown operation
// the mode is left untouched and the caller reports the error.
bool ModeOfRop3(DWORD rop, QPainter::CompositionMode* mode) {
  switch (rop & ~CAPTUREBLT) {
    case SRCCOPY: *mode = QPainter::CompositionMode_Source; return true;
    case SRCAND: *mode = QPainter::RasterOp_SourceAndDestination; return true;
    case SRCPAINT: *mode = QPainter::RasterOp_SourceOrDestination; return true;
    case SRCINVERT: *mode = QPainter::RasterOp_SourceXorDestination; return true;
    default: return false;
  }
}

// Draws the pixels into the target rectangle (x, y, width, height) with the composition mode,
// mirrored as the target's layout asks.
void DrawPixels(HDC target, QPainter* p, const QRect& targetRect, const QImage& pixels, const QRect& sourceRect,
                QPainter::CompositionMode mode) {
  // The painter may be lent or stay open for later calls, so everything set here is undone by the
  // restore.
  p->save();
  // Stretching picks the nearest pixel, which keeps exact colours; blending would invent new ones
  // along edges.
  p->setRenderHint(QPainter::SmoothPixmapTransform, false);
  p->setCompositionMode(mode);
  p->setOpacity(1.0);
  QRect rect = targetRect;
  if (Mirrored(target)) {
    const int w = SurfaceSize(target).width();
    // The picture keeps its orientation and only its place is mirrored: on a surface 100 wide, a
    // target at 10 with width 30 goes to 60.
    if (target->layout & LAYOUT_BITMAPORIENTATIONPRESERVED) {
      rect.moveLeft(w - targetRect.x() - targetRect.width());
      p->setTransform(target->origin);
    } else {
      // Here the transform mirrors the picture along with its place.
      p->setTransform(QTransform(-1, 0, 0, 1, w, 0) * target->origin);
    }
  } else {
    p->setTransform(target->origin);
  }
  p->drawImage(rect, pixels, sourceRect);
  p->restore();
}

// The pixels a blit rectangle covers: a negative width covers x + width + 1 ... x, mirrored
// (so that x = width - 1 with -width flips a bitmap of that width in place); heights likewise.
struct BlitArea {
  QRect rect;
  bool flipX, flipY;
};
// AreaOf(9, 0, -10, 5) gives the rectangle at 0, 0 of 10 by 5 with flipX set.
BlitArea AreaOf(int x, int y, int width, int height) {
  return {QRect(width < 0 ? x + width + 1 : x, height < 0 ? y + height + 1 : y, std::abs(width), std::abs(height)),
          width < 0, height < 0};
}

// A blit: the source area stretched into the target one, mirrored where one of them is,
// combined by the raster operation; with a transparent colour only the other pixels are copied.
BOOL Blit(HDC target, BlitArea to, HDC source, BlitArea from, DWORD rop, const COLORREF* transparent) {
  if (!target || !source || target->screen) return FALSE;
  // SourceOver serves the transparent case, where pixels are either opaque or fully clear.
  // Otherwise ModeOfRop3 replaces it.
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  if (!transparent && !ModeOfRop3(rop, &mode)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  QPainter* p = platform::DCPainter(target);
  if (!p || (!source->screen && !ImageDevice(source))) return FALSE;
  // Mirroring on both sides cancels out, so only a difference counts.
  const bool flipX = to.flipX != from.flipX, flipY = to.flipY != from.flipY;
  const QRect targetRect = to.rect, sourceRect = from.rect;
  if (targetRect.isEmpty() || sourceRect.isEmpty()) return TRUE;

  // The plain copy of a surface onto another draws straight from it.
  const bool direct = !transparent && !flipX && !flipY && !source->screen && ImageDevice(source) != ImageDevice(target) &&
                      IsMonochrome(source) == IsMonochrome(target);
  if (direct) {
    const QImage& from = *ImageDevice(source);
    DrawPixels(target, p, targetRect, from, DevicePixels(from, sourceRect), mode);
    return TRUE;
  }
  // The remaining cases work on a copy. That is what allows a surface to be copied onto itself,
  // even between overlapping areas, because the painter writes to the image being read.
  QImage pixels = SourceRegion(source, sourceRect);
  if (pixels.isNull()) return FALSE;
  ConvertForTarget(pixels, source, target);
  if (flipX || flipY) pixels = pixels.mirrored(flipX, flipY);
  // The transparent colour is compared after the monochrome conversion and before any stretching.
  // Matching pixels become 0, fully clear, and the others are made opaque, so a stray fourth byte
  // can't let the target shine through.
  if (transparent) {
    pixels = pixels.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgb(GetRValue(*transparent), GetGValue(*transparent), GetBValue(*transparent));
    for (int y = 0; y < pixels.height(); ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(pixels.scanLine(y));
      for (int x = 0; x < pixels.width(); ++x) row[x] = (row[x] | 0xFF000000u) == key ? 0 : row[x] | 0xFF000000u;
    }
  }
  // The copy begins at the source area, so all of it is drawn.
  DrawPixels(target, p, targetRect, pixels, pixels.rect(), mode);
  return TRUE;
}

}  // namespace

BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
  // These operations need no source, so they leave before Blit, which would refuse a null one.
  switch (rop & ~CAPTUREBLT) {
    case PATCOPY:
    case BLACKNESS:
    case WHITENESS: return PatBlt(target, x, y, width, height, rop & ~CAPTUREBLT);
    default: break;
  }
  // Both areas have the same size, so nothing is stretched, and a negative size mirrors both sides
  // and therefore neither.
  return Blit(target, AreaOf(x, y, width, height), source, AreaOf(sourceX, sourceY, width, height), rop, nullptr);
}

// Mirrors when the signs of the two widths, or of the two heights, differ.
BOOL StretchBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight, DWORD rop) {
  return Blit(target, AreaOf(x, y, width, height), source, AreaOf(sourceX, sourceY, sourceWidth, sourceHeight), rop,
              nullptr);
}

BOOL TransparentBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, UINT transparent) {
  // Mirroring is not offered with a transparent colour, so negative sizes are an error here and
  // not a flip.
  if (width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const COLORREF key = transparent & 0x00FFFFFF;
  // SRCCOPY only fills the parameter: with a key given, Blit does not look at the operation.
  return Blit(target, AreaOf(x, y, width, height), source, AreaOf(sourceX, sourceY, sourceWidth, sourceHeight), SRCCOPY,
              &key);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  QColor color;
  switch (rop) {
    case BLACKNESS: color = Qt::black; break;
    case WHITENESS: color = Qt::white; break;
    case PATCOPY:
      // A null brush has nothing to paint, which is a success; a missing context is not.
      if (!hdc || !HasBrush(hdc)) return hdc ? TRUE : FALSE;
      color = ColorOf(hdc->brush->color);
      break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
  if (!hdc) return FALSE;
  QPainter* p = platform::DCPainter(hdc);
  if (!p) return FALSE;
  if (IsMonochrome(hdc)) color = qGray(color.rgb()) >= 128 ? Qt::white : Qt::black;
  p->save();
  p->setCompositionMode(QPainter::CompositionMode_Source);
  p->setOpacity(1.0);
  p->setTransform(GdiTransform(hdc, Space::Edges));
  // A negative width extends to the left of x: x = 10 with width -4 fills the pixels 6 to 9.
  p->fillRect(NormalRect(x, y, x + width, y + height), color);
  p->restore();
  return TRUE;
}

int SetStretchBltMode(HDC hdc, int mode) {
  if (!hdc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return std::exchange(hdc->stretchMode, mode);
}

// Stored colours have a zero top byte, so CLR_INVALID can't be mistaken for one. ConvertForTarget
// uses this colour and the text colour in blits between monochrome and colour.
COLORREF SetBkColor(HDC hdc, COLORREF color) { return hdc ? std::exchange(hdc->bkColor, color & 0x00FFFFFF) : CLR_INVALID; }
COLORREF GetBkColor(HDC hdc) { return hdc ? hdc->bkColor : CLR_INVALID; }
COLORREF SetTextColor(HDC hdc, COLORREF color) { return hdc ? std::exchange(hdc->textColor, color & 0x00FFFFFF) : CLR_INVALID; }
COLORREF GetTextColor(HDC hdc) { return hdc ? hdc->textColor : CLR_INVALID; }

int SetBkMode(HDC hdc, int mode) {
  if (!hdc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(hdc->bkMode, mode);
}

// --- Bitmaps and device-independent bitmaps ---

namespace {

// Pixels are kept in 32 bits whatever the depth; bitsPixel only records what the bitmap claims to
// be. Sets the last error and returns null on failure.
HBITMAP NewBitmap(int width, int height, int bitsPixel) {
  if (width <= 0 || height <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Multiplied in 64 bits, because 65536 x 65536 would already overflow an int and slip past the
  // limit.
  if (static_cast<long long>(width) * height > platform::dib::kMaxPixels) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  image.fill(0xFF000000u);
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  auto* bitmap = new HBITMAP__;
  bitmap->image = std::move(image);
  bitmap->bitsPixel = bitsPixel;
  return bitmap;
}

// The depth of bitmaps compatible with the device context.
int CompatibleDepth(HDC hdc) {
  // A fresh memory context holds the stock bitmap of depth 1, so bitmaps compatible with it are
  // monochrome. For colour, callers pass the screen's or a window's context, or one with a colour
  // bitmap selected.
  if (!hdc || hdc->screen || hdc->lentPainter) return platform::ScreenBitsPerPixel();
  return hdc->bitmap ? hdc->bitmap->bitsPixel : 1;
}

// The colour table GetDIBits writes for the depth.
QList<QRgb> TableFor(HDC hdc, int bitCount) {
  QList<QRgb> table;
  auto add = [&](const PALETTEENTRY& e) { table.append(qRgb(e.peRed, e.peGreen, e.peBlue)); };
  if (bitCount == 1) {
    table = {0xFF000000u, 0xFFFFFFFFu};
  } else if (bitCount == 4) {
    // The 16 VGA colours.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19}) add(kStaticColors[i]);
  } else if (bitCount == 8) {
    // The stock palette has only 20 entries, so it counts as no choice and the halftone table
    // takes its place. A palette the caller selected is used as it is.
    const HPALETTE palette = hdc->palette && hdc->palette != StockPalette() ? hdc->palette : nullptr;
    for (const PALETTEENTRY& e : palette ? palette->entries : HalftoneEntries()) add(e);
    while (table.size() < 256) table.append(0xFF000000u);
    // Cuts a longer palette; together with the padding before it the table has exactly 256
    // entries, one for each value of a byte.
    table.resize(256);
  }
  return table;
}

}  // namespace

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) { return NewBitmap(width, height, CompatibleDepth(hdc)); }

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  const int depth = static_cast<int>(planes * bitsPerPixel);
  // Depths other than 1 all give a black 32-bit bitmap, and their bits are not read.
  HBITMAP bitmap = NewBitmap(width, height, depth == 1 ? 1 : 32);
  if (!bitmap || depth != 1 || !bits) return bitmap;
  const BYTE* data = static_cast<const BYTE*>(bits);
  // Rows of such a bitmap end on 16-bit boundaries: a width of 17 takes 4 bytes.
  const int stride = ((width + 15) / 16) * 2;
  for (int y = 0; y < height; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(bitmap->image.scanLine(y));
    // The leftmost pixel is the highest bit: x = 9 is bit 6 of the second byte. A set bit is
    // white.
    for (int x = 0; x < width; ++x) row[x] = (data[y * stride + x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
  }
  return bitmap;
}

// The header decides only the size, and the context decides the depth. The pixels come from bits
// as info describes them, so the two descriptions may differ in format.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
  if (!header) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  platform::dib::Format format;
  if (!platform::dib::ReadFormat(reinterpret_cast<const BITMAPINFO*>(header), &format)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HBITMAP bitmap = NewBitmap(format.width, format.height, CompatibleDepth(hdc));
  // Without CBM_INIT the bitmap is returned black and bits and info are not looked at.
  if (!bitmap || !(init & CBM_INIT)) return bitmap;
  platform::dib::Format pixels;
  QImage image;
  if (usage == DIB_RGB_COLORS && platform::dib::ReadFormat(info, &pixels)) image = platform::dib::Decode(pixels, bits);
  if (image.isNull()) {
    // The bitmap was made before the pixels proved readable, so it is freed here.
    delete bitmap;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  QPainter painter(&bitmap->image);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, image);
  return bitmap;
}

// Works in three ways: with no bits and a zero biBitCount it describes the bitmap, with no bits
// and a depth it fills in the header and colour table, and with bits it copies rows as well. The
// caller's header selects the format, but the size written back is the bitmap's own.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage) {
  if (!hdc || !bitmap || bitmap->image.isNull() || !info || usage != DIB_RGB_COLORS ||
      info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAPINFOHEADER& h = info->bmiHeader;
  const QImage& image = bitmap->image;
  if (!bits && h.biBitCount == 0) {
    h.biWidth = image.width();
    h.biHeight = image.height();
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bitmap->bitsPixel);
    h.biCompression = BI_RGB;
    h.biSizeImage = platform::dib::ImageBytes(image.width(), image.height(), bitmap->bitsPixel);
    h.biClrUsed = 0;
    return image.height();
  }
  platform::dib::Format format;
  format.width = image.width();
  format.height = image.height();
  // A negative height in the caller's header asks for rows from the top down.
  format.topDown = h.biHeight < 0;
  format.bitCount = h.biBitCount;
  format.compression = h.biCompression;
  bool valid;
  switch (format.bitCount) {
    case 1: case 4: case 8:
      valid = format.compression == BI_RGB || (format.compression == BI_RLE8 && format.bitCount == 8) ||
              (format.compression == BI_RLE4 && format.bitCount == 4);
      break;
    case 16: case 32: valid = format.compression == BI_RGB || format.compression == BI_BITFIELDS; break;
    case 24: valid = format.compression == BI_RGB; break;
    default: valid = false;
  }
  // Run-length formats exist only bottom-up, so a negative height is refused with them.
  if (!valid || (format.topDown && format.compression != BI_RGB && format.compression != BI_BITFIELDS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (format.bitCount <= 8) {
    format.colors = TableFor(hdc, format.bitCount);
    const DWORD used = h.biClrUsed;
    // A smaller biClrUsed shortens the table. Without it, bmiColors must have room for the whole
    // table, 256 entries at 8 bits.
    if (used && used < static_cast<DWORD>(format.colors.size())) format.colors.resize(static_cast<qsizetype>(used));
    for (qsizetype i = 0; i < format.colors.size(); ++i)
      info->bmiColors[i] = RGBQUAD{static_cast<BYTE>(qBlue(format.colors[i])), static_cast<BYTE>(qGreen(format.colors[i])),
                                   static_cast<BYTE>(qRed(format.colors[i])), 0};
  } else if (format.bitCount == 16) {
    // BI_BITFIELDS gets 5, 6 and 5 bits per colour at 16 bits; plain BI_RGB means 5 bits each.
    if (format.compression == BI_BITFIELDS)
      format.masks[0] = 0xF800, format.masks[1] = 0x07E0, format.masks[2] = 0x001F;
    else
      format.masks[0] = 0x7C00, format.masks[1] = 0x03E0, format.masks[2] = 0x001F;
  } else if (format.bitCount == 32) {
    format.masks[0] = 0xFF0000, format.masks[1] = 0xFF00, format.masks[2] = 0xFF;
  }
  // The three masks go where a colour table would start, so the caller needs room for them there.
  if (format.compression == BI_BITFIELDS) std::memcpy(info->bmiColors, format.masks, sizeof format.masks);
  const bool rle = format.compression == BI_RLE8 || format.compression == BI_RLE4;
  const DWORD stride = platform::dib::RowBytes(format.width, format.bitCount);
  h.biWidth = format.width;
  h.biHeight = format.topDown ? -format.height : format.height;
  h.biPlanes = 1;
  // The size of plain rows follows from the format, so a query without bits is answered before the
  // costly encoding.
  if (!rle) {
    h.biSizeImage = platform::dib::ImageBytes(format.width, format.height, format.bitCount);
    if (!bits) return format.height;
  }
  const QByteArray data = platform::dib::Encode(image, format);
  if (data.isEmpty()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  if (rle) {
    h.biSizeImage = static_cast<DWORD>(data.size());
    if (!bits) return format.height;
    // Compressed rows differ in length and can't be addressed one by one, so only the whole
    // picture can be fetched.
    if (start != 0 || lines < static_cast<UINT>(format.height)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    std::memcpy(bits, data.constData(), static_cast<size_t>(data.size()));
    return format.height;
  }
  if (start >= static_cast<UINT>(format.height)) return 0;
  lines = std::min(lines, static_cast<UINT>(format.height) - start);
  std::memcpy(bits, data.constData() + static_cast<size_t>(start) * stride, static_cast<size_t>(lines) * stride);
  return static_cast<int>(lines);
}

// Decodes the pixels into a temporary bitmap and sends it through Blit, so raster operations and
// mirroring act as in StretchBlt. In a bottom-up picture 100 high, ySrc = 0 with 20 rows means the
// lowest rows, which start at 80 from the top. Returns the number of source rows, or 0 on failure.
int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  platform::dib::Format format;
  if (!hdc || usage != DIB_RGB_COLORS || !platform::dib::ReadFormat(info, &format)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const QImage image = platform::dib::Decode(format, bits);
  if (image.isNull()) return 0;
  // The source origin of a bottom-up DIB is its lower left corner.
  const int top = format.topDown ? ySrc : format.height - ySrc - srcHeight;
  HDC source = CreateCompatibleDC(nullptr);
  HBITMAP pixels = platform::CreateBitmapFromImage(image);
  HGDIOBJ previous = SelectObject(source, pixels);
  const BOOL ok = Blit(hdc, AreaOf(xDest, yDest, destWidth, destHeight), source, AreaOf(xSrc, top, srcWidth, srcHeight),
                       rop, nullptr);
  // The bitmap has to be selected out first, since DeleteObject refuses one still in use and it
  // would leak.
  SelectObject(source, previous);
  DeleteObject(pixels);
  DeleteDC(source);
  return ok ? std::abs(srcHeight) : 0;
}

// With a null buffer the answer is the size needed; a buffer too small gets 0 and nothing is
// written. A palette answers with its number of entries only. Pens and brushes give 0.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
  if (!object) return 0;
  switch (HeaderOf(object)->kind) {
    case Kind::Bitmap: {
      auto* bitmap = static_cast<HBITMAP>(object);
      if (!buffer) return sizeof(BITMAP);
      if (size < static_cast<int>(sizeof(BITMAP))) return 0;
      BITMAP info;
      info.bmWidth = bitmap->image.width();
      info.bmHeight = bitmap->image.height();
      info.bmPlanes = 1;
      info.bmBitsPixel = static_cast<WORD>(bitmap->bitsPixel);
      info.bmWidthBytes = ((info.bmWidth * bitmap->bitsPixel + 15) / 16) * 2;
      if (bitmap->dibSection) {
        // A DIB section reports the real row length and the address of its pixels, so a caller can
        // reach them directly. Other bitmaps report the 16-bit aligned length of their claimed
        // depth, which is not how their pixels are stored.
        info.bmWidthBytes = static_cast<LONG>(bitmap->image.bytesPerLine());
        info.bmBits = bitmap->image.bits();
      }
      std::memcpy(buffer, &info, sizeof info);
      return sizeof info;
    }
    case Kind::Palette: {
      if (!buffer) return sizeof(WORD);
      if (size < static_cast<int>(sizeof(WORD))) return 0;
      const WORD count = static_cast<WORD>(static_cast<HPALETTE>(object)->entries.size());
      std::memcpy(buffer, &count, sizeof count);
      return sizeof count;
    }
    case Kind::Font: {
      if (!buffer) return sizeof(LOGFONTW);
      if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
      std::memcpy(buffer, &static_cast<HFONT>(object)->logFont, sizeof(LOGFONTW));
      return sizeof(LOGFONTW);
    }
    default: return 0;
  }
}

// --- Palettes ---

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palNumEntries == 0 || palette->palVersion != 0x300) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* created = new HPALETTE__;
  // The entries follow the structure in memory, so the caller must have allocated all
  // palNumEntries of them. They are copied and the caller's block can go.
  created->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return created;
}

HPALETTE CreateHalftonePalette(HDC) {
  // The new palette has its own copy of the shared table, and the caller deletes it.
  auto* created = new HPALETTE__;
  created->entries = HalftoneEntries();
  return created;
}

namespace {
// Without a buffer it returns how many entries there are. A request past the end is shortened: 10
// from entry 250 of 256 copies 6.
UINT CopyEntries(const std::vector<PALETTEENTRY>& from, UINT start, UINT count, PALETTEENTRY* entries) {
  if (!entries) return static_cast<UINT>(from.size());
  if (start >= from.size()) return 0;
  count = std::min<UINT>(count, static_cast<UINT>(from.size()) - start);
  std::copy_n(from.begin() + start, count, entries);
  return count;
}
}  // namespace

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  return palette ? CopyEntries(palette->entries, start, count, entries) : 0;
}

UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* entries) {
  // A screen of more than 8 bits has no system palette, so there is nothing to give.
  if (!hdc || platform::ScreenBitsPerPixel() > 8) return 0;
  return CopyEntries(HalftoneEntries(), start, count, entries);
}

// The counterpart of SelectObject for palettes, which that call refuses. The last argument has no
// effect.
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
  if (!hdc || !palette) return nullptr;
  return std::exchange(hdc->palette, palette);
}

// Nothing is mapped to hardware; the count of entries stands for a realized palette. GDI_ERROR
// marks a missing context because 0 is a possible count.
UINT RealizePalette(HDC hdc) {
  if (!hdc) return GDI_ERROR;
  return hdc->palette ? static_cast<UINT>(hdc->palette->entries.size()) : 0;
}

// --- Mapping modes ---

int SetMapMode(HDC hdc, int mode) {
  if (!hdc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  return std::exchange(hdc->mapMode, mode);
}

int GetMapMode(HDC hdc) { return hdc ? hdc->mapMode : 0; }

namespace {
// Swaps the member of the context that the pointer names, so one body serves extents and origins
// alike. The old value is handed back only if the caller wants it.
template <class T>
BOOL Exchange(HDC hdc, T HDC__::*field, T value, T* previous) {
  if (!hdc) return FALSE;
  T old = std::exchange(hdc->*field, value);
  if (previous) *previous = old;
  return TRUE;
}
template <class T>
BOOL Read(HDC hdc, T HDC__::*field, T* value) {
  if (!hdc || !value) return FALSE;
  *value = hdc->*field;
  return TRUE;
}
}  // namespace

BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* previous) {
  // An extent is a divisor when coordinates are scaled, so zero is refused and the old one stays.
  if (x == 0 || y == 0) return FALSE;
  return Exchange(hdc, &HDC__::windowExt, SIZE{x, y}, previous);
}
BOOL GetWindowExtEx(HDC hdc, SIZE* extent) { return Read(hdc, &HDC__::windowExt, extent); }
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* previous) {
  if (x == 0 || y == 0) return FALSE;
  return Exchange(hdc, &HDC__::viewportExt, SIZE{x, y}, previous);
}
BOOL GetViewportExtEx(HDC hdc, SIZE* extent) { return Read(hdc, &HDC__::viewportExt, extent); }
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous) { return Exchange(hdc, &HDC__::viewportOrg, POINT{x, y}, previous); }
BOOL GetViewportOrgEx(HDC hdc, POINT* origin) { return Read(hdc, &HDC__::viewportOrg, origin); }

// Rounds halves away from zero. For 5 x 1 / 2 the quotient 2 leaves a remainder of 1, and twice
// that reaches the divisor, so the result is 3; -5 x 1 / 2 gives -3 in the same way.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  // The product of two ints fits in 64 bits, so only the final quotient can be out of range.
  const long long product = static_cast<long long>(a) * b;
  long long quotient = product / c;
  const long long remainder = product % c;
  if (2 * std::llabs(remainder) >= std::llabs(static_cast<long long>(c))) quotient += ((product < 0) != (c < 0)) ? -1 : 1;
  // Returns -1 for overflow, as for a zero divisor. A true result of -1 looks the same.
  if (quotient > INT32_MAX || quotient < INT32_MIN) return -1;
  return static_cast<int>(quotient);
}

// Null stands for the whole screen and makes a new context on each call; other windows get theirs
// from the installed provider. Each context must go back through ReleaseDC with the same window.
HDC GetDC(HWND window) {
  if (!window) {
    HDC screen = CreateCompatibleDC(nullptr);
    screen->screen = true;
    // The screen has no bitmap, so DCPainter returns null for it and blits can read from it but
    // not draw on it.
    screen->bitmap = nullptr;
    return screen;
  }
  const auto& provider = WindowProvider();
  return provider.getDC ? provider.getDC(window) : nullptr;
}

int ReleaseDC(HWND window, HDC hdc) {
  // Screen contexts were made here and are deleted here; the provider takes back its own.
  if (!window && hdc && hdc->screen) return DeleteDC(hdc);
  const auto& provider = WindowProvider();
  if (!hdc || !provider.releaseDC) return 0;
  provider.releaseDC(window, hdc);
  return 1;
}

namespace platform {

// The painter stays the lender's: it must outlive the context and is not ended by DeleteDC. Its
// transform is taken once, now, and later changes to it don't move what the context draws.
HDC CreatePainterDC(QPainter* painter, QSize size) {
  if (!painter) return nullptr;
  HDC hdc = CreateCompatibleDC(nullptr);
  hdc->bitmap = nullptr;
  hdc->lentPainter = painter;
  hdc->lentSize = size;
  hdc->origin = painter->transform();
  return hdc;
}

HDC CreateDeviceDC(QPainter* painter, QSize size, std::function<int(int)> caps, std::shared_ptr<void> device) {
  if (!painter) return nullptr;
  // The device's painter is not begun yet: its origin is the device's own.
  HDC hdc = CreateCompatibleDC(nullptr);
  hdc->bitmap = nullptr;
  hdc->lentPainter = painter;
  hdc->lentSize = size;
  hdc->deviceCaps = std::move(caps);
  // Held so that the device under the painter lives at least as long as the context.
  hdc->device = std::move(device);
  return hdc;
}

// Opens the bitmap's painter on first use and keeps it until another bitmap is selected or the
// context is deleted. Calls in a row share it, so those that change its state should save and
// restore it. Null means the context can't be painted on.
QPainter* DCPainter(HDC hdc) {
  if (!hdc) return nullptr;
  if (hdc->lentPainter) return hdc->lentPainter;
  if (!hdc->ownPainter) {
    if (!hdc->bitmap || hdc->bitmap->image.isNull()) return nullptr;
    hdc->ownPainter = std::make_unique<QPainter>(&hdc->bitmap->image);
    // A painter that failed to start is dropped, so the next call tries again.
    if (!hdc->ownPainter->isActive()) {
      hdc->ownPainter.reset();
      return nullptr;
    }
  }
  return hdc->ownPainter.get();
}

// Null for the screen, for lent painters and while the stock bitmap is selected.
QImage* DCSurface(HDC hdc) {
  if (!hdc || !hdc->bitmap || hdc->bitmap->image.isNull()) return nullptr;
  return &hdc->bitmap->image;
}

HBITMAP CreateBitmapFromImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  auto* bitmap = new HBITMAP__;
  // A deep copy, so drawing on the bitmap leaves the caller's image as it was.
  bitmap->image = image.copy();
  return bitmap;
}

// Points into the bitmap, so it is valid only until that is deleted.
const QImage* BitmapImage(HBITMAP bitmap) { return bitmap && !bitmap->image.isNull() ? &bitmap->image : nullptr; }

// Install it before the first GetDC for a window, which returns null without one.
void SetWindowDCProvider(WindowDCProvider provider) { WindowProvider() = std::move(provider); }

int ScreenBitsPerPixel() { return g_screenBits.load(); }
// Affects later queries and new bitmaps; existing bitmaps keep the depth they were made with.
void SetScreenBitsPerPixel(int bits) { g_screenBits.store(bits); }

}  // namespace platform
