// GDI: device contexts, pens, brushes, fonts, bitmaps, icons, text and blits over QPainter on
// QImage.
//
// A device context draws into one of four things:
// - a memory device context (CreateCompatibleDC) into the bitmap selected into it; it starts with
//   a 1 x 1 monochrome bitmap, as the system's do;
// - a surface device context (platform::CreateSurfaceDC) into an image its maker owns: the window
//   layer's GetDC and BeginPaint draw into a window's surface this way;
// - a painter device context (platform::CreatePainterDC) through a painter that someone else owns
//   and lends it (the graphics wrapper lends its own when GDI is to draw on its surface); GDI
//   coordinates are relative to the painter's transform when the device context is made;
// - the screen's device context (GetDC(nullptr)), which measures text and draws XOR outlines into
//   the screen overlay, where drawing the same outline twice removes it.
// GDI calls save the painter's state, draw in the device context's own pixel coordinates and
// restore the state, so a lender's transform and settings survive them. Drawing is synchronous:
// GdiFlush has nothing to wait for.
//
// Pixel rules: rectangles and ellipses cover [left, right) x [top, bottom); a one-pixel line
// leaves out its last pixel; pens of width 1 are one pixel wide and aliased; wider pens are
// centred on the pixels of the line with round ends and joins. The raster operations (SetROP2)
// combine the pen or brush colour with the destination bit by bit, as on Windows, alpha byte
// included. A device context whose layout has LAYOUT_RTL mirrors x about the middle of its
// surface; BitBlt also mirrors the copied pixels unless the layout has
// LAYOUT_BITMAPORIENTATIONPRESERVED.
//
// Fonts asked for by Windows face names get the stand-ins of platform::SubstituteFontFamily.
// Resolution is 96 dots per inch.
#pragma once

#include <QFont>
#include <QImage>
#include <QRegion>
#include <QSize>
#include <functional>
#include <optional>
#include <vector>

#include "platform/win/types.h"

class QPainter;

// --- Records ---

constexpr int LF_FACESIZE = 32;

struct LOGFONTW {
  LONG lfHeight = 0;  // < 0: character height in pixels; > 0: cell height; 0: the default size
  LONG lfWidth = 0;
  LONG lfEscapement = 0;  // tenths of a degree, counter-clockwise
  LONG lfOrientation = 0;
  LONG lfWeight = 0;  // 0 or 100..900; 400 normal, 700 bold
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = 0;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  WCHAR lfFaceName[LF_FACESIZE] = {};
};
using LPLOGFONTW = LOGFONTW*;

struct TEXTMETRICW {
  LONG tmHeight = 0;
  LONG tmAscent = 0;
  LONG tmDescent = 0;
  LONG tmInternalLeading = 0;
  LONG tmExternalLeading = 0;
  LONG tmAveCharWidth = 0;
  LONG tmMaxCharWidth = 0;
  LONG tmWeight = 0;
  LONG tmOverhang = 0;
  LONG tmDigitizedAspectX = 0;
  LONG tmDigitizedAspectY = 0;
  WCHAR tmFirstChar = 0;
  WCHAR tmLastChar = 0;
  WCHAR tmDefaultChar = 0;
  WCHAR tmBreakChar = 0;
  BYTE tmItalic = 0;
  BYTE tmUnderlined = 0;
  BYTE tmStruckOut = 0;
  BYTE tmPitchAndFamily = 0;
  BYTE tmCharSet = 0;
};

struct BITMAP {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;
  WORD bmPlanes = 0;
  WORD bmBitsPixel = 0;
  LPVOID bmBits = nullptr;
};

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

struct ICONINFO {
  BOOL fIcon = TRUE;
  DWORD xHotspot = 0;
  DWORD yHotspot = 0;
  HBITMAP hbmMask = nullptr;
  HBITMAP hbmColor = nullptr;
};

// --- Constants ---

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

// Object types (GetObjectType, GetCurrentObject).
constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_MEMDC = 10;

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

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

// Ternary raster operations that the layer carries out.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
constexpr DWORD CAPTUREBLT = 0x40000000;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// Layouts and graphics modes.
constexpr DWORD LAYOUT_RTL = 0x00000001;
constexpr DWORD LAYOUT_BITMAPORIENTATIONPRESERVED = 0x00000008;
constexpr DWORD GDI_ERROR = 0xFFFFFFFF;
constexpr int GM_COMPATIBLE = 1;
constexpr int GM_ADVANCED = 2;

// Fonts.
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FF_DONTCARE = 0;
constexpr BYTE TMPF_FIXED_PITCH = 0x01;  // set for variable-pitch fonts, as the system sets it
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;
constexpr DWORD TRUETYPE_FONTTYPE = 0x004;

