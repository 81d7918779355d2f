// The pixel rows of device-independent bitmaps, read into and written from 32-bit images, for the
// GDI calls that take or give packed DIBs. Internal to the platform layer; the core's DIB helpers
// share its size limits.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include "platform/win/gdi.h"

namespace platform::dib {

// What a BITMAPINFOHEADER or BITMAPCOREHEADER says about the rows that follow it.
struct Format {
  int width = 0;
  int height = 0;  // rows, whatever the direction
  bool topDown = false;
  int bitCount = 0;
  DWORD compression = BI_RGB;
  DWORD sizeImage = 0;      // the bytes of compressed rows
  QList<QRgb> colors;       // the colour table of formats of 8 bits or less
  DWORD masks[3] = {0, 0, 0};  // red, green and blue for 16 and 32 bits
};

// The most pixels a bitmap made here holds (1 GiB at 32 bits): larger ones are refused as the
// system refuses bitmaps it has no memory for.
constexpr long long kMaxPixels = 1LL << 28;
// Run-length records give at most 255 pixels for two bytes; twice that ratio leaves room for the
// skips of delta records. A compressed picture that claims more pixels for its bytes is refused,
// so that a small file cannot make a huge picture.
constexpr long long kMaxRlePixelsPerByte = 256;

// Whether a picture of the size (rows whatever their direction) stays inside kMaxPixels and, for
// RLE4 and RLE8, inside kMaxRlePixelsPerByte for its compressed bytes.
bool FitsPixelLimits(long long width, long long height, DWORD compression, DWORD sizeImage);

// The rows' bytes: ((width * bitCount + 31) / 32) * 4 per row; 0 when that does not fit 32 bits.
DWORD RowBytes(int width, int bitCount);
DWORD ImageBytes(int width, int height, int bitCount);

// The format of a header (info or core) with its colour table or masks; false for sizes, depths
// and compressions GDI does not read (RLE only bottom-up with its size given) and for pictures
// outside FitsPixelLimits.
bool ReadFormat(const BITMAPINFO* info, Format* format);
// The pixels as RGB32, top row first; RLE data is read within sizeImage bytes. Null when the
// image cannot be made.
QImage Decode(const Format& format, const void* bits);
// The rows of the image in the format (colour table, masks and compression taken from it, RLE for
// 4 and 8 bits); pixels take the nearest colour of the table.
QByteArray Encode(const QImage& image, const Format& format);

}  // namespace platform::dib
