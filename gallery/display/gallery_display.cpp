// The display base: header, tiles, headings, selection and hit testing.
#include "gallery/display/gallery_display.h"

#include <algorithm>

#include "core/zd/zd_graphics.h"
#include "gallery/display/gallery_display_resources.h"
#include "gallery/display/gallery_display_wnd.h"
#include "gallery/display/gallery_geometry.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "platform/win/gdi.h"

using namespace gallery_layout;

namespace {

// Keeps a page's tiles and their selection, measures and places header, headings and tiles, and
// draws them. SetContent turns folders and items into tiles and composes the subtitle; Layout then
// measures the header, and PlaceTile and LayoutHeading advance a running position that the drawing
// methods read back, so drawing depends on an earlier layout. Selection lives twice, as a flag on
// the tile and as an entry in m_selection, and the selection methods change both together. Changes
// are painted later: they only invalidate areas through the host, which may be null.
constexpr Gdiplus::ARGB kWhite = 0xFFFFFFFFu;
constexpr Gdiplus::ARGB kThumbnailOutline = 0xFFE5E5E5u;
// Of 255, so about 24 percent opaque: label and picture stay readable against the selection fill.
constexpr uint32_t kSelectionAlpha = 60;
// The folder and category ids the display gives nodes whose format names none.
constexpr int kRelatedFoldersCategory = 1;
// SetContent gives this to nodes that are not folders when their category is 0.
constexpr int kInteractiveCategory = 3;

// Masks off the old alpha before adding the new one: 0xFF4E89E6 with alpha 60 (0x3C) becomes
// 0x3C4E89E6.
Gdiplus::ARGB WithAlpha(Gdiplus::ARGB colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | (alpha << 24); }

// Missing metadata or a missing title gives an empty string, which LayoutTile and DrawTile treat
// as a tile without a label.
QString NodeTitle(const CGalleryObject* node) {
  const CGalleryMetadata* metadata = CGalleryObject::GetMetadata(node);
  if (!metadata || !metadata->GetTitle()) return {};
  return QString::fromUtf16(metadata->GetTitle()->GetText());
}

// The backdrop and mask of the backdrop kinds 1 to 4.
struct CBackdropImages {
  EGalleryImage backdrop;
  EGalleryImage mask;
};
// Indexed by backdrop kind minus one, so the order of the rows matters: kind 1 takes the dog-ear
// pair, kind 4 the coil pair.
constexpr CBackdropImages kBackdrops[] = {
    {EGalleryImage::kDogEarBackdrop, EGalleryImage::kDogEarMask},
    {EGalleryImage::kTemplateBackdrop, EGalleryImage::kTemplateMask},
    {EGalleryImage::kMovieBarsBackdrop, EGalleryImage::kMovieBarsMask},
    {EGalleryImage::kCoilBackdrop, EGalleryImage::kCoilMask},
};
// DrawItemPicture checks the kind against the literal range 1 to 4 before indexing, so a row added
// here needs that check widened too.
static_assert(std::size(kBackdrops) == 4, "backdrop kinds 1 to 4");

}  // namespace

// Near alignment follows the reading direction: with the right-to-left flag set, text that is not
// centred starts at the right edge of rect.
void DrawGalleryLabel(ZDGraphicsContext* graphics, const QString& text, const Gdiplus::RectF& rect, ZDFont* font,
                      ZDBrush* brush, bool wrap, bool centred, bool rightToLeft) {
  if (!graphics || !font || text.isEmpty()) return;
  INT flags = wrap ? 0 : Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsLineLimit;
  if (rightToLeft) flags |= Gdiplus::StringFormatFlagsDirectionRightToLeft;
  ZDStringFormat format(flags);
  format.SetAlignment(centred ? Gdiplus::StringAlignmentCenter : Gdiplus::StringAlignmentNear);
  format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
  // QString holds UTF-16 and wchar_t is 16 bits wide on Windows, so the buffer is passed without
  // conversion. The explicit length counts UTF-16 units.
  graphics->DrawStringInRect(reinterpret_cast<LPCWSTR>(text.utf16()), static_cast<INT>(text.size()), font, rect,
                             &format, brush);
}

