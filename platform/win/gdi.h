// GDI device contexts, bitmaps, pens, brushes and icons over QPainter and QImage.
//
// A device context draws through one QPainter: either a painter it owns, begun on the bitmap
// selected into a memory device context, or a painter that someone else owns and lends it
// (platform::CreatePainterDC; the window layer lends the painter of a paint event, the graphics
// wrapper lends its own when GDI is to draw on its surface). GDI calls save the painter's state,
// draw in the device context's own pixel coordinates and restore the state, so a lender's
// transform and settings survive them. Drawing is synchronous: GdiFlush has nothing to wait for.
//
// Pixel rules: rectangles and ellipses cover [left, right) x [top, bottom); pens of width 1 are
// one pixel wide and aliased; wider pens are centred on the pixels of the line with round ends
// and joins. The raster operations (SetROP2) combine the pen or brush colour with the
// destination bit by bit, as on Windows, alpha byte included.
//
// A device context whose layout has LAYOUT_RTL mirrors x about the middle of its surface for GDI
// drawing and for the destination of BitBlt; BitBlt also mirrors the copied pixels unless the
// layout has LAYOUT_BITMAPORIENTATIONPRESERVED.
#pragma once

#include <QImage>
#include <QSize>
#include <functional>

#include "platform/win/types.h"

class QPainter;

struct BITMAPINFOHEADER {
  DWORD biSize = 0;
  LONG biWidth = 0;
  LONG biHeight = 0;
  WORD biPlanes = 0;
  WORD biBitCount = 0;
  DWORD biCompression = 0;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};
struct RGBQUAD {
  BYTE rgbBlue = 0;
  BYTE rgbGreen = 0;
  BYTE rgbRed = 0;
  BYTE rgbReserved = 0;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

// GetDeviceCaps indexes.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// Binary raster operations (SetROP2).
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Ternary raster operations of BitBlt that the layer carries out.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;

constexpr int GM_COMPATIBLE = 1;
constexpr int GM_ADVANCED = 2;

constexpr DWORD LAYOUT_RTL = 0x00000001;
constexpr DWORD LAYOUT_BITMAPORIENTATIONPRESERVED = 0x00000008;
constexpr DWORD GDI_ERROR = 0xFFFFFFFF;

// A memory device context compatible with the given one (or with the screen for null). It holds
// no bitmap of its own: drawing does nothing until a bitmap is selected into it.
HDC CreateCompatibleDC(HDC hdc);
// Deletes a device context made by CreateCompatibleDC or platform::CreatePainterDC. A lent
// painter stays with its owner.
BOOL DeleteDC(HDC hdc);

// A bitmap with pixels the caller can reach through *bits: 16 (5-5-5), 24 or 32 bits per pixel,
// BI_RGB, rows top-down (negative height). The pixels start as zero. Bottom-up DIB sections are
// not made (null, ERROR_INVALID_PARAMETER).
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// Deletes a pen, brush or bitmap. Stock objects are not deleted; a bitmap selected into a device
// context is refused (FALSE).
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);

HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);

int SetROP2(HDC hdc, int mode);
int GetROP2(HDC hdc);
int SetGraphicsMode(HDC hdc, int mode);
DWORD SetLayout(HDC hdc, DWORD layout);
DWORD GetLayout(HDC hdc);
// BITSPIXEL is the screen's depth (platform::ScreenBitsPerPixel); LOGPIXELSX/Y are 96;
// HORZRES/VERTRES the size of the surface.
int GetDeviceCaps(HDC hdc, int index);
BOOL GdiFlush();

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polygon(HDC hdc, const POINT* points, int count);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);

BOOL DestroyIcon(HICON icon);

// The device context of a window's client area, from the window layer (null without one).
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC hdc);

namespace platform {

// A device context that draws through a painter it does not own, over a surface of the given
// size (for mirroring and HORZRES/VERTRES). The painter's transform when the device context is
// made is its origin: GDI coordinates are relative to it.
HDC CreatePainterDC(QPainter* painter, QSize size);
// The painter the device context draws through, begun on its selected bitmap when it owns it;
// null when it has nothing to draw on.
QPainter* DCPainter(HDC hdc);
// The pixels of the bitmap selected into a memory device context, null for other contexts.
QImage* DCSurface(HDC hdc);

// A GDI bitmap holding a copy of the image, and the pixels of a GDI bitmap (null for null).
HBITMAP CreateBitmapFromImage(const QImage& image);
const QImage* BitmapImage(HBITMAP bitmap);

// An icon holding a copy of the image (ARGB), and the pixels of an icon (null for null).
HICON CreateIconFromImage(const QImage& image);
const QImage* IconImage(HICON icon);

// The window layer answers GetDC and ReleaseDC for its windows.
struct WindowDCProvider {
  std::function<HDC(HWND)> getDC;
  std::function<void(HWND, HDC)> releaseDC;
};
void SetWindowDCProvider(WindowDCProvider provider);

// The colour depth that memory device contexts report for the screen: 32 unless set (tests).
int ScreenBitsPerPixel();
void SetScreenBitsPerPixel(int bits);

}  // namespace platform
