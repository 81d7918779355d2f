/*
 * Checks a raw scanner frame's parameters, then copies its samples into one memory block laid out
 * as a bitmap header followed by pixel rows. The checks come first, so the sizes computed later
 * stay bounded and no row is read past the data. Each source row is written to its mirrored place,
 * widened or narrowed to 8 bits per colour. On success the caller owns the unlocked block.
 */
#include "platform/twain/sane_frames.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/win/gdi.h"
#include "platform/win/global_memory.h"

namespace platform::twain {

namespace {

constexpr size_t kMaxPixels = 100u * 1000u * 1000u;

}  // namespace

HGLOBAL FrameToDib(int format, int depth, int pixelsPerLine, int bytesPerLine, int lines, const BYTE* data,
                   size_t size) {
  if ((format != 0 && format != 1) || (depth != 1 && depth != 8 && depth != 16) || (format == 1 && depth == 1))
    return nullptr;
  if (pixelsPerLine <= 0 || lines <= 0 || bytesPerLine <= 0 || !data) return nullptr;
  const auto width = static_cast<size_t>(pixelsPerLine);
  const size_t samples = format == 1 ? 3 : 1;
  // Ten pixels need 2 bytes at depth 1 and 10 * 3 * 2 = 60 bytes as 16-bit RGB.
  const size_t needed = depth == 1 ? (width + 7) / 8 : width * samples * static_cast<size_t>(depth / 8);
  const auto stride = static_cast<size_t>(bytesPerLine);
  // Dividing the limit by the width avoids a product of width and lines that could overflow.
  if (stride < needed || width > kMaxPixels || static_cast<size_t>(lines) > kMaxPixels / width) return nullptr;
  // Whole lines only: 1050 bytes at a stride of 100 give at most 10 rows.
  const size_t height = std::min(static_cast<size_t>(lines), size / stride);
  if (height == 0) return nullptr;
  // DIB rows are padded to 4 bytes: 10 pixels take 30 bytes, rounded up to 32.
  const size_t rowBytes = (width * 3 + 3) & ~size_t{3};
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + rowBytes * height);
  if (!block) return nullptr;
  CGlobalLock lock(block);
  auto* bytes = lock.Get<BYTE>();
  BITMAPINFOHEADER header;
  header.biSize = sizeof header;
  header.biWidth = static_cast<LONG>(width);
  header.biHeight = static_cast<LONG>(height);
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biSizeImage = static_cast<DWORD>(rowBytes * height);
  std::memcpy(bytes, &header, sizeof header);
  BYTE* pixels = bytes + sizeof header;
  // One sample as 8 bits: the high byte of a 16-bit sample.
  auto sample = [&](const BYTE* row, size_t index) -> BYTE {
    if (depth == 8) return row[index];
    std::uint16_t wide = 0;
    // Copied rather than cast, as a row may start at an odd address.
    std::memcpy(&wide, row + index * 2, 2);
    return static_cast<BYTE>(wide >> 8);
  };
  for (size_t y = 0; y < height; ++y) {
    const BYTE* source = data + y * stride;
    BYTE* target = pixels + (height - 1 - y) * rowBytes;  // bottom-up
    for (size_t x = 0; x < width; ++x) {
      BYTE r, g, b;
      if (depth == 1) {
        // Line art: a set bit is black.
        r = g = b = (source[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
      } else if (samples == 1) {
        r = g = b = sample(source, x);
      } else {
        r = sample(source, x * 3);
        g = sample(source, x * 3 + 1);
        b = sample(source, x * 3 + 2);
      }
      // DIB pixels are stored blue, green, red.
      target[x * 3] = b;
      target[x * 3 + 1] = g;
      target[x * 3 + 2] = r;
    }
  }
  return block;
}

}  // namespace platform::twain
