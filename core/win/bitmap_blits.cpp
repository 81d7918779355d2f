/*
 * Draws bitmaps, captures the screen, renders metafiles and carries DIBs between resources, BMP
 * files and global memory. CBitmapDC selects a bitmap into a memory DC for one scope, and
 * CGdiObject holds a handle until it is released to the caller. The HGLOBAL results are packed
 * DIBs: header, masks or colour table, and pixels in one block. Captures and metafiles get theirs
 * from BitmapToGlobalDIB; the resource and file loaders assemble the block themselves and turn the
 * old core header into an info header. Failure is reported as null or false.
 */
#include "core/win/bitmap_blits.h"

#include <QFile>
#include <cstring>
#include <functional>
#include <limits>

#include "core/files/file_system.h"
#include "core/win/dib.h"
#include "core/win/system_facts.h"
#include "platform/win/resources.h"

namespace {

// A memory DC compatible with another, with a bitmap selected for its lifetime.
class CBitmapDC {
 public:
  CBitmapDC(HDC compatible, HBITMAP bitmap) : m_dc(CreateCompatibleDC(compatible)) {
    if (m_dc && bitmap) m_previous = SelectObject(m_dc, bitmap);
  }
  // The bitmap is deselected before the DC goes, because GDI does not delete a bitmap that is
  // still selected.
  ~CBitmapDC() {
    if (m_previous) SelectObject(m_dc, m_previous);
    if (m_dc) DeleteDC(m_dc);
  }
  CBitmapDC(const CBitmapDC&) = delete;
  CBitmapDC& operator=(const CBitmapDC&) = delete;
  // True only when the bitmap really was selected, not merely when the DC was made. Selection
  // fails, for instance, when the bitmap is already selected into another DC.
  explicit operator bool() const { return m_previous != nullptr; }
  HDC Get() const { return m_dc; }

 private:
  HDC m_dc;
  HGDIOBJ m_previous = nullptr;
};

// A GDI object deleted at the end of the scope.
template <class T>
class CGdiObject {
 public:
  // Takes ownership. Declare it before the CBitmapDC that uses the object: destruction runs in
  // reverse, so the DC lets go of the object first.
  explicit CGdiObject(T object) : m_object(object) {}
  ~CGdiObject() {
    if (m_object) DeleteObject(m_object);
  }
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  T Get() const { return m_object; }
  // Hands the object to the caller and leaves null behind, so the destructor deletes nothing.
  T Release() { return std::exchange(m_object, nullptr); }

 private:
  T m_object;
};

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info;
  // A null or unreadable bitmap counts as 0 by 0.
  if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return SIZE{};
  return SIZE{info.bmWidth, info.bmHeight};
}

// A frame extent in hundredths of a millimetre as pixels of the device context.
int FrameToPixels(HDC hdc, LONG frame, bool horizontal) {
  const int physical = GetDeviceCaps(hdc, horizontal ? HORZSIZE : VERTSIZE);
  // Without a physical size the logical resolution serves, with 2540 hundredths of a millimetre to
  // the inch: 10000 at 96 dpi gives 378.
  if (physical == 0) return MulDiv(frame, GetDeviceCaps(hdc, horizontal ? LOGPIXELSX : LOGPIXELSY), 2540);
  const long long resolution = GetDeviceCaps(hdc, horizontal ? HORZRES : VERTRES);
  // Rounds to the nearest pixel by adding half the divisor. A frame of 10000 on 1920 pixels over
  // 508 mm gives (19200000 + 25400) / 50800 = 378. The 64-bit arithmetic keeps the product from
  // overflowing.
  const long long pixels = (static_cast<long long>(frame) * resolution + 50LL * physical) / (100LL * physical);
  // The -1 for an oversized result is refused by the size check in RenderToDIB.
  return pixels > std::numeric_limits<int>::max() ? -1 : static_cast<int>(pixels);
}