CGalleryDisplay::CGalleryDisplay(QString title, ZDImage* icon, CGalleryDisplayResources* resources)
    : m_icon(icon), m_title(std::move(title)), m_resources(resources) {}

// The flips made for right to left are undone here because the icon and the expand image are
// borrowed and outlive the page. Both, and the resources, must therefore still exist when a
// display is destroyed. ClearTiles is virtual, but from a destructor this class's own version
// runs.
CGalleryDisplay::~CGalleryDisplay() {
  if (m_rightToLeft) MirrorImages();
  ClearTiles();
}

ZDFont* CGalleryDisplay::Font(EGalleryFont which) const { return m_resources ? m_resources->GetFont(which) : nullptr; }

// RotateFlip changes the image in place and a second horizontal flip restores it, so calls must
// come in pairs. The collapse image is left as it is.
void CGalleryDisplay::MirrorImages() {
  if (m_icon) m_icon->RotateFlip(Gdiplus::RotateNoneFlipX);
  if (ZDBitmap* expand = m_resources ? m_resources->GetImage(EGalleryImage::kExpandWidget) : nullptr)
    expand->RotateFlip(Gdiplus::RotateNoneFlipX);
}

void CGalleryDisplay::SetRightToLeft(bool rightToLeft) {
  // Without this return, setting the same direction twice would flip the images back while the
  // flag still said right to left.
  if (rightToLeft == m_rightToLeft) return;
  // The header rectangles were computed for the old direction, so a new Layout has to follow
  // before painting.
  m_rightToLeft = rightToLeft;
  MirrorImages();
}

// Appends to the list without clearing it, unlike GetSelection. Nodes come in tile order, folders
// before items.
int CGalleryDisplay::CollectNodes(CGalleryNodeList& list, bool itemsOnly) {
  for (const auto& tile : m_tiles)
    if (!itemsOnly || CGalleryObject::GetType(tile->node) == kGalleryItemNode) list.push_back(tile->node);
  return static_cast<int>(m_tiles.size());
}

// Nodes come in the order in which they were selected, not in page order.
int CGalleryDisplay::GetSelection(CGalleryNodeList& list) {
  list.clear();
  for (CGalleryDisplayTile* tile : m_selection) list.push_back(tile->node);
  return static_cast<int>(list.size());
}

void CGalleryDisplay::Invalidate(const Gdiplus::RectF& rect) {
  if (m_host) m_host->InvalidateDisplayRect(rect.X, rect.Y, rect.Width, rect.Height);
}

// The inflation takes in the menu button, which sticks out of the tile by 2 pixels at the top and
// right.
void CGalleryDisplay::RepaintTile(const CGalleryDisplayTile& tile) {
  Invalidate(GalleryInflated(tile.bounds, kRepaintInflation));
}

// The list is emptied without resetting flags, since the loop sets the flag on each tile anyway.
// The host gets repaints but no OnSelectionChanged.
void CGalleryDisplay::SelectAll() {
  m_selection.clear();
  for (const auto& tile : m_tiles) {
    tile->selected = true;
    m_selection.push_back(tile.get());
    RepaintTile(*tile);
  }
}

// Sends no OnSelectionChanged. SelectTile relies on this: replacing a selection reports just the
// newly selected node.
void CGalleryDisplay::ClearSelection() {
  for (CGalleryDisplayTile* tile : m_selection) {
    tile->selected = false;
    RepaintTile(*tile);
  }
  m_selection.clear();
}

// This class does no scrolling of its own and answers -1, the same value MoveSelection stores in
// its position.
int CGalleryDisplay::ScrollToSelection(const Gdiplus::RectF&, float, bool) { return -1; }

HRESULT CGalleryDisplay::MoveSelection(int, const Gdiplus::RectF&, float, int* position) {
  if (position) *position = -1;
  return E_FAIL;
}

HRESULT CGalleryDisplay::SelectByChar(char16_t) { return E_FAIL; }

// The sample pairs a descender with an accented capital, so the result covers the full height of a
// line. The huge width limit rules out wrapping.
float CGalleryDisplay::LineHeight(ZDGraphicsContext* graphics) const {
  return MeasureGalleryText(graphics, QString::fromUtf16(u"p\u00C0"), Font(EGalleryFont::kRegular), {0, 0}, 1e9f)
      .Height;
}

