// The text block and the message pages: the convert link below a full-width body, the
// unsuccessful search's suggestions and See Also links, the online search address, the
// not-connected page, and every page's pixels against its stored picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QUrlQuery>
#include <functional>

#include "gallery/display/gallery_browse_display.h"
#include "gallery/display/gallery_convert_display.h"
#include "gallery/display/gallery_text_block.h"
#include "gallery/display/gallery_unsuccessful_online_display.h"
#include "gallery/display/gallery_unsuccessful_search_display.h"
#include "gallery/display/gallery_wait_display.h"
#include "gallery_display_fixture.h"
#include "gallery_reference_picture.h"

namespace {

using MessageDisplaysTest = GalleryDisplayTest;

// The first layout has room to spare and gives the natural width and height of one line, which the
// later checks build on, so no font measurements are written into the test.
TEST_F(MessageDisplaysTest, TextBlockLayoutAndHits) {
  CRecordingGraphicsContext graphics(300, 100);
  ZDFont* font = m_resources->GetFont(EGalleryFont::kUnderline);
  CGalleryTextBlock plain(QStringLiteral("Convert now"), QStringLiteral("cmd:convert"), nullptr, font, 0xFF0E468Du);
  Gdiplus::RectF bounds;
  plain.Layout(&graphics, {10, 20}, 280, false, &bounds);
  EXPECT_EQ(bounds.X, 10);
  EXPECT_EQ(bounds.Y, 20);
  const float width = bounds.Width;
  const float height = bounds.Height;
  EXPECT_GT(width, 0);
  // Half the natural width forces a wrap. The block then takes the full width it was offered, not
  // that of its longer line.
  plain.Layout(&graphics, {10, 20}, width / 2, false, &bounds);  // too wide: two lines
  EXPECT_EQ(bounds.Width, width / 2);
  EXPECT_EQ(bounds.Height, 2 * height);
  // With right alignment the origin is the right edge of the block, so the text grows to the left
  // from 290.
  plain.Layout(&graphics, {290, 20}, 280, true, &bounds);  // right-aligned: ends at the origin
  EXPECT_FLOAT_EQ(bounds.X + bounds.Width, 290);

  ZDBitmap* icon = m_resources->GetImage(EGalleryImage::kSeeAlso);
  CGalleryTextBlock withIcon(QStringLiteral("Tips"), QStringLiteral("/h.htm"), icon, font, 0xFF0E468Du);
  withIcon.Layout(&graphics, {0, 0}, 280, false, &bounds);
  // Only the text reacts to the mouse. The icon takes the first 19 units including its gap, so x =
  // 5 misses and x = 22 hits.
  EXPECT_FALSE(withIcon.HitTest({5, 5}));  // on the icon
  EXPECT_TRUE(withIcon.HitTest({22, 5}));
  CGalleryTextBlock empty(QString(), QString(), icon, font, 0xFF0E468Du);
  // Without text the icon and its gap still keep their room, 19 by 16.
  empty.Layout(&graphics, {0, 0}, 280, false, &bounds);
  EXPECT_EQ(bounds.Width, 19);
  EXPECT_EQ(bounds.Height, 16);
}

// A narrow page is the hard case for the link: the body wraps and grows, and the link has to
// follow its bottom edge instead of keeping a fixed place.
TEST_F(MessageDisplaysTest, ConvertLinkStaysBelowTheBodyInsideThePage) {
  CGalleryConvertDisplay display(QStringLiteral("Earlier Pagora Content"), nullptr, m_resources.get());
  display.SetHostWnd(&m_host);
  CRecordingGraphicsContext graphics(200, 300);
  Gdiplus::SizeF size;
  // The body starts at 11 and is 200 - 16 = 184 wide, so it ends at 195. The link starts 7 below
  // it, and another 11 below the link complete the page height.
  display.Layout(&graphics, {0, 0, 200, 300}, &size);  // narrow: the body fills the width
  const Gdiplus::RectF& body = display.GetBodyRect();
  const Gdiplus::RectF& link = display.GetLinkBlock().GetBounds();
  EXPECT_EQ(body.X, 11);
  EXPECT_EQ(body.Width, 200 - 16);
  EXPECT_EQ(link.X, body.X);
  EXPECT_EQ(link.Y, body.Y + body.Height + 7);
  EXPECT_LE(link.X + link.Width, 200);
  EXPECT_EQ(size.Height, link.Y + link.Height + 11);  // the scroll range takes the link in

  // The sequence enters the link, leaves it and clicks it. Comparing the complete list of calls
  // also shows that Layout asked nothing of the host, and that the click works although the last
  // move was off the link.
  display.OnMouseMove({link.X + 2, link.Y + 2});
  display.OnMouseMove({1, 1});
  display.OnLButtonDown({link.X + 2, link.Y + 2}, true, false);
  EXPECT_EQ(m_host.calls,
            (std::vector<std::string>{"SetCursorShape(1)", "SetCursorShape(0)", "ExecuteLink(cmd:convert)"}));
  std::vector<CGalleryTextBlock*> blocks;
  display.GetTextBlocks(blocks);
  EXPECT_EQ(blocks.size(), 1u);
}

TEST_F(MessageDisplaysTest, UnsuccessfulSearchShowsSuggestionsAndSeeAlso) {
  CGalleryUnsuccessfulSearchDisplay display(QString(), nullptr, m_resources.get(),
                                            QStringLiteral("https://portal.test/p"));
  display.SetHostWnd(&m_host);
  // The title is passed empty to the constructor, since SetSearch builds it from the search text.
  display.SetSearch(QStringLiteral("cats & dogs"), {QStringLiteral("cat"), QStringLiteral("hot dog")});
  EXPECT_EQ(display.GetTitle(), "Search Results for cats & dogs");
  EXPECT_EQ(display.GetSubtitle(), "0 items");
  CRecordingGraphicsContext graphics(300, 400);
  Gdiplus::SizeF size;
  display.Layout(&graphics, {0, 0, 300, 400}, &size);
  EXPECT_EQ(display.GetSeeAlsoHeading().count, 2);
  std::vector<CGalleryTextBlock*> blocks;
  display.GetTextBlocks(blocks);
  // Blocks 0 and 1 are the suggestions in the order given, and 2 and 3 are the See Also links. The
  // checks below index into this list, so a wrong count has to end the test here.
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(display.GetLabelRect().X, 11);
  // The first suggestion stands on the label's line, 5 to its right, and the second directly below
  // the first. The links start at the page margin, 26 + 7 = 33 below the top of their heading.
  EXPECT_FLOAT_EQ(blocks[0]->GetBounds().X, display.GetLabelRect().X + display.GetLabelRect().Width + 5);
  EXPECT_EQ(blocks[1]->GetBounds().Y, blocks[0]->GetBounds().Y + blocks[0]->GetBounds().Height);
  EXPECT_EQ(blocks[2]->GetBounds().X, 5);
  EXPECT_EQ(blocks[2]->GetBounds().Y, display.GetSeeAlsoHeading().rect.Y + 26 + 7);
  EXPECT_EQ(size.Height, blocks[3]->GetBounds().Y + blocks[3]->GetBounds().Height + 7);

  // The address carries the whole text as its q value.
  const QUrl address(blocks[2]->GetLink());
  EXPECT_TRUE(address.isValid());
  EXPECT_EQ(address.path(), "/p/en-us/search/");
  // The ampersand in the search text has to be escaped. Left as it is, it would end the q value
  // after "cats" and turn the rest into a parameter of its own.
  EXPECT_EQ(QUrlQuery(address).queryItemValue("q", QUrl::FullyDecoded), "cats & dogs");
  EXPECT_TRUE(blocks[2]->GetLink().endsWith("&client=en_us&"));

  // The suggestion has no icon and is hit 3 from its left edge. The See Also link is clicked 25
  // in, because its icon does not react.
  display.OnLButtonDown(Gdiplus::PointF(blocks[1]->GetBounds().X + 3, blocks[1]->GetBounds().Y + 3), true, false);
  display.OnLButtonDown(Gdiplus::PointF(blocks[3]->GetBounds().X + 25, blocks[3]->GetBounds().Y + 3), true, false);
  ASSERT_EQ(m_host.calls.size(), 2u);
  EXPECT_EQ(m_host.calls[0], "SearchFor(hot dog)");
  // Only the start of the call is compared, which leaves the link's target open.
  EXPECT_EQ(m_host.calls[1].rfind("ExecuteLink(", 0), 0u);

  display.SetSearch(QStringLiteral("x"), {});  // no suggestion: no label, the links stay
  display.Layout(&graphics, {0, 0, 300, 400}, &size);
  // The list still holds the four blocks from before. A size of 2 therefore also shows that
  // GetTextBlocks replaces the contents and does not append.
  display.GetTextBlocks(blocks);
  EXPECT_EQ(blocks.size(), 2u);
  EXPECT_EQ(display.GetSeeAlsoHeading().count, 2);
}

TEST_F(MessageDisplaysTest, NotConnectedPageCountsItsLines) {
  CGalleryUnsuccessfulOnlineDisplay display(QStringLiteral("Not Connected"), nullptr, m_resources.get());
  EXPECT_EQ(display.GetSubtitle(), "Could not connect to the Internet");
  CRecordingGraphicsContext graphics(300, 400);
  Gdiplus::SizeF size;
  display.Layout(&graphics, {0, 0, 300, 400}, &size);
  EXPECT_EQ(display.GetBodyRect().X, 5);
  // The body follows the header with a gap of 7 and keeps 5 free on both sides: 300 - 10 = 290.
  EXPECT_EQ(display.GetBodyRect().Y, display.GetHeaderHeight() + 7);
  EXPECT_EQ(display.GetBodyRect().Width, 290);
  EXPECT_GE(size.Height, display.LineHeight(&graphics));
}

// The wait page without texts: white, with the spinner for tick 512 in the icon's place.
TEST_F(MessageDisplaysTest, WaitPageMatchesItsStoredPicture) {
  // The spinner's picture depends on the time, so the clock is set before anything is drawn; with
  // a running clock an exact comparison could not hold.
  m_ticks = 512;
  CGalleryWaitDisplay display(QString(), nullptr, m_resources.get());
  display.SetHostWnd(&m_host);
  ZDBitmap surface(120, 60, Gdiplus::PixelFormat32bppARGB);
  {
    // The inner block ends the graphics context before the surface is read back pixel by pixel.
    ZDGraphicsContext graphics(&surface);
    Gdiplus::SizeF size;
    display.Layout(&graphics, {0, 0, 120, 60}, &size);
    display.Paint(&graphics, {0, 0, 120, 54});
  }
  // Animate only asks for a repaint of the spinner, whose left edge is at 120 - 3 - 48 = 69. The
  // count of one also shows that Layout and Paint had not asked for any.
  display.Animate();
  ASSERT_EQ(m_host.invalidated.size(), 1u);
  EXPECT_EQ(m_host.invalidated[0].X, 120 - 3 - 48);

  ExpectMatchesStoredPicture(GalleryPictureOf(surface), QStringLiteral("wait_page.png"));  // no text: exact
}

// Pages with texts: a few pixels of the letters may be drawn differently by another version of
// the fonts; a part that moves or goes missing changes hundreds.
constexpr CGalleryPictureTolerance kPageWithText{48, 0.004};

// One row of the picture test: the stored file, the size of the surface and a function that builds
// the page. The display is built only when its row is reached, so the browse page's tree is not
// set up while the earlier pages are drawn.
struct CStoredPage {
  const char* picture;
  int width, height;
  std::function<std::unique_ptr<CGalleryDisplay>()> make;
};

TEST_F(MessageDisplaysTest, PagesMatchTheirStoredPictures) {
  // Used for two rows. Each call returns a new display, so the narrow and the wide layout start
  // from the same state.
  const auto convert = [this] {
    return std::make_unique<CGalleryConvertDisplay>(QStringLiteral("Earlier Pagora Content"),
                                                    m_resources->GetImage(EGalleryImage::kLargeConvert),
                                                    m_resources.get());
  };
  const CStoredPage pages[] = {
      {"convert_page_narrow.png", 220, 200, convert},
      {"convert_page.png", 330, 140, convert},
      {"unsuccessful_search_page.png", 300, 260,
       [this] {
         auto display = std::make_unique<CGalleryUnsuccessfulSearchDisplay>(
             QString(), m_resources->GetImage(EGalleryImage::kLargeUnsuccessfulSearch), m_resources.get(),
             QStringLiteral("https://portal.test/p"));
         display->SetSearch(QStringLiteral("cats"), {QStringLiteral("cat"), QStringLiteral("hat")});
         return display;
       }},
      {"not_connected_page.png", 300, 160,
       [this] {
         return std::make_unique<CGalleryUnsuccessfulOnlineDisplay>(
             QStringLiteral("Not Connected"), m_resources->GetImage(EGalleryImage::kLargeOfflineResources),
             m_resources.get());
       }},
      {"browse_page.png", 340, 440,
       [this] {
         // Two items, one selected, the second with a page backdrop and badges, and a subfolder.
         BuildTree();
         TitledItem(m_top, u"i0", u"Red square");
         TitledItem(m_top, u"i1", u"Lesson page", u"page");
         auto display = std::make_unique<CGalleryBrowseDisplay>(
             QStringLiteral("Top"), m_resources->GetImage(EGalleryImage::kLargeFolder), m_resources.get());
         display->SetContent(m_top->subfolders, m_top->items);
         return display;
       }},
  };
  for (const CStoredPage& page : pages) {
    // Names the picture in the message of a failure, as the same lines run for each page.
    SCOPED_TRACE(page.picture);
    std::unique_ptr<CGalleryDisplay> display = page.make();
    display->SetHostWnd(&m_host);
    const float width = static_cast<float>(page.width), height = static_cast<float>(page.height);
    ZDBitmap surface(page.width, page.height, Gdiplus::PixelFormat32bppARGB);
    {
      ZDGraphicsContext graphics(&surface);
      Gdiplus::SizeF size;
      display->Layout(&graphics, {0, 0, width, height}, &size);
      // Layout has to come first, because it gives the tiles their bounds, and Paint last, so that
      // the selection is in the picture. The click goes to the middle of the tile, 30 below its
      // top, which lies above the label and clear of the menu button in the corner.
      if (!display->GetTiles().empty()) {  // the last tile clicked: selected
        const Gdiplus::RectF& tile = display->GetTiles().back()->bounds;
        display->OnLButtonDown({tile.X + tile.Width / 2, tile.Y + 30}, true, false);
      }
      display->Paint(&graphics, {0, 0, width, height});
    }
    // The share scales with the page: 330 by 140 are 46200 pixels, of which 0.004 are 184.8, cut
    // down to 184 that may differ.
    ExpectMatchesStoredPicture(GalleryPictureOf(surface), QString::fromLatin1(page.picture), kPageWithText);
    display->ClearTiles();
  }
}

}  // namespace
