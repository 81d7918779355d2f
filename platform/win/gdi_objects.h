// The objects behind the GDI handles and the drawing helpers that gdi.cpp, gdi_text.cpp and
// gdi_icons.cpp share. A handle is its object's address, so that a handle made by one copy of
// the platform layer (a loaded module's) is understood by another.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTransform>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/win/gdi.h"

namespace platform::gdi_detail {
enum class Kind { Pen, Brush, Bitmap, Font, Palette };
// The first member of every GDI object, so that a HGDIOBJ can be told apart.
struct Header {
  Kind kind;
  bool stock = false;
};
}  // namespace platform::gdi_detail

struct HPEN__ {
  platform::gdi_detail::Header header{platform::gdi_detail::Kind::Pen};
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

struct HBRUSH__ {
  platform::gdi_detail::Header header{platform::gdi_detail::Kind::Brush};
  bool null = false;
  COLORREF color = 0;
};

struct HBITMAP__ {
  platform::gdi_detail::Header header{platform::gdi_detail::Kind::Bitmap};
  QImage image;
  HDC selectedInto = nullptr;
  int bitsPixel = 32;       // 1 for monochrome bitmaps, whose pixels are black or white
  bool dibSection = false;  // the caller reaches the pixels
};

struct HFONT__ {
  platform::gdi_detail::Header header{platform::gdi_detail::Kind::Font};
  LOGFONTW logFont;
  std::optional<QFont> font;  // made when text is first drawn or measured: it needs the GUI
};

struct HPALETTE__ {
  platform::gdi_detail::Header header{platform::gdi_detail::Kind::Palette};
  std::vector<PALETTEENTRY> entries;
};

struct HICON__ {
  std::vector<QImage> images;  // largest first
  std::function<QImage(int)> draw;  // an icon drawn at any size
  QImage drawn;                     // a drawn icon at its own size, once asked for
  QPoint hotSpot;
  bool cursor = false;
  bool shared = false;
};

struct HDC__ {
  bool screen = false;  // the screen: a source of pixels, not a surface to draw on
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
  HFONT font = nullptr;
  HPALETTE palette = nullptr;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int stretchMode = BLACKONWHITE;
  int mapMode = MM_TEXT;
  SIZE windowExt{1, 1};
  SIZE viewportExt{1, 1};
  POINT viewportOrg{0, 0};
  std::optional<QRegion> clip;  // device pixels, narrowed by IntersectClipRect
  // A device context of a device (a printer) answers that device's capabilities (a negative
  // answer leaves the index to the defaults) and keeps the device alive until DeleteDC.
  std::function<int(int index)> deviceCaps;
  std::shared_ptr<void> device;
};

namespace platform::gdi_detail {

QColor ColorOf(COLORREF c);
QSize SurfaceSize(HDC hdc);
inline bool Mirrored(HDC hdc) { return (hdc->layout & LAYOUT_RTL) != 0; }
QRect NormalRect(int left, int top, int right, int bottom);

// Coordinates of GDI drawing: pixel edges (fills, wide pens) or pixel indexes (one-pixel pens).
enum class Space { Edges, Indexes };
QTransform GdiTransform(HDC hdc, Space space);

QPainter::CompositionMode ModeOfRop2(int rop2);

// Puts the device context's clip on the painter (device pixels under its origin).
void ApplyClip(HDC hdc, QPainter* p);

// Runs one GDI drawing on the device context's painter with its raster operation and clip.
template <class Draw>
BOOL WithPainter(HDC hdc, Draw draw) {
  if (!hdc) return FALSE;
  QPainter* p = platform::DCPainter(hdc);
  if (!p) return FALSE;
  if (hdc->rop2 == R2_NOP) return TRUE;
  p->save();
  ApplyClip(hdc, p);
  p->setRenderHint(QPainter::Antialiasing, false);
  p->setCompositionMode(ModeOfRop2(hdc->rop2));
  p->setOpacity(1.0);
  draw(p);
  p->restore();
  return TRUE;
}

// The initial font of every device context (DEFAULT_GUI_FONT).
HFONT StockFont();

// Records an outline drawn on the screen's device context: drawing an outline shown removes it.
void ToggleOverlayShape(platform::COverlayShape shape);

}  // namespace platform::gdi_detail