// Measures the header only; a display that shows tiles places them below m_headerHeight itself. Of
// size just the width is filled in, leaving the height to the caller or override.
void CGalleryDisplay::Layout(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect, Gdiplus::SizeF* size) {
  m_doubleLineHeight = 2 * LineHeight(graphics);
  m_width = rect.Width;
  // For a page 400 wide the text gets 400 - 8 - 48 - 5 = 339 pixels, which keeps a long title
  // clear of the icon.
  const float maxText = rect.Width - kHeaderMargins.Horizontal() - kHeaderIconSize - kHeaderTextIconGap;
  const Gdiplus::PointF titleOrigin(kHeaderMargins.left, kHeaderMargins.top);
  m_titleRect = m_title.isEmpty()
                    ? Gdiplus::RectF(titleOrigin.X, titleOrigin.Y, 0, 0)
                    : MeasureGalleryText(graphics, m_title, Font(EGalleryFont::kBold), titleOrigin, maxText);
  // The subtitle hangs from the title's measured bottom, so a title that wraps pushes it down and
  // an empty title lets it start at the top margin.
  const Gdiplus::PointF subtitleOrigin(kHeaderMargins.left, m_titleRect.Y + m_titleRect.Height);
  m_subtitleRect = m_subtitle.isEmpty() ? Gdiplus::RectF(subtitleOrigin.X, subtitleOrigin.Y, 0, 0)
                                        : MeasureGalleryText(graphics, m_subtitle, Font(EGalleryFont::kRegular),
                                                             subtitleOrigin, maxText);
  float iconX = rect.Width - kHeaderMargins.right - kHeaderIconSize;
  // Text and icon swap sides. The text rectangles were measured first because their widths are
  // needed to align them to the right edge.
  if (m_rightToLeft) {
    m_titleRect.X = rect.X + rect.Width - m_titleRect.Width - kHeaderMargins.left;
    m_subtitleRect.X = rect.X + rect.Width - m_subtitleRect.Width - kHeaderMargins.left;
    iconX = rect.X + kHeaderMargins.right;
  }
  m_iconRect = Gdiplus::RectF(iconX, m_titleRect.Y, kHeaderIconSize, kHeaderIconSize);
  // The icon sets the minimum: with short texts the header is 48 + 6 = 54 high, and with texts of
  // 40 and 20 it is 60 + 6 = 66.
  m_headerHeight = std::max(kHeaderIconSize, m_titleRect.Height + m_subtitleRect.Height) + kHeaderMargins.Vertical();
  if (size) size->Width = rect.Width;
}

CGalleryDisplayTile* CGalleryDisplay::FirstTileOf(const CGalleryObject* node) const {
  for (const auto& tile : m_tiles)
    if (tile->node == node) return tile.get();
  return nullptr;
}

// Rereads the title after a node has changed and lays its tile out again in place. The returned
// area is for the caller to repaint, and is all zero when the node has no tile. Other tiles do not
// move, so a label that needs more lines may call for a full Layout.
Gdiplus::RectF CGalleryDisplay::UpdateNode(ZDGraphicsContext* graphics, CGalleryObject* node) {
  CGalleryDisplayTile* tile = FirstTileOf(node);
  if (!tile) return {0, 0, 0, 0};
  Gdiplus::RectF old = tile->bounds;
  tile->title = NodeTitle(node);
  LayoutTile(graphics, *tile, old.X, old.Y);
  // The larger of both heights is kept so that a shrinking label is erased and a growing one is
  // drawn: 115 before and 101 after gives 115.
  old.Height = std::max(old.Height, tile->bounds.Height);
  return old;
}

// The selection goes first because it holds plain pointers to the tiles that the next step
// destroys.
void CGalleryDisplay::ClearTiles() {
  m_selection.clear();
  m_tiles.clear();
}

// Focus affects only the selection colour, so unselected tiles need no repaint.
void CGalleryDisplay::SetFocused(bool focused) {
  if (focused == m_focused) return;
  m_focused = focused;
  for (CGalleryDisplayTile* tile : m_selection) RepaintTile(*tile);
}

