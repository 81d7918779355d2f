// Nodes, lists and masks: factories, the capacity chain, operation masks, the display order,
// item file paths and the string list.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_href.h"
#include "gallery/store/gallery_mapped_file.h"
#include "gallery/store/gallery_string_list.h"
#include "gallery/store/gallery_text.h"
#include "gallery_store_fixture.h"

namespace {

using GalleryNodesTest = GalleryStoreTest;

TEST_F(GalleryNodesTest, FactoriesRefuseBadOutPointersAndMakeDetachedNodes) {
  CGalleryItem* item = nullptr;
  EXPECT_EQ(CreateGalleryItem(nullptr), E_INVALIDARG);
  ASSERT_EQ(CreateGalleryItem(&item), S_OK);
  CGalleryItem* kept = item;
  // An out pointer that already holds a node is refused and left as it is. Overwriting it would
  // lose the only pointer to that node.
  EXPECT_EQ(CreateGalleryItem(&item), E_INVALIDARG);
  EXPECT_EQ(item, kept);
  EXPECT_EQ(CGalleryObject::GetType(item), kGalleryItemNode);
  EXPECT_EQ(item->GetFolder(), nullptr);
  EXPECT_TRUE(IsEmptyGalleryText(item->GetHref()));
  ASSERT_NE(item->metadata, nullptr);
  EXPECT_EQ(item->metadata->creationTime, 0);
  EXPECT_EQ(CreateGalleryMetadata(item), E_INVALIDARG);  // already has one
  ReleaseGalleryItem(&item);
  EXPECT_EQ(item, nullptr);
  ReleaseGalleryItem(&item);  // null does nothing

  CGalleryFolder* folder = nullptr;
  ASSERT_EQ(CreateGalleryFolder(&folder), S_OK);
  EXPECT_EQ(folder->type, kGalleryFolderNode);
  EXPECT_EQ(folder->items->GetCount(), 0u);
  EXPECT_EQ(folder->subfolders->GetCount(), 0u);
  ReleaseGalleryFolder(&folder);
}

TEST_F(GalleryNodesTest, ItemListCapacityFollowsTheChain) {
  CGalleryItemList* list = nullptr;
  ASSERT_EQ(CreateGalleryItemList(&list), S_OK);
  CGalleryItem* item = nullptr;
  ASSERT_EQ(CreateGalleryItem(&item), S_OK);
  EXPECT_EQ(list->Add(nullptr), E_INVALIDARG);
  // After n adds to an empty list, the capacity is:
  const struct {
    // The steps are 16, 64, 256, 4096 and 16384, and from there each step adds 4096, which gives
    // 20480 for add number 16385. A row holds the number at which the array must grow, or the last
    // that still fits.
    uint32_t adds, capacity;
  } steps[] = {{1, 16}, {16, 16}, {17, 64}, {65, 256}, {257, 4096}, {4097, 16384}, {16385, 20480}};
  uint32_t added = 0;
  for (const auto& step : steps) {
    // The count carries over from row to row, so each row adds only the difference: the row for 17
    // adds a single entry to a full array of 16. The same item is added every time and released
    // once at the end, since the list neither refuses duplicates nor owns its items.
    for (; added < step.adds; ++added) ASSERT_EQ(list->Add(item), S_OK);
    EXPECT_EQ(list->capacity, step.capacity) << step.adds;
  }
  EXPECT_EQ(NextGalleryListCapacity(100), 4196u);  // a capacity off the chain grows by 4096
  // The count itself is the first index past the end, so nothing is removed.
  EXPECT_EQ(list->RemoveAt(list->count), S_FALSE);
  list->RemoveAll();
  EXPECT_EQ(list->capacity, 0u);
  ASSERT_EQ(list->Add(item), S_OK);
  ASSERT_EQ(list->RemoveAt(0), S_OK);
  EXPECT_EQ(list->capacity, 0u);  // the last entry takes the array with it
  EXPECT_EQ(list->entries, nullptr);
  ReleaseGalleryItemList(&list);
  ReleaseGalleryItem(&item);
}

TEST_F(GalleryNodesTest, ListsFindRemoveAndIterate) {
  BuildTree();
  CGalleryItem* a = AddItem(m_top, u"id-a");
  CGalleryItem* b = AddItem(m_top, u"id-b");
  CGalleryItem* c = AddItem(m_top, u"id-c");
  CGalleryItemList* items = m_top->items;
  EXPECT_EQ(items->IndexOf(b), 1);
  EXPECT_EQ(items->FindByIdentifier(u"id-c"), c);
  EXPECT_FALSE(items->ContainsIdentifier(u"ID-C"));  // identifiers compare exactly in the end
  EXPECT_EQ(items->FindByIdentifier(nullptr), nullptr);
  EXPECT_EQ(items->GetAt(3), nullptr);
  // Removing moves the later entries down by one. The item is now outside the tree, so the test
  // has to release it itself further down.
  ASSERT_EQ(items->RemoveAt(0), S_OK);
  EXPECT_EQ(items->GetAt(0), b);
  EXPECT_EQ(items->GetAt(1), c);
  std::vector<CGalleryItem*> seen;
  for (CGalleryItemIterator it = items->GetIterator(); it.Next();) seen.push_back(it.Current());
  EXPECT_EQ(seen, (std::vector<CGalleryItem*>{b, c}));
  CGalleryItemIterator done = items->GetIterator();
  while (done.Next()) {
  }
  // An iterator that has run out stays at its end: a further Next() is false again and there is no
  // current entry.
  EXPECT_FALSE(done.Next());
  EXPECT_EQ(done.Current(), nullptr);
  // A null list gives an iterator that ends at once, so a loop over it needs no check of its own.
  EXPECT_FALSE(GetGalleryListIterator<CGalleryItemList>(nullptr).Next());
  ReleaseGalleryItem(&a);

  EXPECT_EQ(m_top->subfolders->FindByIdentifier(u"sub"), m_sub);
  EXPECT_EQ(m_top->subfolders->capacity, m_top->subfolders->count);  // folder lists keep no spare slots
}

TEST_F(GalleryNodesTest, OperationMasksFollowTheKindMyContentAndReadOnly) {
  BuildTree();
  CGalleryItem* item = AddItem(m_sub, u"item");
  CGalleryFolder* root = m_top;
  // Read-only narrows the item, the inner folder and the manifest. The root of My Content and its
  // organization keep 0x3644 and 0x3444 either way. The folder below that root has the same masks
  // as one outside My Content.
  const struct {
    bool myContent, readOnly;
    uint16_t item, root, sub, organization, manifest;
  } cases[] = {
      {false, false, 0x732B, 0x774E, 0x774E, 0x754E, 0x5048},
      {false, true, 0x1209, 0x1240, 0x1240, 0x1040, 0x1040},
      {true, false, 0x712B, 0x3644, 0x774E, 0x3444, 0x5048},
      {true, true, 0x1009, 0x3644, 0x1240, 0x3444, 0x1040},
  };
  for (const auto& c : cases) {
    // Passing nulls takes the My Content role away again, so each row sets its full state and does
    // not depend on the one before.
    SetMyContentNodes(c.myContent ? m_organization : nullptr, c.myContent ? root : nullptr);
    // The flag is set on the organization alone, yet the masks of the nodes below it and of the
    // manifest above it have to follow.
    m_organization->SetReadOnly(c.readOnly);
    EXPECT_EQ(CGalleryObject::GetAllowedOperations(item), c.item) << c.myContent << c.readOnly;
    EXPECT_EQ(CGalleryObject::GetAllowedOperations(root), c.root) << c.myContent << c.readOnly;
    EXPECT_EQ(CGalleryObject::GetAllowedOperations(m_sub), c.sub) << c.myContent << c.readOnly;
    EXPECT_EQ(CGalleryObject::GetAllowedOperations(m_organization), c.organization);
    EXPECT_EQ(CGalleryObject::GetAllowedOperations(m_manifest), c.manifest);
  }
  // A read-only item outside My Content cannot have its metadata edited.
  EXPECT_FALSE(CGalleryObject::HasAllowedOperations(item, kGalleryOpMetadataEditable));

  CGalleryObject results{nullptr, kGallerySearchResultsNode};
  EXPECT_EQ(CGalleryObject::GetAllowedOperations(&results), 0x1240);
  // The mask just read, 0x1240, does contain 0x0040. The answer is still false, so this query and
  // the plain mask can differ for such a node.
  EXPECT_FALSE(CGalleryObject::HasAllowedOperations(&results, 0x0040));  // only kinds 1 to 4 here
  CGalleryObject location{nullptr, kGalleryContentLocationNode};
  EXPECT_EQ(CGalleryObject::GetAllowedOperations(&location), 0);
}

TEST_F(GalleryNodesTest, FoldersAcceptDropsOnlyWhenTheirManifestFileExists) {
  QTemporaryDir dir;
  const QString manifestPath = dir.path() + "/imsmanifest.xml";
  // QString hands out its UTF-16 text as unsigned short, hence the cast. The text belongs to
  // manifestPath, which stays unchanged here.
  BuildTree(reinterpret_cast<const char16_t*>(manifestPath.utf16()));
  EXPECT_FALSE(CGalleryObject::HasAllowedOperations(m_sub, kGalleryOpAcceptsDrop));
  // Writing the 11 characters of the text is the only change between the two checks, so the answer
  // must come from the disk at the time of the call.
  ASSERT_EQ(WriteBufferToFile(CFilePath(manifestPath), "<manifest/>", 11), S_OK);
  EXPECT_TRUE(CGalleryObject::HasAllowedOperations(m_sub, kGalleryOpAcceptsDrop));
  EXPECT_TRUE(CGalleryObject::HasAllowedOperations(m_organization, kGalleryOpAcceptsDrop));
}

TEST_F(GalleryNodesTest, ManifestsAreFoundFromEveryModelNode) {
  BuildTree();
  CGalleryItem* item = AddItem(m_sub, u"item");
  // The manifest is in the list too: asked for its own manifest, it must return itself.
  for (const CGalleryObject* node :
       std::initializer_list<const CGalleryObject*>{item, m_sub, m_top, m_organization, m_manifest})
    EXPECT_EQ(CGalleryObject::GetManifest(node), m_manifest);
  CGalleryItem* detached = nullptr;
  ASSERT_EQ(CreateGalleryItem(&detached), S_OK);
  EXPECT_EQ(CGalleryObject::GetManifest(detached), nullptr);
  EXPECT_EQ(CGalleryObject::GetManifest(nullptr), nullptr);
  ReleaseGalleryItem(&detached);
}

TEST_F(GalleryNodesTest, NodesSortBySortKeyTitleTimeIdentifierThenAddress) {
  BuildTree();
  CGalleryItem* a = AddItem(m_top, u"b");
  CGalleryItem* b = AddItem(m_top, u"a");
  // Sets everything the order looks at except the identifier. The titles are cleared first, as a
  // second English title would otherwise pile up behind the old one.
  auto set = [](CGalleryItem* item, const char16_t* key, const char16_t* title, int32_t time) {
    item->metadata->SetSortKey(key);
    item->metadata->title->Clear();
    if (title) item->metadata->title->Add(u"en", title);
    item->metadata->creationTime = time;
  };
  // The sort key comes first, and a node without one is compared by its title, so "Zebra" meets
  // the key "ant". By plain code units a capital Z would come before a small a; the expected 1
  // shows that letters are not compared that way.
  const struct {
    const char16_t *keyA, *titleA;
    int32_t timeA;
    const char16_t *keyB, *titleB;
    int32_t timeB;
    int expected;  // CompareGalleryNodes(a, b)
  } cases[] = {
      {u"apple", nullptr, 0, u"banana", nullptr, 0, -1},
      {nullptr, u"Zebra", 0, u"ant", nullptr, 0, 1},   // the key stands in for the title
      {nullptr, u"same", 5, nullptr, u"same", 9, -1},  // earlier first
      {nullptr, u"same", 5, nullptr, u"same", 5, 1},   // identifiers "b" and "a"
      {nullptr, nullptr, 0, nullptr, u"x", 0, 1},      // an empty title sorts last
  };
  for (const auto& c : cases) {
    set(a, c.keyA, c.titleA, c.timeA);
    set(b, c.keyB, c.titleB, c.timeB);
    EXPECT_EQ(CompareGalleryNodes(a, b), c.expected);
    // Swapping the nodes must flip the sign. A sort relies on this, and contradicting answers
    // could put entries in any order.
    EXPECT_EQ(CompareGalleryNodes(b, a), -c.expected);
  }
  set(a, u"key", nullptr, 0);
  set(b, u"key", nullptr, 0);
  // Until now the identifiers "b" and "a" would have settled a tie. Making them equal leaves only
  // the addresses, so two different records never compare as 0.
  b->metadata->SetIdentifier(u"b");  // all keys equal: the addresses decide, and never 0
  EXPECT_EQ(CompareGalleryNodes(a, b), a < b ? -1 : 1);
  EXPECT_EQ(CompareGalleryNodes(a, a), 0);

  CGalleryObject noMetadata{nullptr, kGalleryItemNode};
  CGalleryObject location{nullptr, kGalleryContentLocationNode};
  // A node without metadata sorts after one that has it, a content location sorts after an item,
  // and null sorts after everything.
  EXPECT_EQ(CompareGalleryNodes(&noMetadata, a), 1);
  EXPECT_EQ(CompareGalleryNodes(a, &location), -1);
  EXPECT_EQ(CompareGalleryNodes(nullptr, &location), 1);
  EXPECT_EQ(CompareGalleryNodes(nullptr, nullptr), 0);
}

TEST_F(GalleryNodesTest, OrganizationMovesReachEverySubfolder) {
  BuildTree();
  CGalleryFolder* deeper = AddFolder(m_sub, u"deeper");
  CGalleryOrganization* other = nullptr;
  ASSERT_EQ(CreateGalleryOrganization(&other), S_OK);
  // The call on the top folder has to reach both levels below it, since a folder whose parent is
  // in another organization is not valid.
  m_top->SetOrganizationRecursive(other);
  EXPECT_EQ(m_sub->GetOrganization(), other);
  EXPECT_EQ(deeper->GetOrganization(), other);
  EXPECT_TRUE(IsValidGalleryFolder(m_sub, true));
  // The tree must leave the second organization before that is released, or its folders would
  // point at freed memory.
  m_top->SetOrganizationRecursive(m_organization);
  ReleaseGalleryOrganization(&other);
}

TEST_F(GalleryNodesTest, ValidityNeedsTypesListsAndOneOrganizationPerTree) {
  BuildTree();
  CGalleryItem* item = AddItem(m_sub, u"item");
  EXPECT_TRUE(IsValidGalleryItem(item, true));
  EXPECT_TRUE(IsValidGalleryFolder(m_top, true));
  EXPECT_TRUE(IsValidGalleryOrganization(m_organization, true));
  CGalleryOrganization* other = nullptr;
  ASSERT_EQ(CreateGalleryOrganization(&other), S_OK);
  // Only this folder changes, without its parent. The parent fails as well, because the deep check
  // goes down into its subfolders and finds the mismatch.
  m_sub->SetOrganization(other);  // a parent in another organization
  EXPECT_FALSE(IsValidGalleryFolder(m_sub, true));
  EXPECT_FALSE(IsValidGalleryFolder(m_top, true));
  m_sub->SetOrganization(m_organization);
  ReleaseGalleryOrganization(&other);
  // The damaged time is noticed only when the second argument is true. Without it the check still
  // covers the node's type, as the next step shows.
  item->metadata->creationTime = kDamagedGalleryTime;
  EXPECT_FALSE(IsValidGalleryItem(item, true));
  EXPECT_TRUE(IsValidGalleryItem(item, false));
  item->type = kGalleryFolderNode;
  EXPECT_FALSE(IsValidGalleryItem(item, false));
  // The right type is put back so that the fixture takes the node down as an item.
  item->type = kGalleryItemNode;
}

TEST_F(GalleryNodesTest, ItemFilesLieInTheManifestsFolderAndHostileHrefsAreRefused) {
  QTemporaryDir dir;
  const QString collection = dir.path() + "/Animals";
  ASSERT_TRUE(QDir().mkpath(collection + "/sub"));
  ASSERT_TRUE(QDir().mkpath(dir.path() + "/outside"));
  ASSERT_TRUE(QFile::link(dir.path() + "/outside", collection + "/escape"));
  // The target file is never made, so this link dangles. It must be refused all the same, because
  // a file written through it would appear outside the folder.
  ASSERT_TRUE(QFile::link(dir.path() + "/outside/x.galleryitem", collection + "/link.galleryitem"));
  const QString manifestPath = collection + "/imsmanifest.xml";
  BuildTree(reinterpret_cast<const char16_t*>(manifestPath.utf16()));
  // The item sits in a gallery subfolder, yet its href is resolved against the manifest's folder:
  // "dog.galleryitem" lies directly in "Animals". Gallery folders are not folders on disk.
  CGalleryItem* item = AddItem(m_sub, u"item");
  // A path may use "\" or "/" and may contain ".", but it has to stay below the manifest's folder.
  // "sub/../../outside/x.galleryitem" climbs from "sub" to "Animals" and on to its parent, so it
  // is refused. Absolute paths, server shares and drive letters are refused too, the last even in
  // the middle of a path.
  const struct {
    const char16_t* href;
    QString path;  // empty: refused
  } cases[] = {
      {u"dog.galleryitem", collection + "/dog.galleryitem"},
      {u"sub\\cat.galleryitem", collection + "/sub/cat.galleryitem"},
      {u"./sub/./cow.galleryitem", collection + "/./sub/./cow.galleryitem"},
      {u"~/x.galleryitem", collection + "/~/x.galleryitem"},  // no shell here: a folder named "~"
      {u"", {}},
      {u".", {}},  // the folder itself
      {u"../outside/x.galleryitem", {}},
      {u"sub/../../outside/x.galleryitem", {}},
      {u"sub\\..\\..\\x.galleryitem", {}},
      {u"..", {}},
      {u"/etc/passwd", {}},
      {u"\\\\server\\share\\x.galleryitem", {}},
      {u"C:\\Windows\\x.galleryitem", {}},
      {u"C:x.galleryitem", {}},
      {u"sub/D:/x.galleryitem", {}},
      {u"escape/x.galleryitem", {}},      // a symbolic link out of the folder
      {u"escape/new/y.galleryitem", {}},  // and a file still to be made behind it
      {u"link.galleryitem", {}},          // a link to a file outside
  };
  // A refused href does not give an empty path but this fixed name in the temporary folder. A
  // caller that needs to know the difference has to ask HasUsableFilePath().
  const QString missing = QDir::cleanPath(GetProductTempFolder().ToString()) + "/filenotfound.galleryitem";
  for (const auto& c : cases) {
    item->SetHref(c.href);
    const QString got = item->GetFilePath().ToString();
    if (c.path.isEmpty()) {
      EXPECT_EQ(QDir::cleanPath(got), missing) << QString::fromUtf16(c.href).toStdString();
      EXPECT_FALSE(item->HasUsableFilePath());
    } else {
      // The expected text goes through CFilePath as well, so that both sides are written in the
      // same form.
      EXPECT_EQ(got, CFilePath(c.path).ToString()) << QString::fromUtf16(c.href).toStdString();
      EXPECT_TRUE(item->HasUsableFilePath());
    }
  }
  CGalleryItem* detached = nullptr;
  ASSERT_EQ(CreateGalleryItem(&detached), S_OK);
  // A good href is not enough: an item outside any tree has no manifest folder to resolve it
  // against and gets the fallback name.
  detached->SetHref(u"dog.galleryitem");
  EXPECT_TRUE(detached->GetFilePath().ToString().endsWith("filenotfound.galleryitem"));
  ReleaseGalleryItem(&detached);
}

TEST_F(GalleryNodesTest, StringListOwnsCopiesBorrowsTheRestAndSorts) {
  CGalleryStringList* list = nullptr;
  ASSERT_EQ(CreateGalleryStringList(&list), S_OK);
  std::u16string temporary = u"copied";
  const char16_t borrowed[] = u"borrowed";
  ASSERT_EQ(list->Add(temporary.c_str(), true), S_OK);
  // Changing the source after adding shows that the list made its own copy. With false the list
  // keeps the caller's pointer, so that text has to outlive the list.
  temporary = u"changed";
  ASSERT_EQ(list->Add(borrowed, false), S_OK);
  ASSERT_EQ(list->Add(nullptr, true), S_OK);
  ASSERT_EQ(list->InsertAt(0, u"first", true), S_OK);
  // An index past the end appends. The list is now "first", "copied", "borrowed", the empty text
  // from the null, and "last".
  ASSERT_EQ(list->InsertAt(99, u"last", true), S_OK);
  EXPECT_EQ(std::u16string(list->GetAt(1)), u"copied");
  // This compares pointers, not contents, to show that the text was not copied.
  EXPECT_EQ(list->GetAt(2), borrowed);
  EXPECT_EQ(std::u16string(list->GetAt(3)), u"");
  EXPECT_EQ(std::u16string(list->GetAt(4)), u"last");
  EXPECT_EQ(std::u16string(list->GetAt(9)), u"");
  EXPECT_EQ(list->IndexOf(u"borrowed"), 2);
  EXPECT_EQ(list->IndexOf(u"Borrowed"), -1);
  list->Sort();
  std::vector<std::u16string> order;
  for (CGalleryStringIterator it = list->GetIterator(); it.Next();) order.emplace_back(it.GetText());
  // The empty text sorts behind all others, where a plain comparison would put it first.
  EXPECT_EQ(order, (std::vector<std::u16string>{u"borrowed", u"copied", u"first", u"last", u""}));
  EXPECT_EQ(list->RemoveAt(7), S_FALSE);
  ASSERT_EQ(list->RemoveAt(0), S_OK);
  EXPECT_EQ(list->GetCount(), 4u);
  ReleaseGalleryStringList(&list);
}

TEST_F(GalleryNodesTest, BuffersNeverFreeTheSharedTextOrMappedMemory) {
  // Null and the shared empty text both count as mapped memory, so one check keeps the freeing
  // code away from everything it must not pass to free().
  EXPECT_TRUE(IsInMappedGalleryFile(nullptr));
  EXPECT_TRUE(IsInMappedGalleryFile(GetEmptyGalleryText()));
  int onStack = 0;
  EXPECT_FALSE(IsInMappedGalleryFile(&onStack));

  CGalleryMappedFile* mapped = nullptr;
  ASSERT_EQ(CreateGalleryMappedBuffer(64, &mapped), S_OK);
  // The buffer has 64 bytes, so offset 63 is its last and offset 64 is already outside.
  EXPECT_TRUE(IsInMappedGalleryFile(mapped->data + 63));
  EXPECT_FALSE(IsInMappedGalleryFile(mapped->data + 64));
  // A block inside mapped memory is copied out before it changes and never freed.
  auto* block = reinterpret_cast<uint32_t*>(mapped->data);
  block[0] = 7, block[1] = 8, block[2] = 9;
  uint32_t* list = block;
  // The arguments are the index, the entry count and the list. Removing 7 from 7, 8, 9 leaves 8
  // and 9 in a new block, and the mapped one keeps its 7.
  ASSERT_EQ(RemoveGalleryBufferAt(0, 3, &list), S_OK);
  EXPECT_NE(list, block);
  EXPECT_EQ(list[0], 8u);
  EXPECT_EQ(list[1], 9u);
  EXPECT_EQ(block[0], 7u);
  FreeGalleryBuffer(&list);
  uint32_t* inMap = block;
  FreeGalleryBuffer(&inMap);  // must not reach free()
  EXPECT_EQ(inMap, nullptr);
  const char16_t* text = GetEmptyGalleryText();
  EXPECT_EQ(AllocGalleryBuffer(3, &text), S_OK);  // the shared text may be replaced
  FreeGalleryBuffer(&text);
  char16_t* none = nullptr;
  // A request for no entries, and a removal at index 5 of 3, both give S_FALSE: there was nothing
  // to do, which is not an error.
  EXPECT_EQ(AllocGalleryBuffer(0, &none), S_FALSE);
  EXPECT_EQ(RemoveGalleryBufferAt(5, 3, &none), S_FALSE);
  ReleaseGalleryMappedFile(&mapped);
  // Only the address is looked up here and the memory behind it is not read. Once released, the
  // range must no longer count as mapped.
  EXPECT_FALSE(IsInMappedGalleryFile(block));
}

}  // namespace
