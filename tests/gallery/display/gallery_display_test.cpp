// The display base: header and tile layout, selection with its notifications, hit testing,
// node updates, the folder picture's candidates and right-to-left mirroring.
#include "gallery/display/gallery_display.h"

#include <gtest/gtest.h>

#include "gallery/display/gallery_geometry.h"
#include "gallery_display_fixture.h"

namespace {

using namespace gallery_layout;

// The base with a painting that draws every tile.
class CTileDisplay : public CGalleryDisplay {
 public:
  using CGalleryDisplay::CGalleryDisplay;
  using CGalleryDisplay::DrawTile;
  using CGalleryDisplay::LayoutTile;
  using CGalleryDisplay::SelectTile;
  // The rectangle to repaint is ignored, so tiles outside it are drawn too, in the order of
  // m_tiles, and no header is drawn.
  void Paint(ZDGraphicsContext* graphics, const Gdiplus::RectF&) override {
    for (const auto& tile : m_tiles) DrawTile(*tile, graphics);
  }
  // Writes the base's field directly, so the subtitle takes up room only from the next Layout on.
  // Tests that call SetContent get the item count there instead.
  void SetSubtitle(const QString& text) { m_subtitle = text; }
};

// Adds to the shared fixture a display whose tile steps can be called one by one. A test can place
// a tile with LayoutTile at a position it picks and then check exact numbers, without running a
// whole page layout first.
class GalleryDisplayBaseTest : public GalleryDisplayTest {
 protected:
  // The display gets plain pointers to the fixture's resources and host, so it must not outlive
  // the test. Connecting the host here means that notifications and repaints land in m_host from
  // the first call on.
  std::unique_ptr<CTileDisplay> Make(const QString& title) {
    auto display =
        std::make_unique<CTileDisplay>(title, m_resources->GetImage(EGalleryImage::kLargeFolder), m_resources.get());
    display->SetHostWnd(&m_host);
    return display;
  }
  CRecordingGraphicsContext m_graphics{400, 400};
};

TEST_F(GalleryDisplayBaseTest, HeaderLayout) {
  auto display = Make(QStringLiteral("Animals"));
  Gdiplus::SizeF size;
  // The page is 300 wide, so the icon, 48 wide and 3 from the right edge, starts at 249. The title
  // is short enough that the 48 of the icon sets the header height: 48 + 6 = 54.
  display->Layout(&m_graphics, {0, 0, 300, 400}, &size);
  EXPECT_EQ(size.Width, 300);
  EXPECT_EQ(display->GetHeaderHeight(), 54);  // max(48, title) + 6
  EXPECT_EQ(display->GetTitleRect().X, 5);
  EXPECT_EQ(display->GetTitleRect().Y, 3);
  EXPECT_EQ(display->GetSubtitleRect().Width, 0);  // an empty subtitle takes no room
  EXPECT_EQ(display->GetSubtitleRect().Height, 0);
  EXPECT_EQ(display->GetIconRect().X, 300 - 3 - 48);

  // A title wider than the text space: the full space and two lines.
  auto wide = Make(QString(80, QChar(u'W')));
  wide->SetSubtitle(QStringLiteral("3 items"));
  wide->Layout(&m_graphics, {0, 0, 300, 400}, &size);
  const float line = wide->LineHeight(&m_graphics);
  // The text space is what the icon and the margins leave: 300 - 8 - 48 - 5 = 239. Eighty wide
  // letters exceed it, so the title wraps, and the subtitle starts exactly where the second line
  // ends.
  EXPECT_EQ(wide->GetTitleRect().Width, 300 - 8 - 48 - 5);
  EXPECT_GT(wide->GetTitleRect().Height, 1.5f * line);
  EXPECT_EQ(wide->GetSubtitleRect().Y, wide->GetTitleRect().Y + wide->GetTitleRect().Height);
  EXPECT_GE(wide->GetHeaderHeight(), 54);

  // Right to left: the icon 3 from the left, the texts 5 from the right.
  display->SetRightToLeft(true);
  // The rectangles are read only after a new Layout with the changed direction. The title's right
  // edge is then 300 - 5 = 295.
  display->Layout(&m_graphics, {0, 0, 300, 400}, &size);
  EXPECT_EQ(display->GetIconRect().X, 3);
  EXPECT_FLOAT_EQ(display->GetTitleRect().X + display->GetTitleRect().Width, 295);
}

TEST_F(GalleryDisplayBaseTest, TileHeightFollowsItsLabel) {
  BuildTree();
  CGalleryItem* untitled = TitledItem(m_top, u"a", nullptr);
  CGalleryItem* titled = TitledItem(m_top, u"b", u"Cat");
  CGalleryItem* longTitle = TitledItem(m_top, u"c", u"A very long title that cannot fit one line");
  auto display = Make(QStringLiteral("T"));
  display->SetContent(nullptr, m_top->items);
  EXPECT_EQ(display->GetSubtitle(), "3 items");
  const auto& tiles = display->GetTiles();
  // The three tiles are placed on the same spot, which does no harm because only their own sizes
  // and label offsets are compared.
  for (const auto& tile : tiles) display->LayoutTile(&m_graphics, *tile, 10, 20);
  const float line = display->LineHeight(&m_graphics);
  // A tile without a title stays at the bare height of 84. A title adds its label and 3 below it.
  // The label starts right under those 84, at 20 + 84 = 104, and is inset by 3 on both sides: x is
  // 10 + 3 = 13 and the width 100 - 6 = 94.
  EXPECT_EQ(tiles[0]->bounds.Height, 84);
  EXPECT_EQ(tiles[0]->bounds.Width, 100);
  EXPECT_FLOAT_EQ(tiles[1]->bounds.Height, 84 + tiles[1]->label.Height + 3);
  EXPECT_EQ(tiles[1]->label.X, 13);
  EXPECT_EQ(tiles[1]->label.Y, 104);
  EXPECT_EQ(tiles[1]->label.Width, 94);
  // A title that is too long gets exactly two lines, however much text is left over.
  EXPECT_FLOAT_EQ(tiles[2]->label.Height, 2 * tiles[1]->label.Height);
  EXPECT_NEAR(tiles[1]->label.Height, line, 1.0f);
  // Items without a category in their format are interactive; a folder is a related folder.
  EXPECT_EQ(tiles[0]->attributes.category, 3);
  (void)untitled, (void)titled, (void)longTitle;

  // The second SetContent replaces the three items with the one subfolder of the tree, which also
  // checks the singular form of the subtitle.
  CGalleryFolderList* folders = m_top->subfolders;
  display->SetContent(folders, nullptr);
  EXPECT_EQ(display->GetSubtitle(), "1 item");
  EXPECT_EQ(display->GetTiles()[0]->attributes.category, 1);
}

TEST_F(GalleryDisplayBaseTest, SelectionNotifiesAndKeepsADraggedSelection) {
  BuildTree();
  for (const char16_t* id : {u"a", u"b", u"c"}) TitledItem(m_top, id, id);
  auto display = Make(QStringLiteral("T"));
  display->SetContent(nullptr, m_top->items);
  const auto& tiles = display->GetTiles();
  // The step of 107 puts the left edges at 5, 112 and 219, which leaves 7 between tiles that are
  // 100 wide.
  for (size_t i = 0; i < tiles.size(); ++i) display->LayoutTile(&m_graphics, *tiles[i], 5 + 107.0f * i, 60);
  CGalleryDisplayTile* a = tiles[0].get();
  CGalleryDisplayTile* b = tiles[1].get();

  // The second argument says whether the tile replaces the selection, as a plain click does, or is
  // toggled within it. The third marks the start of a drag, which must not take a selected tile
  // out, or the other tiles would be left out of the drag.
  display->SelectTile(a, true, false);
  display->SelectTile(b, false, false);  // Ctrl adds
  EXPECT_EQ(display->GetSelectedTiles(), (std::vector<CGalleryDisplayTile*>{a, b}));
  EXPECT_EQ(m_host.calls, (std::vector<std::string>{"OnSelectionChanged", "OnSelectionChanged"}));
  // The repaint covers the tile and 5 pixels around it.
  EXPECT_EQ(m_host.invalidated.back().X, b->bounds.X - 5);
  // With b at 112 the repaint starts at 107 and is 110 wide.
  EXPECT_EQ(m_host.invalidated.back().Width, b->bounds.Width + 10);

  display->SelectTile(a, true, true);  // dragging a selected tile keeps the selection
  EXPECT_EQ(display->GetSelectedTiles().size(), 2u);
  display->SelectTile(a, false, true);  // Ctrl-drag from a selected tile keeps it too
  EXPECT_TRUE(a->selected);
  display->SelectTile(a, false, false);  // Ctrl-click deselects
  EXPECT_FALSE(a->selected);
  EXPECT_EQ(display->GetSelectedTiles(), std::vector<CGalleryDisplayTile*>{b});

  // The earlier clicks were recorded, so the list is emptied first; what it holds afterwards can
  // only come from the two calls below.
  m_host.calls.clear();
  display->SelectAll();
  display->ClearSelection();
  EXPECT_TRUE(m_host.calls.empty());  // neither notifies
  EXPECT_TRUE(display->GetSelectedTiles().empty());

  // The selection is restored by node, not by tile, and GetSelection returns the number of nodes
  // it put into the list.
  CGalleryNodeList restore{a->node, tiles[2]->node};
  EXPECT_EQ(display->SelectNodes(restore), S_OK);
  CGalleryNodeList selected;
  EXPECT_EQ(display->GetSelection(selected), 2);
  EXPECT_EQ(selected, restore);
  // The folder m_top is the parent of the shown items and has no tile of its own, so nothing can
  // be selected for it.
  EXPECT_EQ(display->SelectNodes({m_top}), E_FAIL);
}

TEST_F(GalleryDisplayBaseTest, HitTestsTilesAndMenuButtons) {
  BuildTree();
  TitledItem(m_top, u"a", u"a");
  auto display = Make(QStringLiteral("T"));
  display->SetContent(nullptr, m_top->items);
  CGalleryDisplayTile* tile = display->GetTiles()[0].get();
  // The tile covers x from 5 to 105 and starts at y 60. Its menu button is 16 wide, ends at the
  // tile's right edge and starts 2 above the tile, so the point (104, 58) lies on the button but
  // outside the tile.
  display->LayoutTile(&m_graphics, *tile, 5, 60);
  EXPECT_EQ(display->TileAtPoint({50, 100}, false), tile);
  EXPECT_EQ(display->TileAtPoint({104, 58}, false), nullptr);  // above the tile: its menu button
  EXPECT_EQ(display->TileAtPoint({104, 58}, true), tile);
  EXPECT_EQ(display->NodeAtPoint({50, 100}), tile->node);
  const Gdiplus::RectF menu = CGalleryDisplay::MenuButtonRect(*tile);
  EXPECT_EQ(menu.X, 5 + 100 - 16);
  EXPECT_EQ(menu.Y, 58);
  EXPECT_EQ(CGalleryDisplay::LabelHitRect(*tile).Y, tile->label.Y - 2);
  EXPECT_EQ(CGalleryDisplay::LabelHitRect(*tile).Height, 36);

  CGalleryNodeList nodes;
  EXPECT_EQ(display->CollectNodes(nodes, true), 1);
  EXPECT_EQ(display->UpdateNode(&m_graphics, m_top).Width, 0);  // not shown: nothing changes
  tile->node->metadata->GetTitle()->SetText(u"en", u"A title long enough to need a second line here");
  // The title is changed first and UpdateNode is called after it. The rectangle returned has the
  // tile's top and the height the tile has after the call; for a node without a tile its width is
  // 0.
  const Gdiplus::RectF old = display->UpdateNode(&m_graphics, tile->node);
  EXPECT_EQ(old.Y, 60);
  EXPECT_FLOAT_EQ(old.Height, tile->bounds.Height);
}

TEST_F(GalleryDisplayBaseTest, FolderPictureShowsItsChosenItems) {
  BuildTree();
  for (int n : {3, 5}) {
    // The item names carry the folder's count and an index, such as 3-0 or 5-4, so they stay
    // distinct across both folders.
    CGalleryFolder* folder = AddFolder(m_top, n == 3 ? u"f3" : u"f5");
    for (int i = 0; i < n; ++i)
      TitledItem(folder, (QString::number(n) + "-" + QString::number(i)).toStdU16String().c_str(), u"x");
  }
  auto display = Make(QStringLiteral("T"));
  display->SetContent(m_top->subfolders, nullptr);
  const auto& tiles = display->GetTiles();
  ASSERT_EQ(tiles.size(), 3u);                          // sub, f3, f5
  const std::vector<size_t> expectedSlots = {0, 3, 4};  // sub has none; f3: 0, 2, 0; f5: 0, 4, 1, 2
  for (size_t t = 0; t < tiles.size(); ++t) {
    display->LayoutTile(&m_graphics, *tiles[t], 5, 60);
    // The recording is emptied before each tile, or the pictures of the previous folder would be
    // counted again.
    m_graphics.Clear();
    display->DrawTile(*tiles[t], &m_graphics);
    size_t drawn = 0;
    // Counts drawing calls, not different items: f3 shows its item 0 twice and still counts 3. The
    // size of the image and the size it is drawn at together tell these small pictures from other
    // images in the tile.
    for (const std::string& call : m_graphics.Calls())
      if (call.find("image(68x68)") != std::string::npos && call.find(",26,25)") != std::string::npos) ++drawn;
    EXPECT_EQ(drawn, expectedSlots[t]) << t;
  }
}

TEST_F(GalleryDisplayBaseTest, MirroringTwiceRestoresTheImages) {
  // This bitmap belongs to the shared resources and is flipped in place, so a display that left it
  // mirrored would hand it on that way to the next one.
  ZDBitmap* expand = m_resources->GetImage(EGalleryImage::kExpandWidget);
  Gdiplus::ARGB before = 0;
  expand->GetPixel(3, 6, &before);
  {
    auto display = Make(QStringLiteral("T"));
    display->SetRightToLeft(true);
    Gdiplus::ARGB mirrored = 0;
    // The image is 13 wide, so column 3 moves to 13 - 1 - 3 = 9.
    expand->GetPixel(13 - 1 - 3, 6, &mirrored);
    EXPECT_EQ(mirrored, before);
    display->SetRightToLeft(true);  // unchanged: nothing happens
    display->SetRightToLeft(false);
    // The flips add up to four: on, off, on, and back on destruction. If the repeated true flipped
    // as well, or the destructor did not, the number would be odd and the last comparison would
    // see the mirrored picture.
    display->SetRightToLeft(true);
  }  // destroyed while on: mirrored back
  Gdiplus::ARGB after = 0;
  expand->GetPixel(3, 6, &after);
  EXPECT_EQ(after, before);
}

}  // namespace
