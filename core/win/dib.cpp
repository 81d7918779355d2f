/*
 * Works on pictures held as one block of global memory and turns them into palettes, screen
 * bitmaps and other pixel formats. Code that reads a picture's fields or pixels locks the block
 * through CLockedDib, which runs ReadPackedDibLayout, so offsets and sizes have been checked
 * against the block before they are used. Format changes take one of two paths: through a
 * device-dependent bitmap and GetDIBits, or, between uncompressed depths of 16 bits and up,
 * through two DIB sections and BitBlt. New blocks stay in a CGlobalBlock until finished, so an
 * early return frees them; the caller owns what is returned.
 */
#include "core/win/dib.h"

#include <cstring>
#include <limits>
#include <vector>

#include "platform/win/dib_pixels.h"

namespace {

// A packed DIB locked, with its layout checked against the block.
class CLockedDib {
 public:
  // The lock is tested before the layout is read, and m_valid becomes true only when both succeed.
  // The pointers handed out below are meaningful only when the object tests true, and only during
  // its lifetime.
  explicit CLockedDib(HGLOBAL dib) : m_lock(dib) {
    m_valid = m_lock && ReadPackedDibLayout(m_lock.Get(), m_lock.Size(), &m_layout);
  }
  explicit operator bool() const { return m_valid; }
  const CPackedDibLayout& Layout() const { return m_layout; }
  BYTE* Bytes() const { return m_lock.Get(); }
  // Starts behind any BI_BITFIELDS masks, so the first entry read here is a colour and not a mask.
  BYTE* Colors() const { return Bytes() + m_layout.ColorsOffset(); }
  BYTE* Bits() const { return Bytes() + m_layout.BitsOffset(); }
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(Bytes()); }
  BITMAPINFOHEADER* InfoHeader() const { return reinterpret_cast<BITMAPINFOHEADER*>(Bytes()); }

 private:
  CGlobalLock m_lock;
  CPackedDibLayout m_layout;
  bool m_valid = false;
};

// A palette selected and realised on a DC for the time of a call.
class CPaletteSelection {
 public:
  // A null palette leaves the DC untouched, and m_previous then stays null so that the destructor
  // does nothing. Declare the object after the CDCOrScreen it uses: destruction runs in reverse,
  // which puts the old palette back before the DC is released.
  CPaletteSelection(HDC hdc, HPALETTE palette) : m_hdc(hdc) {
    if (palette) {
      m_previous = SelectPalette(hdc, palette, FALSE);
      RealizePalette(hdc);
    }
  }
  ~CPaletteSelection() {
    if (m_previous) SelectPalette(m_hdc, m_previous, FALSE);
  }
  CPaletteSelection(const CPaletteSelection&) = delete;
  CPaletteSelection& operator=(const CPaletteSelection&) = delete;

 private:
  HDC m_hdc;
  HPALETTE m_previous = nullptr;
};

bool IsKnownBitCount(WORD bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// Rounds up to the next depth a DIB can have: 5 becomes 8 and 17 becomes 24. Anything above 24,
// even above 32, becomes 32.
WORD RoundBitCount(WORD bits) {
  if (bits <= 1) return 1;
  if (bits <= 4) return 4;
  if (bits <= 8) return 8;
  if (bits <= 16) return 16;
  if (bits <= 24) return 24;
  return 32;
}

// The compression a depth allows of the one asked.
DWORD AllowedCompression(WORD bits, DWORD compression) {
  switch (bits) {
    case 4: return compression == BI_RLE4 ? BI_RLE4 : BI_RGB;
    case 8: return compression == BI_RLE8 ? BI_RLE8 : BI_RGB;
    case 16:
    case 32: return compression == BI_BITFIELDS ? BI_BITFIELDS : BI_RGB;
    default: return BI_RGB;
  }
}

// A new block of the bytes; null for none.
HGLOBAL CopyBytesToGlobal(const void* data, size_t size, UINT flags) {
  // The block belongs to mem until Release, so a failed lock returns without leaking it. The inner
  // scope ends the lock before the handle is handed over.
  CGlobalBlock mem(GlobalAlloc(flags, size));
  {
    CGlobalLock lock(mem.Get());
    if (!lock) return nullptr;
    std::memcpy(lock.Get(), data, size);
  }
  return mem.Release();
}

// Copies as many bytes as the lock reports for the block, without looking at the content, so it
// works for blocks that hold no DIB.
HGLOBAL Duplicate(HGLOBAL mem, UINT flags) {
  CGlobalLock from(mem);
  return from ? CopyBytesToGlobal(from.Get(), from.Size(), flags) : nullptr;
}

}  // namespace

