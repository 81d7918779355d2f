// GDI device contexts, bitmaps, pens, brushes, fonts, text and icons over QPainter and QImage.
//
// A device context draws through one QPainter: either a painter it owns, begun on the bitmap
// selected into a memory device context, or a painter that someone else owns and lends it
// (platform::CreatePainterDC; the window layer lends a painter on a window's surface, the
// graphics wrapper lends its own when GDI is to draw on its surface). The screen's device
// context (GetDC(nullptr)) is a source of pixels and measures text; outlines drawn on it with
// R2_XORPEN show in the screen overlay (platform::ScreenOverlayShapes), where drawing the same
// outline again removes it. GDI calls save the painter's state,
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
//
// Device-dependent bitmaps hold 32-bit pixels; a monochrome bitmap (one bit per pixel) holds only
// black and white, and blits between it and colour bitmaps follow the GDI rules: colour to
// monochrome makes the source's background colour white and every other colour black; monochrome
// to colour makes white the target's background colour and black its text colour. Bitmaps
// compatible with the screen report the screen's depth (platform::ScreenBitsPerPixel); the screen
// is a palette device when that depth is 8 or less.
#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <functional>
#include <memory>
#include <vector>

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
// The header of old device-independent bitmaps, followed by RGBTRIPLE colours.
struct BITMAPCOREHEADER {
  DWORD bcSize = 0;
  WORD bcWidth = 0;
  WORD bcHeight = 0;
  WORD bcPlanes = 0;
  WORD bcBitCount = 0;
};
struct RGBTRIPLE {
  BYTE rgbtBlue = 0;
  BYTE rgbtGreen = 0;
  BYTE rgbtRed = 0;
};
// The 14 bytes in front of a BMP file's header.
#pragma pack(push, 2)
struct BITMAPFILEHEADER {
  WORD bfType = 0;
  DWORD bfSize = 0;
  WORD bfReserved1 = 0;
  WORD bfReserved2 = 0;
  DWORD bfOffBits = 0;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40 && sizeof(BITMAPCOREHEADER) == 12 && sizeof(RGBTRIPLE) == 3 &&
              sizeof(BITMAPFILEHEADER) == 14);

// GetObjectW of a bitmap.
struct BITMAP {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;
  WORD bmPlanes = 0;
  WORD bmBitsPixel = 0;
  LPVOID bmBits = nullptr;
};

struct PALETTEENTRY {
  BYTE peRed = 0;
  BYTE peGreen = 0;
  BYTE peBlue = 0;
  BYTE peFlags = 0;
};
struct LOGPALETTE {
  WORD palVersion = 0;
  WORD palNumEntries = 0;
  PALETTEENTRY palPalEntry[1];
};
constexpr BYTE PC_RESERVED = 0x01;
constexpr BYTE PC_EXPLICIT = 0x02;
constexpr BYTE PC_NOCOLLAPSE = 0x04;

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;
constexpr DWORD CBM_INIT = 0x04;

// GetDeviceCaps indexes.
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int RASTERCAPS = 38;
constexpr int SIZEPALETTE = 104;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
// RASTERCAPS bits.
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_DIBTODEV = 0x0200;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_STRETCHDIB = 0x2000;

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
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
// Asks a copy from the screen to include layered windows; the screen here has no others.
constexpr DWORD CAPTUREBLT = 0x40000000;

// SetStretchBltMode: every mode picks the nearest source pixel.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// SetBkMode.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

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
constexpr int DEFAULT_PALETTE = 15;
constexpr int DEFAULT_GUI_FONT = 17;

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
// Deletes a pen, brush, font, palette or bitmap. Stock objects are not deleted; a bitmap selected
// into a device context is refused (FALSE).
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
// A BITMAP for a bitmap (bmBits set for DIB sections only), the entry count (a WORD) for a
// palette; answers the bytes written, 0 for other objects or a buffer too small.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);

HPEN CreatePen(int style, int width, COLORREF color);
// The palette-relative flag of PALETTERGB colours is ignored: colours are always exact.
HBRUSH CreateSolidBrush(COLORREF color);

// A bitmap of the device context's kind: the screen's depth for the screen or null, the depth of
// the selected bitmap for a memory device context (monochrome while it holds none, as on the
// system). The pixels start black.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// Monochrome (1 plane, 1 bit) or colour bitmaps; bits (rows word-aligned, top-down) are read for
// monochrome bitmaps only.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// A device-dependent bitmap compatible with the device context, with the pixels of the packed
// DIB (header and colour table in info, pixel rows in bits) when init holds CBM_INIT. The header
// may be a BITMAPINFOHEADER or a BITMAPCOREHEADER; 1, 4, 8, 16, 24 and 32 bits, BI_RGB,
// BI_BITFIELDS, BI_RLE8 and BI_RLE4 are read.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage);
// The bitmap's rows [start, start + lines) in the format of info's header. With bits null the
// header is completed instead: with biBitCount 0 from the bitmap (BI_RGB), otherwise its
// biSizeImage. Formats of 8 bits or less get a colour table: black and white, the 16 VGA
// colours, or for 8 bits the palette selected into hdc (the halftone palette while the default
// palette is selected), each pixel taking the nearest entry. BI_RLE8 and BI_RLE4 are written
// for the whole bitmap only; 16-bit BI_BITFIELDS is 5-6-5. Answers the rows written.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage);
// Draws the part of the packed DIB (origin at its lower left for bottom-up DIBs) stretched into
// the destination with the raster operation; answers the rows drawn, 0 on failure.
int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

