// The page that offers to convert gallery content of earlier versions: a body text and the
// "Convert now" link ("cmd:convert") below it.
//
// Rules: the link starts at the body's left edge one gap below the body (at its right edge
// when right to left), so it stays inside the page however wide the body is.
#pragma once

#include <memory>

#include "gallery/display/gallery_display.h"
#include "gallery/display/gallery_text_block.h"

class CGalleryConvertDisplay : public CGalleryDisplay {
 public:
  CGalleryConvertDisplay(QString title, ZDImage* icon, CGalleryDisplayResources* resources);
  void Layout(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect, Gdiplus::SizeF* size) override;
  void Paint(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect) override;
  void OnMouseMove(const Gdiplus::PointF& point) override;
  void OnLButtonDown(const Gdiplus::PointF& point, bool replaceSelection, bool dragging) override;
  void GetTextBlocks(std::vector<CGalleryTextBlock*>& blocks) override;
  const Gdiplus::RectF& GetBodyRect() const { return m_bodyRect; }
  const CGalleryTextBlock& GetLinkBlock() const { return *m_link; }

 private:
  std::unique_ptr<CGalleryTextBlock> m_link;
  Gdiplus::RectF m_bodyRect{0, 0, 0, 0};
  QString m_body;
};
