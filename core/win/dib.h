// Packed device-independent bitmaps in global memory, the form pictures take on the clipboard and
// in data transfer: one block holding a header (BITMAPINFOHEADER, or the old BITMAPCOREHEADER),
// the colour table and the pixel rows, each row padded to four bytes. Their headers and colour
// tables, palettes made from them, conversions to and from device-dependent bitmaps and between
// formats, drawing them, and copies of strings and memory blocks into global memory.
//
// Every size, count and offset a header gives is checked against the block: a DIB whose header,
// colour table or pixels do not fit in its block is answered as one that cannot be locked (0,
// null or false).
#pragma once

#include <QString>
#include <string>
#include <utility>

#include "platform/win/gdi.h"
#include "platform/win/global_memory.h"

// GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE: blocks made for DIBs.
constexpr UINT kDibAllocFlags = 0x2042;

// What a packed DIB's header says about the bytes that follow it.
struct CPackedDibLayout {
  bool core = false;          // a BITMAPCOREHEADER
  DWORD headerSize = 0;
  LONG width = 0;
  LONG height = 0;            // negative for top-down rows
  WORD bitCount = 0;
  DWORD compression = BI_RGB;
  DWORD colorCount = 0;
  size_t colorTableSize = 0;  // the colours and, after a 40-byte header, BI_BITFIELDS masks
  size_t masksSize = 0;       // the masks' part of colorTableSize, in front of the colours
  size_t imageSize = 0;       // computed for uncompressed rows, biSizeImage for RLE
  size_t ColorsOffset() const { return headerSize + masksSize; }
  size_t BitsOffset() const { return headerSize + colorTableSize; }
  size_t TotalSize() const { return BitsOffset() + imageSize; }
};

// Reads and checks the layout of the packed DIB in the bytes: a known header, width above 0,
// height not 0, one plane, 1, 4, 8, 16, 24 or 32 bits with a compression they allow, and the
// colour table and pixels inside the bytes. False otherwise.
bool ReadPackedDibLayout(const BYTE* data, size_t size, CPackedDibLayout* layout);

// ((width * bitCount + 31) / 32) * 4 * |height|, in 64 bits.
size_t ComputeDIBImageSize(LONG width, LONG height, WORD bitCount);

constexpr WORD kBmpFileType = 0x4D42;  // "BM"

// The 14 bytes that make the DIB a BMP file: "BM", the file's size and the pixels' offset. False
// when the file would be larger than 32 bits can say.
bool MakeBmpFileHeader(const CPackedDibLayout& layout, BITMAPFILEHEADER* header);

// Header queries on a header pointer (its size field tells the kind) or on a packed DIB.
DWORD GetDIBColorCount(const void* header);
DWORD GetGlobalDIBColorCount(HGLOBAL dib);
size_t GetDIBColorTableSize(const void* header);
size_t GetGlobalDIBColorTableSize(HGLOBAL dib);
SIZE GetGlobalDIBSize(HGLOBAL dib);
WORD GetGlobalDIBBitCount(HGLOBAL dib);
DWORD GetGlobalDIBCompression(HGLOBAL dib);  // 0 for a core header
// The info header, synthesised for a core header (compression 0, image size computed, both
// colour counts the colour count).
bool GetGlobalDIBInfoHeader(HGLOBAL dib, BITMAPINFOHEADER* header);

// Palettes.
// The DIB's colour table as a palette; the halftone palette of the device context when it has
// none or cannot be locked.
HPALETTE CreatePaletteFromDIB(HGLOBAL dib, HDC hdc);
// On palette devices, the system palette, its entries 10 to 245 flagged PC_NOCOLLAPSE when one
// of them repeats a static colour; null on other devices. A null DC is the screen.
HPALETTE CreateSystemPalette(HDC hdc);
// A fixed 256-entry palette: the static colours, a colour cube and greys.
HPALETTE CreateDefaultPalette();
HPALETTE CopyPalette(HPALETTE palette);

