// Drawing off screen: the back buffer of a window (ZDBackingStore, a memory device context with a
// device-independent bitmap), a context that draws into a bitmap of its own, and one that copies
// its bitmap into a rectangle of a device context when it ends (for mirrored device contexts).
#pragma once

#include <QString>
#include <memory>

#include "core/zd/zd_graphics.h"

class ZDBackingStore {
 public:
  // 32-bit: pixels with alpha, all transparent at first; otherwise the screen's depth (at least
  // 16 bits per pixel).
  ZDBackingStore(INT width, INT height, bool is32Bit) : ZDBackingStore(width, height, is32Bit, 1.0) {}
  // A store of width x height units at a device pixel ratio (the window's screen's, fractional
  // too): it holds width x ratio by height x ratio pixels, and strokes and text drawn into it are
  // drawn at that resolution. Sizes, rectangles and blits stay in units.
  ZDBackingStore(INT width, INT height, bool is32Bit, double devicePixelRatio);
  virtual ~ZDBackingStore();
  ZDBackingStore(const ZDBackingStore&) = delete;
  ZDBackingStore& operator=(const ZDBackingStore&) = delete;

  // Deletes the context, the cached bitmap and the pixels; the store can no longer draw.
  void Release();
  // The context that draws into the store (null when the store could not be made); the store keeps it.
  ZDGraphicsContext* GetContext() { return m_context.get(); }
  INT GetWidth() const { return m_width; }
  INT GetHeight() const { return m_height; }
  double GetDevicePixelRatio() const { return m_ratio; }
  // The store's size in pixels.
  INT GetPixelWidth() const { return m_pixelWidth; }
  INT GetPixelHeight() const { return m_pixelHeight; }
  // Whether right and bottom lie within the store; left and top are not looked at.
  bool CanHold(const RECT& rect) const;
  bool CanHoldRect(Gdiplus::REAL x, Gdiplus::REAL y, Gdiplus::REAL width, Gdiplus::REAL height) const;
  // A copy of the pixels as they are now (GetPixelWidth x GetPixelHeight), made once and kept
  // until ReleaseBitmap.
  ZDBitmap* GetBitmap();
  void ReleaseBitmap();
  // The pixels as a bitmap the caller owns; the store can no longer draw.
  ZDBitmap* DetachBitmap();
  // Draws the store into the context: stretched from (sourceX, sourceY, store size) into the
  // rectangle, or unscaled from (sourceX, sourceY, width, height) at (x, y).
  void DrawToContext(ZDGraphicsContext* context, Gdiplus::REAL x, Gdiplus::REAL y, Gdiplus::REAL width,
                     Gdiplus::REAL height, Gdiplus::REAL sourceX, Gdiplus::REAL sourceY, bool stretch);
  // Copies a rectangle to the device context, never reading beyond the store.
  void BlitTo(HDC hdc, INT left, INT top, INT right, INT bottom, INT sourceX, INT sourceY);
  // Copies device pixels into another store of the same depth: the rectangle of this store's
  // pixels to the target's pixel point, clipped to both stores. A plain copy of rows, so a kept
  // image is shown at its own resolution without being drawn again or resampled.
  void CopyPixelsTo(ZDBackingStore* target, const RECT& pixels, POINT at);
  // Fills the whole store with the colour, opaque.
  void FillRect(Gdiplus::ARGB color);
  // Saves the pixels with the encoder of the MIME type, or of the path's extension when the type
  // is empty. Nothing is reported.
  void SaveToFile(const QString& path, const QString& mimeType);

 private:
  void ReleaseSurface();

  HDC m_dc = nullptr;
  HBITMAP m_dib = nullptr;
  void* m_bits = nullptr;
  std::unique_ptr<ZDBitmap> m_bitmap;
  std::unique_ptr<ZDGraphicsContext> m_context;
  INT m_width = 0;
  INT m_height = 0;
  INT m_pixelWidth = 0;
  INT m_pixelHeight = 0;
  double m_ratio = 1.0;
  bool m_is32Bit = false;
  HGDIOBJ m_previousBitmap = nullptr;
  int m_stride = 0;
  int m_bytesPerPixel = 0;
};

// A context drawing into its own 32-bit ARGB bitmap.
class ZDDoubleBufferingGraphicsContext : public ZDGraphicsContext {
 public:
  // Without ownership the caller takes the back buffer (GetBackBuffer) and deletes it.
  ZDDoubleBufferingGraphicsContext(INT width, INT height, bool ownsBackBuffer);
  ~ZDDoubleBufferingGraphicsContext() override;

  // A new GDI bitmap of the back buffer over opaque black, null without one; the caller deletes it.
  HBITMAP GetBackBufferHBITMAP();
  ZDBitmap* GetBackBuffer() { return m_backBuffer; }

 private:
  ZDBitmap* m_backBuffer = nullptr;
  bool m_ownsBackBuffer = false;
};

// A double-buffering context for one rectangle of a device context, in coordinates local to it;
// when it ends it copies its bitmap into the rectangle through GDI.
class CSafeZDGraphicsAndHDCTranslator : public ZDDoubleBufferingGraphicsContext {
 public:
  // With a background colour the whole buffer starts filled with it, opaque.
  CSafeZDGraphicsAndHDCTranslator(const RECT& rect, bool ownsBackBuffer, HDC target, const COLORREF* background);
  ~CSafeZDGraphicsAndHDCTranslator() override;

 private:
  HDC m_target = nullptr;
  RECT m_rect{};
};

// Draws the image into the rectangle (callers give it the image's size in units, ImageUnits); on a
// right-to-left device context through a translator over the rectangle, filled with the
// background colour first.
void DrawImageOnHDC(HDC hdc, const RECT* rect, ZDImage* image, COLORREF background);
