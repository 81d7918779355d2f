// The pane's Back history and the tree's root list over a gallery started in a sandboxed home:
// Back finds folders again by identifier, forgets what lay after it, and drops the older half
// when full; the root list starts with My Content and ends with the search while it has a text.
#include "gallery/tasks/gallery_navigation_history.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/tasks/gallery_interface.h"
#include "gallery/tasks/gallery_root_nodes.h"
#include "gallery/tasks/gallery_search_results.h"

namespace {

class GalleryRootNodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    ASSERT_EQ(GalleryInitialize(true), S_OK);
    WaitForGalleryInitialize();
    ASSERT_NE(GetMyContentFolder(), nullptr);
  }
  void TearDown() override {
    while (GalleryUninitialize() > 0) {
    }
    qputenv("XDG_DATA_HOME", m_saved);
    ResetGalleryModelForTests();
  }
  CGalleryFolder* AddFolder(const char16_t* id) {
    const CGalleryLockHolder lock;
    CGalleryFolder* root = GetMyContentFolder();
    CGalleryFolder* folder = nullptr;
    EXPECT_EQ(CreateGalleryFolder(&folder), S_OK);
    folder->metadata->SetIdentifier(id);
    folder->SetParent(root);
    folder->SetOrganization(root->GetOrganization());
    root->subfolders->Add(folder);
    return folder;
  }
  QTemporaryDir m_home;
  QByteArray m_saved;
};

TEST_F(GalleryRootNodesTest, BackFindsTheFoldersAgainAndForgetsWhatCameAfter) {
  CGalleryFolder* a = AddFolder(u"a");
  CGalleryFolder* b = AddFolder(u"b");
  CGalleryFolder* c = AddFolder(u"c");
  CGalleryNavigationHistory history;
  EXPECT_EQ(history.Back(0), nullptr);
  for (CGalleryFolder* folder : {a, b, c}) history.Push(folder);
  EXPECT_TRUE(history.CanGoBack());
  EXPECT_EQ(history.Back(0), b);
  history.Push(b);  // showing it again records nothing new
  EXPECT_EQ(history.GetPosition(), 2);
  EXPECT_EQ(history.Back(0), a);
  history.Push(a);
  EXPECT_FALSE(history.CanGoBack());
  history.Push(c);
  EXPECT_EQ(history.Back(0), a);
}

TEST_F(GalleryRootNodesTest, AFullHistoryKeepsItsNewerHalf) {
  CGalleryFolder* a = AddFolder(u"a");
  CGalleryFolder* b = AddFolder(u"b");
  CGalleryNavigationHistory history;
  // 49 entries trim the history to the newest 24, with no gap below the current one.
  for (int i = 0; i < CGalleryNavigationHistory::kCapacity - 1; ++i) history.Push(i % 2 ? b : a);
  EXPECT_EQ(history.GetPosition(), 24);
  QStringList texts;
  int current = 0;
  history.GetEntries(texts, &current);
  EXPECT_EQ(current, 23);
  EXPECT_EQ(texts.size(), 24);
  // The last push was a (48 is even); Back goes to b, the one shown before it.
  EXPECT_EQ(history.Back(0), b);
  // Showing it steps onto its entry.
  history.Push(b);
  EXPECT_EQ(history.GetPosition(), 23);
}

TEST_F(GalleryRootNodesTest, TheRootListStartsWithMyContentAndEndsWithTheSearch) {
  CGalleryNodeList roots;
  ASSERT_TRUE(CollectGalleryChildren(nullptr, roots));
  ASSERT_FALSE(roots.empty());
  EXPECT_EQ(roots.front(), GetMyContentFolder());
  EXPECT_EQ(std::count(roots.begin(), roots.end(), GetSearchResults()), 0);
  CGallerySearchResults* search = GetSearchResults();
  ASSERT_EQ(search->Restart(u"anything"), S_OK);
  search->WaitWithMessageLoop();
  roots.clear();
  CollectGalleryChildren(nullptr, roots);
  EXPECT_EQ(roots.back(), search);

  CGalleryFolder* a = AddFolder(u"a");
  CGalleryNodeList children;
  EXPECT_TRUE(CollectGalleryChildren(GetMyContentFolder(), children));
  EXPECT_EQ(children, CGalleryNodeList{a});
  EXPECT_FALSE(CollectGalleryChildren(search, children = {}));
}

}  // namespace
