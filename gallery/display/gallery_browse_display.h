// The page of a browsed folder or of search results: the tiles in a grid under six category
// headings (collapsible), with the mouse's selection, rubber band, renaming and menus, the
// type-ahead on first letters and the arrow, page and home keys.
//
// Rules: headings are laid out and walked in their fixed order; a collapsed heading's tiles are
// placed off the page at (-1000, -1000) so they neither show nor answer hit tests. The host maps
// keys to the navigation codes below and scrolls where MoveSelection or ScrollToSelection say.
#pragma once

#include <memory>

#include "gallery/display/gallery_display.h"

// The navigation codes of MoveSelection.
enum EGalleryNavigation : int {
  kGalleryNavLeft = 0,
  kGalleryNavRight = 1,
  kGalleryNavUp = 2,
  kGalleryNavDown = 3,
  kGalleryNavCtrlPageUp = 4,
  kGalleryNavCtrlPageDown = 5,
  kGalleryNavPageUp = 6,
  kGalleryNavPageDown = 7,
  kGalleryNavCtrlHome = 8,
  kGalleryNavCtrlEnd = 9,
  kGalleryNavHome = 10,
  kGalleryNavEnd = 11,
};

class CGalleryBrowseDisplay : public CGalleryDisplay {
 public:
  CGalleryBrowseDisplay(QString title, ZDImage* icon, CGalleryDisplayResources* resources);

  void SelectAll() override;
  int ScrollToSelection(const Gdiplus::RectF& view, float contentHeight, bool alignTop) override;
  HRESULT MoveSelection(int code, const Gdiplus::RectF& view, float contentHeight, int* position) override;
  HRESULT SelectByChar(char16_t character) override;
  void Paint(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect) override;
  void OnMouseMove(const Gdiplus::PointF& point) override;
  void OnLButtonUp(const Gdiplus::PointF& point) override;
  void OnRButtonDown(const Gdiplus::PointF& point) override;
  void OnLButtonDown(const Gdiplus::PointF& point, bool replaceSelection, bool dragging) override;
  void OnLButtonDblClk(const Gdiplus::PointF& point) override;
  void Layout(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect, Gdiplus::SizeF* size) override;
  CGalleryObject* GetRenameTarget(Gdiplus::RectF* rect) override;

  // Visits the tiles heading by heading (collapsed ones too); the first non-zero answer stops
  // the walk and is returned.
  int ForEachTile(void* context, int (*callback)(CGalleryDisplayTile* tile, void* context, CGalleryObject* node));
  const std::vector<std::unique_ptr<CGalleryCategoryHeading>>& GetHeadings() const { return m_headings; }
  // The column count for a page width.
  static int ColumnCount(float width);

 private:
  CGalleryCategoryHeading* HeadingOf(const CGalleryDisplayTile& tile) const;
  bool IsExpanded(const CGalleryDisplayTile& tile) const;
  CGalleryDisplayTile* TopMostSelected() const;
  CGalleryDisplayTile* FirstTile() const;
  CGalleryDisplayTile* FindInHeading(size_t heading, char16_t character, bool restart) const;
  CGalleryDisplayTile* NearestTile(Gdiplus::PointF p, float dx, float dy) const;

  std::vector<std::unique_ptr<CGalleryCategoryHeading>> m_headings;
};
