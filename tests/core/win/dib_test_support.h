// Packed DIBs for the tests: headers, colour tables and rows put together byte by byte.
#pragma once

#include <QByteArray>
#include <QImage>
#include <cstring>

#include "platform/win/gdi.h"
#include "platform/win/global_memory.h"

namespace dib_test {

// Values go in unchecked, so that tests can also build headers that contradict themselves. Planes
// is fixed at 1, and the resolution and important-colour fields stay 0.
inline QByteArray InfoHeader(LONG width, LONG height, WORD bits, DWORD compression = BI_RGB, DWORD sizeImage = 0,
                             DWORD colorsUsed = 0) {
  const BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), width, height, 1, bits, compression, sizeImage, 0, 0,
                                colorsUsed, 0};
  return QByteArray(reinterpret_cast<const char*>(&header), sizeof header);
}

// Gives the 12-byte header with 16-bit dimensions, whose colour table must follow as three-byte
// entries, not as Quad values.
inline QByteArray CoreHeader(WORD width, WORD height, WORD bits) {
  const BITMAPCOREHEADER header{sizeof(BITMAPCOREHEADER), width, height, 1, bits};
  return QByteArray(reinterpret_cast<const char*>(&header), sizeof header);
}

inline QByteArray Quad(BYTE r, BYTE g, BYTE b) {
  // RGBQUAD order is blue, green, red and a reserved zero.
  const char q[4] = {char(b), char(g), char(r), 0};
  return QByteArray(q, 4);
}

inline QByteArray Dwords(std::initializer_list<DWORD> values) {
  QByteArray out;
  for (DWORD v : values) out.append(reinterpret_cast<const char*>(&v), 4);
  return out;
}

// The caller owns the returned block and must free it. GHND makes it moveable and zero-filled, so
// its bytes are reached through a lock.
inline HGLOBAL ToGlobal(const QByteArray& bytes, UINT flags = GHND) {
  HGLOBAL mem = GlobalAlloc(flags, static_cast<SIZE_T>(bytes.size()));
  CGlobalLock lock(mem);
  std::memcpy(lock.Get(), bytes.constData(), static_cast<size_t>(bytes.size()));
  return mem;
}

inline QByteArray FromGlobal(HGLOBAL mem) {
  CGlobalLock lock(mem);
  // A handle that can't be locked gives an empty array. Otherwise the bytes are copied, so the
  // result stays valid after the block is freed.
  if (!lock) return {};
  return QByteArray(lock.Get<const char>(), static_cast<qsizetype>(lock.Size()));
}

inline BITMAPINFOHEADER HeaderOf(HGLOBAL dib) {
  // Copies 40 bytes as they are, so the block must start with an info header; a core header would
  // be misread.
  BITMAPINFOHEADER header;
  CGlobalLock lock(dib);
  std::memcpy(&header, lock.Get(), sizeof header);
  return header;
}

// A small picture of distinct colours, one per pixel.
inline QImage Pattern(int width, int height) {
  // Each row starts three colours further on: row 0 with red, row 1 with white, row 2 with cyan.
  // Neighbours therefore differ in both directions, and a picture turned upside down doesn't
  // match.
  static const QRgb colors[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255),
                                qRgb(0, 0, 0),   qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255)};
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, colors[(x + 3 * y) % 8]);
  return image;
}

}  // namespace dib_test