// The menu button is left out of the test, so the strip where it sticks out of the tile yields no
// node.
CGalleryObject* CGalleryDisplay::NodeAtPoint(const Gdiplus::PointF& point) {
  CGalleryDisplayTile* tile = TileAtPoint(point, false);
  return tile ? tile->node : nullptr;
}

// Replaces all tiles and drops the selection. The new tiles have titles and attributes but no
// position yet, and the subtitle may have changed length, so Layout must run before the next paint
// or hit test.
void CGalleryDisplay::SetContent(const CGalleryFolderList* folders, const CGalleryItemList* items) {
  ClearTiles();
  auto add = [this](CGalleryObject* node) {
    auto tile = std::make_unique<CGalleryDisplayTile>();
    tile->node = node;
    tile->title = NodeTitle(node);
    const CGalleryMetadata* metadata = CGalleryObject::GetMetadata(node);
    if (metadata && m_resources) tile->attributes = m_resources->GetDisplayAttributes(metadata->GetFormat());
    // Category 0 means that the format named none, or that metadata or resources were missing. The
    // node type then decides: folders get 1, other nodes 3.
    if (tile->attributes.category == 0)
      tile->attributes.category =
          CGalleryObject::GetType(node) == kGalleryFolderNode ? kRelatedFoldersCategory : kInteractiveCategory;
    m_tiles.push_back(std::move(tile));
  };
  auto folderIt = GetGalleryListIterator(folders);
  while (folderIt.Next()) add(folderIt.Current());
  auto itemIt = GetGalleryListIterator(items);
  while (itemIt.Next()) add(itemIt.Current());
  if (!m_resources) return;
  // Exactly one node has its own text; zero uses the count text like larger numbers. Folders and
  // items are counted together.
  m_subtitle =
      m_tiles.size() == 1
          ? m_resources->GetText(kTextOneItem)
          : m_resources->GetText(kTextItemCount).replace(QStringLiteral("%d"), QString::number(m_tiles.size()));
}

// Goes through the same path as a click, so the host is notified. A node without a tile leaves the
// selection unchanged and gives E_FAIL.
HRESULT CGalleryDisplay::SelectNode(CGalleryObject* node, bool replace) {
  CGalleryDisplayTile* tile = FirstTileOf(node);
  if (!tile) return E_FAIL;
  SelectTile(tile, replace, false);
  return S_OK;
}

// The selection is cleared first because SelectNode without replace toggles: a node still selected
// from before would otherwise be switched off. One node found is enough for S_OK.
HRESULT CGalleryDisplay::SelectNodes(const CGalleryNodeList& list) {
  ClearSelection();
  bool found = false;
  for (CGalleryObject* node : list) found |= SUCCEEDED(SelectNode(node, false));
  return found ? S_OK : E_FAIL;
}

// Sits on the tile's top right corner and overhangs it by 2 pixels both ways: a tile at (5, 60)
// that is 100 wide has its button at (89, 58), ending at x 107. The side is the same when right to
// left.
Gdiplus::RectF CGalleryDisplay::MenuButtonRect(const CGalleryDisplayTile& tile) {
  return {tile.bounds.X + tile.bounds.Width - kMenuButtonSize + kMenuButtonOffset, tile.bounds.Y - kMenuButtonOffset,
          kMenuButtonSize, kMenuButtonSize};
}

// Spans the full cell and a fixed height, so a short one-line label is as easy to hit as a longer
// one.
Gdiplus::RectF CGalleryDisplay::LabelHitRect(const CGalleryDisplayTile& tile) {
  return {tile.bounds.X, tile.label.Y - 2, tile.bounds.Width, kLabelHitHeight};
}

// The first match in tile order wins. An overhanging button cannot reach the next tile, since the
// gaps of 7 and 5 pixels exceed its 2.
CGalleryDisplayTile* CGalleryDisplay::TileAtPoint(const Gdiplus::PointF& point, bool withMenuButton) const {
  for (const auto& tile : m_tiles)
    if (GalleryRectContains(tile->bounds, point) ||
        (withMenuButton && GalleryRectContains(MenuButtonRect(*tile), point)))
      return tile.get();
  return nullptr;
}

