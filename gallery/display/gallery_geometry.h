// Rectangle helpers of the gallery displays over the float rectangles of the graphics layer.
#pragma once

#include <QString>

#include "core/zd/zd_types.h"

class ZDFont;
class ZDGraphicsContext;

inline bool GalleryRectsMeet(const Gdiplus::RectF& a, const Gdiplus::RectF& b) {
  return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
}
inline bool GalleryRectContains(const Gdiplus::RectF& r, const Gdiplus::PointF& p) {
  return p.X >= r.X && p.X < r.X + r.Width && p.Y >= r.Y && p.Y < r.Y + r.Height;
}
inline Gdiplus::RectF GalleryInflated(const Gdiplus::RectF& r, float by) {
  return {r.X - by, r.Y - by, r.Width + 2 * by, r.Height + 2 * by};
}
// The text measured at the origin; a text wider than maxWidth gets maxWidth and two lines.
Gdiplus::RectF MeasureGalleryText(ZDGraphicsContext* graphics, const QString& text, ZDFont* font,
                                  const Gdiplus::PointF& origin, float maxWidth);
// The same for a text that may take any number of lines: wrapped at spaces within maxWidth, it
// gets the height of all its lines (a word wider than maxWidth takes a line of its own).
Gdiplus::RectF MeasureWrappedGalleryText(ZDGraphicsContext* graphics, const QString& text, ZDFont* font,
                                         const Gdiplus::PointF& origin, float maxWidth);