// A white screen-compatible bitmap of the size with the drawing played on it, as a DIB.
HGLOBAL RenderToDIB(SIZE size, const std::function<bool(HDC)>& play) {
  if (size.cx <= 0 || size.cy <= 0) return nullptr;
  CDCOrScreen screen(nullptr);
  if (!screen.Get()) return nullptr;
  // Made from the screen DC on purpose: a bitmap compatible with a fresh memory DC would be
  // monochrome.
  CGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.Get(), size.cx, size.cy));
  if (!bitmap.Get()) return nullptr;
  {
    CBitmapDC dc(screen.Get(), bitmap.Get());
    // The white ground shows wherever the drawing leaves pixels untouched. If the drawing function
    // answers false, the bitmap is dropped.
    if (!dc || !PatBlt(dc.Get(), 0, 0, size.cx, size.cy, WHITENESS) || !play(dc.Get())) return nullptr;
  }
  // The block above has ended, so the bitmap is no longer selected; GDI functions such as
  // GetDIBits require that.
  return BitmapToGlobalDIB(bitmap.Get(), nullptr);
}

}  // namespace

bool BlitBitmap(HBITMAP bitmap, HDC hdc, const RECT* destination, const RECT* source, DWORD rop) {
  if (!bitmap || !hdc || !destination || !source) return false;
  CBitmapDC from(hdc, bitmap);
  if (!from) return false;
  const int width = destination->right - destination->left, height = destination->bottom - destination->top;
  const int sourceWidth = source->right - source->left, sourceHeight = source->bottom - source->top;
  // Equal extents need no scaling. Otherwise StretchBlt scales with the stretch mode set on the
  // target, and extents of opposite sign mirror the picture.
  if (width == sourceWidth && height == sourceHeight)
    return BitBlt(hdc, destination->left, destination->top, width, height, from.Get(), source->left, source->top, rop);
  return StretchBlt(hdc, destination->left, destination->top, width, height, from.Get(), source->left, source->top,
                    sourceWidth, sourceHeight, rop);
}

bool TransparentBlitBitmap(HBITMAP bitmap, HDC hdc, const RECT* destination, const RECT* source, COLORREF transparent) {
  if (!bitmap || !hdc || !destination || !source) return false;
  CBitmapDC from(hdc, bitmap);
  if (!from) return false;
  return TransparentBlt(hdc, destination->left, destination->top, destination->right - destination->left,
                        destination->bottom - destination->top, from.Get(), source->left, source->top,
                        source->right - source->left, source->bottom - source->top, transparent);
}

// Draws without scaling, through a monochrome mask. For a transparent pixel the mask is 1 and the
// colour copy black: the target is ANDed with white and ORed with black, so it stays. For any
// other pixel the mask is 0 and the colour is kept: the target is cleared to black and then takes
// the colour.
bool TransparentBlitBitmapWithMask(HBITMAP bitmap, HDC hdc, const RECT* destination, POINT source, COLORREF transparent) {
  if (!bitmap || !hdc || !destination) return false;
  const int width = destination->right - destination->left, height = destination->bottom - destination->top;
  CGdiObject<HBITMAP> color(CreateCompatibleBitmap(hdc, width, height));
  CGdiObject<HBITMAP> mask(CreateBitmap(width, height, 1, 1, nullptr));
  if (!color.Get() || !mask.Get()) return false;
  CBitmapDC from(hdc, bitmap), colorDC(hdc, color.Get()), maskDC(hdc, mask.Get());
  if (!from || !colorDC || !maskDC) return false;
  // The source region; its transparent pixels become 1 in the mask and black in the colours.
  BitBlt(colorDC.Get(), 0, 0, width, height, from.Get(), source.x, source.y, SRCCOPY);
  // A blit from colour to monochrome turns pixels equal to the source DC's background colour into
  // 1 and the rest into 0, so this has to be set before the mask is made.
  SetBkColor(colorDC.Get(), transparent);
  BitBlt(maskDC.Get(), 0, 0, width, height, colorDC.Get(), 0, 0, SRCCOPY);
  // From monochrome to colour, 1 becomes the background colour and 0 the text colour. Black and
  // white here make the AND blacken the transparent pixels and leave the others alone.
  SetBkColor(colorDC.Get(), RGB(0, 0, 0));
  SetTextColor(colorDC.Get(), RGB(255, 255, 255));
  BitBlt(colorDC.Get(), 0, 0, width, height, maskDC.Get(), 0, 0, SRCAND);
  // The target keeps its pixels under the mask's 1s and is cleared elsewhere for the colours.
  SetBkColor(hdc, RGB(255, 255, 255));
  SetTextColor(hdc, RGB(0, 0, 0));
  // The order matters: the AND must clear the place of the opaque pixels before the OR puts the
  // colours in, or they would mix with what was there.
  return BitBlt(hdc, destination->left, destination->top, width, height, maskDC.Get(), 0, 0, SRCAND) &&
         BitBlt(hdc, destination->left, destination->top, width, height, colorDC.Get(), 0, 0, SRCPAINT);
}

