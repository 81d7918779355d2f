// The wait page.
#include "gallery/display/gallery_wait_display.h"

#include "gallery/display/gallery_display_resources.h"
#include "gallery/display/gallery_geometry.h"

// Paints the header with a busy indicator driven by the tick count, so Animate only has to
// invalidate the icon's rectangle to get the next picture. Without resources the count is 0 and
// the picture stands still.
CGalleryWaitDisplay::CGalleryWaitDisplay(QString title, ZDImage* icon, CGalleryDisplayResources* resources)
    : CGalleryDisplay(std::move(title), icon, resources) {}

void CGalleryWaitDisplay::Animate() { Invalidate(m_iconRect); }

void CGalleryWaitDisplay::Paint(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect) {
  if (!graphics || !GalleryRectsMeet(rect, HeaderArea())) return;
  DrawHeader(graphics, rect);  // the whole paint rectangle becomes white
  // Drawn after the header, which would otherwise paint over it.
  DrawBusyIndicator(graphics, m_iconRect, 0xFFFFFFFFu, m_resources ? m_resources->GetTickCount() : 0, false);
}
