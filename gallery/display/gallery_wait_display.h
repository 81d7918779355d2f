// The wait page: the header with the busy spinner in place of the icon, shown while the gallery
// loads, browses, searches or converts. The spinner's picture depends only on the clock, so the
// host's timer calls Animate to repaint it.
#pragma once

#include "gallery/display/gallery_display.h"

class CGalleryWaitDisplay : public CGalleryDisplay {
 public:
  CGalleryWaitDisplay(QString title, ZDImage* icon, CGalleryDisplayResources* resources);
  void SetMessage(const QString& text) { m_subtitle = text; }
  void Animate();
  void Paint(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect) override;
};
