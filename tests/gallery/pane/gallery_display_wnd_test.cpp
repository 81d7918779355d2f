// The item view: which display ShowNode picks for each kind of node and task state, the wheel's
// steps on a real wheel event, the pending selection of an addition and the insertion of items.
#include "gallery/pane/gallery_display_wnd.h"

#include <gtest/gtest.h>

#include <QThread>

#include "gallery/display/gallery_display.h"
#include "gallery/store/gallery_object.h"
#include "gallery/tasks/gallery_browse_thread.h"
#include "gallery/tasks/gallery_root_nodes.h"
#include "gallery/tasks/gallery_search_results.h"
#include "gallery_pane_fixture.h"

namespace {

using testing_support::SendWheel;
using testing_support::WidgetOf;

TEST(GalleryWheelTarget, MovesTwentyPixelsANotchWithinTheRange) {
  struct Case {
    int position, delta, maximum, page, target;
  };
  const Case cases[] = {
      {100, -120, 1000, 300, 120},  // one notch down
      {100, 120, 1000, 300, 80},    // one notch up
      {100, -360, 1000, 300, 160},  // three notches
      {10, 240, 1000, 300, 0},      // past the top stops at the top
      {690, -120, 1000, 300, 700},  // the last page
      {0, -120, 200, 300, 0},       // a page shorter than the view
      {100, -60, 1000, 300, 100},   // half a notch moves nothing
  };
  for (const Case& c : cases)
    EXPECT_EQ(GalleryWheelTarget(c.position, c.delta, c.maximum, c.page), c.target)
        << c.position << " " << c.delta << " " << c.maximum << " " << c.page;
}

class GalleryDisplayWndTest : public GalleryPaneTest {
 protected:
  CGalleryDisplayWnd& View() { return m_pane->View(); }
  // Shows the folder and waits for its browse to end.
  void ShowBrowsed(CGalleryObject* node) {
    View().ShowNode(node);
    ASSERT_TRUE(WaitFor([&] { return View().IsBrowseShown() && View().GetShownNode() == node; }));
  }
};

TEST_F(GalleryDisplayWndTest, AFolderShowsTheWaitPageUntilItsBrowseEnds) {
  MakePane();
  CGalleryFolder* animals = AddFolder(GetMyContentFolder(), u"animals", u"Animals");
  AddItem(animals, u"cat", u"Cat");
  AddItem(animals, u"dog", u"Dog");
  CancelGalleryBrowse();
  View().ShowNode(animals);
  // The browse runs on a worker; until its event 9 the wait page is up and nothing is shown.
  if (!View().IsBrowseShown()) {
    EXPECT_TRUE(View().IsWaitShown());
    EXPECT_EQ(View().GetShownNode(), nullptr);
  }
  ASSERT_TRUE(WaitFor([&] { return View().IsBrowseShown(); }));
  EXPECT_EQ(View().GetShownNode(), animals);
  EXPECT_EQ(View().GetCurrentDisplay()->GetTiles().size(), 2u);
  EXPECT_EQ(View().CommandContext(), kGalleryContextBrowse);
}

// A second ShowNode of the folder between the end of its browse and the browse's event takes the
// results; the late event must not then empty the view.
TEST_F(GalleryDisplayWndTest, ABrowseEventAfterItsResultsWereTakenKeepsThePage) {
  MakePane();
  CGalleryFolder* animals = AddFolder(GetMyContentFolder(), u"animals", u"Animals");
  AddItem(animals, u"cat", u"Cat");
  CancelGalleryBrowse();
  View().ShowNode(animals);
  CGalleryBrowseThread* browse = GetGalleryBrowseThread();
  ASSERT_NE(browse, nullptr);
  // No events are handled meanwhile: the task's event waits for this thread.
  for (int i = 0; i < 5000 && !browse->IsDone(); ++i) QThread::msleep(1);
  ASSERT_TRUE(browse->IsDone());
  View().ShowNode(animals);
  ASSERT_TRUE(View().IsBrowseShown());
  // The late event is handled here.
  testing_support::WaitFor([] { return false; }, 300);
  EXPECT_TRUE(View().IsBrowseShown());
  EXPECT_EQ(View().GetShownNode(), animals);
  ASSERT_NE(View().GetCurrentDisplay(), nullptr);
  EXPECT_EQ(View().GetCurrentDisplay()->GetTiles().size(), 1u);
}

TEST_F(GalleryDisplayWndTest, TheSearchNodeWhileSearchingKeepsTheShownNode) {
  MakePane();
  CGalleryFolder* animals = AddFolder(GetMyContentFolder(), u"animals", u"Animals");
  AddItem(animals, u"cat", u"Cat");
  ShowBrowsed(animals);
  CGallerySearchResults* search = GetSearchResults();
  ASSERT_NE(search, nullptr);
  {
    // Held, the lock keeps the search from finishing while the view is asked.
    const CGalleryLockHolder lock;
    ASSERT_EQ(search->Restart(u"nothing-matches-this"), S_OK);
    View().ShowNode(search);
    EXPECT_TRUE(View().IsWaitShown());
    EXPECT_EQ(View().GetCurrentDisplay()->GetTitle(), QStringLiteral("Searching..."));
  }
  ASSERT_TRUE(WaitFor([&] { return search->IsComplete(); }));
  View().ShowNode(search);
  EXPECT_TRUE(View().IsNoResultsShown());
  EXPECT_EQ(View().GetShownNode(), search);
}

TEST_F(GalleryDisplayWndTest, EachKindOfNodeGetsItsPage) {
  MakePane();
  struct Case {
    int32_t type;
    bool (CGalleryDisplayWnd::*shown)() const;
  };
  CGalleryObject oldContent{nullptr, kGalleryOldContentNode};
  CGalleryObject online{nullptr, kGalleryOnlineResourcesNode};
  CGalleryObject location{nullptr, kGalleryContentLocationNode};
  View().ShowNode(&oldContent);
  EXPECT_TRUE(View().IsConvertShown());
  View().ShowNode(&online);
  EXPECT_NE(View().GetCurrentDisplay(), nullptr);
  EXPECT_EQ(View().GetShownNode(), &online);
  View().ShowNode(&location);
  EXPECT_EQ(View().GetCurrentDisplay(), nullptr);
  View().ShowNode(nullptr);
  EXPECT_EQ(View().GetCurrentDisplay(), nullptr);
}

TEST_F(GalleryDisplayWndTest, AWheelNotchScrollsTwentyPixels) {
  MakePane({}, RECT{0, 0, 300, 400});
  CGalleryFolder* animals = AddFolder(GetMyContentFolder(), u"animals", u"Animals");
  for (int i = 0; i < 40; ++i)
    AddItem(animals, reinterpret_cast<const char16_t*>(QStringLiteral("i%1").arg(i).utf16()), u"Item");
  ShowBrowsed(animals);
  ASSERT_GT(View().GetContentHeight(), 300);
  QWidget* widget = WidgetOf(View().GetSafeHwnd());
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(View().GetScrollPosition(), 0);
  SendWheel(widget, QPoint(50, 50), -120);
  EXPECT_EQ(View().GetScrollPosition(), 20);
  SendWheel(widget, QPoint(50, 50), -240);
  EXPECT_EQ(View().GetScrollPosition(), 60);
  SendWheel(widget, QPoint(50, 50), 600);
  EXPECT_EQ(View().GetScrollPosition(), 0);
}

TEST_F(GalleryDisplayWndTest, NodesAddedWhileWaitingAreSelectedOnceThePageIsShown) {
  MakePane();
  CGalleryFolder* animals = AddFolder(GetMyContentFolder(), u"animals", u"Animals");
  CGalleryItem* cat = AddItem(animals, u"cat", u"Cat");
  AddItem(animals, u"dog", u"Dog");
  CancelGalleryBrowse();
  View().ShowWaitMessage(QStringLiteral("Loading"), QString());
  EXPECT_EQ(View().SelectNodes({cat}), E_FAIL);
  EXPECT_EQ(View().GetPendingSelection(), CGalleryNodeList{cat});
  ShowBrowsed(animals);
  EXPECT_TRUE(View().GetPendingSelection().empty());
  ASSERT_EQ(View().GetCurrentDisplay()->GetSelectedTiles().size(), 1u);
  EXPECT_EQ(View().GetCurrentDisplay()->GetSelectedTiles().front()->node, cat);
}

TEST_F(GalleryDisplayWndTest, EnterOnSelectedItemsInsertsTheirFiles) {
  std::vector<QString> inserted;
  CGalleryPaneServices services;
  services.host.insertFiles = [&](const std::vector<QString>& files) {
    inserted = files;
    return S_OK;
  };
  MakePane(std::move(services));
  CGalleryFolder* animals = AddFolder(GetMyContentFolder(), u"animals", u"Animals");
  AddItem(animals, u"cat", u"Cat");
  AddItem(animals, u"dog", u"Dog");
  ShowBrowsed(animals);
  View().SelectAll();
  EXPECT_TRUE(View().Enter());
  EXPECT_EQ(inserted.size(), 2u);
}

}  // namespace
