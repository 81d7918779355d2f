// A white memory device context for drawing tests, read back as colours or as the box of ink.
#pragma once

#include <QImage>
#include <QRect>

#include "fakes/memory_dc.h"
#include "platform/win/gdi.h"

class CCanvas {
 public:
  CCanvas(int width, int height) : m_surface(width, height) { PatBlt(dc(), 0, 0, width, height, WHITENESS); }

  HDC dc() const { return m_surface.dc; }
  HBITMAP bitmap() const { return m_surface.dib; }
  const QImage& image() const { return *platform::BitmapImage(m_surface.dib); }
  COLORREF at(int x, int y) const { return GetPixel(dc(), x, y); }
  // The bounding box of every pixel that is not white.
  QRect Ink() const {
    QRect box;
    const QImage& img = image();
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) box |= QRect(x, y, 1, 1);
    return box;
  }

 private:
  CMemoryDC m_surface;
};