bool DrawTransparentBitmap(HBITMAP bitmap, HDC hdc, const RECT* destination, POINT source, COLORREF transparent) {
  if (!destination) return false;
  if (!IsWindows2000OrLater()) return TransparentBlitBitmapWithMask(bitmap, hdc, destination, source, transparent);
  // The source rectangle gets the destination's size, so nothing is scaled: from x = 16 to a
  // target spanning 100 to 116 it covers 16 to 32.
  const RECT from{source.x, source.y, source.x + destination->right - destination->left,
                  source.y + destination->bottom - destination->top};
  return TransparentBlitBitmap(bitmap, hdc, destination, &from, transparent);
}

// Draws the whole bitmap at its own size. A null bitmap gives empty rectangles, and BlitBitmap
// then answers false.
bool DrawBitmap(HBITMAP bitmap, HDC hdc, int x, int y) {
  const SIZE size = BitmapSize(bitmap);
  const RECT destination{x, y, x + size.cx, y + size.cy};
  const RECT source{0, 0, size.cx, size.cy};
  return BlitBitmap(bitmap, hdc, &destination, &source, SRCCOPY);
}

bool DrawBitmapAt(HBITMAP bitmap, HDC hdc, int x, int y, COLORREF transparent) {
  const SIZE size = BitmapSize(bitmap);
  const RECT destination{x, y, x + size.cx, y + size.cy};
  return DrawTransparentBitmap(bitmap, hdc, &destination, POINT{0, 0}, transparent);
}

// A bitmap resource is a packed DIB without the file header. The result is a separate copy which
// the caller owns; a missing resource reaches the layout check as null data of size 0.
HGLOBAL LoadDIBResource(HMODULE module, LPCWSTR name) {
  HRSRC resource = FindResourceW(module, name, RT_BITMAP);
  HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
  const auto* data = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
  const size_t size = data ? SizeofResource(module, resource) : 0;
  CPackedDibLayout layout;
  if (!ReadPackedDibLayout(data, size, &layout)) return nullptr;
  if (layout.core) {
    // ConvertCoreDIBToInfoDIB takes a global handle, so the resource data is first copied into a
    // block, which is unlocked again before the conversion.
    CGlobalBlock core(GlobalAlloc(kDibAllocFlags, layout.TotalSize()));
    {
      CGlobalLock lock(core.Get());
      if (!lock) return nullptr;
      std::memcpy(lock.Get(), data, layout.TotalSize());
    }
    return ConvertCoreDIBToInfoDIB(core.Get());
  }
  // A longer header holds the masks at offset 40, where they follow a 40-byte header.
  BITMAPINFOHEADER header;
  std::memcpy(&header, data, sizeof header);
  // The copy always gets a plain 40-byte header, whatever the resource had. From a 108-byte header
  // with BI_BITFIELDS and no colour table, the 12 mask bytes go from offset 40 to offset 40 and
  // the pixels start at 52.
  header.biSize = sizeof header;
  // Zero is allowed for uncompressed images; the computed size is filled in for readers that rely
  // on the field.
  if (header.biSizeImage == 0) header.biSizeImage = static_cast<DWORD>(layout.imageSize);
  const size_t masks = header.biCompression == BI_BITFIELDS ? 3 * sizeof(DWORD) : 0;
  const size_t colors = static_cast<size_t>(layout.colorCount) * sizeof(RGBQUAD);
  const size_t colorsAt = layout.ColorsOffset();
  CGlobalBlock dib(GlobalAlloc(kDibAllocFlags, sizeof header + masks + colors + layout.imageSize));
  {
    CGlobalLock lock(dib.Get());
    if (!lock) return nullptr;
    BYTE* out = lock.Get();
    std::memcpy(out, &header, sizeof header);
    std::memcpy(out + sizeof header, data + sizeof header, masks);
    std::memcpy(out + sizeof header + masks, data + colorsAt, colors);
    std::memcpy(out + sizeof header + masks + colors, data + layout.BitsOffset(), layout.imageSize);
  }
  return dib.Release();
}

