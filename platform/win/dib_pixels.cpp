/*
 * Turns the header of a packed DIB into a Format, and the pixel rows that go with it into RGB32
 * images and back. ReadFormat comes first: it validates the header and collects the colour table
 * or masks, and Decode and Encode rely on what it accepted. Uncompressed rows are padded to four
 * bytes and stored bottom row first unless the format is top-down. RLE data takes its own path
 * through DecodeRle and EncodeRle. When encoding to a colour table, one CNearest serves the whole
 * image, so each distinct colour is searched for once.
 */
#include "platform/win/dib_pixels.h"

#include <QHash>
#include <bit>
#include <cstring>
#include <limits>

namespace platform::dib {

namespace {

// The position and width of a colour mask's bits.
struct MaskBits {
  int shift = 0;
  int width = 0;
};

// The mask's bits are expected to be adjacent: 0x07E0 gives shift 5 and width 6. An empty mask
// gives width 0, which callers treat as an absent channel.
MaskBits BitsOf(DWORD mask) {
  if (!mask) return {};
  return {std::countr_zero(mask), std::popcount(mask)};
}

// The channel's bits scaled to 0 ... 255.
BYTE Expand(DWORD value, MaskBits bits) {
  if (bits.width == 0) return 0;
  // Computed in 64 bits because a mask may be 32 bits wide, and shifting a 32-bit one by 32 is
  // undefined.
  const unsigned long long max = (1ull << bits.width) - 1;
  const unsigned long long v = (value >> bits.shift) & max;
  // Wide channels keep their top eight bits. Narrow ones are scaled with rounding below, so that
  // full stays full: of 5 bits, 31 gives 255 and 16 gives (4080 + 15) / 31 = 132.
  if (bits.width >= 8) return static_cast<BYTE>(v >> (bits.width - 8));
  return static_cast<BYTE>((v * 255 + max / 2) / max);
}

// The way back from Expand: drops low bits of the channel, or shifts it up for masks wider than
// eight bits. With a 5-bit mask 132 >> 3 gives 16 again.
DWORD PackChannel(BYTE channel, DWORD mask) {
  const MaskBits bits = BitsOf(mask);
  if (bits.width == 0) return 0;
  const DWORD v = bits.width >= 8 ? static_cast<DWORD>(channel) << (bits.width - 8) : channel >> (8 - bits.width);
  return (v << bits.shift) & mask;
}

// The nearest table entry of each colour met, remembered.
class CNearest {
 public:
  explicit CNearest(const QList<QRgb>& colors) : m_colors(colors) {}
  int Index(QRgb pixel) {
    // The alpha byte plays no part in the distance, so it is set alike for all pixels; otherwise
    // one colour could fill several cache entries.
    pixel |= 0xFF000000u;
    auto found = m_cache.constFind(pixel);
    if (found != m_cache.constEnd()) return *found;
    // Also the answer for an empty table. Between equally near entries the lowest index stays, as
    // only a smaller distance replaces it.
    int best = 0;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (int i = 0; i < m_colors.size(); ++i) {
      const long long dr = qRed(pixel) - qRed(m_colors[i]), dg = qGreen(pixel) - qGreen(m_colors[i]),
                      db = qBlue(pixel) - qBlue(m_colors[i]);
      const long long distance = dr * dr + dg * dg + db * db;
      if (distance < bestDistance) {
        bestDistance = distance;
        best = i;
        if (distance == 0) break;
      }
    }
    m_cache.insert(pixel, best);
    return best;
  }