// Each row is padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// units, 16 bytes. A negative width counts as 0.
size_t ComputeDIBImageSize(LONG width, LONG height, WORD bitCount) {
  // The negation happens in 64 bits, so even the lowest LONG gets its true magnitude.
  const unsigned long long rows = height < 0 ? 0ull - static_cast<long long>(height) : static_cast<unsigned long long>(height);
  const unsigned long long row = ((static_cast<unsigned long long>(width < 0 ? 0 : width) * bitCount + 31) / 32) * 4;
  // An overflowing product is answered as the largest size_t, which then fails the callers'
  // comparisons with a block or DWORD limit instead of wrapping to a small size.
  if (rows && row > std::numeric_limits<size_t>::max() / rows) return std::numeric_limits<size_t>::max();
  return static_cast<size_t>(row * rows);
}

bool MakeBmpFileHeader(const CPackedDibLayout& layout, BITMAPFILEHEADER* header) {
  // The limit leaves room for the 14 bytes of the file header, so neither cast below can cut a
  // value off. For an 8-bit DIB with a 40-byte header and 256 RGBQUADs the pixels' offset becomes
  // 14 + 40 + 1024 = 1078.
  if (layout.TotalSize() > std::numeric_limits<DWORD>::max() - sizeof(BITMAPFILEHEADER)) return false;
  header->bfType = kBmpFileType;
  header->bfSize = static_cast<DWORD>(layout.TotalSize() + sizeof(BITMAPFILEHEADER));
  header->bfReserved1 = header->bfReserved2 = 0;
  header->bfOffBits = static_cast<DWORD>(layout.BitsOffset() + sizeof(BITMAPFILEHEADER));
  return true;
}

// The leading size field picks the structure, and any size other than the core header's is read as
// a full BITMAPINFOHEADER, so that many bytes must be readable. ReadPackedDibLayout checks this
// before it calls.
DWORD GetDIBColorCount(const void* header) {
  if (!header) return 0;
  DWORD size;
  std::memcpy(&size, header, sizeof size);
  if (size == sizeof(BITMAPCOREHEADER)) {
    BITMAPCOREHEADER core;
    std::memcpy(&core, header, sizeof core);
    return core.bcBitCount <= 8 ? 1u << core.bcBitCount : 0;
  }
  BITMAPINFOHEADER info;
  std::memcpy(&info, header, sizeof info);
  // A count given by the header wins at every depth, so a 24-bit DIB may carry a table too.
  // Without one, depths up to 8 have the full table (4 bits: 16 colours) and deeper ones have
  // none.
  if (info.biClrUsed) return info.biClrUsed;
  return info.biBitCount <= 8 ? 1u << info.biBitCount : 0;
}

size_t GetDIBColorTableSize(const void* header) {
  if (!header) return 0;
  DWORD size;
  std::memcpy(&size, header, sizeof size);
  if (size == sizeof(BITMAPCOREHEADER)) return static_cast<size_t>(GetDIBColorCount(header)) * sizeof(RGBTRIPLE);
  BITMAPINFOHEADER info;
  std::memcpy(&info, header, sizeof info);
  // The three masks follow a 40-byte header; longer headers hold them themselves.
  const size_t masks = info.biCompression == BI_BITFIELDS && size < 52 ? 3 * sizeof(DWORD) : 0;
  // For a 16-bit BI_BITFIELDS DIB with a 40-byte header and no colours this is just the masks, 12
  // bytes.
  return static_cast<size_t>(GetDIBColorCount(header)) * sizeof(RGBQUAD) + masks;
}