HBITMAP CaptureScreenRect(const RECT* rect, const RECT* clip, bool includeLayered) {
  if (!rect) return nullptr;
  // Accepts corners in any order: left 300 and right 100 become 100 to 300.
  RECT area{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom), std::max(rect->left, rect->right),
            std::max(rect->top, rect->bottom)};
  // Intersects with the clip, whose own edges must be in order. An area of 100 to 300 clipped to 0
  // to 200 leaves 100 to 200; without overlap the extent is zero or negative and the capture is
  // refused below.
  if (clip) {
    area = RECT{std::max(area.left, clip->left), std::max(area.top, clip->top), std::min(area.right, clip->right),
                std::min(area.bottom, clip->bottom)};
  }
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return nullptr;
  CDCOrScreen screen(nullptr);
  if (!screen.Get()) return nullptr;
  CGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.Get(), width, height));
  if (!bitmap.Get()) return nullptr;
  {
    CBitmapDC dc(screen.Get(), bitmap.Get());
    if (!dc) return nullptr;
    CGdiObject<HPALETTE> palette(CreateSystemPalette(screen.Get()));
    HPALETTE previous = palette.Get() ? SelectPalette(dc.Get(), palette.Get(), FALSE) : nullptr;
    if (previous) RealizePalette(dc.Get());
    PatBlt(dc.Get(), 0, 0, width, height, WHITENESS);
    // CAPTUREBLT adds layered windows, which a plain copy may leave out.
    const BOOL copied = BitBlt(dc.Get(), 0, 0, width, height, screen.Get(), area.left, area.top,
                               includeLayered ? SRCCOPY | CAPTUREBLT : SRCCOPY);
    // The palette object is destroyed before the DC, being declared after it, so it must be
    // deselected here, ahead of either way out of the block.
    if (previous) SelectPalette(dc.Get(), previous, FALSE);
    if (!copied) return nullptr;
  }
  // The DC is gone by now, so the caller receives a bitmap that is selected nowhere and has to
  // delete it.
  return bitmap.Release();
}

HGLOBAL CaptureScreenToGlobalDIB(const RECT* rect, const RECT* clip, bool includeLayered) {
  CGdiObject<HBITMAP> bitmap(CaptureScreenRect(rect, clip, includeLayered));
  if (!bitmap.Get()) return nullptr;
  CGdiObject<HPALETTE> palette(CreateSystemPalette(nullptr));
  return BitmapToGlobalDIB(bitmap.Get(), palette.Get());
}