// With replace the tile becomes the sole selection; without it a click toggles the tile. While
// dragging, a selected tile stays selected in both modes, so that pressing on it does not break up
// the group.
void CGalleryDisplay::SelectTile(CGalleryDisplayTile* tile, bool replace, bool dragging) {
  if (!tile) return;
  if (replace) {
    if (dragging && tile->selected) return;  // a multiple selection is being dragged
    // This also resets the flag of the tile itself, without which AddToSelection would return
    // early and leave nothing selected.
    ClearSelection();
    AddToSelection(tile);
  } else if (tile->selected) {
    if (!dragging) RemoveFromSelection(tile);
  } else {
    AddToSelection(tile);
  }
}

// The flag is set after the repaint request, which is enough because the request only marks the
// area. The host is told last, when flag and list already agree.
void CGalleryDisplay::AddToSelection(CGalleryDisplayTile* tile) {
  if (tile->selected || std::find(m_selection.begin(), m_selection.end(), tile) != m_selection.end()) return;
  RepaintTile(*tile);
  tile->selected = true;
  m_selection.push_back(tile);
  if (m_host) m_host->OnSelectionChanged(tile->node);
}

void CGalleryDisplay::RemoveFromSelection(CGalleryDisplayTile* tile) {
  auto it = std::find(m_selection.begin(), m_selection.end(), tile);
  if (!tile->selected || it == m_selection.end()) return;
  tile->selected = false;
  m_selection.erase(it);
  RepaintTile(*tile);
  if (m_host) m_host->OnSelectionChanged(tile->node);
}

// Puts every tile that touches rect into the given state and leaves the rest alone. It never calls
// OnSelectionChanged, so a caller that wants the host informed must do that itself.
void CGalleryDisplay::SelectInRect(const Gdiplus::RectF& rect, bool on) {
  for (const auto& tile : m_tiles) {
    if (!GalleryRectsMeet(tile->bounds, rect)) continue;
    tile->selected = on;
    RepaintTile(*tile);
    auto it = std::find(m_selection.begin(), m_selection.end(), tile.get());
    if (on && it == m_selection.end()) m_selection.push_back(tile.get());
    if (!on && it != m_selection.end()) m_selection.erase(it);
  }
}

// Draws with the rectangles of the last Layout. The white fill comes first since it would cover
// the icon and texts.
void CGalleryDisplay::DrawHeader(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect) {
  ZDSolidBrush white(kWhite);
  graphics->FillRectangleRect(&white, rect);
  if (m_icon) graphics->DrawImageRectF(m_icon, m_iconRect);
  ZDSolidBrush text(m_resources ? m_resources->GetColour(EGalleryColour::kText) : 0xFF000000u);
  DrawGalleryLabel(graphics, m_title, m_titleRect, Font(EGalleryFont::kBold), &text, true, false, m_rightToLeft);
  DrawGalleryLabel(graphics, m_subtitle, m_subtitleRect, Font(EGalleryFont::kRegular), &text, true, false,
                   m_rightToLeft);
}

// Moves y past the heading for whatever is placed next: from y = 54 the heading covers 55 to 81
// and y becomes 81.
void CGalleryDisplay::LayoutHeading(CGalleryCategoryHeading& heading, const Gdiplus::RectF& rect, float& y) {
  heading.rect = Gdiplus::RectF(0, y + kHeadingMargins.top, rect.Width, kHeadingHeight);
  y = heading.rect.Y + kHeadingHeight;
}

// Mirrored with the text: 3 pixels in from the left edge, or from the right edge when right to
// left. On a heading 400 wide x is 3 or 386.
Gdiplus::RectF CGalleryDisplay::WidgetRect(const CGalleryCategoryHeading& heading) const {
  const Gdiplus::RectF& r = heading.rect;
  const float x =
      m_rightToLeft ? r.X + r.Width - kHeadingTextMargins.left - kWidgetSize : r.X + kHeadingTextMargins.left;
  return {x, r.Y + kHeadingTextMargins.top, kWidgetSize, kWidgetSize};
}

