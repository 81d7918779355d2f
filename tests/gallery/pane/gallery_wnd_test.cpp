// The gallery pane: its layout and splitter driven by real mouse events, the search history in
// the key store, the gallery's events from worker threads reaching the pane's windows, and the
// search started from the row.
#include "gallery/pane/gallery_wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "core/settings/settings_store.h"
#include "gallery/display/gallery_display.h"
#include "gallery/tasks/gallery_root_nodes.h"
#include "gallery/tasks/gallery_search_results.h"
#include "gallery_pane_fixture.h"

namespace {

using testing_support::SendMouse;
using testing_support::WidgetOf;

// Runs a whole gallery pane in a real window and checks its layout, splitter, search history,
// pending files, event delivery and back button. MakePane returns after the gallery has loaded and
// the waiting messages are handled, so most tests start from a settled pane; service callbacks
// must be filled in before that call, which moves them into the pane. Gallery events sent from a
// worker are handled on the test's own thread, so a test that waits for a worker or a search
// usually keeps events running. One test deliberately does not, to show that the end of a search
// is reported without holding the worker.
CRect ChildRect(CWnd& parent, CWnd& child) {
  CRect rect;
  child.GetWindowRect(&rect);
  // GetWindowRect gives screen coordinates. Converted to the parent's client area, they no longer
  // depend on where the window stands and can be compared with the pane's 300 by 600 size.
  parent.ScreenToClient(&rect);
  return rect;
}

// The texts lie under this key as Item1, Item2 and so on, with the newest first.
const QString kHistoryKey = QStringLiteral("Software\\KAVRA Technologies Inc.\\Gallery\\Recent Search Items");

TEST_F(GalleryPaneTest, TheRowTreeAndViewAreLaidOutInTheirBands) {
  MakePane();
  const CRect tree = ChildRect(*m_pane, m_pane->TreeCtrl());
  const CRect view = ChildRect(*m_pane, m_pane->View());
  const CRect options = ChildRect(*m_pane, m_pane->OptionsButton());
  const CRect back = ChildRect(*m_pane, m_pane->BackButton());
  EXPECT_EQ(back.left, 0);
  EXPECT_EQ(options.right, 300);
  EXPECT_EQ(options.Height(), CGalleryWnd::kRowHeight);
  // From the top come the row, a gap, the tree, the splitter band and the view, which ends a
  // margin above 600. The edges are derived from the pane's constants, so changing one of those
  // moves the expectation too.
  EXPECT_EQ(tree.top, CGalleryWnd::kRowHeight + CGalleryWnd::kRowToTree);
  EXPECT_EQ(tree.Height(), CGalleryWnd::kInitialTreeHeight);
  EXPECT_EQ(view.top, tree.bottom + CGalleryWnd::kSplitterBand);
  EXPECT_EQ(view.bottom, 600 - CGalleryWnd::kBottomMargin);
  // Without a board the keyboard button stays hidden.
  EXPECT_FALSE(m_pane->KeyboardButton().GetStyle() & WS_VISIBLE);
}

TEST_F(GalleryPaneTest, WithTheToolbarAtTheBottomTheRowSitsAtTheBottom) {
  CGalleryPaneServices services;
  services.host.toolbarAtBottom = [] { return true; };
  services.host.isBoardConnected = [] { return true; };
  MakePane(std::move(services));
  const CRect row = ChildRect(*m_pane, m_pane->OptionsButton());
  const CRect view = ChildRect(*m_pane, m_pane->View());
  // The order is turned over: the tree starts at 0, and the row takes the place above the bottom
  // margin that the view has in the other layout. The view then ends one row gap above the row.
  EXPECT_EQ(row.bottom, 600 - CGalleryWnd::kBottomMargin);
  EXPECT_EQ(view.bottom, row.top - CGalleryWnd::kRowToTree);
  EXPECT_EQ(ChildRect(*m_pane, m_pane->TreeCtrl()).top, 0);
  EXPECT_TRUE(m_pane->KeyboardButton().GetStyle() & WS_VISIBLE);
}

TEST_F(GalleryPaneTest, DraggingTheSplitterSetsTheTreeHeightWithinThePane) {
  MakePane();
  QWidget* widget = WidgetOf(m_pane->GetSafeHwnd());
  ASSERT_NE(widget, nullptr);
  const CRect tree = ChildRect(*m_pane, m_pane->TreeCtrl());
  const int band = tree.bottom + CGalleryWnd::kSplitterBand / 2;
  struct Case {
    int releaseY;
    // A value of -1 is no height; it selects the check of the view's minimum instead.
    int treeHeight;
  };
  // Below the top of the tree: height 0; far below the pane: the view keeps 5 pixels.
  for (const Case c : {Case{300, 300 - tree.top}, Case{5, 0}, Case{2000, -1}}) {
    // Each drag starts where the last one left the splitter, so the tree's edge is read again. A
    // press at the old place could miss the band and start no drag.
    const CRect before = ChildRect(*m_pane, m_pane->TreeCtrl());
    const int y = before.bottom + CGalleryWnd::kSplitterBand / 2;
    SendMouse(widget, QEvent::MouseButtonPress, QPoint(150, y), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(m_pane->IsSplitterDragging());
    // No button changes during a move, so the first argument is none while the left button stays
    // in the held set; on release the held set is empty.
    SendMouse(widget, QEvent::MouseMove, QPoint(150, c.releaseY), Qt::NoButton, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseButtonRelease, QPoint(150, c.releaseY), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(m_pane->IsSplitterDragging());
    if (c.treeHeight >= 0) {
      // The pointer sets the tree's lower edge: released at 300, the height is 300 less the tree's
      // top. Released at 5, there is no room left and the height stops at 0.
      EXPECT_EQ(m_pane->GetTreeHeight(), c.treeHeight) << c.releaseY;
    } else {
      const CRect view = ChildRect(*m_pane, m_pane->View());
      EXPECT_EQ(view.Height(), CGalleryWnd::kMinViewHeight);
      EXPECT_EQ(view.bottom, 600 - CGalleryWnd::kBottomMargin);
    }
  }
  (void)band;
}

TEST_F(GalleryPaneTest, TheSearchHistoryIsReadFromAndWrittenToTheKeyStore) {
  // The values are stored before the pane is made, because it reads them while starting. The empty
  // Item2 is skipped without ending the list, so maps from Item3 follows dogs directly.
  SetSettingString(1, kHistoryKey, QStringLiteral("Item1"), QStringLiteral("dogs"));
  SetSettingString(1, kHistoryKey, QStringLiteral("Item2"), QString());
  SetSettingString(1, kHistoryKey, QStringLiteral("Item3"), QStringLiteral("maps"));
  MakePane();
  EXPECT_EQ(m_pane->SearchHistory(), (std::vector<QString>{QStringLiteral("dogs"), QStringLiteral("maps")}));

  // A repeated text (without case) is not moved; a text of 256 characters is refused; at most 8.
  EXPECT_TRUE(m_pane->AddSearchHistory(QStringLiteral("DOGS")));
  EXPECT_FALSE(m_pane->AddSearchHistory(QString(256, u'x')));
  EXPECT_FALSE(m_pane->AddSearchHistory(QString()));
  // With dogs and maps already there, eight new texts would make ten. The two oldest drop out,
  // which leaves t7 down to t0.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(m_pane->AddSearchHistory(QStringLiteral("t%1").arg(i)));
  const std::vector<QString> history = m_pane->SearchHistory();
  ASSERT_EQ(history.size(), 8u);
  EXPECT_EQ(history.front(), QStringLiteral("t7"));
  EXPECT_EQ(history.back(), QStringLiteral("t0"));

  // The list has to be in the store once the window is destroyed, numbered from 1, so the eighth
  // and oldest text is Item8.
  m_pane->DestroyWindow();
  EXPECT_EQ(GetSettingString(1, kHistoryKey, QStringLiteral("Item1"), QString()), QStringLiteral("t7"));
  EXPECT_EQ(GetSettingString(1, kHistoryKey, QStringLiteral("Item8"), QString()), QStringLiteral("t0"));
}

TEST_F(GalleryPaneTest, TheLoadedGalleryEnablesTheRowAndTheTreeShowsMyContent) {
  MakePane();
  EXPECT_TRUE(m_pane->SearchBox().IsWindowEnabled());
  EXPECT_TRUE(m_pane->TreeCtrl().IsWindowEnabled());
  EXPECT_FALSE(m_pane->SearchButton().IsWindowEnabled());  // until text is typed
  HTREEITEM root = m_pane->TreeCtrl().GetRootItem();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(m_pane->TreeCtrl().GetItemText(root).trimmed(), QStringLiteral("My Content"));
  // Loading selects My Content by itself, which is also what gives the back button a first place
  // to return to.
  EXPECT_EQ(m_pane->TreeCtrl().GetCurrentNode(), GetMyContentFolder());
}

TEST_F(GalleryPaneTest, APendingFileIsAddedToMyContentOnceTheGalleryHasLoadedAndALaterOneAtOnce) {
  std::vector<std::pair<std::vector<QString>, CGalleryFolder*>> imports;
  CGalleryPaneServices services;
  services.makeResources = [] { return std::make_unique<CGalleryDisplayResources>(); };
  services.stats = [] { return static_cast<IStatCollector*>(nullptr); };
  services.importFiles = [&imports](const std::vector<QString>& files, CGalleryFolder* folder) {
    imports.emplace_back(files, folder);
    return S_OK;
  };
  // The pane is built by hand because the file has to be handed over between construction and
  // Create, while MakePane does both and waits for the load. The resources and stats services
  // above are the ones MakePane would have supplied.
  m_pane = std::make_unique<CGalleryWnd>(std::move(services));
  EXPECT_EQ(m_pane->SetPendingFile(QStringLiteral("/tmp/animals.gallery")), 0);
  EXPECT_TRUE(imports.empty());
  ASSERT_TRUE(m_pane->Create(&m_frame, RECT{0, 0, 300, 600}));
  ASSERT_TRUE(WaitFor([&] { return !imports.empty(); }));
  ASSERT_EQ(imports.size(), 1u);
  EXPECT_EQ(imports[0].first, std::vector<QString>{QStringLiteral("/tmp/animals.gallery")});
  EXPECT_EQ(imports[0].second, GetMyContentFolder());
  // It is added once.
  platform::ui::PumpWaitingMessages();
  EXPECT_EQ(imports.size(), 1u);
  // One handed over once the gallery has loaded (opened while the viewer runs) is added at once.
  EXPECT_EQ(m_pane->SetPendingFile(QStringLiteral("/tmp/plants.vqc")), 0);
  // No events run between the call and this check, so the import has to happen inside
  // SetPendingFile.
  ASSERT_EQ(imports.size(), 2u);
  EXPECT_EQ(imports[1].first, std::vector<QString>{QStringLiteral("/tmp/plants.vqc")});
}

TEST_F(GalleryPaneTest, AnEventSentOnAWorkerIsHandledOnTheUiThreadWhileTheWorkerWaits) {
  MakePane();
  CGalleryFolder* animals = AddFolder(GetMyContentFolder(), u"animals", u"Animals");
  bool sent = false;
  std::thread worker([&] {
    NotifyGalleryObservers(kGalleryEventNodesAdded, {animals});
    sent = true;
  });
  // The worker is held until the UI thread handles its event, so events must run here. Joining
  // first would leave each thread waiting for the other.
  ASSERT_TRUE(WaitFor([&] { return sent; }));
  worker.join();
  // The tree was rebuilt with the new folder and selected it before the worker went on.
  EXPECT_NE(m_pane->TreeCtrl().FindItem(animals), nullptr);
  EXPECT_EQ(m_pane->TreeCtrl().GetCurrentNode(), animals);
}

TEST_F(GalleryPaneTest, AnEventFromAWorkerTheUiThreadWaitsForDoesNotHoldTheWorker) {
  MakePane();
  // The UI thread dispatches nothing while it waits here, as when it waits for a search it
  // starts again: an event the worker sent (rather than posted) would wait for ever.
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    // The pane's observer is called directly, so the outcome rests on how the pane passes the
    // event on and not on NotifyGalleryObservers.
    static_cast<IGalleryObserver&>(*m_pane).OnGalleryEvent(kGalleryEventSearchFinished, {});
    returned = true;
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The five second limit turns a held worker into a failed check instead of a test that hangs.
  while (!returned && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(returned);
  // Let a held send through, so the worker ends either way; the posted event is handled here.
  platform::ui::PumpWaitingMessages();
  worker.join();
  EXPECT_FALSE(m_pane->IsSearching());
}

TEST_F(GalleryPaneTest, SearchingShowsTheWaitPageThenTheResultsAndKeepsTheText) {
  MakePane();
  CGalleryFolder* animals = AddFolder(GetMyContentFolder(), u"animals", u"Animals");
  CGalleryItem* zebra = AddItem(animals, u"zebra", u"Zebra");
  m_pane->StartSearch(QStringLiteral("zebra"));
  // This is checked before any events run, so StartSearch itself must set the state.
  EXPECT_TRUE(m_pane->IsSearching());
  CGallerySearchResults* search = GetSearchResults();
  ASSERT_TRUE(WaitFor([&] { return search->IsComplete() && !m_pane->IsSearching(); }));
  EXPECT_EQ(m_pane->TreeCtrl().GetCurrentNode(), search);
  EXPECT_TRUE(m_pane->View().IsSearchShown());
  // The item found, and its folder as a related one.
  const auto& tiles = m_pane->View().GetCurrentDisplay()->GetTiles();
  // Counting the tiles, instead of just looking for one, also catches a node that is shown twice.
  EXPECT_EQ(std::count_if(tiles.begin(), tiles.end(), [&](const auto& tile) { return tile->node == zebra; }), 1);
  EXPECT_EQ(std::count_if(tiles.begin(), tiles.end(), [&](const auto& tile) { return tile->node == animals; }), 1);
  EXPECT_EQ(m_pane->SearchHistory().front(), QStringLiteral("zebra"));
  HTREEITEM item = m_pane->TreeCtrl().FindItem(search);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(m_pane->TreeCtrl().GetItemText(item).trimmed(), QStringLiteral("Search Results for zebra"));
}

TEST_F(GalleryPaneTest, AnEmptyTextOrThePromptStartsNoSearch) {
  MakePane();
  for (const QString& text : {QString(), m_pane->SearchBox().GetPromptText()}) {
    m_pane->StartSearch(text);
    EXPECT_FALSE(m_pane->IsSearching());
    // The empty search text shows that the results were not restarted, which IsSearching alone
    // would not tell.
    EXPECT_TRUE(GetSearchResults()->GetSearchText().empty());
  }
}

TEST_F(GalleryPaneTest, BackReturnsToTheFolderShownBefore) {
  MakePane();
  CGalleryFolder* animals = AddFolder(GetMyContentFolder(), u"animals", u"Animals");
  // Sent on the UI thread, the event is handled before the call returns, so the new selection can
  // be checked at once. Moving from My Content to animals is the step that the back button then
  // undoes.
  NotifyGalleryObservers(kGalleryEventNodesAdded, {animals});
  ASSERT_EQ(m_pane->TreeCtrl().GetCurrentNode(), animals);
  EXPECT_TRUE(m_pane->BackButton().IsWindowEnabled());
  m_pane->OnBackButton();
  EXPECT_EQ(m_pane->TreeCtrl().GetCurrentNode(), GetMyContentFolder());
}

}  // namespace