HGLOBAL RenderEnhMetafileToBitmap(HENHMETAFILE metafile, const RECT* rect) {
  ENHMETAHEADER header;
  // The function returns the number of bytes copied, so a header shorter than the current
  // structure still passes if it reaches the minimum.
  if (!metafile || GetEnhMetaFileHeader(metafile, sizeof header, &header) < kMinEnhMetaHeaderSize) return nullptr;
  SIZE size;
  if (rect) {
    // Only the extent of the rectangle counts; the picture is drawn from the bitmap's origin.
    size = SIZE{rect->right - rect->left, rect->bottom - rect->top};
  } else {
    HDC dc = CreateCompatibleDC(nullptr);
    size = SIZE{FrameToPixels(dc, header.rclFrame.right - header.rclFrame.left, true),
                FrameToPixels(dc, header.rclFrame.bottom - header.rclFrame.top, false)};
    DeleteDC(dc);
  }
  return RenderToDIB(size, [&](HDC dc) {
    SetMapMode(dc, MM_TEXT);
    const RECT target{0, 0, size.cx, size.cy};
    // Scales the metafile's frame to the whole bitmap. The result is not consulted, so a picture
    // whose playback reported an error is still returned.
    PlayEnhMetaFile(dc, metafile, &target);
    return true;
  });
}

// The enhanced copy serves only to find the frame; the drawing itself plays the original records.
// The metafile handle inside the block is used but not deleted.
HGLOBAL RenderOldMetafileToBitmap(HGLOBAL metafilePicture) {
  METAFILEPICT picture;
  {
    CGlobalLock lock(metafilePicture);
    if (!lock || lock.Size() < sizeof picture) return nullptr;
    std::memcpy(&picture, lock.Get(), sizeof picture);
  }
  // The frame, from the enhanced metafile that the records make.
  const UINT bytes = GetMetaFileBitsEx(picture.hMF, 0, nullptr);
  if (bytes == 0) return nullptr;
  std::vector<BYTE> records(bytes);
  if (GetMetaFileBitsEx(picture.hMF, bytes, records.data()) != bytes) return nullptr;
  // The METAFILEPICT supplies the mapping mode and extents that old metafile records lack.
  HENHMETAFILE enhanced = SetWinMetaFileBits(bytes, records.data(), nullptr, &picture);
  ENHMETAHEADER header;
  const UINT headerSize = enhanced ? GetEnhMetaFileHeader(enhanced, sizeof header, &header) : 0;
  // Deleted as soon as the header is copied, before the size check, so the early return leaks
  // nothing.
  if (enhanced) DeleteEnhMetaFile(enhanced);
  if (headerSize < kMinEnhMetaHeaderSize) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  const SIZE size{FrameToPixels(dc, header.rclFrame.right - header.rclFrame.left, true),
                  FrameToPixels(dc, header.rclFrame.bottom - header.rclFrame.top, false)};
  DeleteDC(dc);
  return RenderToDIB(size, [&](HDC target) {
    // In this mode the window extent has to be set before the viewport extent. Equal extents begin
    // at one unit per pixel; records that set a window extent of their own are then scaled into
    // the viewport.
    SetMapMode(target, MM_ISOTROPIC);
    SetWindowExtEx(target, size.cx, size.cy, nullptr);
    SetViewportExtEx(target, size.cx, size.cy, nullptr);
    return PlayMetaFile(target, picture.hMF) != FALSE;
  });
}

bool WriteGlobalDIBToBmpFile(const QString& path, HGLOBAL dib) {
  CGlobalLock lock(dib);
  CPackedDibLayout layout;
  if (!lock || !ReadPackedDibLayout(lock.Get(), lock.Size(), &layout)) return false;
  if (!layout.core) {
    auto* header = lock.Get<BITMAPINFOHEADER>();
    // Writes into the caller's own block, so the DIB passed in keeps the filled-in size
    // afterwards.
    if (header->biSizeImage == 0) header->biSizeImage = static_cast<DWORD>(layout.imageSize);
  }
  BITMAPFILEHEADER fileHeader;
  if (!MakeBmpFileHeader(layout, &fileHeader)) return false;
  CFileReplacement file;
  // The chain stops at the first step that fails, so Commit is reached only after both writes
  // succeeded.
  return file.Begin(CFilePath(path)) && file.Write(&fileHeader, sizeof fileHeader) &&
         file.Write(lock.Get(), layout.TotalSize()) && file.Commit();
}

