// A memory device context over a new 32-bit surface that starts as zero: a stand-in for a
// window's device context in tests and benchmarks, whose pixels can be read directly.
#pragma once

#include <QtGlobal>

#include "platform/win/gdi.h"

struct CMemoryDC {
  CMemoryDC(int width, int height) : width(width) {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    previous = SelectObject(dc, dib);
  }
  ~CMemoryDC() {
    SelectObject(dc, previous);
    DeleteObject(dib);
    DeleteDC(dc);
  }
  CMemoryDC(const CMemoryDC&) = delete;
  CMemoryDC& operator=(const CMemoryDC&) = delete;

  quint32& At(int x, int y) { return static_cast<quint32*>(bits)[y * width + x]; }

  int width;
  HDC dc = nullptr;
  HBITMAP dib = nullptr;
  HGDIOBJ previous = nullptr;
  void* bits = nullptr;
};