// Works on a local layout and assigns the caller's only at the end, so a refused DIB leaves it as
// it was. Fields are copied out with memcpy, which asks no alignment of the data.
bool ReadPackedDibLayout(const BYTE* data, size_t size, CPackedDibLayout* layout) {
  if (!data || !layout || size < sizeof(DWORD)) return false;
  CPackedDibLayout l;
  std::memcpy(&l.headerSize, data, sizeof l.headerSize);
  WORD planes;
  if (l.headerSize == sizeof(BITMAPCOREHEADER)) {
    if (size < sizeof(BITMAPCOREHEADER)) return false;
    BITMAPCOREHEADER core;
    std::memcpy(&core, data, sizeof core);
    l.core = true;
    l.width = core.bcWidth;
    l.height = core.bcHeight;
    l.bitCount = core.bcBitCount;
    planes = core.bcPlanes;
  } else if (l.headerSize >= sizeof(BITMAPINFOHEADER)) {
    if (size < l.headerSize) return false;
    BITMAPINFOHEADER info;
    std::memcpy(&info, data, sizeof info);
    l.width = info.biWidth;
    l.height = info.biHeight;
    l.bitCount = info.biBitCount;
    l.compression = info.biCompression;
    planes = info.biPlanes;
    switch (l.compression) {
      case BI_RGB: break;
      case BI_RLE8:
      case BI_RLE4:
        // The length of RLE data can't be computed from width and height, so biSizeImage must give
        // it. Top-down rows are refused here, as RLE is defined for bottom-up DIBs only.
        if (l.bitCount != (l.compression == BI_RLE8 ? 8 : 4) || l.height < 0 || info.biSizeImage == 0) return false;
        // A small block must not stand for a huge picture.
        if (!platform::dib::FitsPixelLimits(l.width, l.height, l.compression, info.biSizeImage)) return false;
        l.imageSize = info.biSizeImage;
        break;
      case BI_BITFIELDS:
        if (l.bitCount != 16 && l.bitCount != 32) return false;
        break;
      default: return false;
    }
  } else {
    return false;
  }
  // The lowest LONG is refused because it has no positive counterpart; PaintDIB, DrawGlobalDIB and
  // ConvertDIBBitDepth negate a negative height and rely on this.
  if (planes != 1 || !IsKnownBitCount(l.bitCount) || l.width <= 0 || l.height == 0 ||
      l.height == std::numeric_limits<LONG>::min())
    return false;
  l.colorCount = GetDIBColorCount(data);
  l.colorTableSize = GetDIBColorTableSize(data);
  // What the table size holds beyond the colours is the masks: 12 bytes or 0.
  l.masksSize = l.colorTableSize - static_cast<size_t>(l.colorCount) * (l.core ? sizeof(RGBTRIPLE) : sizeof(RGBQUAD));
  // Still 0 for everything but RLE, so a biSizeImage given with uncompressed rows is ignored and
  // the size computed.
  if (l.imageSize == 0) l.imageSize = ComputeDIBImageSize(l.width, l.height, l.bitCount);
  // Subtracting from the block's size, and testing in this order, keeps the unsigned arithmetic
  // from wrapping: the header is known to fit, and the second test runs only when the table fits
  // as well.
  if (l.colorTableSize > size - l.headerSize || l.imageSize > size - l.headerSize - l.colorTableSize) return false;
  *layout = l;
  return true;
}

DWORD GetGlobalDIBColorCount(HGLOBAL dib) {
  CLockedDib d(dib);
  return d ? d.Layout().colorCount : 0;
}

size_t GetGlobalDIBColorTableSize(HGLOBAL dib) {
  CLockedDib d(dib);
  return d ? d.Layout().colorTableSize : 0;
}