HGLOBAL ReadBmpFileToGlobalDIB(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  const qint64 fileSize = file.size();
  BITMAPFILEHEADER fileHeader;
  DWORD headerSize = 0;
  // The header size is peeked, not read, so the later read of the whole header starts at its first
  // byte.
  if (file.read(reinterpret_cast<char*>(&fileHeader), sizeof fileHeader) != sizeof fileHeader ||
      fileHeader.bfType != kBmpFileType || file.peek(reinterpret_cast<char*>(&headerSize), sizeof headerSize) != sizeof headerSize)
    return nullptr;
  const qint64 headerEnd = static_cast<qint64>(sizeof fileHeader) + headerSize;
  // Accepts the 12-byte core header or anything from 40 bytes up. The comparison with the file
  // size also keeps a bogus header size from causing a huge allocation.
  if ((headerSize != sizeof(BITMAPCOREHEADER) && headerSize < sizeof(BITMAPINFOHEADER)) || headerEnd > fileSize)
    return nullptr;
  std::vector<BYTE> header(headerSize);
  if (file.read(reinterpret_cast<char*>(header.data()), headerSize) != headerSize) return nullptr;

  // The colour table follows the header; the pixels start at the file header's offset or after it.
  const size_t tableSize = GetDIBColorTableSize(header.data());
  if (tableSize > static_cast<size_t>(fileSize - headerEnd)) return nullptr;
  size_t imageSize;
  if (headerSize == sizeof(BITMAPCOREHEADER)) {
    BITMAPCOREHEADER core;
    std::memcpy(&core, header.data(), sizeof core);
    imageSize = ComputeDIBImageSize(core.bcWidth, core.bcHeight, core.bcBitCount);
  } else {
    auto* info = reinterpret_cast<BITMAPINFOHEADER*>(header.data());
    const bool rle = info->biCompression == BI_RLE8 || info->biCompression == BI_RLE4;
    // The length of run-length data does not follow from the dimensions, so the header's own
    // figure has to be used.
    imageSize = rle ? info->biSizeImage : ComputeDIBImageSize(info->biWidth, info->biHeight, info->biBitCount);
    if (info->biSizeImage == 0) info->biSizeImage = static_cast<DWORD>(std::min<size_t>(imageSize, 0xFFFFFFFF));
  }
  // With no stated offset the pixels follow the table: for a 40-byte header and 256 colours that
  // is 14 + 40 + 1024 = 1078.
  const qint64 bitsAt = fileHeader.bfOffBits ? fileHeader.bfOffBits : headerEnd + static_cast<qint64>(tableSize);
  // The first test bounds the image size before it is cast to a signed type and added to the
  // offset.
  if (imageSize > static_cast<size_t>(fileSize) || bitsAt + static_cast<qint64>(imageSize) > fileSize) return nullptr;

  // Any gap between colour table and pixels in the file is left out, since a packed DIB has them
  // adjacent.
  const size_t total = headerSize + tableSize + imageSize;
  CGlobalBlock dib(GlobalAlloc(kDibAllocFlags, total));
  CPackedDibLayout layout;
  {
    CGlobalLock lock(dib.Get());
    if (!lock) return nullptr;
    BYTE* out = lock.Get();
    std::memcpy(out, header.data(), headerSize);
    // The file position is still just behind the header, where the table begins; only the pixels
    // need a seek.
    if (file.read(reinterpret_cast<char*>(out + headerSize), static_cast<qint64>(tableSize)) != static_cast<qint64>(tableSize) ||
        !file.seek(bitsAt) ||
        file.read(reinterpret_cast<char*>(out + headerSize + tableSize), static_cast<qint64>(imageSize)) !=
            static_cast<qint64>(imageSize) ||
        !ReadPackedDibLayout(out, total, &layout))
      return nullptr;
  }
  return layout.core ? ConvertCoreDIBToInfoDIB(dib.Get()) : dib.Release();
}
