// Helpers that the ZD wrapper's sources share.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <memory>

#include "core/zd/zd_native.h"
#include "core/zd/zd_types.h"

namespace zd_internal {

constexpr int kDotsPerMeter96 = 3780;  // 96 dots per inch, as near as whole dots per metre come

// The resolution of a picture in dots per inch. Whole dots per metre cannot say 96 exactly, so the
// value that stands for it (the one new bitmaps get and files of 96 dpi carry) answers exactly 96.
inline double DotsPerInch(int dotsPerMeter) { return dotsPerMeter == kDotsPerMeter96 ? 96.0 : dotsPerMeter * 0.0254; }

inline QColor ToQColor(Gdiplus::ARGB c) { return QColor::fromRgba(static_cast<QRgb>(c)); }
inline COLORREF ToColorRef(Gdiplus::ARGB c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }
inline QPointF ToQPoint(const Gdiplus::PointF& p) { return QPointF(p.X, p.Y); }
inline QRectF ToQRect(const Gdiplus::RectF& r) { return QRectF(r.X, r.Y, r.Width, r.Height); }
inline Gdiplus::RectF ToRectF(const QRectF& r) {
  return Gdiplus::RectF(static_cast<float>(r.x()), static_cast<float>(r.y()), static_cast<float>(r.width()),
                        static_cast<float>(r.height()));
}

bool IsKnownPixelFormat(Gdiplus::PixelFormat format);
bool HasAlpha(Gdiplus::PixelFormat format);
bool IsIndexed(Gdiplus::PixelFormat format);
// The layout of LockBits data in the format, Format_Invalid for a format without one. Data in 4
// bits a pixel is made from Format_Indexed8 and packed two pixels a byte.
QImage::Format LayoutOf(Gdiplus::PixelFormat format);
// The palette a new bitmap of an indexed format starts with: black and white for 1 bit, the 16
// standard colours for 4 bits, the halftone palette for 8 bits; empty for other formats.
QList<QRgb> DefaultPalette(Gdiplus::PixelFormat format);
// A new image of that size and format, transparent (black without alpha); null when the size or
// format is refused or memory runs out (the status kept).
std::shared_ptr<ZDNativeImage> MakeNativeBitmap(int width, int height, Gdiplus::PixelFormat format);
// The layout pixels of the format are held in: ARGB32 (not premultiplied, so that every pixel reads
// back as written, transparent ones included) for 32-bit ARGB, premultiplied for 32-bit PARGB,
// Indexed8 with the palette as colour table for the indexed formats, RGB32 for every other
// format without alpha.
QImage::Format StorageOf(Gdiplus::PixelFormat format);
// Drawing works on premultiplied pixels: when graphics contexts begin to draw on an ARGB picture
// its pixels become premultiplied, and they stay so while the picture is only drawn on and drawn
// from. SettlePixels, called by every operation that addresses pixels (the picture's own
// operations reach it through ZDImage::Usable), unpremultiplies them again once no context draws:
// every pixel the drawing did not change keeps its exact colour, transparent ones included.
void BeginDrawing(ZDNativeImage& image);
void EndDrawing(ZDNativeImage& image);
void SettlePixels(ZDNativeImage& image);
// Makes the decoded picture the native image's pixels, in the storage of its reported format, at
// 96 dpi unless the picture says otherwise; palette pictures keep their palette.
void SetPixels(ZDNativeImage& native, const QImage& decoded);

}  // namespace zd_internal