// The height keeps its sign, so top-down DIBs answer a negative cy. A block that can't be read
// gives 0 by 0, which DrawGlobalDIB takes as failure.
SIZE GetGlobalDIBSize(HGLOBAL dib) {
  CLockedDib d(dib);
  return d ? SIZE{d.Layout().width, d.Layout().height} : SIZE{};
}

WORD GetGlobalDIBBitCount(HGLOBAL dib) {
  CLockedDib d(dib);
  return d ? d.Layout().bitCount : 0;
}

// BI_RGB is 0 as well, so the answer does not tell an uncompressed DIB from one that can't be
// read.
DWORD GetGlobalDIBCompression(HGLOBAL dib) {
  CLockedDib d(dib);
  return d ? d.Layout().compression : 0;
}

bool GetGlobalDIBInfoHeader(HGLOBAL dib, BITMAPINFOHEADER* header) {
  CLockedDib d(dib);
  if (!d || !header) return false;
  const CPackedDibLayout& l = d.Layout();
  if (!l.core) {
    // Longer headers are cut to their first 40 bytes, while biSize still tells the original
    // length.
    std::memcpy(header, d.Bytes(), sizeof *header);
    return true;
  }
  *header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), l.width, l.height, 1, l.bitCount, BI_RGB,
                             static_cast<DWORD>(l.imageSize), 0, 0, l.colorCount, l.colorCount};
  return true;
}

// --- Palettes ---

