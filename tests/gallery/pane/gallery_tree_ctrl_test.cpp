// The folder tree: the root list as items, a rebuild that expands again what was expanded (also
// after the collection was reloaded and its records are new), the search label rebuilt for a new
// text, the arrow keys and the node to select after a removal.
#include "gallery/pane/gallery_tree_ctrl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/files/file_system.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/tasks/gallery_root_nodes.h"
#include "gallery/tasks/gallery_search_results.h"
#include "gallery_pane_fixture.h"

namespace {

// Drives the pane's folder tree against folders put straight into the model, and checks what is
// expanded, labelled or selected. AddFolder sends no gallery event itself, so the tests call
// Rebuild before they look for the new folders' items. Items are found by node pointer, which
// works until a collection is reloaded; after that the identifier has to lead to the new record.
// The last test checks the choice of a neighbour from the folder lists, without asking the tree.
bool Expanded(CGalleryTreeCtrl& tree, HTREEITEM item) {
  // A null item counts as not expanded, so a node missing from the tree fails a check that expects
  // it expanded.
  return item && (tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

TEST_F(GalleryPaneTest, ARebuildExpandsAgainWhatWasExpanded) {
  MakePane();
  CGalleryTreeCtrl& tree = m_pane->TreeCtrl();
  CGalleryFolder* animals = AddFolder(GetMyContentFolder(), u"animals", u"Animals");
  CGalleryFolder* cats = AddFolder(animals, u"cats", u"Cats");
  AddFolder(cats, u"lions", u"Lions");
  AddFolder(GetMyContentFolder(), u"maps", u"Maps");
  tree.Rebuild();
  tree.Expand(tree.FindItem(GetMyContentFolder()), TVE_EXPAND);
  // Cats is expanded while its parent animals is not, so the rebuild has to restore each folder's
  // own state and must not leave animals open on the way to cats.
  tree.Expand(tree.FindItem(cats), TVE_EXPAND);
  tree.Rebuild();
  EXPECT_TRUE(Expanded(tree, tree.FindItem(GetMyContentFolder())));
  EXPECT_TRUE(Expanded(tree, tree.FindItem(cats)));
  EXPECT_FALSE(Expanded(tree, tree.FindItem(animals)));
}

TEST_F(GalleryPaneTest, AReloadedCollectionIsExpandedByItsFoldersIdentifiers) {
  MakePane();
  CGalleryTreeCtrl& tree = m_pane->TreeCtrl();
  CGalleryFolder* animals = AddFolder(GetMyContentFolder(), u"animals", u"Animals");
  AddFolder(animals, u"cats", u"Cats");
  CGalleryManifest* before = GetMyContentManifest();
  {
    const CGalleryLockHolder lock;
    before->SetModified(true);
    ASSERT_EQ(before->Save(), S_OK);
  }
  tree.Rebuild();
  tree.Expand(tree.FindItem(animals), TVE_EXPAND);
  // Another program changes the file: the collection is read again into new records.
  const CFilePath path(QString::fromUtf16(before->GetPath()));
  // Moving the write time five seconds on makes the file differ from what was saved above, even if
  // both steps fall within one tick of the file clock.
  std::filesystem::last_write_time(path.FsPath(),
                                   std::filesystem::last_write_time(path.FsPath()) + std::chrono::seconds(5));
  bool replaced = false;
  {
    const CGalleryLockHolder lock;
    // The change polling may have found the change first; either way the collection is new.
    replaced = RefreshChangedGalleryManifest(before) || GetMyContentManifest() != before;
  }
  ASSERT_TRUE(replaced);
  platform::ui::PumpWaitingMessages();
  ASSERT_NE(GetMyContentManifest(), before);
  CGalleryObject* again = FindGalleryNodeByIdentifier(u"animals", 2);
  ASSERT_NE(again, nullptr);
  // The identifier now belongs to another record, so an expansion remembered by pointer would be
  // lost in the rebuild below.
  EXPECT_NE(again, animals);
  tree.Rebuild();
  EXPECT_TRUE(Expanded(tree, tree.FindItem(again)));
}

TEST_F(GalleryPaneTest, SelectingTheSearchNodeAfterANewSearchRelabelsIt) {
  MakePane();
  CGalleryTreeCtrl& tree = m_pane->TreeCtrl();
  CGallerySearchResults* search = GetSearchResults();
  // The second round is the one that shows the relabelling, since the search node has already been
  // labelled for "first" by then.
  for (const char16_t* text : {u"first", u"second"}) {
    ASSERT_EQ(search->Restart(text), S_OK);
    // The search is restarted on the results, not through the pane, so both are waited for: the
    // results being complete and the pane no longer searching.
    ASSERT_TRUE(WaitFor([&] { return search->IsComplete() && !m_pane->IsSearching(); }));
    tree.SelectNode(search, false);
    HTREEITEM item = tree.FindItem(search);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(tree.GetItemText(item).trimmed(), QStringLiteral("Search Results for ") + QString::fromUtf16(text));
  }
}

TEST_F(GalleryPaneTest, ArrowKeysStepBetweenSiblings) {
  MakePane();
  CGalleryTreeCtrl& tree = m_pane->TreeCtrl();
  CGalleryFolder* animals = AddFolder(GetMyContentFolder(), u"animals", u"Animals");
  CGalleryFolder* maps = AddFolder(GetMyContentFolder(), u"maps", u"Maps");
  tree.Rebuild();
  tree.SelectNode(animals, false);
  EXPECT_TRUE(tree.KeyDown(VK_DOWN));
  EXPECT_EQ(tree.GetCurrentNode(), maps);
  EXPECT_TRUE(tree.KeyDown(VK_UP));
  EXPECT_EQ(tree.GetCurrentNode(), animals);
  EXPECT_FALSE(tree.KeyDown('A'));
}

TEST_F(GalleryPaneTest, ARemovedFolderSelectsItsNeighbour) {
  MakePane();
  CGalleryFolder* root = GetMyContentFolder();
  CGalleryFolder* a = AddFolder(root, u"a", u"A");
  CGalleryFolder* b = AddFolder(root, u"b", u"B");
  CGalleryFolder* c = AddFolder(root, u"c", u"C");
  const CGalleryLockHolder lock;
  // From a, b, c the removal of b gives a, the folder before it. With a gone too, nothing stands
  // before its place, so c, the one after, is chosen. A folder still in its list gives itself.
  root->subfolders->RemoveAt(root->subfolders->IndexOf(b));
  EXPECT_EQ(GetGalleryNodeToSelect(b), a);
  root->subfolders->RemoveAt(root->subfolders->IndexOf(a));
  EXPECT_EQ(GetGalleryNodeToSelect(a), c);
  EXPECT_EQ(GetGalleryNodeToSelect(c), c);
  CGalleryFolder* orphans[] = {a, b};
  // Once out of the list, the two folders are left for the test to release.
  for (CGalleryFolder* folder : orphans) ReleaseGalleryFolder(&folder);
}

}  // namespace