// Drawing and conversions.
// The source rectangle (top left origin) of the DIB stretched into the destination.
bool PaintDIB(HGLOBAL dib, HDC hdc, const RECT* destination, const RECT* source, DWORD rop);
bool DrawGlobalDIB(HGLOBAL dib, HDC hdc, int x, int y);
HBITMAP CreateDDBFromGlobalDIB(HGLOBAL dib);
// With the palette selected (when given) on the device context (the screen for null).
HBITMAP CreateDDBFromGlobalDIBWithPalette(HGLOBAL dib, HPALETTE palette, HDC hdc);
HGLOBAL BitmapToGlobalDIB(HBITMAP bitmap, HPALETTE palette);
// A DIB of the bitmap in the depth (0: the bitmap's, rounded up to 1, 4, 8, 16, 24 or 32) and
// the compression it allows: 4 bits BI_RLE4, 8 bits BI_RLE8, 16 and 32 bits BI_BITFIELDS,
// otherwise BI_RGB. The palette (DEFAULT_PALETTE for null) is selected on the DC (the screen
// for null).
HGLOBAL BitmapToDIBWithFormat(HBITMAP bitmap, HPALETTE palette, HDC hdc, DWORD compression, WORD bitCount);
// A copy in the compression and depth (0: the DIB's); through a device-dependent bitmap when
// either depth is below 16 or either side is compressed.
HGLOBAL ConvertGlobalDIBFormat(HGLOBAL dib, DWORD compression, WORD bitCount);
// Only for uncompressed DIBs of 16 bits or more into 16 bits or more without compression.
HGLOBAL ConvertDIBBitDepth(HGLOBAL dib, DWORD compression, WORD bitCount);
// A zeroed bottom-up DIB of 16 (asked at most 16), 24 (17 to 24) or 32 bits.
HGLOBAL CreateBlankDIB(LONG width, LONG height, WORD unused, WORD bitCount);
// The DIB with an info header and an RGBQUAD table; null for a DIB that has an info header.
HGLOBAL ConvertCoreDIBToInfoDIB(HGLOBAL dib);

// Global memory.
void SafeGlobalFree(HGLOBAL mem);
HGLOBAL DuplicateGlobalMemoryShared(HGLOBAL mem);  // allocated with kDibAllocFlags
HGLOBAL DuplicateGlobalMemory(HGLOBAL mem);        // allocated with GHND
// The text and its terminating null, two bytes a character.
HGLOBAL CopyStringToGlobalUnicode(const QString& text);
HGLOBAL CopyStringToGlobalCopy(const QString& text);
// The bytes and a terminating null.
HGLOBAL CopyStringToGlobalAnsi(const std::string& text);

// A global block freed at the end of the scope unless released to the caller.
class CGlobalBlock {
 public:
  explicit CGlobalBlock(HGLOBAL mem) : m_mem(mem) {}
  ~CGlobalBlock() { SafeGlobalFree(m_mem); }
  CGlobalBlock(const CGlobalBlock&) = delete;
  CGlobalBlock& operator=(const CGlobalBlock&) = delete;
  explicit operator bool() const { return m_mem != nullptr; }
  HGLOBAL Get() const { return m_mem; }
  HGLOBAL Release() { return std::exchange(m_mem, nullptr); }

 private:
  HGLOBAL m_mem;
};

// The device context given, or for null one of the screen, released at the end of the scope.
class CDCOrScreen {
 public:
  explicit CDCOrScreen(HDC hdc) : m_hdc(hdc ? hdc : GetDC(nullptr)), m_own(!hdc) {}
  ~CDCOrScreen() {
    if (m_own && m_hdc) ReleaseDC(nullptr, m_hdc);
  }
  CDCOrScreen(const CDCOrScreen&) = delete;
  CDCOrScreen& operator=(const CDCOrScreen&) = delete;
  HDC Get() const { return m_hdc; }

 private:
  HDC m_hdc;
  bool m_own;
};