HPALETTE CreatePaletteFromDIB(HGLOBAL dib, HDC hdc) {
  CLockedDib d(dib);
  // The entry count of a LOGPALETTE is a WORD, hence the cap. A failed lock ends up with a count
  // of 0 and so gets the halftone palette too.
  const DWORD count = d ? std::min<DWORD>(d.Layout().colorCount, 0xFFFF) : 0;
  if (count == 0) return CreateHalftonePalette(hdc);
  std::vector<BYTE> buffer(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(buffer.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(count);
  const size_t step = d.Layout().core ? sizeof(RGBTRIPLE) : sizeof(RGBQUAD);
  // DIB colours are stored blue, green, red, and palette entries want red first, so the bytes are
  // swapped. The step is 3 bytes behind a core header and 4 otherwise.
  const BYTE* color = d.Colors();
  for (DWORD i = 0; i < count; ++i, color += step)
    palette->palPalEntry[i] = PALETTEENTRY{color[2], color[1], color[0], 0};
  return CreatePalette(palette);
}

HPALETTE CreateSystemPalette(HDC hdc) {
  CDCOrScreen dc(hdc);
  if (!dc.Get() || !(GetDeviceCaps(dc.Get(), RASTERCAPS) & RC_PALETTE)) return nullptr;
  const int size = GetDeviceCaps(dc.Get(), SIZEPALETTE);
  if (size <= 0 || size > 0xFFFF) return nullptr;
  std::vector<BYTE> buffer(sizeof(LOGPALETTE) + size * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(buffer.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(GetSystemPaletteEntries(dc.Get(), 0, size, palette->palPalEntry));
  if (palette->palNumEntries == 0) return nullptr;
  // Only a palette of 256 entries has the layout assumed here: ten static colours at each end, and
  // 10 to 245 between them. The inner loop visits just the static ones, jumping from 9 to 246.
  if (palette->palNumEntries == 256) {
    auto same = [](const PALETTEENTRY& a, const PALETTEENTRY& b) {
      return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
    };
    bool repeatsStatic = false;
    for (int i = 10; i <= 245 && !repeatsStatic; ++i)
      for (int s = 0; s < 256 && !repeatsStatic; s = (s == 9 ? 246 : s + 1))
        repeatsStatic = same(palette->palPalEntry[i], palette->palPalEntry[s]);
    // One repeated colour is enough to flag the whole middle range. The flag keeps an entry from
    // being merged with an equal colour already in the system palette, so the positions stay as
    // they are.
    if (repeatsStatic)
      for (int i = 10; i <= 245; ++i) palette->palPalEntry[i].peFlags = PC_NOCOLLAPSE;
  }
  return CreatePalette(palette);
}

HPALETTE CreateDefaultPalette() { return CreateHalftonePalette(nullptr); }

HPALETTE CopyPalette(HPALETTE palette) {
  WORD count = 0;
  // For a palette GetObjectW delivers the number of entries as a WORD. An empty palette is
  // answered with null, as is a failed query.
  if (!palette || !GetObjectW(palette, sizeof count, &count) || count == 0) return nullptr;
  std::vector<BYTE> buffer(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  auto* copy = reinterpret_cast<LOGPALETTE*>(buffer.data());
  copy->palVersion = 0x300;
  copy->palNumEntries = static_cast<WORD>(GetPaletteEntries(palette, 0, count, copy->palPalEntry));
  return copy->palNumEntries ? CreatePalette(copy) : nullptr;
}

// --- Drawing and conversions ---

bool PaintDIB(HGLOBAL dib, HDC hdc, const RECT* destination, const RECT* source, DWORD rop) {
  CLockedDib d(dib);
  if (!d || !hdc || !destination || !source) return false;
  // For a bottom-up DIB of 100 rows and a source from 10 to 30, the start is 100 - 10 - 20 = 70,
  // counted from the bottom.
  const LONG rows = d.Layout().height < 0 ? -d.Layout().height : d.Layout().height;
  const int sourceHeight = source->bottom - source->top;
  // StretchDIBits counts rows of bottom-up DIBs from the bottom.
  const int sourceY = d.Layout().height < 0 ? source->top : rows - source->top - sourceHeight;
  // Shrinking with COLORONCOLOR drops rows and columns instead of combining their bits. The DC
  // belongs to the caller, so its former mode is put back afterwards.
  const int previous = SetStretchBltMode(hdc, COLORONCOLOR);
  const int drawn = StretchDIBits(hdc, destination->left, destination->top, destination->right - destination->left,
                                  destination->bottom - destination->top, source->left, sourceY,
                                  source->right - source->left, sourceHeight, d.Bits(), d.Info(), DIB_RGB_COLORS, rop);
  if (previous) SetStretchBltMode(hdc, previous);
  return drawn != 0;
}

bool DrawGlobalDIB(HGLOBAL dib, HDC hdc, int x, int y) {
  const SIZE size = GetGlobalDIBSize(dib);
  const LONG rows = size.cy < 0 ? -size.cy : size.cy;
  const RECT destination{x, y, x + size.cx, y + rows};
  const RECT source{0, 0, size.cx, rows};
  return size.cx > 0 && PaintDIB(dib, hdc, &destination, &source, SRCCOPY);
}

HBITMAP CreateDDBFromGlobalDIB(HGLOBAL dib) {
  // The palette can be deleted after the call because the selection inside it has ended by then; a
  // palette still selected into a DC must not be deleted.
  HPALETTE palette = CreatePaletteFromDIB(dib, nullptr);
  HBITMAP bitmap = CreateDDBFromGlobalDIBWithPalette(dib, palette, nullptr);
  if (palette) DeleteObject(palette);
  return bitmap;
}

HBITMAP CreateDDBFromGlobalDIBWithPalette(HGLOBAL dib, HPALETTE palette, HDC hdc) {
  CLockedDib d(dib);
  if (!d) return nullptr;
  CDCOrScreen dc(hdc);
  if (!dc.Get()) return nullptr;
  // Must come before CreateDIBitmap, which maps the colours through the palette selected on the DC
  // at that time.
  CPaletteSelection selection(dc.Get(), palette);
  return CreateDIBitmap(dc.Get(), &d.Info()->bmiHeader, CBM_INIT, d.Bits(), d.Info(), DIB_RGB_COLORS);
}

HGLOBAL BitmapToGlobalDIB(HBITMAP bitmap, HPALETTE palette) {
  return BitmapToDIBWithFormat(bitmap, palette, nullptr, BI_RGB, 0);
}

HGLOBAL BitmapToDIBWithFormat(HBITMAP bitmap, HPALETTE palette, HDC hdc, DWORD compression, WORD bitCount) {
  BITMAP info;
  if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return nullptr;
  // Depth is planes times bits per pixel, so 4 planes of 1 bit count as 4. The result is rounded
  // to a depth a DIB can have.
  const WORD bits = RoundBitCount(bitCount ? bitCount : static_cast<WORD>(info.bmPlanes * info.bmBitsPixel));
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), info.bmWidth, info.bmHeight, 1, bits,
                          AllowedCompression(bits, compression), 0, 0, 0, 0, 0};
  const size_t tableSize = GetDIBColorTableSize(&header);

  CDCOrScreen dc(hdc);
  if (!dc.Get()) return nullptr;
  CPaletteSelection selection(dc.Get(), palette ? palette : static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));

  // First the size of the rows, then the rows.
  CGlobalBlock sized(GlobalAlloc(kDibAllocFlags, sizeof header + tableSize));
  {
    CGlobalLock lock(sized.Get());
    if (!lock) return nullptr;
    std::memcpy(lock.Get(), &header, sizeof header);
    if (!GetDIBits(dc.Get(), bitmap, 0, static_cast<UINT>(info.bmHeight), nullptr, lock.Get<BITMAPINFO>(), DIB_RGB_COLORS))
      return nullptr;
    std::memcpy(&header, lock.Get(), sizeof header);
  }
  if (header.biSizeImage == 0) header.biSizeImage = static_cast<DWORD>(ComputeDIBImageSize(header.biWidth, header.biHeight, bits));
  // If growing fails, the old block is still valid and sized frees it. If it succeeds, the new
  // handle replaces the old one, so sized has to let go or the block would be freed twice.
  CGlobalBlock dib(GlobalReAlloc(sized.Get(), sizeof header + tableSize + header.biSizeImage, GMEM_MOVEABLE));
  if (!dib) return nullptr;
  sized.Release();
  {
    CGlobalLock lock(dib.Get());
    if (!lock) return nullptr;
    // Written again because biSizeImage may have been computed above and not supplied by
    // GetDIBits.
    std::memcpy(lock.Get(), &header, sizeof header);
    const int rows = GetDIBits(dc.Get(), bitmap, 0, static_cast<UINT>(info.bmHeight), lock.Get() + sizeof header + tableSize,
                               lock.Get<BITMAPINFO>(), DIB_RGB_COLORS);
    // Fewer rows than asked count as failure, and the partly filled block is freed by dib.
    if (rows != info.bmHeight) return nullptr;
  }
  return dib.Release();
}

HGLOBAL ConvertGlobalDIBFormat(HGLOBAL dib, DWORD compression, WORD bitCount) {
  // The layout is copied out so that the lock can end before the functions below lock the block
  // themselves.
  CPackedDibLayout source;
  {
    CLockedDib d(dib);
    if (!d) return nullptr;
    source = d.Layout();
  }
  // Compared as asked, before rounding. BI_RLE8 asked of an uncompressed 24-bit DIB therefore
  // passes on, is reduced to BI_RGB, and ends in ConvertDIBBitDepth as 24 to 24 bits.
  if (compression == source.compression && (bitCount == 0 || bitCount == source.bitCount))
    return DuplicateGlobalMemoryShared(dib);
  const WORD bits = bitCount ? RoundBitCount(bitCount) : source.bitCount;
  compression = AllowedCompression(bits, compression);
  if (bits < 16 || source.bitCount < 16 || source.compression != BI_RGB || compression != BI_RGB) {
    // The bitmap comes from a palette already deleted inside that call, so an equal one is made
    // again for reading the pixels back.
    HBITMAP bitmap = CreateDDBFromGlobalDIB(dib);
    if (!bitmap) return nullptr;
    HPALETTE palette = CreatePaletteFromDIB(dib, nullptr);
    HGLOBAL converted = BitmapToDIBWithFormat(bitmap, palette, nullptr, compression, bits);
    if (palette) DeleteObject(palette);
    DeleteObject(bitmap);
    return converted;
  }
  return ConvertDIBBitDepth(dib, compression, bits);
}

namespace {

// A top-down DIB section of the size and depth in a memory DC, and the rows of its pixels.
class CDibSection {
 public:
  // Takes a positive row count; the minus sign in the header makes the section top-down, so Row(0)
  // is the top row. A failure at any step leaves m_bits or m_previous null, which the bool
  // operator reports.
  CDibSection(LONG width, LONG rows, WORD bits) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -rows, 1, bits, BI_RGB, 0, 0, 0, 0, 0};
    m_dc = CreateCompatibleDC(nullptr);
    m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    BITMAP object;
    if (m_bitmap && GetObjectW(m_bitmap, sizeof object, &object)) m_stride = static_cast<size_t>(object.bmWidthBytes);
    if (m_bitmap) m_previous = SelectObject(m_dc, m_bitmap);
  }
  ~CDibSection() {
    // The bitmap is deselected first, since GDI does not delete one that is still selected into a
    // DC.
    if (m_previous) SelectObject(m_dc, m_previous);
    if (m_bitmap) DeleteObject(m_bitmap);
    DeleteDC(m_dc);
  }
  CDibSection(const CDibSection&) = delete;
  CDibSection& operator=(const CDibSection&) = delete;
  explicit operator bool() const { return m_bits && m_previous; }
  HDC DC() const { return m_dc; }
  BYTE* Row(LONG y) const { return static_cast<BYTE*>(m_bits) + static_cast<size_t>(y) * m_stride; }
  size_t Stride() const { return m_stride; }

 private:
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_previous = nullptr;
  void* m_bits = nullptr;
  size_t m_stride = 0;
};

}  // namespace

