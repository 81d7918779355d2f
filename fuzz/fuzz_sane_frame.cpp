// Feeds scanned frames to FrameToDib: the first 8 bytes are the frame's parameters (format,
// depth, then pixels per line, bytes per line and lines as little-endian 16-bit numbers), the
// rest its bytes. Checks that an accepted frame gives a DIB of exactly its header and rows.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "platform/twain/sane_frames.h"
#include "platform/win/gdi.h"
#include "platform/win/global_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  auto word = [&](size_t at) { return static_cast<int>(data[at] | (data[at + 1] << 8)); };
  const int width = word(2);
  const int stride = word(4);
  HGLOBAL dib = platform::twain::FrameToDib(data[0], data[1], width, stride, word(6), data + 8, size - 8);
  if (!dib) return 0;
  {
    CGlobalLock lock(dib);
    BITMAPINFOHEADER header;
    fuzz::Check(lock.Size() >= sizeof header, "a DIB without its header");
    std::memcpy(&header, lock.Get(), sizeof header);
    const size_t rows = (static_cast<size_t>(header.biWidth) * 3 + 3) & ~size_t{3};
    fuzz::Check(header.biWidth == width && header.biBitCount == 24, "a DIB of another width or depth");
    fuzz::Check(lock.Size() == sizeof header + rows * static_cast<size_t>(header.biHeight), "a DIB of another size");
    fuzz::Check(static_cast<size_t>(header.biHeight) * static_cast<size_t>(stride) <= size - 8,
                "more lines than the bytes hold");
  }
  GlobalFree(dib);
  return 0;
}