// DrawText formats.
constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;

constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// DrawEdge.
constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_ADJUST = 0x2000;

// DrawIconEx and DrawState.
constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_COMPAT = 0x0004;
constexpr UINT DI_DEFAULTSIZE = 0x0008;
constexpr UINT DST_PREFIXTEXT = 0x0002;
constexpr UINT DST_ICON = 0x0003;
constexpr UINT DSS_NORMAL = 0x0000;
constexpr UINT DSS_DISABLED = 0x0020;

// GetDeviceCaps indexes.
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int RC_PALETTE = 0x0100;

// GetClipBox and IntersectClipRect answer a region type (0 for an error).
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// number × numerator / denominator, rounded half away from zero; -1 for a zero denominator or a
// result beyond 32 bits.
int MulDiv(int number, int numerator, int denominator);

// --- Device contexts ---

// A memory device context; the device context given does not matter (all are like the screen).
HDC CreateCompatibleDC(HDC hdc);
// Deletes a memory, surface or painter device context. A lent painter stays with its owner.
BOOL DeleteDC(HDC hdc);
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int saved);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
// BITSPIXEL is the screen's depth (platform::ScreenBitsPerPixel) for every device context, as on
// Windows; LOGPIXELSX/Y are 96; HORZRES/VERTRES the size of the surface (the screen's for the
// screen's device context).
int GetDeviceCaps(HDC hdc, int index);
BOOL GdiFlush();

// --- Objects ---

HGDIOBJ GetStockObject(int index);
// Deletes a pen, brush, font or bitmap. Stock objects are not deleted (TRUE); a bitmap selected
// into a device context is refused (FALSE).
BOOL DeleteObject(HGDIOBJ object);
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
DWORD GetObjectType(HGDIOBJ object);
// Styles PS_SOLID to PS_NULL; others are refused (null, ERROR_INVALID_PARAMETER).
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH GetSysColorBrush(int index);
HFONT CreateFontIndirectW(const LOGFONTW* font);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
// A 32-bit bitmap that starts black; monochrome when the device context is a memory device
// context that still holds its first bitmap, as on Windows.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// 1 (rows padded to 16 bits, 1 meaning white) or 32 bits per pixel.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// A bitmap with pixels the caller can reach through *bits: 16 (5-5-5), 24 or 32 bits per pixel
// (premultiplied ARGB), BI_RGB, rows top-down (negative height), each row padded to 4 bytes. The
// pixels start as zero. Bottom-up DIB sections are not made (null, ERROR_INVALID_PARAMETER).
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);

// --- Attributes ---

COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
int SetROP2(HDC hdc, int mode);
int GetROP2(HDC hdc);
DWORD SetLayout(HDC hdc, DWORD layout);
DWORD GetLayout(HDC hdc);
int SetGraphicsMode(HDC hdc, int mode);
int SetStretchBltMode(HDC hdc, int mode);
// The device point of the logical origin (logical coordinates are offset by it).
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT previous);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT origin);
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT previous);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int GetClipBox(HDC hdc, LPRECT rect);

// --- Lines and shapes ---

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous);
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* points, int count);
BOOL Polygon(HDC hdc, const POINT* points, int count);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags);
BOOL DrawFocusRect(HDC hdc, const RECT* rect);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);

// --- Blits ---

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
// SRCCOPY, SRCAND, SRCPAINT and SRCINVERT (PATCOPY, BLACKNESS and WHITENESS as PatBlt); other
// operations are refused (FALSE, ERROR_INVALID_PARAMETER).
BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
BOOL StretchBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);
BOOL TransparentBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, UINT transparent);

// --- Text ---

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int length);
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length, const INT* dx);
int DrawTextW(HDC hdc, LPCWSTR text, int length, LPRECT rect, UINT format);
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int length, SIZE* size);
BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics);
int GetTextFaceW(HDC hdc, int size, LPWSTR face);

// Fonts installed, in the manner of EnumFontFamiliesExW: every face of the font database once
// (each style's full name as the system lists it is not offered), TrueType type, the character
// set asked for (ANSI for DEFAULT_CHARSET), SYMBOL_CHARSET only for symbol faces.
struct ENUMLOGFONTEXW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[64] = {};
  WCHAR elfStyle[32] = {};
  WCHAR elfScript[32] = {};
};
using FONTENUMPROCW = int (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM param);
int EnumFontFamiliesExW(HDC hdc, LOGFONTW* filter, FONTENUMPROCW callback, LPARAM param, DWORD flags);