HGLOBAL ConvertDIBBitDepth(HGLOBAL dib, DWORD compression, WORD bitCount) {
  CLockedDib d(dib);
  if (!d) return nullptr;
  const CPackedDibLayout& l = d.Layout();
  if (l.compression != BI_RGB || l.bitCount <= 15 || bitCount <= 15 || compression != BI_RGB) return nullptr;
  const LONG rows = l.height < 0 ? -l.height : l.height;
  // CreateBlankDIB may round the depth up, so the code below takes the target depth from the new
  // block's layout and not from the argument. The positive row count makes the result bottom-up
  // even for a top-down source.
  CGlobalBlock converted(CreateBlankDIB(l.width, rows, 0, bitCount));
  {
    CLockedDib to(converted.Get());
    if (!to) return nullptr;
    CDibSection from(l.width, rows, l.bitCount), into(l.width, rows, to.Layout().bitCount);
    // The size of a single row is the DIB's stride. Rows are copied whole, so the sections must
    // have exactly the same strides or the copies would run past a row.
    const size_t sourceStride = ComputeDIBImageSize(l.width, 1, l.bitCount);
    const size_t targetStride = ComputeDIBImageSize(l.width, 1, to.Layout().bitCount);
    if (!from || !into || from.Stride() != sourceStride || into.Stride() != targetStride) return nullptr;
    // DIB rows run bottom-up unless the height is negative; the sections' rows run top-down.
    for (LONG y = 0; y < rows; ++y)
      std::memcpy(from.Row(y), d.Bits() + static_cast<size_t>(l.height < 0 ? y : rows - 1 - y) * sourceStride, sourceStride);
    if (!BitBlt(into.DC(), 0, 0, l.width, rows, from.DC(), 0, 0, SRCCOPY)) return nullptr;
    // GDI may batch the BitBlt; flushing makes sure the pixels are there before they are read
    // through memory. With 3 rows, the section's top row 0 then goes to row 2 of the bottom-up
    // block.
    GdiFlush();
    for (LONG y = 0; y < rows; ++y)
      std::memcpy(to.Bits() + static_cast<size_t>(rows - 1 - y) * targetStride, into.Row(y), targetStride);
  }
  return converted.Release();
}

