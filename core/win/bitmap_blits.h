// Device-dependent bitmaps drawn plain, stretched or with one transparent colour; BMP files and
// bitmap resources read and written as packed DIBs; rectangles of the screen captured; enhanced
// and Windows metafiles rendered into packed DIBs.
#pragma once

#include <QString>

#include "platform/win/gdi.h"
#include "platform/win/global_memory.h"
#include "platform/win/metafiles.h"

// BitBlt when the rectangles have the same size, else StretchBlt; false without bitmap or DC.
bool BlitBitmap(HBITMAP bitmap, HDC hdc, const RECT* destination, const RECT* source, DWORD rop);
bool TransparentBlitBitmap(HBITMAP bitmap, HDC hdc, const RECT* destination, const RECT* source, COLORREF transparent);
// Transparency through a monochrome mask: the target keeps its pixels where the bitmap has the
// transparent colour. The target DC's text and background colours are left changed.
bool TransparentBlitBitmapWithMask(HBITMAP bitmap, HDC hdc, const RECT* destination, POINT source, COLORREF transparent);
// TransparentBlt on Windows 2000 or later, else the mask.
bool DrawTransparentBitmap(HBITMAP bitmap, HDC hdc, const RECT* destination, POINT source, COLORREF transparent);
bool DrawBitmap(HBITMAP bitmap, HDC hdc, int x, int y);
bool DrawBitmapAt(HBITMAP bitmap, HDC hdc, int x, int y, COLORREF transparent);

// An RT_BITMAP resource as a new packed DIB with a 40-byte header; null when the resource is
// missing or its header, colour table or pixels do not fit in it.
HGLOBAL LoadDIBResource(HMODULE module, LPCWSTR name);

// The rectangle (edges put in order) clipped to the clip rectangle (none for null) as a bitmap
// compatible with the screen, white where the screen gives nothing; null when empty. The caller
// deletes the bitmap.
HBITMAP CaptureScreenRect(const RECT* rect, const RECT* clip, bool includeLayered);
HGLOBAL CaptureScreenToGlobalDIB(const RECT* rect, const RECT* clip, bool includeLayered);

// The metafile played on white into a new DIB the size of its frame at the screen's resolution
// (for an enhanced metafile, the rectangle's size when one is given).
HGLOBAL RenderEnhMetafileToBitmap(HENHMETAFILE metafile, const RECT* rect);
// The metafile picture (a global METAFILEPICT); null when the metafile cannot be played.
HGLOBAL RenderOldMetafileToBitmap(HGLOBAL metafilePicture);

// The DIB as a BMP file: the 14-byte file header, the header, the colour table and the pixels.
// A zero biSizeImage of an info header is set in the DIB itself. The file is replaced only once
// it is written completely.
bool WriteGlobalDIBToBmpFile(const QString& path, HGLOBAL dib);
// A BMP file as a packed DIB (with an info header); null for a file that is not a BMP file or
// whose header, colour table or pixels are cut short or do not fit.
HGLOBAL ReadBmpFileToGlobalDIB(const QString& path);
