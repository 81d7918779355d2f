// The page of a search that found nothing: "Did you mean:" with the spelling suggestions as
// links that search again, and the See Also heading with the links to repeat the search online
// and to the gallery's tips.
//
// Rules: the blocks are owned, the suggestions first; a suggestion has no link target, so a
// click on it searches for its text. The online search address takes the portal from the
// services (gallery_online_search.h), never from the search text.
#pragma once

#include <memory>

#include "gallery/display/gallery_display.h"
#include "gallery/display/gallery_text_block.h"

class CGalleryUnsuccessfulSearchDisplay : public CGalleryDisplay {
 public:
  CGalleryUnsuccessfulSearchDisplay(QString title, ZDImage* icon, CGalleryDisplayResources* resources,
                                    QString searchPortal = QString());
  void SetSearch(const QString& searchText, const std::vector<QString>& suggestions);
  void Layout(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect, Gdiplus::SizeF* size) override;
  void Paint(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect) override;
  void OnMouseMove(const Gdiplus::PointF& point) override;
  void OnLButtonDown(const Gdiplus::PointF& point, bool replaceSelection, bool dragging) override;
  void GetTextBlocks(std::vector<CGalleryTextBlock*>& blocks) override;
  void ClearTiles() override;
  const CGalleryCategoryHeading& GetSeeAlsoHeading() const { return m_seeAlso; }
  const Gdiplus::RectF& GetLabelRect() const { return m_labelRect; }

 private:
  CGalleryTextBlock* BlockAt(const Gdiplus::PointF& point) const;

  CGalleryCategoryHeading m_seeAlso;
  QString m_label;
  Gdiplus::RectF m_labelRect{0, 0, 0, 0};
  int m_suggestionCount = 0;
  std::vector<std::unique_ptr<CGalleryTextBlock>> m_blocks;
  QString m_portal;
};

// The portal's search page for the text: q (UTF-8, percent-encoded), then the fixed keys, and a
// final "&". portal is the server and its path prefix, "https://host/prefix".
QString MakeOnlineSearchAddress(const QString& portal, const QString& searchText);