HGLOBAL CreateBlankDIB(LONG width, LONG height, WORD, WORD bitCount) {
  if (width <= 0 || height == 0) return nullptr;
  const WORD bits = bitCount <= 16 ? 16 : bitCount <= 24 ? 24 : 32;
  const size_t imageSize = ComputeDIBImageSize(width, height, bits);
  // Keeps biSizeImage within a DWORD, and also stops the saturated size that ComputeDIBImageSize
  // answers on overflow.
  if (imageSize > std::numeric_limits<DWORD>::max() - sizeof(BITMAPINFOHEADER)) return nullptr;
  CGlobalBlock dib(GlobalAlloc(kDibAllocFlags, sizeof(BITMAPINFOHEADER) + imageSize));
  {
    CGlobalLock lock(dib.Get());
    if (!lock) return nullptr;
    // The height goes in with its sign, so a negative one makes a top-down DIB. The pixels need no
    // clearing, as the allocation flags zero the block.
    const BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), width, height, 1, bits, BI_RGB,
                                  static_cast<DWORD>(imageSize), 0, 0, 0, 0};
    std::memcpy(lock.Get(), &header, sizeof header);
  }
  return dib.Release();
}

HGLOBAL ConvertCoreDIBToInfoDIB(HGLOBAL dib) {
  BITMAPINFOHEADER header;
  CLockedDib d(dib);
  if (!d || !d.Layout().core || !GetGlobalDIBInfoHeader(dib, &header)) return nullptr;
  const CPackedDibLayout& l = d.Layout();
  // Grows the table from 3 to 4 bytes a colour: 256 colours take 1024 bytes instead of 768. Both
  // kinds store blue, green, red, so only a zero byte is added, and the pixel rows are copied
  // unchanged because their padding is the same.
  const size_t tableSize = static_cast<size_t>(l.colorCount) * sizeof(RGBQUAD);
  CGlobalBlock converted(GlobalAlloc(kDibAllocFlags, sizeof header + tableSize + l.imageSize));
  {
    CGlobalLock lock(converted.Get());
    if (!lock) return nullptr;
    std::memcpy(lock.Get(), &header, sizeof header);
    auto* quads = reinterpret_cast<RGBQUAD*>(lock.Get() + sizeof header);
    const BYTE* triple = d.Colors();
    for (DWORD i = 0; i < l.colorCount; ++i, triple += sizeof(RGBTRIPLE))
      quads[i] = RGBQUAD{triple[0], triple[1], triple[2], 0};
    std::memcpy(lock.Get() + sizeof header + tableSize, d.Bits(), l.imageSize);
  }
  return converted.Release();
}

// --- Global memory ---

void SafeGlobalFree(HGLOBAL mem) {
  if (mem) GlobalFree(mem);
}

HGLOBAL DuplicateGlobalMemoryShared(HGLOBAL mem) { return Duplicate(mem, kDibAllocFlags); }

HGLOBAL DuplicateGlobalMemory(HGLOBAL mem) { return Duplicate(mem, GMEM_MOVEABLE | GMEM_ZEROINIT); }

// The extra character is the terminator that utf16() guarantees behind the text, so "ab" takes 6
// bytes.
HGLOBAL CopyStringToGlobalUnicode(const QString& text) {
  return CopyBytesToGlobal(text.utf16(), (static_cast<size_t>(text.size()) + 1) * sizeof(char16_t), GMEM_MOVEABLE);
}

HGLOBAL CopyStringToGlobalCopy(const QString& text) { return CopyStringToGlobalUnicode(text); }

// Copies by length, so nulls inside the text are kept; the terminator comes from c_str().
HGLOBAL CopyStringToGlobalAnsi(const std::string& text) {
  return CopyBytesToGlobal(text.c_str(), text.size() + 1, GMEM_MOVEABLE);
}
