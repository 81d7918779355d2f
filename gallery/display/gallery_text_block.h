// One line of clickable text with an optional 16 × 16 icon in front of it: the links of the
// gallery's message displays. The display lays it out, paints it and asks whether a click hit
// it; what a hit does is the display's business.
//
// Rules: the icon and the font are borrowed; the bounds are those of the last layout.
#pragma once

#include <QString>

#include "core/zd/zd_types.h"

class ZDFont;
class ZDGraphicsContext;
class ZDImage;

class CGalleryTextBlock {
 public:
  static constexpr float kIconSize = 16;
  static constexpr float kIconGap = 3;

  CGalleryTextBlock(QString text, QString link, ZDImage* icon, ZDFont* font, Gdiplus::ARGB colour);

  void Layout(ZDGraphicsContext* graphics, const Gdiplus::PointF& origin, float width, bool rightAligned,
              Gdiplus::RectF* out);
  void Draw(ZDGraphicsContext* graphics, const Gdiplus::RectF& clip);
  // On the text part: the icon's part of a left-aligned block misses.
  bool HitTest(const Gdiplus::PointF& point) const;
  QString GetText() const { return m_text; }
  QString GetLink() const { return m_link; }
  const Gdiplus::RectF& GetBounds() const { return m_bounds; }

 private:
  QString m_text;
  QString m_link;
  ZDImage* m_icon;
  ZDFont* m_font;
  Gdiplus::ARGB m_colour;
  bool m_rightAligned = false;
  Gdiplus::RectF m_bounds{0, 0, 0, 0};
};
