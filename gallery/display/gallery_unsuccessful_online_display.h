// The page shown when the online resources cannot be reached: "Could not connect to the
// Internet" and a line of advice.
#pragma once

#include "gallery/display/gallery_display.h"

class CGalleryUnsuccessfulOnlineDisplay : public CGalleryDisplay {
 public:
  CGalleryUnsuccessfulOnlineDisplay(QString title, ZDImage* icon, CGalleryDisplayResources* resources);
  void Layout(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect, Gdiplus::SizeF* size) override;
  void Paint(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect) override;
  const Gdiplus::RectF& GetBodyRect() const { return m_bodyRect; }

 private:
  Gdiplus::RectF m_bodyRect{0, 0, 0, 0};
  QString m_body;
};