void CGalleryDisplay::DrawHeading(const CGalleryCategoryHeading& heading, ZDGraphicsContext* graphics,
                                  bool withWidget) {
  const Gdiplus::RectF& r = heading.rect;
  if (ZDTextureBrush* texture = m_resources ? m_resources->GetHeadingBrush() : nullptr) {
    // A texture brush tiles from the origin of the drawing space, so it is shifted to start at the
    // heading's corner. The brush is shared, hence the opposite shift after the fill; without it
    // each heading would inherit the offsets of earlier ones.
    texture->TranslateTransform(r.X, r.Y);
    graphics->FillRectangleRect(texture, r);
    texture->TranslateTransform(-r.X, -r.Y);
  } else {
    ZDSolidBrush fill(m_resources ? m_resources->GetColour(EGalleryColour::kHeading) : 0xFF4E89E6u);
    graphics->FillRectangleRect(&fill, r);
  }
  // U+200F is the invisible right-to-left mark; it keeps the bracketed count in right-to-left
  // order after the name.
  const QString format = m_rightToLeft ? QString::fromUtf16(u"%1 \u200F (%2)") : QStringLiteral("%1 (%2)");
  const QString text = format.arg(heading.name).arg(heading.count);
  Gdiplus::RectF textRect(m_rightToLeft ? r.X : r.X + kHeadingTextMargins.left, r.Y + kHeadingTextMargins.top,
                          r.Width - kHeadingTextMargins.Horizontal(), r.Height - kHeadingTextMargins.Vertical());
  // The widget takes 11 pixels at the reading start. Left to right the text also moves over; right
  // to left, narrowing is enough because the text starts at the right edge. At width 400 that ends
  // the text at 383, before the widget at 386.
  if (withWidget) {
    textRect.Width -= kWidgetSize;
    if (!m_rightToLeft) textRect.X += kWidgetSize;
  }
  ZDSolidBrush white(kWhite);
  DrawGalleryLabel(graphics, text, textRect, Font(EGalleryFont::kBold), &white, true, false, m_rightToLeft);
  if (!withWidget || !m_resources) return;
  ZDBitmap* widget =
      m_resources->GetImage(heading.collapsed ? EGalleryImage::kExpandWidget : EGalleryImage::kCollapseWidget);
  if (widget) graphics->DrawImageRectF(widget, WidgetRect(heading));
}

// A titled tile is 84 high plus label and bottom margin, so a label of 14 gives 101. The label
// hangs from the bottom of the picture part.
void CGalleryDisplay::LayoutTile(ZDGraphicsContext* graphics, CGalleryDisplayTile& tile, float x, float y) {
  tile.bounds = Gdiplus::RectF(x, y, kCellWidth, kTileHeight);
  // Without a title a sample letter is measured, so that the label rectangle still has the height
  // of a line, although the tile does not grow by it.
  const QString measured = tile.title.isEmpty() ? QStringLiteral("M") : tile.title;
  tile.label = MeasureGalleryText(graphics, measured, Font(EGalleryFont::kRegular),
                                  {x + kLabelMargins.left, y + kTileHeight}, kLabelWidth);
  // The measured width is that of the text; the full 94 pixels let DrawGalleryLabel centre it
  // under the picture.
  tile.label.Width = kLabelWidth;
  if (!tile.title.isEmpty()) tile.bounds.Height += tile.label.Height + kLabelMargins.bottom;
}

// Places one tile and moves the cursor on. Columns step by 107, so x runs 5, 112, 219 for a page
// starting at 0. The last tile of a row, with moreInRow false, returns x to the margin and moves y
// down by the tallest tile plus 5: heights 101 and 115 add 120. The caller starts with rowHeight
// 0.
void CGalleryDisplay::PlaceTile(ZDGraphicsContext* graphics, CGalleryDisplayTile& tile, const Gdiplus::RectF& rect,
                                bool moreInRow, float& y, float& x, float& rowHeight) {
  LayoutTile(graphics, tile, x, y);
  rowHeight = std::max(rowHeight, tile.bounds.Height);
  if (moreInRow) {
    x += kColumnSpacing + kCellWidth;
  } else {
    x = rect.X + kGridMargins.left;
    y += kRowSpacing + rowHeight;
    rowHeight = 0;
  }
}

Gdiplus::ARGB CGalleryDisplay::SelectionColour() const {
  if (!m_resources) return m_focused ? 0xFF4E89E6u : 0xFFC4C4C4u;
  return m_resources->GetColour(m_focused ? EGalleryColour::kHeading : EGalleryColour::kUnfocusedSelection);
}

