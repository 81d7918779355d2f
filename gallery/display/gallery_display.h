// The base of every drawn gallery page (the browse display and the message displays): the page
// header (title, subtitle, 48 × 48 icon), the tiles with their selection, category headings,
// hit testing, the rubber band's state and right-to-left mirroring, with the default answers of
// the operations the displays override.
//
// Rules: float pixels of display space, y downward from the page top; the host scrolls by
// translating the graphics context and adds its scroll position to mouse points. A display
// talks to its window only through IGalleryDisplayWnd and draws only through the graphics
// context, with what the display resources hold. Tiles borrow their nodes. UI thread only.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/zd/zd_types.h"
#include "gallery/display/gallery_category_heading.h"
#include "gallery/display/gallery_display_tile.h"
#include "gallery/store/gallery_model.h"
#include "platform/com/hresult.h"

// Declares the pixel measures of the page design and the abstract class that concrete pages derive
// from, with Paint the one operation they must supply. A page is given its host and its content,
// then laid out, and only then painted or hit tested, because drawing and hit testing use the
// rectangles that layout stored. Derived pages build on the protected members: they call the
// placing helpers from their Layout, the drawing helpers from Paint and the selection helpers from
// their mouse handlers. Tiles belong to the page, while host, icon, resources and nodes are
// borrowed and must outlive their use here.
class CGalleryDisplayResources;
enum class EGalleryFont;
class CGalleryTextBlock;
class IGalleryDisplayWnd;
class ZDBrush;
class ZDFont;
class ZDGraphicsContext;
class ZDImage;
struct CGalleryFolderList;
struct CGalleryItemList;

// An aggregate initialised in the order left, top, right, bottom; the constants below depend on
// that order.
struct CGalleryMargins {
  float left, top, right, bottom;
  constexpr float Horizontal() const { return left + right; }
  constexpr float Vertical() const { return top + bottom; }
};

// The fixed measures of the design, in pixels.
namespace gallery_layout {
// Left is the side where reading starts: when right to left, Layout applies the 5 at the right
// edge and the 3 beside the icon at the left.
inline constexpr CGalleryMargins kHeaderMargins{5, 3, 3, 3};
inline constexpr float kHeaderIconSize = 48;
inline constexpr float kHeaderTextIconGap = 5;
inline constexpr CGalleryMargins kHeadingMargins{0, 1, 0, 0};
inline constexpr float kHeadingHeight = 26;
// The top margin of 9 and the bottom one of 2 leave 26 - 11 = 15 pixels for the text, and place
// the widget from 9 to 20.
inline constexpr CGalleryMargins kHeadingTextMargins{3, 9, 3, 2};
inline constexpr float kWidgetSize = 11;
inline constexpr CGalleryMargins kGridMargins{5, 7, 5, 7};
inline constexpr float kColumnSpacing = 7;
inline constexpr float kRowSpacing = 5;
// Fixed for every tile, whatever its title; a long title wraps and makes the tile taller instead.
inline constexpr float kCellWidth = 100;
inline constexpr float kThumbnailSize = 68;
inline constexpr float kFramePaddingX = 7;
inline constexpr float kFramePaddingY = 5;
inline constexpr CGalleryMargins kFrameMargins{7, 3, 7, 3};
inline constexpr float kFrameWidth = kThumbnailSize + 2 * kFramePaddingX;   // 82
inline constexpr float kFrameHeight = kThumbnailSize + 2 * kFramePaddingY;  // 78
inline constexpr CGalleryMargins kLabelMargins{3, 0, 3, 3};
inline constexpr float kBadgeSize = 18;
inline constexpr float kMenuButtonSize = 18;
inline constexpr float kMenuButtonOffset = 2;
// Insets within the 68 pixel folder picture. Two slots of 26 and both side insets use 64 of its
// width, leaving 4 between the columns.
inline constexpr CGalleryMargins kFolderInsets{7, 9, 5, 6};
inline constexpr float kFolderSlotWidth = 26;
inline constexpr float kFolderSlotHeight = 25;
inline constexpr float kTileHeight = kFrameMargins.Vertical() + kThumbnailSize + 2 * kFramePaddingY;  // 84
inline constexpr float kLabelWidth = kCellWidth - kLabelMargins.Horizontal();                         // 94
// Must stay at least as large as kMenuButtonOffset, or the overhanging part of a menu button would
// remain on screen after a deselection.
inline constexpr float kRepaintInflation = 5;
inline constexpr float kLabelHitHeight = 36;
// These sums follow from several constants above; the check stops the build when a change to one
// of them shifts the design.
static_assert(kFrameWidth == 82 && kFrameHeight == 78 && kTileHeight == 84 && kLabelWidth == 94);
}  // namespace gallery_layout

