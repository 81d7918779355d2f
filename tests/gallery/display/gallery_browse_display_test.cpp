// The browse page: the grid's columns and category ends, collapsed headings, the mouse's
// selection and renaming, the type-ahead and the navigation keys.
#include "gallery/display/gallery_browse_display.h"

#include <gtest/gtest.h>

#include "gallery_display_fixture.h"

namespace {

// Runs a browse page without a real window: Browse builds a tree of items, hands them to a display
// with a recording host and lays it out on a recording graphics context. The tests then send
// clicks, characters and navigation keys straight to the display and read back tile bounds, the
// selection and the host's calls. Collapsing a category just asks the host for a new layout, so
// that test calls Relayout before it reads the new bounds. m_size keeps the last layout's size,
// whose height the key and scroll tests pass on as the page height.
class GalleryBrowseDisplayTest : public GalleryDisplayTest {
 protected:
  // n items with the given titles (all in category 3).
  std::unique_ptr<CGalleryBrowseDisplay> Browse(std::initializer_list<const char16_t*> titles, float width = 230) {
    BuildTree();
    // Ids run i0, i1 and so on, so two tiles may share a title; a null title leaves its item
    // untitled.
    int i = 0;
    for (const char16_t* title : titles)
      TitledItem(m_top, (u"i" + QString::number(i++).toStdU16String()).c_str(), title);
    auto display = std::make_unique<CGalleryBrowseDisplay>(QStringLiteral("Top"), nullptr, m_resources.get());
    display->SetHostWnd(&m_host);
    display->SetContent(nullptr, m_top->items);
    Relayout(*display, width);
    return display;
  }
  // m_size is cleared first so that no size of an earlier layout can stay behind.
  void Relayout(CGalleryBrowseDisplay& display, float width) {
    m_size = {};
    display.Layout(&m_graphics, {0, 0, width, 600}, &m_size);
  }
  // The reference points into a tile the display owns, so the display must outlive it.
  const CGalleryDisplayTile& Tile(const CGalleryBrowseDisplay& display, size_t i) { return *display.GetTiles()[i]; }
  CRecordingGraphicsContext m_graphics{300, 600};
  Gdiplus::SizeF m_size;
};

// A further column needs 107 more (208 + 107 = 315), the same step as between the tiles at X 5 and
// 112 in the next test.
TEST(GalleryBrowseColumnsTest, ColumnsFollowTheAvailableWidth) {
  EXPECT_EQ(CGalleryBrowseDisplay::ColumnCount(207 + 10), 1);
  EXPECT_EQ(CGalleryBrowseDisplay::ColumnCount(208 + 10), 2);
  EXPECT_EQ(CGalleryBrowseDisplay::ColumnCount(315 + 10), 3);
}

// A width of 230 gives two columns, so three tiles leave the second row half full and four tiles
// fill it. The space below the last row depends on that: 2 after a lone tile, 7 after a full row.
TEST_F(GalleryBrowseDisplayTest, CategoryEndsBelowItsLastRow) {
  auto three = Browse({nullptr, nullptr, nullptr});  // untitled tiles: 84 high
  const float header = three->GetHeaderHeight();
  const auto& heading = *three->GetHeadings()[2];  // "Interactive and Multimedia"
  EXPECT_EQ(heading.count, 3);
  EXPECT_EQ(heading.rect.Y, header + 1);
  EXPECT_EQ(Tile(*three, 0).bounds.X, 5);
  // 1 + 26 + 7 is the 34 used again for the third tile, whose row lies one tile (84) and a gap of
  // 5 further down.
  EXPECT_EQ(Tile(*three, 0).bounds.Y, header + 1 + 26 + 7);
  EXPECT_EQ(Tile(*three, 1).bounds.X, 112);
  EXPECT_EQ(Tile(*three, 2).bounds.Y, header + 34 + 84 + 5);
  // The lone third tile's row: the category ends 2 below it.
  EXPECT_EQ(m_size.Height, Tile(*three, 2).bounds.Y + 84 + 2);

  // The second Browse builds its tree in the same test, so the first one is cleared by hand. The
  // framework calls TearDown again when the test ends, so it has to bear a second call; SetUp is
  // not repeated and m_resources stays in use.
  ResetGalleryModelForTests();
  TearDown();
  auto four = Browse({nullptr, nullptr, nullptr, nullptr});
  EXPECT_EQ(m_size.Height, Tile(*four, 3).bounds.Y + 84 + 7);
}

TEST_F(GalleryBrowseDisplayTest, CollapsedCategoryKeepsItsHeadingAndHidesItsTiles) {
  auto display = Browse({u"a", u"b"});
  // The widget that collapses a category is 11 x 11 and starts 9 below the heading's top; the
  // click goes to its middle.
  const Gdiplus::RectF widget(3, display->GetHeadings()[2]->rect.Y + 9, 11, 11);
  display->OnLButtonDown({widget.X + 5, widget.Y + 5}, true, false);
  EXPECT_EQ(m_host.calls.back(), "UpdateLayout");
  Relayout(*display, 230);
  EXPECT_TRUE(display->GetHeadings()[2]->collapsed);
  // The heading counts the category's items, not the tiles on show.
  EXPECT_EQ(display->GetHeadings()[2]->count, 2);
  EXPECT_EQ(Tile(*display, 0).bounds.X, -1000);
  EXPECT_EQ(Tile(*display, 1).bounds.Y, -1000);
  EXPECT_EQ(display->TileAtPoint({-950, -950}, false), &Tile(*display, 0));  // still there, never on the page
  // Hidden tiles remain in the display's list, so SelectAll has to pass over them.
  display->SelectAll();
  EXPECT_TRUE(display->GetSelectedTiles().empty());
}

TEST_F(GalleryBrowseDisplayTest, MouseSelectsRenamesAndOpensMenus) {
  auto display = Browse({u"a", u"b"});
  const auto& a = Tile(*display, 0);
  const auto& b = Tile(*display, 1);
  const Gdiplus::PointF inA(a.bounds.X + 50, a.bounds.Y + 40);
  // A press on the label renames just when its tile is already the sole selection, which is why
  // the press on inA comes first.
  const Gdiplus::PointF onLabelA(a.bounds.X + 50, a.label.Y + 2);
  display->OnLButtonDown(inA, true, false);
  EXPECT_TRUE(a.selected);
  display->OnLButtonDown(onLabelA, true, false);  // the label of the only selected tile
  EXPECT_EQ(m_host.calls.back(), "BeginRename");
  display->OnLButtonDown({b.bounds.X + 50, b.bounds.Y + 40}, false, false);  // Ctrl: two selected
  m_host.calls.clear();
  display->OnLButtonDown(onLabelA, true, false);  // now it only changes the selection
  // The whole list is compared, so a BeginRename beside the notification would fail here too.
  EXPECT_EQ(m_host.calls, std::vector<std::string>{"OnSelectionChanged"});
  EXPECT_EQ(display->GetSelectedTiles(), std::vector<CGalleryDisplayTile*>{display->GetTiles()[0].get()});
  const Gdiplus::RectF menu = CGalleryDisplay::MenuButtonRect(a);
  display->OnLButtonDown({menu.X + 9, menu.Y + 1}, true, false);
  EXPECT_EQ(m_host.calls.back(), "ShowContextMenu(node)");
  display->OnRButtonDown({200, 590});
  EXPECT_EQ(m_host.calls.back(), "ShowContextMenu(page)");
  display->OnLButtonDblClk(inA);
  EXPECT_EQ(m_host.calls.back(), "InsertItem");

  // A band from the empty page over both tiles selects them without a notification.
  display->OnLButtonDown({2, a.bounds.Y - 3}, true, true);
  EXPECT_TRUE(display->IsCapturing());
  m_host.calls.clear();
  // No mouse move is sent: the release point alone sets the band's far corner. It ends 20 inside
  // b, so touching a tile is enough to select it.
  display->OnLButtonUp({b.bounds.X + 20, b.bounds.Y + 20});
  EXPECT_FALSE(display->IsCapturing());
  EXPECT_EQ(display->GetSelectedTiles().size(), 2u);
  EXPECT_TRUE(m_host.calls.empty());
}

// The search starts after the selected tile and ignores case, so the selection goes 0, 2, 3 and
// back to 0, passing over "dog".
TEST_F(GalleryBrowseDisplayTest, TypeAheadFindsTheNextMatchingTitle) {
  auto display = Browse({u"cat", u"dog", u"Cow", u"cow"});
  EXPECT_EQ(display->SelectByChar(u'c'), S_OK);
  EXPECT_EQ(display->GetSelectedTiles().front(), &Tile(*display, 0));
  EXPECT_EQ(display->SelectByChar(u'C'), S_OK);
  EXPECT_EQ(display->GetSelectedTiles().front(), &Tile(*display, 2));
  display->SelectByChar(u'c');
  display->SelectByChar(u'c');  // wraps around
  EXPECT_EQ(display->GetSelectedTiles().front(), &Tile(*display, 0));
  EXPECT_EQ(display->SelectByChar(u'z'), E_FAIL);
}

// Five tiles in two columns make the rows 0 1, 2 3 and 4, and the keys walk 0, 1, 3, 2, 0. When no
// tile lies in the key's direction the view scrolls instead, and E_FAIL means that neither was
// possible.
TEST_F(GalleryBrowseDisplayTest, KeysMoveTheSelectionOrScroll) {
  auto display = Browse({u"a", u"b", u"c", u"d", u"e"});
  const Gdiplus::RectF view(0, 0, 0, 200);
  int position = 0;
  EXPECT_EQ(display->MoveSelection(kGalleryNavHome, view, m_size.Height, &position), S_OK);  // no selection: the first
  EXPECT_EQ(display->GetSelectedTiles().front(), &Tile(*display, 0));
  EXPECT_EQ(display->MoveSelection(kGalleryNavRight, view, m_size.Height, &position), S_OK);
  EXPECT_EQ(display->GetSelectedTiles().front(), &Tile(*display, 1));
  EXPECT_EQ(display->MoveSelection(kGalleryNavDown, view, m_size.Height, &position), S_OK);
  EXPECT_EQ(display->GetSelectedTiles().front(), &Tile(*display, 3));
  EXPECT_EQ(display->MoveSelection(kGalleryNavLeft, view, m_size.Height, &position), S_OK);
  EXPECT_EQ(display->GetSelectedTiles().front(), &Tile(*display, 2));
  EXPECT_EQ(display->MoveSelection(kGalleryNavUp, view, m_size.Height, &position), S_OK);
  EXPECT_EQ(display->GetSelectedTiles().front(), &Tile(*display, 0));
  // The first row: nothing above, and the view is at the top already.
  EXPECT_EQ(display->MoveSelection(kGalleryNavUp, view, m_size.Height, &position), E_FAIL);
  EXPECT_EQ(display->MoveSelection(kGalleryNavUp, {0, 50, 0, 200}, m_size.Height, &position), S_OK);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(display->MoveSelection(kGalleryNavCtrlHome, view, m_size.Height, &position), E_FAIL);

  display->ClearSelection();
  EXPECT_EQ(display->MoveSelection(kGalleryNavEnd, view, m_size.Height, &position), S_OK);  // towards the last
  EXPECT_EQ(display->GetSelectedTiles().front(), &Tile(*display, 4));

  // Scrolling to a tile below the view brings its bottom in, with 4 pixels to spare.
  const auto& last = Tile(*display, 4);
  // Tile 4 is alone in its row, so the page ends 2 below it, less than the 4 to spare; the result
  // is therefore held at the page height minus the view's 100.
  EXPECT_EQ(display->ScrollToSelection({0, 0, 0, 100}, m_size.Height, false),
            static_cast<int>(std::min(m_size.Height - 100, last.bounds.Y + last.bounds.Height + 4 - 100)));
  // With the last argument true the tile's top is placed 4 below the view's top.
  EXPECT_EQ(display->ScrollToSelection({0, 0, 0, 100}, m_size.Height, true), static_cast<int>(last.bounds.Y - 4));
  // A view of 1000 shows the tile already, and -1 says there is nothing to scroll.
  EXPECT_EQ(display->ScrollToSelection({0, 0, 0, 1000}, m_size.Height, false), -1);
}

}  // namespace