// Serves tiles and the rubber band. A band can be very thin while it is dragged, so with bandRules
// set, fill and outline are each skipped once their size is not positive: a band 2 wide and 84
// high gets an outline 1 wide and no fill.
void CGalleryDisplay::DrawSelectionBox(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect, bool bandRules) {
  const Gdiplus::ARGB colour = SelectionColour();
  // GDI+ draws the right and bottom lines of a rectangle at X + Width and Y + Height, so one less
  // keeps the outline inside rect and thus inside the invalidated area.
  const Gdiplus::RectF outline(rect.X, rect.Y, rect.Width - 1, rect.Height - 1);
  const Gdiplus::RectF inner(outline.X + 1, outline.Y + 1, outline.Width - 2, outline.Height - 2);
  if (!bandRules || (inner.Width > 0 && inner.Height > 0)) {
    ZDSolidBrush fill(WithAlpha(colour, kSelectionAlpha));
    graphics->FillRectangleRect(&fill, inner);
  }
  if (!bandRules || (outline.Width > 0 && outline.Height > 0)) {
    ZDPen pen(colour, 1.0f, false);
    pen.SetDashStyle(Gdiplus::DashStyleDot);
    graphics->DrawRectangleRect(&pen, outline);
  }
}

// Paints from back to front: selection box, label, picture, and the menu button last because it
// overlaps the corner.
void CGalleryDisplay::DrawTile(const CGalleryDisplayTile& tile, ZDGraphicsContext* graphics) {
  if (tile.selected) DrawSelectionBox(graphics, tile.bounds, false);
  if (!tile.title.isEmpty()) {
    ZDSolidBrush text(m_resources ? m_resources->GetColour(EGalleryColour::kText) : 0xFF000000u);
    DrawGalleryLabel(graphics, tile.title, tile.label, Font(EGalleryFont::kRegular), &text, true, true, m_rightToLeft);
  }
  // Centred in the cell: a tile at (5, 60) has its 82 by 78 frame at (14, 63).
  const Gdiplus::RectF frame(tile.bounds.X + (kCellWidth - kFrameWidth) / 2, tile.bounds.Y + kFrameMargins.top,
                             kFrameWidth, kFrameHeight);
  // The type test also guards the casts in the two picture methods, which do not check the item
  // type again.
  if (CGalleryObject::GetType(tile.node) == kGalleryItemNode)
    DrawItemPicture(tile, graphics, frame);
  else
    DrawFolderPicture(tile, graphics, frame);
  if (tile.selected) DrawMenuButton(graphics, MenuButtonRect(tile));
}

void CGalleryDisplay::DrawItemPicture(const CGalleryDisplayTile& tile, ZDGraphicsContext* graphics,
                                      const Gdiplus::RectF& frame) {
  if (!m_resources) return;
  ZDBitmap* thumbnail = m_resources->GetThumbnail(static_cast<const CGalleryItem*>(tile.node));
  if (!thumbnail) thumbnail = m_resources->GetImage(EGalleryImage::kFallbackThumbnail);
  const CGalleryDisplayAttributes& a = tile.attributes;
  // Any kind outside 1 to 4 falls to the plain picture with a thin outline.
  if (a.backdrop >= 1 && a.backdrop <= 4) {
    const CBackdropImages& images = kBackdrops[a.backdrop - 1];
    DrawImageMasked(graphics, frame, thumbnail, m_resources->GetImage(images.backdrop),
                    m_resources->GetImage(images.mask));
  } else if (thumbnail) {
    graphics->DrawImageRectF(thumbnail, frame);
    ZDPen outline(kThumbnailOutline, 1.0f, false);
    graphics->DrawRectangleRect(&outline, frame);
  }
  auto badge = [&](EGalleryImage role, float x, float y) {
    if (ZDBitmap* image = m_resources->GetImage(role)) graphics->DrawImageRect(image, x, y, kBadgeSize, kBadgeSize);
  };
  const float bottom = frame.Y + frame.Height - kBadgeSize;
  if (a.flash) badge(EGalleryImage::kFlashBadge, frame.X, frame.Y);
  if (a.sound) badge(EGalleryImage::kSoundBadge, frame.X + (a.link != 0 ? kBadgeSize : 0), bottom);
  if (a.link != 0) {
    // Link kinds 1 and 3 have badges of their own; every other non-zero kind shows the web badge.
    const EGalleryImage role = a.link == 1   ? EGalleryImage::kLinkPageBadge
                               : a.link == 3 ? EGalleryImage::kLinkShortcutBadge
                                             : EGalleryImage::kLinkWebBadge;
    badge(role, frame.X + frame.Width - kBadgeSize, bottom);
  }
}