class CGalleryDisplay {
 public:
  CGalleryDisplay(QString title, ZDImage* icon, CGalleryDisplayResources* resources);
  virtual ~CGalleryDisplay();
  // A copy would hold selection pointers into the other page's tiles, and its destructor would
  // flip the shared images a second time.
  CGalleryDisplay(const CGalleryDisplay&) = delete;
  CGalleryDisplay& operator=(const CGalleryDisplay&) = delete;

  virtual int CollectNodes(CGalleryNodeList& list, bool itemsOnly);
  virtual int GetSelection(CGalleryNodeList& list);
  virtual void SelectAll();
  virtual void ClearSelection();
  // Until a host is set, or after it is set to null, repaints and selection notices are silently
  // dropped.
  virtual void SetHostWnd(IGalleryDisplayWnd* host) { m_host = host; }
  virtual int ScrollToSelection(const Gdiplus::RectF& view, float contentHeight, bool alignTop);
  virtual HRESULT MoveSelection(int code, const Gdiplus::RectF& view, float contentHeight, int* position);
  virtual HRESULT SelectByChar(char16_t character);
  virtual void Paint(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect) = 0;
  // The input handlers do nothing by default, so a page without interaction overrides none of
  // them.
  virtual void OnMouseMove(const Gdiplus::PointF& point) {}
  virtual void OnLButtonUp(const Gdiplus::PointF& point) {}
  virtual void OnRButtonDown(const Gdiplus::PointF& point) {}
  virtual void OnLButtonDown(const Gdiplus::PointF& point, bool replaceSelection, bool dragging) {}
  virtual void OnLButtonDblClk(const Gdiplus::PointF& point) {}
  virtual void OnRButtonUp(const Gdiplus::PointF& point) {}
  // An override that shows the header calls this version first, since the header height decides
  // where its content can start.
  virtual void Layout(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect, Gdiplus::SizeF* size);
  virtual Gdiplus::RectF UpdateNode(ZDGraphicsContext* graphics, CGalleryObject* node);
  virtual void ClearTiles();
  virtual void SetFocused(bool focused);
  // Clears the vector even when there is nothing to report, so entries from an earlier call cannot
  // linger.
  virtual void GetTextBlocks(std::vector<CGalleryTextBlock*>& blocks) { blocks.clear(); }
  // Null means that nothing can be renamed; rect is then left untouched.
  virtual CGalleryObject* GetRenameTarget(Gdiplus::RectF* rect) { return nullptr; }
  virtual CGalleryObject* NodeAtPoint(const Gdiplus::PointF& point);

  void SetRightToLeft(bool rightToLeft);
  // True while a rubber band is being dragged, as recorded by the derived page.
  bool IsCapturing() const { return m_bandActive; }
  void SetContent(const CGalleryFolderList* folders, const CGalleryItemList* items);
  HRESULT SelectNode(CGalleryObject* node, bool replace);
  HRESULT SelectNodes(const CGalleryNodeList& list);
  float LineHeight(ZDGraphicsContext* graphics) const;
  CGalleryDisplayTile* TileAtPoint(const Gdiplus::PointF& point, bool withMenuButton) const;

  const QString& GetTitle() const { return m_title; }
  const QString& GetSubtitle() const { return m_subtitle; }
  float GetHeaderHeight() const { return m_headerHeight; }
  const Gdiplus::RectF& GetTitleRect() const { return m_titleRect; }
  const Gdiplus::RectF& GetSubtitleRect() const { return m_subtitleRect; }
  const Gdiplus::RectF& GetIconRect() const { return m_iconRect; }
  const std::vector<std::unique_ptr<CGalleryDisplayTile>>& GetTiles() const { return m_tiles; }
  const std::vector<CGalleryDisplayTile*>& GetSelectedTiles() const { return m_selection; }