 private:
  // A reference, so the list must outlive this object and stay unchanged, or the cached indexes
  // would no longer fit it.
  const QList<QRgb>& m_colors;
  QHash<QRgb, int> m_cache;
};

// A table may hold fewer colours than the bit depth can address, so pixel data can name a missing
// entry; it reads as opaque black.
QRgb TableColor(const Format& format, int index) {
  return index < format.colors.size() ? format.colors[index] : 0xFF000000u;
}

// Reads RLE8 or RLE4 records into the image, bottom row first. Records that run past the data,
// the row or the image end the reading; what was read stays.
void DecodeRle(const Format& format, const BYTE* data, QImage& image) {
  const bool four = format.compression == BI_RLE4;
  const BYTE* end = data + format.sizeImage;
  int x = 0, row = 0;  // row counts from the bottom
  // A pixel outside the image is dropped but still moves x on. Only an end-of-line record takes x
  // back to 0; a delta moves on from wherever x stands.
  auto put = [&](int index) {
    if (x < format.width && row < format.height)
      reinterpret_cast<QRgb*>(image.scanLine(format.height - 1 - row))[x] = TableColor(format, index);
    ++x;
  };
  while (data + 2 <= end && row < format.height) {
    const int count = data[0], value = data[1];
    data += 2;
    if (count > 0) {
      // In RLE4 the byte holds two indexes that take turns, the high half first: count 5 with 0x12
      // gives 1, 2, 1, 2, 1.
      for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++row;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta
      if (data + 2 > end) break;
      x += data[0];
      row += data[1];
      data += 2;
    } else {  // absolute run of `value` pixels, padded to a word
      const int bytes = four ? (value + 1) / 2 : value;
      // RLE4 packs two pixels to a byte, and the run then fills up to an even length: 5 pixels
      // take 3 bytes and 4 with padding.
      const int padded = (bytes + 1) & ~1;
      // The whole run, padding included, has to lie in the data before a byte of it is read.
      if (end - data < padded) break;
      for (int i = 0; i < value; ++i) put(four ? ((i & 1) ? data[i / 2] & 0x0F : data[i / 2] >> 4) : data[i]);
      data += padded;
    }
  }
}

// Runs of equal indexes, at most 255 long, then the end of the line; the end of the bitmap last.
QByteArray EncodeRle(const QImage& image, const Format& format, CNearest& nearest) {
  const bool four = format.compression == BI_RLE4;
  QByteArray out;
  for (int row = 0; row < format.height; ++row) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(format.height - 1 - row));
    for (int x = 0; x < format.width;) {
      // Runs are compared by table index, not by colour, so different colours that share a nearest
      // entry join one run. 300 equal pixels become a run of 255 and one of 45.
      const int index = nearest.Index(line[x]);
      int run = 1;
      while (x + run < format.width && run < 255 && nearest.Index(line[x + run]) == index) ++run;
      out.append(static_cast<char>(run));
      // RLE4 repeats the index in both halves, since a run alternates between them. That needs
      // indexes below 16, which a 4-bit table from ReadFormat ensures.
      out.append(static_cast<char>(four ? (index << 4) | index : index));
      x += run;
    }
    out.append('\0');
    // The last row gets the end-of-bitmap mark in place of its end of line, not after it.
    out.append(row + 1 < format.height ? '\0' : '\1');
  }
  return out;
}

}  // namespace

DWORD RowBytes(int width, int bitCount) {
  // Rounds up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, so 3 units or 12 bytes. The
  // 64-bit product keeps large widths from wrapping before the check.
  const unsigned long long bytes = ((static_cast<unsigned long long>(width) * bitCount + 31) / 32) * 4;
  return bytes > 0xFFFFFFFFull ? 0 : static_cast<DWORD>(bytes);
}

DWORD ImageBytes(int width, int height, int bitCount) {
  const unsigned long long bytes = static_cast<unsigned long long>(RowBytes(width, bitCount)) * static_cast<unsigned>(height);
  return bytes > 0xFFFFFFFFull ? 0 : static_cast<DWORD>(bytes);
}

bool FitsPixelLimits(long long width, long long height, DWORD compression, DWORD sizeImage) {
  // Both sides are tested before they are multiplied; at 2^28 each, the product stays within 64
  // bits.
  if (width <= 0 || height <= 0 || width > kMaxPixels || height > kMaxPixels || width * height > kMaxPixels)
    return false;
  if (compression != BI_RLE8 && compression != BI_RLE4) return true;
  // 100 compressed bytes allow at most 25,600 pixels. A size of 0 allows none, so RLE without its
  // size is refused here.
  return width * height <= static_cast<long long>(sizeImage) * kMaxRlePixelsPerByte;
}