// Shows up to four item thumbnails on the folder backdrop. The type is tested again before the
// cast, because DrawTile sends every node that is not an item here.
void CGalleryDisplay::DrawFolderPicture(const CGalleryDisplayTile& tile, ZDGraphicsContext* graphics,
                                        const Gdiplus::RectF& frame) {
  if (!m_resources) return;
  const float bx = frame.X + kFramePaddingX;
  const float by = frame.Y + kFramePaddingY;
  if (ZDBitmap* backdrop = m_resources->GetImage(EGalleryImage::kFolderBackdrop))
    graphics->DrawImageRect(backdrop, bx, by, kThumbnailSize, kThumbnailSize);
  if (CGalleryObject::GetType(tile.node) != kGalleryFolderNode) return;
  const CGalleryItemList* items = static_cast<const CGalleryFolder*>(tile.node)->GetItems();
  const int n = items ? static_cast<int>(items->GetCount()) : 0;
  // Right and lower slots are measured back from the far edges: 68 - 5 - 26 = 37 across and 68 - 6
  // - 25 = 37 down.
  const float right = kThumbnailSize - kFolderInsets.right - kFolderSlotWidth;
  const float lower = kThumbnailSize - kFolderInsets.bottom - kFolderSlotHeight;
  const Gdiplus::PointF corners[] = {
      {kFolderInsets.left, kFolderInsets.top}, {right, kFolderInsets.top}, {kFolderInsets.left, lower}, {right, lower}};
  // The picks are the first and last item, then the two in the middle: ten items give indexes 0,
  // 9, 4 and 5. An empty or missing list yields no candidates, so items is not dereferenced below.
  std::vector<int> candidates;
  if (n >= 1) candidates.push_back(0);
  if (n > 1) candidates.push_back(n - 1);
  if (n > 2) candidates.push_back(n / 2 - 1);
  if (n > 3) candidates.push_back(n / 2);
  size_t slot = 0;
  for (int index : candidates) {
    ZDBitmap* thumbnail = m_resources->GetThumbnail(items->GetAt(static_cast<uint32_t>(index)));
    // The slot advances only after a drawn thumbnail, so a missing one leaves no hole: the next
    // picture takes its corner.
    if (!thumbnail) continue;
    graphics->DrawImageRect(thumbnail, bx + corners[slot].X, by + corners[slot].Y, kFolderSlotWidth, kFolderSlotHeight);
    ++slot;
  }
}

void CGalleryDisplay::DrawMenuButton(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect) {
  // A raised button face with a down-pointing arrow.
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // COLORREF keeps red in the low byte while ARGB has blue there, so the channels are reordered:
  // 0x00C8D0D4 becomes 0xFFD4D0C8. The system colour is read at each paint and follows changes.
  ZDSolidBrush fill(0xFF000000u | (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face));
  graphics->FillRectangleRect(&fill, rect);
  ZDPen light(0xFFFFFFFFu, 1.0f, false);
  ZDPen dark(0xFF808080u, 1.0f, false);
  const float r = rect.X + rect.Width - 1;
  const float b = rect.Y + rect.Height - 1;
  graphics->DrawLine(&light, rect.X, rect.Y, r, rect.Y);
  graphics->DrawLine(&light, rect.X, rect.Y, rect.X, b);
  // The dark edges come after the light ones and so own the two corners they share, as on a raised
  // button lit from the top left.
  graphics->DrawLine(&dark, rect.X, b, r, b);
  graphics->DrawLine(&dark, r, rect.Y, r, b);
  const float cx = rect.X + rect.Width / 2;
  const float cy = rect.Y + rect.Height / 2;
  const Gdiplus::PointF arrow[] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
  ZDSolidBrush black(0xFF000000u);
  graphics->FillPolygon(&black, arrow, 3, Gdiplus::FillModeAlternate);
}
