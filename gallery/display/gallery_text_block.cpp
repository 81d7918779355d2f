// The clickable text line of the message displays.
#include "gallery/display/gallery_text_block.h"

#include <algorithm>

#include "core/zd/zd_graphics.h"
#include "gallery/display/gallery_geometry.h"

// Sizes gallery text and turns one text with an optional icon into a block that can be laid out,
// painted and hit. Layout has to run first, since it stores the bounds and the alignment that Draw
// and HitTest work from. A text measured wider than the limit is clamped to it and doubled in
// height, so 130 × 14 under a limit of 100 becomes 100 × 28, and Layout takes that as the size of
// the text.
Gdiplus::RectF MeasureGalleryText(ZDGraphicsContext* graphics, const QString& text, ZDFont* font,
                                  const Gdiplus::PointF& origin, float maxWidth) {
  Gdiplus::RectF box(origin.X, origin.Y, 0, 0);
  if (graphics && font)
    graphics->MeasureString(reinterpret_cast<LPCWSTR>(text.utf16()), static_cast<INT>(text.size()), font, origin, &box);
  if (box.Width > maxWidth) {
    box.Width = maxWidth;
    box.Height *= 2;  // the text may take two lines
  }
  return box;
}

Gdiplus::RectF MeasureWrappedGalleryText(ZDGraphicsContext* graphics, const QString& text, ZDFont* font,
                                         const Gdiplus::PointF& origin, float maxWidth) {
  Gdiplus::RectF box = MeasureGalleryText(graphics, text, font, origin, maxWidth);
  // A clamped text comes back exactly maxWidth wide, so only a narrower one may leave here with
  // its single-line height.
  if (box.Width < maxWidth || !graphics || !font) return box;
  const auto width = [&](const QString& line) {
    Gdiplus::RectF measured(0, 0, 0, 0);
    graphics->MeasureString(reinterpret_cast<LPCWSTR>(line.utf16()), static_cast<INT>(line.size()), font, origin,
                            &measured);
    return measured;
  };
  int lines = 1;
  QString line;
  for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
    const QString longer = line.isEmpty() ? word : line + u' ' + word;
    // The break comes before the word that would overflow, and not before the first word. With
    // words 40 wide, spaces 5 wide and maxWidth 100, two words take 85 and a third would make 130,
    // so three words give 2 lines.
    if (!line.isEmpty() && width(longer).Width > maxWidth) {
      ++lines;
      line = word;
    } else {
      line = longer;
    }
  }
  box.Height = width(text.left(1)).Height * static_cast<float>(lines);
  return box;
}

CGalleryTextBlock::CGalleryTextBlock(QString text, QString link, ZDImage* icon, ZDFont* font, Gdiplus::ARGB colour)
    : m_text(std::move(text)), m_link(std::move(link)), m_icon(icon), m_font(font), m_colour(colour) {}

void CGalleryTextBlock::Layout(ZDGraphicsContext* graphics, const Gdiplus::PointF& origin, float width,
                               bool rightAligned, Gdiplus::RectF* out) {
  m_rightAligned = rightAligned;
  const float iconOffset = m_icon ? kIconSize + kIconGap : 0;
  const float minimumHeight = m_icon ? kIconSize : 0;
  Gdiplus::RectF text(origin.X, origin.Y, 0, 0);
  if (!m_text.isEmpty()) text = MeasureGalleryText(graphics, m_text, m_font, origin, width - iconOffset);
  // For a right-aligned block origin.X is the right edge: origin 300, a text of 80 and 19 for the
  // icon give x = 201 and a width of 99.
  const float x = rightAligned ? origin.X - text.Width - iconOffset : origin.X;
  m_bounds = Gdiplus::RectF(x, origin.Y, iconOffset + text.Width, std::max(text.Height, minimumHeight));
  if (out) *out = m_bounds;
}

void CGalleryTextBlock::Draw(ZDGraphicsContext* graphics, const Gdiplus::RectF& clip) {
  if (!graphics || !GalleryRectsMeet(clip, m_bounds)) return;
  Gdiplus::RectF text = m_bounds;
  if (m_icon) {
    const float iconX = m_rightAligned ? m_bounds.X + m_bounds.Width - (kIconSize + kIconGap) : m_bounds.X;
    graphics->DrawImageRect(m_icon, iconX, m_bounds.Y, kIconSize, kIconSize);
    if (!m_rightAligned) text.X += kIconSize + kIconGap;
    text.Width -= kIconSize + kIconGap;
  }
  if (m_text.isEmpty() || !m_font) return;
  ZDStringFormat format(0);
  format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
  ZDSolidBrush brush(m_colour);
  graphics->DrawStringInRect(reinterpret_cast<LPCWSTR>(m_text.utf16()), static_cast<INT>(m_text.size()), m_font, text,
                             &format, &brush);
}

bool CGalleryTextBlock::HitTest(const Gdiplus::PointF& point) const {
  if (!GalleryRectContains(m_bounds, point)) return false;
  // With an icon and a left-aligned block that starts at 10, hits begin at 29.
  return !(m_icon && !m_rightAligned && point.X < m_bounds.X + kIconSize + kIconGap);
}