// Reads the header, the colour table and the masks without being told their length, so the caller
// must make sure that memory is there. On false the format may be partly filled and must not be
// used.
bool ReadFormat(const BITMAPINFO* info, Format* format) {
  if (!info || !format) return false;
  *format = Format{};
  DWORD headerSize;
  // Both kinds of header start with their own size, which tells them apart.
  std::memcpy(&headerSize, info, sizeof headerSize);
  const BYTE* table;
  int colorBytes;
  DWORD used = 0;
  if (headerSize == sizeof(BITMAPCOREHEADER)) {
    BITMAPCOREHEADER core;
    std::memcpy(static_cast<void*>(&core), info, sizeof core);
    if (core.bcPlanes != 1) return false;
    format->width = core.bcWidth;
    format->height = core.bcHeight;
    format->bitCount = core.bcBitCount;
    table = reinterpret_cast<const BYTE*>(info) + sizeof core;
    // Colour entries after a core header are three bytes; those after the longer headers have a
    // fourth, which is not read.
    colorBytes = 3;
  } else if (headerSize >= sizeof(BITMAPINFOHEADER)) {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // The smallest LONG is refused because its negation below would overflow.
    if (h.biPlanes != 1 || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == std::numeric_limits<LONG>::min())
      return false;
    format->width = h.biWidth;
    format->topDown = h.biHeight < 0;
    format->height = format->topDown ? -h.biHeight : h.biHeight;
    format->bitCount = h.biBitCount;
    format->compression = h.biCompression;
    format->sizeImage = h.biSizeImage;
    used = h.biClrUsed;
    table = reinterpret_cast<const BYTE*>(info) + headerSize;
    colorBytes = 4;
  } else {
    return false;
  }
  // Has to come before any use of the size, so that Decode and Encode never allocate for a picture
  // beyond the limits.
  if (!FitsPixelLimits(format->width, format->height, format->compression, format->sizeImage)) return false;
  switch (format->bitCount) {
    case 1:
    case 4:
    case 8: {
      const DWORD full = 1u << format->bitCount;
      // Zero means a full table, and larger counts are cut to it: at 8 bits both 0 and 300 give
      // 256 entries, while 16 gives 16.
      const DWORD count = used && used < full ? used : full;
      for (DWORD i = 0; i < count; ++i) {
        const BYTE* c = table + i * colorBytes;
        // Entries are stored blue first.
        format->colors.append(qRgb(c[2], c[1], c[0]));
      }
      break;
    }
    case 16:
      // Five bits per channel, the layout when no masks are given. BI_BITFIELDS overwrites them in
      // the switch below, which therefore has to come second.
      format->masks[0] = 0x7C00, format->masks[1] = 0x03E0, format->masks[2] = 0x001F;
      break;
    case 24: break;
    case 32:
      format->masks[0] = 0xFF0000, format->masks[1] = 0xFF00, format->masks[2] = 0xFF;
      break;
    default: return false;
  }
  switch (format->compression) {
    case BI_RGB: break;
    case BI_RLE8:
    case BI_RLE4:
      if (format->bitCount != (format->compression == BI_RLE8 ? 8 : 4) || format->topDown || format->sizeImage == 0)
        return false;
      break;
    case BI_BITFIELDS:
      // After a 40-byte header, or inside a longer one: at offset 40 either way.
      if (format->bitCount != 16 && format->bitCount != 32) return false;
      std::memcpy(format->masks, reinterpret_cast<const BYTE*>(info) + sizeof(BITMAPINFOHEADER), sizeof format->masks);
      break;
    default: return false;
  }
  return ImageBytes(format->width, format->height, format->bitCount) != 0;
}

