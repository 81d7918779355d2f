// Small helpers of the graphics wrapper's tests: bitmaps to draw on and their pixels.
#pragma once

#include <QImage>
#include <memory>

#include "core/zd/zd_graphics.h"
#include "platform/win/gdi.h"

namespace zd_test {

constexpr Gdiplus::ARGB kWhite = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kBlack = 0xFF000000;
constexpr Gdiplus::ARGB kRed = 0xFFFF0000;
constexpr Gdiplus::ARGB kBlue = 0xFF0000FF;

// A bitmap filled with one colour.
inline std::unique_ptr<ZDBitmap> FilledBitmap(int width, int height, Gdiplus::ARGB color) {
  auto bitmap = std::make_unique<ZDBitmap>(width, height);
  ZDGraphicsContext context(bitmap.get());
  ZDSolidBrush brush(color);
  context.FillRectangleI(&brush, -1, -1, width + 2, height + 2);
  return bitmap;
}

inline Gdiplus::ARGB Pixel(ZDBitmap& bitmap, int x, int y) {
  Gdiplus::ARGB c = 0;
  bitmap.GetPixel(x, y, &c);
  return c;
}

// The pixels of a bitmap as a plain image.
inline QImage Pixels(ZDBitmap& bitmap) { return bitmap.GetNativeImage()->image.convertToFormat(QImage::Format_ARGB32); }

// How many pixels of the image have exactly that colour.
inline int CountColor(const QImage& image, QRgb color) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == color;
  return n;
}

}  // namespace zd_test