  // Static because the rectangle depends on the tile's bounds alone; drawing and hit testing share
  // it and so cannot drift apart.
  static Gdiplus::RectF MenuButtonRect(const CGalleryDisplayTile& tile);
  static Gdiplus::RectF LabelHitRect(const CGalleryDisplayTile& tile);

 protected:
  void SelectTile(CGalleryDisplayTile* tile, bool replace, bool dragging);
  void AddToSelection(CGalleryDisplayTile* tile);
  void RemoveFromSelection(CGalleryDisplayTile* tile);
  void SelectInRect(const Gdiplus::RectF& rect, bool on);
  void RepaintTile(const CGalleryDisplayTile& tile);
  void Invalidate(const Gdiplus::RectF& rect);

  void DrawHeader(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect);
  void DrawHeading(const CGalleryCategoryHeading& heading, ZDGraphicsContext* graphics, bool withWidget);
  void LayoutHeading(CGalleryCategoryHeading& heading, const Gdiplus::RectF& rect, float& y);
  Gdiplus::RectF WidgetRect(const CGalleryCategoryHeading& heading) const;
  void LayoutTile(ZDGraphicsContext* graphics, CGalleryDisplayTile& tile, float x, float y);
  void PlaceTile(ZDGraphicsContext* graphics, CGalleryDisplayTile& tile, const Gdiplus::RectF& rect, bool moreInRow,
                 float& y, float& x, float& rowHeight);
  void DrawTile(const CGalleryDisplayTile& tile, ZDGraphicsContext* graphics);
  Gdiplus::ARGB SelectionColour() const;
  // The band or selection look: the inner rect at alpha 60 and a dotted outline.
  void DrawSelectionBox(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect, bool bandRules);
  ZDFont* Font(EGalleryFont which) const;
  CGalleryDisplayTile* FirstTileOf(const CGalleryObject* node) const;
  // The header at the page origin, as wide as the last Layout; empty before the first one.
  Gdiplus::RectF HeaderArea() const { return {0, 0, m_width, m_headerHeight}; }

  // Each tile is allocated separately, so its address stays valid when the vector grows;
  // m_selection depends on that.
  std::vector<std::unique_ptr<CGalleryDisplayTile>> m_tiles;
  // In order of selection, without duplicates. A tile is listed here exactly when its selected
  // flag is set, so change both or use the helpers.
  std::vector<CGalleryDisplayTile*> m_selection;
  ZDImage* m_icon;
  QString m_title;
  QString m_subtitle;
  IGalleryDisplayWnd* m_host = nullptr;
  // Twice the regular font's line height, refreshed by each Layout because it depends on the
  // graphics context.
  float m_doubleLineHeight = 0;
  float m_headerHeight = 0;
  float m_width = 0;
  Gdiplus::RectF m_titleRect{0, 0, 0, 0};
  Gdiplus::RectF m_subtitleRect{0, 0, 0, 0};
  Gdiplus::RectF m_iconRect{0, 0, 0, 0};
  bool m_focused = false;
  // The base class only reports the band state; the derived page sets it along with the start
  // point and rectangle below.
  bool m_bandActive = false;
  Gdiplus::PointF m_bandStart{0, 0};
  Gdiplus::RectF m_bandRect{0, 0, 0, 0};
  // Also records that the borrowed images are currently flipped, so it must change only through
  // SetRightToLeft.
  bool m_rightToLeft = false;
  // May be null: fonts are then missing, so texts are not drawn, colours fall back to built-in
  // values and pictures are left out.
  CGalleryDisplayResources* m_resources;

 private:
  void MirrorImages();
  void DrawItemPicture(const CGalleryDisplayTile& tile, ZDGraphicsContext* graphics, const Gdiplus::RectF& frame);
  void DrawFolderPicture(const CGalleryDisplayTile& tile, ZDGraphicsContext* graphics, const Gdiplus::RectF& frame);
  void DrawMenuButton(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect);
};

// The label text in rect: centred or near, trimmed with an ellipsis, wrapping unless wrap is
// false, right to left when the user interface is.
void DrawGalleryLabel(ZDGraphicsContext* graphics, const QString& text, const Gdiplus::RectF& rect, ZDFont* font,
                      ZDBrush* brush, bool wrap, bool centred, bool rightToLeft);
