// The browse page: category grid, mouse and keys.
#include "gallery/display/gallery_browse_display.h"

#include <algorithm>
#include <cmath>

#include "core/zd/zd_graphics.h"
#include "gallery/display/gallery_display_resources.h"
#include "gallery/display/gallery_display_wnd.h"
#include "gallery/display/gallery_geometry.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_metadata.h"

using namespace gallery_layout;

namespace {

// Arranges the tiles in a grid under category headings and turns presses, drags, typed characters
// and navigation codes into selection changes or calls to the host. Layout counts the tiles of
// each heading and places them; painting, hit tests and key moves then work from those counts and
// bounds, so a change of a heading's collapsed flag needs a new layout before they agree again.
// The order of m_headings decides both the order on the page and the order of the walks. A
// selected tile is recorded twice, in its own flag and in m_selection, and the two have to change
// together.
struct CHeadingKind {
  int category;
  int text;
};
// Lesson activities (5) come before the document files (4).
constexpr CHeadingKind kHeadingKinds[] = {
    {1, kTextRelatedFolders},   {2, kTextPictures},    {3, kTextInteractive},
    {5, kTextLessonActivities}, {4, kTextPagoraFiles}, {6, kTextWebsites},
};
static_assert(std::size(kHeadingKinds) == 6);

constexpr float kOffPage = -1000;
// One round for each entry of kHeadingKinds: starting at heading 4, the rounds visit 4, 5, 0, 1,
// 2, 3. A longer table needs a larger number here, or type-ahead would miss headings.
constexpr int kTypeAheadRounds = 6;
constexpr int kNearestTries = 10;
constexpr float kNearestStep = 100.0f / 3;
constexpr float kScrollSlack = 4;  // a tile's row spacing, less one
// A band must exceed this in both directions to be drawn; OnMouseMove already selects with a
// smaller one.
constexpr float kBandMinimum = 3;

// Folds only A to Z, so accented letters match only in the same case.
char16_t FoldChar(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// The title decides if there is one, and the sort key is consulted only for an untitled tile. With
// neither, first stays a space, so such a tile still answers to the space key.
bool TileMatches(const CGalleryDisplayTile& tile, char16_t character) {
  char16_t first = u' ';
  if (!tile.title.isEmpty()) {
    first = tile.title.at(0).unicode();
  } else if (const CGalleryMetadata* metadata = CGalleryObject::GetMetadata(tile.node);
             metadata && metadata->GetSortKey() && metadata->GetSortKey()[0]) {
    if (character == u' ') return true;  // a tile without title matches a space
    first = metadata->GetSortKey()[0];
  }
  return FoldChar(first) == FoldChar(character);
}

Gdiplus::PointF Centre(const Gdiplus::RectF& r) { return {r.X + r.Width / 2, r.Y + r.Height / 2}; }

}  // namespace

CGalleryBrowseDisplay::CGalleryBrowseDisplay(QString title, ZDImage* icon, CGalleryDisplayResources* resources)
    : CGalleryDisplay(std::move(title), icon, resources) {
  // Without resources the headings are still created, with empty names, so the code that indexes
  // m_headings always finds the full set.
  for (const CHeadingKind& kind : kHeadingKinds)
    m_headings.push_back(std::make_unique<CGalleryCategoryHeading>(
        resources ? resources->GetText(kind.text) : QString(), kind.category));
}

// A category outside kHeadingKinds gives null, which IsExpanded takes as hidden, so Paint leaves
// such a tile out.
CGalleryCategoryHeading* CGalleryBrowseDisplay::HeadingOf(const CGalleryDisplayTile& tile) const {
  for (const auto& heading : m_headings)
    if (heading->categoryId == tile.attributes.category) return heading.get();
  return nullptr;
}

bool CGalleryBrowseDisplay::IsExpanded(const CGalleryDisplayTile& tile) const {
  const CGalleryCategoryHeading* heading = HeadingOf(tile);
  return heading && !heading->collapsed;
}

// Gives at least one column, however narrow the page. The comparison is strict: with cells of 100,
// spacing of 10 and 320 available, h goes from 100 to 210 and stops, as 210 + 10 + 100 is not
// below 320, giving two columns.
int CGalleryBrowseDisplay::ColumnCount(float width) {
  const float available = width - kGridMargins.Horizontal();
  int columns = 1;
  for (float h = kCellWidth; h + kColumnSpacing + kCellWidth < available; h += kColumnSpacing + kCellWidth) ++columns;
  return columns;
}

void CGalleryBrowseDisplay::Layout(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect, Gdiplus::SizeF* size) {
  CGalleryDisplay::Layout(graphics, rect, size);
  float y = rect.Y + m_headerHeight;
  const int columns = ColumnCount(rect.Width);
  // The counts come first because the placing loop skips empty headings. Collapsed headings are
  // counted too; otherwise they would vanish from the page and could not be opened again.
  for (const auto& heading : m_headings)
    heading->count = static_cast<int>(std::count_if(m_tiles.begin(), m_tiles.end(), [&](const auto& tile) {
      return tile->attributes.category == heading->categoryId;
    }));
  for (const auto& heading : m_headings) {
    if (heading->count == 0) continue;
    LayoutHeading(*heading, rect, y);
    if (heading->collapsed) {
      for (const auto& tile : m_tiles) {
        if (tile->attributes.category != heading->categoryId) continue;
        // Fresh cursors for every tile keep the real y untouched, so hidden tiles add no height to
        // the page.
        float sx = kOffPage, sy = kOffPage, row = 0;  // scratch cursors: off the page
        PlaceTile(graphics, *tile, rect, true, sy, sx, row);
      }
      continue;
    }
    y += kGridMargins.top;
    float x = rect.X + kGridMargins.left;
    float rowHeight = 0;
    float lastRowHeight = 0;
    int k = 0;
    for (const auto& tile : m_tiles) {
      if (tile->attributes.category != heading->categoryId) continue;
      // k is the place in the row and returns to 0 on the tile that fills it: with three columns
      // it runs 1, 2, 0, 1. PlaceTile gets false for that last tile.
      k = (k + 1) % columns;
      PlaceTile(graphics, *tile, rect, k != 0, y, x, rowHeight);
      if (rowHeight != 0) lastRowHeight = rowHeight;
    }
    // Only a part-filled last row still has its height to add: five tiles in three columns end
    // with k = 2, six end with k = 0.
    if (k > 0) y += lastRowHeight;
    y += kGridMargins.bottom - kRowSpacing;
  }
  if (size) size->Height = y - rect.Y;
}

// Draws from back to front, the rubber band last so that it lies over the tiles. Everything but
// the background is skipped when it does not meet the rectangle being painted.
void CGalleryBrowseDisplay::Paint(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect) {
  if (!graphics) return;
  ZDSolidBrush background(m_resources ? m_resources->GetColour(EGalleryColour::kBackground) : 0xFFF0F0F0u);
  graphics->FillRectangleRect(&background, rect);
  if (GalleryRectsMeet(rect, HeaderArea())) DrawHeader(graphics, HeaderArea());
  for (const auto& heading : m_headings)
    if (heading->count > 0 && GalleryRectsMeet(rect, heading->rect)) DrawHeading(*heading, graphics, true);
  for (const auto& tile : m_tiles)
    if (IsExpanded(*tile) && GalleryRectsMeet(rect, tile->bounds)) DrawTile(*tile, graphics);
  if (m_bandActive && m_bandRect.Width > kBandMinimum && m_bandRect.Height > kBandMinimum &&
      GalleryRectsMeet(rect, m_bandRect))
    DrawSelectionBox(graphics, m_bandRect, true);
}

// Fills m_selection in heading order and leaves out collapsed headings, so that no hidden tile
// gets selected.
void CGalleryBrowseDisplay::SelectAll() {
  ClearSelection();
  for (const auto& heading : m_headings) {
    if (heading->collapsed) continue;
    for (const auto& tile : m_tiles) {
      if (tile->attributes.category != heading->categoryId) continue;
      tile->selected = true;
      m_selection.push_back(tile.get());
      RepaintTile(*tile);
    }
  }
}

// The smallest top edge wins. On a tie the first one found stays, by heading and then by order in
// m_selection, which need not be the leftmost. Null if nothing is selected or the whole selection
// lies under collapsed headings.
CGalleryDisplayTile* CGalleryBrowseDisplay::TopMostSelected() const {
  CGalleryDisplayTile* best = nullptr;
  for (const auto& heading : m_headings) {
    if (heading->collapsed) continue;
    for (CGalleryDisplayTile* tile : m_selection)
      if (tile->attributes.category == heading->categoryId && (!best || tile->bounds.Y < best->bounds.Y)) best = tile;
  }
  return best;
}

CGalleryDisplayTile* CGalleryBrowseDisplay::FirstTile() const {
  for (const auto& heading : m_headings) {
    if (heading->collapsed) continue;
    for (const auto& tile : m_tiles)
      if (tile->attributes.category == heading->categoryId) return tile.get();
  }
  return nullptr;
}

// The callback must not add or remove tiles, as the walk is iterating over m_tiles.
int CGalleryBrowseDisplay::ForEachTile(void* context, int (*callback)(CGalleryDisplayTile* tile, void* context,
                                                                      CGalleryObject* node)) {
  for (const auto& heading : m_headings)
    for (const auto& tile : m_tiles)
      if (tile->attributes.category == heading->categoryId)
        if (const int answer = callback(tile.get(), context, tile->node)) return answer;
  return 0;
}

// With several tiles selected the topmost one is renamed. On a null answer rect is left unwritten.
CGalleryObject* CGalleryBrowseDisplay::GetRenameTarget(Gdiplus::RectF* rect) {
  if (m_selection.empty()) return nullptr;
  CGalleryDisplayTile* tile = TopMostSelected();
  if (!tile) return nullptr;
  if (rect) *rect = LabelHitRect(*tile);
  return tile->node;
}

void CGalleryBrowseDisplay::OnLButtonDown(const Gdiplus::PointF& point, bool replace, bool dragging) {
  for (const auto& heading : m_headings) {
    // Layout skips empty headings, so their rectangles may be out of date; the count is tested
    // first to keep them from answering.
    if (heading->count > 0 && GalleryRectContains(WidgetRect(*heading), point)) {
      heading->collapsed = !heading->collapsed;
      if (m_host) m_host->UpdateLayout();
      break;
    }
  }
  CGalleryDisplayTile* tile = TileAtPoint(point, true);
  if (!tile) {
    if (replace) ClearSelection();
    if (dragging) {
      m_bandStart = point;
      // An empty band tells the first OnMouseMove that there is no earlier band to undo.
      m_bandRect = Gdiplus::RectF(0, 0, 0, 0);
      m_bandActive = true;
    }
    return;
  }
  // Renaming needs the tile to be the only one selected already, so a first press on a label
  // selects and a later one renames. With several selected, a press on a label goes on to the
  // tests below.
  if (tile->selected && GalleryRectContains(LabelHitRect(*tile), point) && m_selection.size() == 1) {
    if (m_host) m_host->BeginRename(tile->node, LabelHitRect(*tile));
  } else if (tile->selected && GalleryRectContains(MenuButtonRect(*tile), point)) {
    if (m_host) m_host->ShowContextMenu(point, tile->node);
  } else if (GalleryRectContains(tile->bounds, point)) {
    SelectTile(tile, replace, dragging);
  }
}

void CGalleryBrowseDisplay::OnMouseMove(const Gdiplus::PointF& point) {
  if (!m_bandActive) return;
  if (m_bandRect.Width > 0 && m_bandRect.Height > 0) {
    // The old band is undone before the new one is applied, so tiles that a shrinking band leaves
    // are dropped. Both areas are invalidated, which also clears the old outline.
    SelectInRect(m_bandRect, false);
    Invalidate(m_bandRect);
  }
  // The drag may go in any direction: from (50, 80) to (20, 100) the band starts at (20, 80) and
  // measures 30 by 20.
  const float left = std::min(m_bandStart.X, point.X);
  const float top = std::min(m_bandStart.Y, point.Y);
  m_bandRect =
      Gdiplus::RectF(left, top, std::max(m_bandStart.X, point.X) - left, std::max(m_bandStart.Y, point.Y) - top);
  if (m_bandRect.Width > 0 && m_bandRect.Height > 0) {
    SelectInRect(m_bandRect, true);
    Invalidate(m_bandRect);
  }
}

void CGalleryBrowseDisplay::OnLButtonUp(const Gdiplus::PointF& point) {
  if (!m_bandActive) return;
  // Must run while m_bandActive is still set, as OnMouseMove returns at once without it. The reset
  // afterwards leaves the selection as it is.
  OnMouseMove(point);
  m_bandActive = false;
  m_bandStart = Gdiplus::PointF(0, 0);
  m_bandRect = Gdiplus::RectF(0, 0, 0, 0);
}

void CGalleryBrowseDisplay::OnRButtonDown(const Gdiplus::PointF& point) {
  CGalleryDisplayTile* tile = TileAtPoint(point, false);
  // A tile that is already selected keeps the whole selection, so the menu can open over several
  // tiles.
  if (tile && !tile->selected) SelectTile(tile, true, false);
  if (m_host) m_host->ShowContextMenu(point, tile ? tile->node : nullptr);
}

void CGalleryBrowseDisplay::OnLButtonDblClk(const Gdiplus::PointF& point) {
  CGalleryDisplayTile* tile = TileAtPoint(point, false);
  if (!tile || !m_host) return;
  // The type check is what makes the cast to CGalleryItem valid; every other node is opened
  // instead.
  if (CGalleryObject::GetType(tile->node) == kGalleryItemNode) {
    if (!tile->selected) SelectTile(tile, true, false);
    m_host->InsertItem(static_cast<CGalleryItem*>(tile->node));
  } else {
    m_host->OpenNode(tile->node);
  }
}

// Repeated typing moves on from the selected tile if it matches. With Apple, Ant and Bear and Ant
// selected, "a" starts at index 2 and finds nothing; with restart it begins at 0 and finds Apple.
CGalleryDisplayTile* CGalleryBrowseDisplay::FindInHeading(size_t heading, char16_t character, bool restart) const {
  const CGalleryCategoryHeading& h = *m_headings[heading];
  if (h.collapsed || h.count == 0) return nullptr;
  size_t start = 0;
  if (!restart && m_selection.size() == 1) {
    CGalleryDisplayTile* current = m_selection.front();
    if (current->attributes.category == h.categoryId && TileMatches(*current, character)) {
      for (size_t i = 0; i < m_tiles.size(); ++i)
        if (m_tiles[i].get() == current) start = i + 1;
    }
  }
  for (size_t i = start; i < m_tiles.size(); ++i)
    if (m_tiles[i]->attributes.category == h.categoryId && TileMatches(*m_tiles[i], character)) return m_tiles[i].get();
  return nullptr;
}

HRESULT CGalleryBrowseDisplay::SelectByChar(char16_t character) {
  size_t start = 0;
  int current = -1;
  if (m_selection.size() == 1) {
    for (size_t i = 0; i < m_headings.size(); ++i)
      if (m_headings[i]->categoryId == m_selection.front()->attributes.category) current = static_cast<int>(i);
    if (current >= 0 && !m_headings[current]->collapsed) start = static_cast<size_t>(current);
  }
  CGalleryDisplayTile* match = nullptr;
  for (int round = 0; round < kTypeAheadRounds && !match; ++round)
    match = FindInHeading((start + round) % m_headings.size(), character, false);
  // The rounds began after the selected tile, so this last pass covers the matches up to and
  // including it. A sole match is thus selected again and counts as success.
  if (!match && current >= 0) match = FindInHeading(static_cast<size_t>(current), character, true);
  if (!match) return E_FAIL;
  SelectTile(match, true, false);
  return S_OK;
}

// Tests p itself and then nine further points, reaching 300 units in all, so a move can cross a
// heading or the gap of a short row.
CGalleryDisplayTile* CGalleryBrowseDisplay::NearestTile(Gdiplus::PointF p, float dx, float dy) const {
  for (int i = 0; i < kNearestTries; ++i) {
    if (CGalleryDisplayTile* tile = TileAtPoint(p, false)) return tile;
    p.X += dx;
    p.Y += dy;
  }
  return nullptr;
}

// Success means one of two things: a tile was selected and position is -1, or position holds the
// scroll target and the selection is unchanged. Without a usable selection the first visible tile
// is selected, except for End, which goes on to look for the last one.
HRESULT CGalleryBrowseDisplay::MoveSelection(int code, const Gdiplus::RectF& view, float contentHeight, int* position) {
  if (position) *position = -1;
  CGalleryDisplayTile* r = m_selection.size() == 1 ? m_selection.front() : TopMostSelected();
  if (!r) {
    r = FirstTile();
    if (!r) return E_FAIL;
    if (code != kGalleryNavEnd) {
      SelectTile(r, true, false);
      return S_OK;
    }
  }
  const float page = view.Height;
  Gdiplus::PointF p = Centre(r->bounds);
  CGalleryDisplayTile* d = nullptr;
  switch (code) {
    case kGalleryNavLeft:
      // Steps from centre to centre without wrapping: past the row's edge no tile is found, and
      // the second switch answers E_FAIL.
      p.X -= kColumnSpacing + r->bounds.Width;
      d = TileAtPoint(p, false);
      break;
    case kGalleryNavRight:
      p.X += kColumnSpacing + r->bounds.Width;
      d = TileAtPoint(p, false);
      break;
    case kGalleryNavUp:
      p.Y -= kRowSpacing + r->bounds.Height;
      d = NearestTile(p, 0, -kNearestStep);
      break;
    case kGalleryNavDown:
      p.Y += kRowSpacing + r->bounds.Height;
      d = NearestTile(p, 0, kNearestStep);
      break;
    case kGalleryNavPageUp:
      // Moves a page less one tile: with a page of 600 and a tile of 150, the centre moves by 450.
      p.Y -= page - r->bounds.Height;
      d = NearestTile(p, 0, -kNearestStep);
      break;
    case kGalleryNavPageDown:
      p.Y += page - r->bounds.Height;
      d = NearestTile(p, 0, kNearestStep);
      break;
    case kGalleryNavHome:
      p = Gdiplus::PointF(kGridMargins.left + kCellWidth / 2,
                          kHeadingMargins.top + kGridMargins.top + m_headerHeight + kHeadingHeight + kRowSpacing);
      d = TileAtPoint(p, false);
      break;
    case kGalleryNavEnd:
      // Aims at the right end of the last row and probes leftwards, since that row may be only
      // partly filled.
      p = Gdiplus::PointF(m_width - kGridMargins.right - kCellWidth / 2,
                          contentHeight - kGridMargins.bottom - kCellWidth / 2);
      d = NearestTile(p, -kNearestStep, 0);
      break;
    default: return E_FAIL;
  }
  if (d && d != r) {
    SelectTile(d, true, false);
    return S_OK;
  }
  // No new tile: the keys that move up or down scroll to the page's end instead.
  const bool atTop = view.Y <= 0;
  const bool atBottom = view.Y >= contentHeight - page;
  const int bottom = static_cast<int>(contentHeight - page);
  int target = 0;
  // With content of 1000 and a page of 600, bottom is 400: Down scrolls there from 250 but fails
  // at 400. Home and End give their target wherever the view stands.
  switch (code) {
    case kGalleryNavUp:
    case kGalleryNavPageUp:
      if (atTop) return E_FAIL;
      target = 0;
      break;
    case kGalleryNavHome: target = 0; break;
    case kGalleryNavDown:
    case kGalleryNavPageDown:
      if (atBottom) return E_FAIL;
      target = bottom;
      break;
    case kGalleryNavEnd: target = bottom; break;
    default: return E_FAIL;
  }
  if (position) *position = target;
  return S_OK;
}

// Answers -1 when no scrolling is needed. For a view at 0 with a page of 600, content of 2000 and
// a tile at 700 that is 150 high, f is 854 and the answer 254; with alignTop it is 696. alignTop
// does not move a tile that is already in full view.
int CGalleryBrowseDisplay::ScrollToSelection(const Gdiplus::RectF& view, float contentHeight, bool alignTop) {
  if (m_selection.empty()) return -1;
  CGalleryDisplayTile* t = TopMostSelected();
  if (!t || !t->selected) return -1;
  const float page = view.Height;
  const float e = t->bounds.Y - kScrollSlack;
  float answer = -1;
  if (e < view.Y) {
    answer = std::max(0.0f, e);
  } else if (const float f = t->bounds.Y + t->bounds.Height + kScrollSlack; view.Y + page < f) {
    answer = std::min(contentHeight - page, f - page);
  }
  if (alignTop && answer != -1) answer = std::max(0.0f, e);
  return static_cast<int>(std::trunc(answer));
}
