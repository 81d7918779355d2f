// The not-connected page.
#include "gallery/display/gallery_unsuccessful_online_display.h"

#include <cmath>

#include "core/zd/zd_graphics.h"
#include "gallery/display/gallery_display_resources.h"
#include "gallery/display/gallery_geometry.h"

using namespace gallery_layout;

// Builds the not-connected page from two texts of the resources, places the advice below the
// header and paints both. Layout has to come before Paint, which draws the advice into the
// rectangle stored there. Without resources the two texts are not set.
CGalleryUnsuccessfulOnlineDisplay::CGalleryUnsuccessfulOnlineDisplay(QString title, ZDImage* icon,
                                                                     CGalleryDisplayResources* resources)
    : CGalleryDisplay(std::move(title), icon, resources) {
  if (!resources) return;
  m_subtitle = resources->GetText(kTextCouldNotConnect);
  m_body = resources->GetText(kTextCheckConnection);
}

void CGalleryUnsuccessfulOnlineDisplay::Layout(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect,
                                               Gdiplus::SizeF* size) {
  CGalleryDisplay::Layout(graphics, rect, size);
  const float top = rect.Y + m_headerHeight + kGridMargins.top;
  m_bodyRect = Gdiplus::RectF(kGridMargins.left, top, rect.Width - kGridMargins.Horizontal(),
                              rect.Height - top - 2 * kGridMargins.bottom);
  // The huge limit keeps the text from being clamped, so this is the width of the whole advice on
  // one unbroken line.
  const Gdiplus::RectF measured = MeasureGalleryText(graphics, m_body, Font(EGalleryFont::kRegular), {0, 0}, 1e9f);
  // A body without width gives 0 lines instead of a division by zero.
  const float lines = m_bodyRect.Width > 0 ? std::round(measured.Width / m_bodyRect.Width) : 0;
  if (size) size->Height = lines * LineHeight(graphics);
}

void CGalleryUnsuccessfulOnlineDisplay::Paint(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect) {
  if (!graphics) return;
  DrawHeader(graphics, HeaderArea());
  // Without resources the text is painted opaque black.
  ZDSolidBrush text(m_resources ? m_resources->GetColour(EGalleryColour::kText) : 0xFF000000u);
  DrawGalleryLabel(graphics, m_body, m_bodyRect, Font(EGalleryFont::kRegular), &text, true, false, m_rightToLeft);
}