HPALETTE CreatePalette(const LOGPALETTE* palette);
// The 256 colours of the halftone palette: the 20 static colours at 0 to 9 and 246 to 255, a
// 6 x 6 x 6 colour cube and greys between them.
HPALETTE CreateHalftonePalette(HDC hdc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
// The system palette (the halftone palette's colours) on palette devices; 0 on others.
UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* entries);
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground);
// Nothing to map on a device with exact colours: answers the palette's entry count.
UINT RealizePalette(HDC hdc);

int SetROP2(HDC hdc, int mode);
int GetROP2(HDC hdc);
int SetGraphicsMode(HDC hdc, int mode);
DWORD SetLayout(HDC hdc, DWORD layout);
DWORD GetLayout(HDC hdc);
// Narrows the device context's clip to the rectangle (a lent painter's own clip stays too);
// answers NULLREGION, SIMPLEREGION or COMPLEXREGION, 0 on failure.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
// A device context of a device (platform::CreateDeviceDC) answers what its device knows; the
// others: BITSPIXEL is the screen's depth (platform::ScreenBitsPerPixel); LOGPIXELSX/Y are 96;
// HORZRES/VERTRES the size of the surface, the screen's size for the screen; HORZSIZE/VERTSIZE
// the screen's physical size in millimetres, 0 for other device contexts. RASTERCAPS has
// RC_PALETTE and SIZEPALETTE is 256 when the screen's depth is 8 or less.
int GetDeviceCaps(HDC hdc, int index);
BOOL GdiFlush();

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polygon(HDC hdc, const POINT* points, int count);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
// Fills [left, right) x [top, bottom) with the brush, whatever the raster operation.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
// The pixel's colour, CLR_INVALID outside the surface or for device contexts without pixels to
// read; SetPixel answers the colour set.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);

// Three-dimensional edges in the system colours: the outer and inner lines, raised or sunken.
constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_ADJUST = 0x2000;  // the rectangle becomes the inside
BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags);
// SRCCOPY, SRCAND, SRCPAINT and SRCINVERT, which need a source, and PATCOPY, BLACKNESS and
// WHITENESS, which do not; CAPTUREBLT may be added. The screen is a source (its pixels as
// QScreen grabs them) but not a target.
BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
// As BitBlt, stretched; a negative width or height mirrors.
BOOL StretchBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
// Copies, stretched, the source pixels whose colour is not the transparent colour.
BOOL TransparentBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, UINT transparent);
int SetStretchBltMode(HDC hdc, int mode);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);

// Fonts and text. A font's face goes through platform::SubstituteFontFamily; lfHeight < 0 is the
// character height in pixels, lfHeight > 0 the cell height, 0 a default of 16 pixels;
// lfEscapement turns text counter-clockwise in tenths of a degree. Kerning is off, as in GDI.
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr int LF_FACESIZE = 32;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
struct LOGFONTW {
  LONG lfHeight = 0;
  LONG lfWidth = 0;
  LONG lfEscapement = 0;
  LONG lfOrientation = 0;
  LONG lfWeight = 0;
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
HFONT CreateFontIndirectW(const LOGFONTW* font);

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
constexpr BYTE TMPF_FIXED_PITCH = 0x01;  // set for variable-pitch fonts, as the system sets it
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;
BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics);
// The width and height of the text in the device context's font.
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size);

// Fonts installed, as EnumFontFamiliesExW lists them: every face of the font database once (the
// styles' full names are not offered), TrueType, the character set asked for (ANSI for
// DEFAULT_CHARSET), SYMBOL_CHARSET only for symbol faces; a face in the filter lists only it.
constexpr DWORD TRUETYPE_FONTTYPE = 0x004;
struct ENUMLOGFONTEXW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[64] = {};
  WCHAR elfStyle[32] = {};
  WCHAR elfScript[32] = {};
};
using FONTENUMPROCW = int (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM param);
int EnumFontFamiliesExW(HDC hdc, LOGFONTW* filter, FONTENUMPROCW callback, LPARAM param, DWORD flags);

constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
// The text (count units) with its top left at (x, y) in the text colour, over the background
// colour when the background mode is OPAQUE, turned about (x, y) by the font's escapement;
// ETO_OPAQUE first fills the rectangle with the background colour, ETO_CLIPPED clips the text
// to it; dx, when given, holds each character's advance.
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx);
BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count);

constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
// Text (count -1: up to its null) aligned in the rectangle and clipped to it, one line per line
// break, or one line with DT_SINGLELINE (then DT_VCENTER and DT_BOTTOM place it); DT_WORDBREAK
// breaks lines between words to fit the width; "&" marks the next character as a mnemonic,
// underlined, and "&&" is one "&" unless DT_NOPREFIX is given; with DT_END_ELLIPSIS a line too
// wide ends in "...". DT_CALCRECT draws nothing and sets the rectangle's right and bottom to
// the text's extent. Answers the text's height, 0 on failure.
int DrawTextW(HDC hdc, LPCWSTR text, int count, RECT* rect, UINT format);

// System colours by index, from the display facts (platform/win/display_facts.h): the values of
// the standard Windows scheme unless a test puts others in place. GetSysColorBrush answers a
// stock brush of the colour.
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int kSystemColorCount = 31;
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

// A colour matched to a palette entry on palette devices; here colours are exact.
constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) { return 0x02000000 | RGB(r, g, b); }

// Mapping modes are kept for metafile players (platform/win/metafiles.h); GDI drawing here is in
// device pixels whatever the mode.
constexpr int MM_TEXT = 1;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* previous);
BOOL GetWindowExtEx(HDC hdc, SIZE* extent);
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* previous);
BOOL GetViewportExtEx(HDC hdc, SIZE* extent);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous);
BOOL GetViewportOrgEx(HDC hdc, POINT* origin);

// a * b / c, rounded half away from zero; -1 when c is 0 or the result does not fit.
int MulDiv(int a, int b, int c);

// Icons. Shared icons (those LoadIcon gives) are never destroyed (DestroyIcon answers TRUE).
constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_COMPAT = 0x0004;
constexpr UINT DI_DEFAULTSIZE = 0x0008;
// The icon at (x, y) in the size given (0: its own size, or with DI_DEFAULTSIZE the system's
// icon size), over a background brush when one is given; the image of the best size is scaled.
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH background, UINT flags);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
BOOL DestroyIcon(HICON icon);
// DST_ICON (data: the icon) and DST_PREFIXTEXT (data: the text, wData its length or 0), normal or
// disabled (DSS_DISABLED: embossed in COLOR_3DHILIGHT and COLOR_3DSHADOW).
constexpr UINT DST_PREFIXTEXT = 0x0002;
constexpr UINT DST_ICON = 0x0003;
constexpr UINT DSS_NORMAL = 0x0000;
constexpr UINT DSS_DISABLED = 0x0020;
using DRAWSTATEPROC = BOOL (*)(HDC, LPARAM, WPARAM, int, int);
BOOL DrawStateW(HDC hdc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM data, WPARAM wData, int x, int y, int cx, int cy,
                UINT flags);

// The device context of a window's client area, from the window layer (null without one). For
// a null window, a new device context of the screen, which ReleaseDC deletes.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC hdc);

namespace platform {

// A device context that draws through a painter it does not own, over a surface of the given
// size (for mirroring and HORZRES/VERTRES). The painter's transform when the device context is
// made is its origin: GDI coordinates are relative to it.
HDC CreatePainterDC(QPainter* painter, QSize size);
// A device context of a device such as a printer: it draws through the device's painter (begun
// later, when the device starts a document), answers GetDeviceCaps through caps (a negative
// answer leaves an index to the defaults) and keeps the device alive until DeleteDC.
HDC CreateDeviceDC(QPainter* painter, QSize size, std::function<int(int index)> caps, std::shared_ptr<void> device);
// The painter the device context draws through, begun on its selected bitmap when it owns it;
// null when it has nothing to draw on.
QPainter* DCPainter(HDC hdc);
// The pixels of the bitmap selected into a memory device context, null for other contexts.
QImage* DCSurface(HDC hdc);

// A GDI bitmap holding a copy of the image, and the pixels of a GDI bitmap (null for null).
HBITMAP CreateBitmapFromImage(const QImage& image);
const QImage* BitmapImage(HBITMAP bitmap);

// An icon holding a copy of the image (ARGB), and the pixels of an icon at its own size (null for
// null).
HICON CreateIconFromImage(const QImage& image);
const QImage* IconImage(HICON icon);
// An icon of several sizes (the best one is chosen when drawing); a cursor has a hot spot.
HICON CreateIconFromImages(const std::vector<QImage>& images, QPoint hotSpot = {}, bool cursor = false,
                           bool shared = false);
// An icon drawn by a function at any size.
HICON CreateDrawnIcon(std::function<QImage(int size)> draw, bool shared);
// The icon at a size (0: its own size), or a null image.
QImage IconImageOfSize(HICON icon, int width, int height);
bool IconHotSpot(HICON icon, QPoint* hotSpot);

// The Qt font of a LOGFONTW, as GDI draws with it.
QFont QFontFromLogFont(const LOGFONTW& font);
// A LOGFONTW of a face and a height in the manner of CreateFont.
LOGFONTW MakeLogFont(const char16_t* face, LONG height, LONG weight = FW_NORMAL);

// The screen overlay: the outlines drawn with R2_XORPEN on the screen's device context, in
// screen coordinates.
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