// --- Icons (platform/ui/resources.h loads them) ---

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH background, UINT flags);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
BOOL DestroyIcon(HICON icon);
BOOL GetIconInfo(HICON icon, ICONINFO* info);
using DRAWSTATEPROC = BOOL (*)(HDC, LPARAM, WPARAM, int, int);
// DST_ICON (lData the icon) and DST_PREFIXTEXT (lData the text, wData its length or 0), normal
// or disabled (embossed in COLOR_3DHILIGHT and COLOR_3DSHADOW).
BOOL DrawStateW(HDC hdc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM lData, WPARAM wData, int x, int y, int cx, int cy,
                UINT flags);

// The device context of a window's client area (from the window layer; null without one), or
// with a null window the screen's; ReleaseDC gives it back.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC hdc);

// --- Between GDI and Qt ---

namespace platform {

// A device context that draws through a painter it does not own, over a surface of the given
// size (for mirroring and HORZRES/VERTRES). The painter's transform when the device context is
// made is its origin: GDI coordinates are relative to it.
HDC CreatePainterDC(QPainter* painter, QSize size);
// A device context over an image owned by the caller, clipped to a region in the image's pixels
// (none: no clip), with a layout (LAYOUT_RTL mirrors it); delete it with DeleteDC.
HDC CreateSurfaceDC(QImage* surface, DWORD layout, const std::optional<QRegion>& clip = std::nullopt);
// The painter the device context draws through: the lent painter, or a painter begun on the
// selected bitmap or the surface that lasts until another bitmap is selected or the device
// context is deleted (a QImage takes one painter at a time, so GDI calls on the device context
// share it). It starts with the device context's clip. Null when there is nothing to draw on.
QPainter* DCPainter(HDC hdc);
// The pixels of the bitmap selected into a memory device context or of a surface device
// context's image; null for other device contexts and for a memory device context's first
// bitmap.
QImage* DCSurface(HDC hdc);
// The device rectangle drawn since the device context was made or last asked (all of it once
// DCPainter handed out its painter).
QRect TakeChangedRect(HDC hdc);

// The pixels of a bitmap (null for null). The image stays the bitmap's: a DIB section's bits are
// the image's, so never keep a copy of it to write into.
QImage* BitmapImage(HBITMAP bitmap);
// A bitmap holding a copy of the image (null for a null image).
HBITMAP CreateBitmapFromImage(const QImage& image);

// Icons from images (the best size is chosen when drawing); a cursor has a hot spot. Shared
// icons (those LoadIcon gives) are never destroyed.
HICON CreateIconFromImage(const QImage& image);
HICON CreateIconFromImages(const std::vector<QImage>& images, QPoint hotSpot = {}, bool cursor = false,
                           bool shared = false);
// An icon drawn by a function at any size; shared icons are never destroyed.
HICON CreateDrawnIcon(std::function<QImage(int size)> draw, bool shared);
// The pixels of an icon at its own size (premultiplied ARGB), null for null.
const QImage* IconImage(HICON icon);
// The icon at a size (0: its own size), or a null image.
QImage IconImageOfSize(HICON icon, int width, int height);
bool IconHotSpot(HICON icon, QPoint* hotSpot);

// The Qt font of a LOGFONTW: the face through SubstituteFontFamily, the height in pixels (a
// positive height is the cell height), weight, italic, underline, strike-out, no kerning.
QFont QFontFromLogFont(const LOGFONTW& font);
// The font selected into a device context.
QFont CurrentFont(HDC hdc);
// The LOGFONTW of a font handle (the stock fonts follow the display facts).
bool LogFontOf(HFONT font, LOGFONTW* out);
// A LOGFONTW of a face and a height in the manner of CreateFont.
LOGFONTW MakeLogFont(const char16_t* face, LONG height, LONG weight = FW_NORMAL);

// The window layer answers GetDC and ReleaseDC for its windows.
struct WindowDCProvider {
  std::function<HDC(HWND)> getDC;
  std::function<void(HWND, HDC)> releaseDC;
};
void SetWindowDCProvider(WindowDCProvider provider);

// The colour depth that device contexts report for the screen: 32 unless set (tests).
int ScreenBitsPerPixel();
void SetScreenBitsPerPixel(int bits);

// The screen overlay: outlines drawn with R2_XORPEN on the screen's device context, in screen
// coordinates. Drawing an outline equal to one shown removes it, as XOR drawing does.
struct COverlayShape {
  std::vector<QPoint> points;  // a polyline; rectangles come closed
  int width = 1;
  COLORREF color = 0;
  bool operator==(const COverlayShape& other) const {
    return points == other.points && width == other.width && color == other.color;
  }
};
std::vector<COverlayShape> ScreenOverlayShapes();
void ClearScreenOverlay();
// Called on the drawing thread after every change (platform/ui shows the overlay).
void SetScreenOverlayListener(std::function<void()> listener);

}  // namespace platform
