// Display names, sorting with de-duplication and cancelling, and ancestors of gallery nodes.
#include "gallery/store/gallery_node_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "gallery/store/gallery_content_location.h"
#include "gallery_store_fixture.h"

namespace {

using GalleryNodeOperationsTest = GalleryStoreTest;

TEST_F(GalleryNodeOperationsTest, DisplayNamesByKind) {
  // The path matters here: the manifest has no title of its own, and its name comes from the
  // folder that holds the file, "Animals".
  BuildTree(u"/collections/Animals/imsmanifest.xml");
  CGalleryItem* titled = AddItem(m_sub, u"dog");
  titled->metadata->title->Add(u"en", u"Dog");
  titled->metadata->title->Add(u"fr", u"Chien");
  CGalleryItem* untitled = AddItem(m_sub, u"cat");
  m_sub->metadata->title->Add(u"en", u"Pets");
  CGalleryContentLocation location{};
  location.type = kGalleryContentLocationNode;
  location.path = u"/srv/team/Shared";
  // A bare node with a type but no metadata, which must give an empty name.
  CGalleryObject results{nullptr, kGallerySearchResultsNode};
  // The name for a missing title depends on the kind: an item gives an empty text, while a folder
  // or an organization gives "Untitled". A content location uses the last part of its path.
  const struct {
    const CGalleryObject* node;
    std::u16string name;
  } cases[] = {
      {titled, u"Dog"},
      {untitled, u""},
      {m_sub, u"Pets"},
      {m_top, u"Untitled"},
      {m_organization, u"Untitled"},
      {m_manifest, u"Animals"},
      {&location, u"Shared"},
      {&results, u""},
      {nullptr, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetNodeDisplayName(c.node), c.name);
  // The same folder was "Untitled" a moment ago. Being the root of My Content now decides its
  // name.
  SetMyContentNodes(m_organization, m_top);
  EXPECT_EQ(GetNodeDisplayName(m_top), u"My Content");
  SetGalleryLanguage(u"fr");
  EXPECT_EQ(GetNodeDisplayName(titled), u"Chien");
}

// Equal means the same identifier here, and only direct neighbours in the sorted order are merged.
// Null entries are dropped on the way.
TEST_F(GalleryNodeOperationsTest, SortingOrdersAndMergesEqualNeighbours) {
  BuildTree();
  auto item = [&](const char16_t* id, const char16_t* title) {
    CGalleryItem* node = AddItem(m_top, id);
    node->metadata->title->Add(u"en", title);
    return node;
  };
  CGalleryItem* b = item(u"id-b", u"Bee");
  CGalleryItem* a1 = item(u"id-a", u"Ant");
  CGalleryItem* a2 = item(u"id-a", u"Ant");  // a second record of the same node
  CGalleryItem* c = item(u"id-c", u"Cow");
  CGalleryNodeList list{b, nullptr, a2, c, nullptr, a1};
  EXPECT_EQ(SortUniqueGalleryNodes(list, nullptr), S_OK);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], std::min(a1, a2));  // equal keys: the lower record stays
  EXPECT_EQ(list[1], b);
  EXPECT_EQ(list[2], c);

  // The same identifier under other titles stays twice while a node sorts between them.
  CGalleryItem* x1 = item(u"id-x", u"Aardvark");
  CGalleryItem* x2 = item(u"id-x", u"Zebra");
  CGalleryNodeList apart{x2, b, x1};
  EXPECT_EQ(SortUniqueGalleryNodes(apart, nullptr), S_OK);
  EXPECT_EQ(apart, (CGalleryNodeList{x1, b, x2}));
  // With nothing between them the two "id-x" records become neighbours after sorting, and the
  // first, "Aardvark", is the one that stays.
  CGalleryNodeList together{x2, x1};
  EXPECT_EQ(SortUniqueGalleryNodes(together, nullptr), S_OK);
  EXPECT_EQ(together, (CGalleryNodeList{x1}));

  CGalleryNodeList nulls{nullptr, nullptr};
  // A list that held nothing but nulls ends up empty and reports S_FALSE instead of S_OK.
  EXPECT_EQ(SortUniqueGalleryNodes(nulls, nullptr), S_FALSE);
  EXPECT_TRUE(nulls.empty());
}

TEST_F(GalleryNodeOperationsTest, LargeSortedAndReversedListsSortAndCancel) {
  BuildTree();
  std::vector<CGalleryItem*> items;
  for (int i = 0; i < 3000; ++i) {
    // The number is padded to five digits so that text order equals creation order. Without the
    // zeros "id-10" would sort before "id-2", and the expected order below would be wrong.
    const std::u16string id = QString("id-%1").arg(i, 5, 10, QChar('0')).toStdU16String();
    items.push_back(AddItem(m_top, id.c_str()));
    items.back()->metadata->SetSortKey(id.c_str());
  }
  CGalleryNodeList sorted(items.begin(), items.end());
  // Input that is already sorted or exactly reversed is the classic worst case for a simple
  // quicksort, so both are tried at this size.
  CGalleryNodeList reversed(items.rbegin(), items.rend());
  EXPECT_EQ(SortUniqueGalleryNodes(sorted, nullptr), S_OK);
  EXPECT_EQ(SortUniqueGalleryNodes(reversed, nullptr), S_OK);
  EXPECT_EQ(sorted, CGalleryNodeList(items.begin(), items.end()));
  EXPECT_EQ(reversed, sorted);

  // The flag is set before the call, so the sort has to notice it while working on the list and
  // give up.
  std::atomic<bool> cancel{true};
  CGalleryNodeList cancelled(items.rbegin(), items.rend());
  EXPECT_EQ(SortUniqueGalleryNodes(cancelled, &cancel), E_ABORT);
  EXPECT_EQ(cancelled.size(), items.size());  // nothing lost, only partly sorted
  // The size alone would not show an entry that was written twice over another. Each record must
  // still be there once, in whatever order the sort had reached.
  EXPECT_TRUE(std::is_permutation(cancelled.begin(), cancelled.end(), items.begin()));
}

// Ancestors are listed from the nearest outwards, and the node itself is not among them. The
// manifest and null therefore give an empty list.
TEST_F(GalleryNodeOperationsTest, AncestorsRunUpToTheManifest) {
  BuildTree();
  CGalleryItem* item = AddItem(m_sub, u"dog");
  const struct {
    const CGalleryObject* node;
    CGalleryNodeList ancestors;
  } cases[] = {
      {item, {m_sub, m_top, m_organization, m_manifest}},
      {m_sub, {m_top, m_organization, m_manifest}},
      {m_top, {m_organization, m_manifest}},
      {m_organization, {m_manifest}},
      {m_manifest, {}},
      {nullptr, {}},
  };
  for (const auto& c : cases) {
    CGalleryNodeList list;
    AddGalleryAncestors(c.node, list);
    EXPECT_EQ(list, c.ancestors);
  }
  // Only this folder loses its organization; its parent folder stays. The walk still lists both
  // folders but ends there, without the organization or the manifest.
  m_sub->SetOrganization(nullptr);
  CGalleryNodeList detached;
  AddGalleryAncestors(item, detached);
  EXPECT_EQ(detached, (CGalleryNodeList{m_sub, m_top}));
  // Puts the tree back into one piece before the fixture takes it down.
  m_sub->SetOrganization(m_organization);
}

}  // namespace
