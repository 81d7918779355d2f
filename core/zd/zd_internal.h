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

constexpr int kDotsPerMeter96 = 3780;  // 96 dots per inch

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
// The layout of LockBits data in the format, Format_Invalid for a format without one.
QImage::Format LayoutOf(Gdiplus::PixelFormat format);
// A new image of that size and format, transparent (black without alpha); null when the size or
// format is refused or memory runs out (the status kept).
std::shared_ptr<ZDNativeImage> MakeNativeBitmap(int width, int height, Gdiplus::PixelFormat format);
// Makes the decoded picture the native image's pixels, in ARGB32 premultiplied or RGB32, at 96 dpi
// unless the picture says otherwise; palette pictures keep their palette.
void SetPixels(ZDNativeImage& native, const QImage& decoded);

}  // namespace zd_internal