// For uncompressed formats the bits must hold ImageBytes bytes, as their length is not passed and
// cannot be checked.
QImage Decode(const Format& format, const void* bits) {
  if (!bits) return {};
  QImage image(format.width, format.height, QImage::Format_RGB32);
  if (image.isNull()) return {};
  const BYTE* data = static_cast<const BYTE*>(bits);
  if (format.compression == BI_RLE8 || format.compression == BI_RLE4) {
    // Pixels that the records skip or never reach keep the table's first colour.
    image.fill(TableColor(format, 0));
    DecodeRle(format, data, image);
    return image;
  }
  const MaskBits red = BitsOf(format.masks[0]), green = BitsOf(format.masks[1]), blue = BitsOf(format.masks[2]);
  const DWORD stride = RowBytes(format.width, format.bitCount);
  for (int y = 0; y < format.height; ++y) {
    // In a bottom-up bitmap image row 0 is the last one stored, so y = 0 reads stored row height -
    // 1.
    const BYTE* row = data + static_cast<size_t>(format.topDown ? y : format.height - 1 - y) * stride;
    QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < format.width; ++x) {
      switch (format.bitCount) {
        // The leftmost pixel sits in the highest bit: x = 9 is in byte 1, shifted right by 6.
        case 1: out[x] = TableColor(format, (row[x / 8] >> (7 - x % 8)) & 1); break;
        case 4: out[x] = TableColor(format, (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F); break;
        case 8: out[x] = TableColor(format, row[x]); break;
        case 24: out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
        default: {
          DWORD v;
          if (format.bitCount == 16) {
            v = static_cast<DWORD>(row[2 * x] | (row[2 * x + 1] << 8));
          } else {
            // Copied rather than read through a pointer, as the caller's bits need not be aligned
            // for a DWORD.
            std::memcpy(&v, row + 4 * x, 4);
          }
          out[x] = qRgb(Expand(v, red), Expand(v, green), Expand(v, blue));
        }
      }
    }
  }
  return image;
}

QByteArray Encode(const QImage& source, const Format& format) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  // The image is not scaled to the format: a different size gives an empty array, as does a null
  // image.
  if (image.isNull() || image.width() != format.width || image.height() != format.height) return {};
  CNearest nearest(format.colors);
  if (format.compression == BI_RLE8 || format.compression == BI_RLE4) return EncodeRle(image, format, nearest);
  const DWORD stride = RowBytes(format.width, format.bitCount);
  // Must start as zeros: pixels of 1 and 4 bits are OR-ed into shared bytes, and the padding at
  // the end of rows is never written.
  QByteArray out(static_cast<qsizetype>(ImageBytes(format.width, format.height, format.bitCount)), '\0');
  BYTE* data = reinterpret_cast<BYTE*>(out.data());
  for (int y = 0; y < format.height; ++y) {
    BYTE* row = data + static_cast<size_t>(format.topDown ? y : format.height - 1 - y) * stride;
    const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < format.width; ++x) {
      const QRgb p = in[x];
      switch (format.bitCount) {
        case 1: row[x / 8] |= static_cast<BYTE>(nearest.Index(p) << (7 - x % 8)); break;
        case 4: row[x / 2] |= static_cast<BYTE>(nearest.Index(p) << ((x & 1) ? 0 : 4)); break;
        case 8: row[x] = static_cast<BYTE>(nearest.Index(p)); break;
        case 24:
          row[3 * x] = static_cast<BYTE>(qBlue(p));
          row[3 * x + 1] = static_cast<BYTE>(qGreen(p));
          row[3 * x + 2] = static_cast<BYTE>(qRed(p));
          break;
        default: {
          const DWORD v = PackChannel(static_cast<BYTE>(qRed(p)), format.masks[0]) |
                          PackChannel(static_cast<BYTE>(qGreen(p)), format.masks[1]) |
                          PackChannel(static_cast<BYTE>(qBlue(p)), format.masks[2]);
          if (format.bitCount == 16) {
            row[2 * x] = static_cast<BYTE>(v);
            row[2 * x + 1] = static_cast<BYTE>(v >> 8);
          } else {
            std::memcpy(row + 4 * x, &v, 4);
          }
        }
      }
    }
  }
  return out;
}

}  // namespace platform::dib
