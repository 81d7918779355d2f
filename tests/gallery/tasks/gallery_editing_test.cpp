// The gallery's editing operations over collections on disk: moving and copying (with numbered
// file names and the source recorded as originalid), deleting with the package files, refusing a
// collection another program changed, exporting, adding files, and the command states.
#include "gallery/tasks/gallery_editing.h"

#include <QDir>
#include <QFileInfo>
#include <array>

#include "gallery/store/gallery_file_time.h"
#include "gallery/store/gallery_identifiers.h"
#include "gallery/store/gallery_model.h"
#include "gallery/tasks/gallery_add_files.h"
#include "gallery/tasks/gallery_command_states.h"
#include "gallery/tasks/gallery_interface.h"
#include "gallery_tasks_fixture.h"
#include "tests/support/environment.h"

namespace {

using namespace gallery_test;

// The tests run the editing operations on two collections written to a fresh temporary folder,
// Mine as the usual target and Installed as the foreign source. An operation changes the tree in
// memory, the manifest and package files on disk, and notifies observers, so the tests check all
// three: through the node pointers, through files and SavedHrefs, and through m_log. SetUp
// registers the log before a test starts, and TearDown undoes everything, including the gallery's
// shared model state, so that no test sees nodes of an earlier one.
class GalleryEditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_mine = MakeCollection(m_dir.path() + "/Mine", "Mine");
    m_installed = MakeCollection(m_dir.path() + "/Installed", "Installed");
    AddGalleryObserver(&m_log);
  }
  // The log goes first: it is a member of the fixture, and the gallery holds its address until it
  // is removed. The temporary folder is a member too and is deleted only after this method, so the
  // files still exist while the manifests are released.
  void TearDown() override {
    RemoveGalleryObserver(&m_log);
    ReleaseGalleryManifest(&m_mine);
    ReleaseGalleryManifest(&m_installed);
    ResetGalleryModelForTests();
  }
  QString InMine(const QString& name) const { return m_dir.path() + "/Mine/" + name; }
  // What a new reader finds in the file: the items' hrefs of the first top folder.
  static std::vector<std::u16string> SavedHrefs(const CGalleryManifest* manifest) {
    CGalleryManifest* reread = nullptr;
    EXPECT_EQ(CreateGalleryManifest(&reread), S_OK);
    EXPECT_EQ(reread->Open(ManifestFile(manifest), nullptr, false), S_OK);
    std::vector<std::u16string> hrefs;
    const CGalleryItemList* items = TopFolder(reread)->GetItems();
    for (uint32_t i = 0; i < items->GetCount(); ++i) hrefs.push_back(items->GetAt(i)->GetHref());
    ReleaseGalleryManifest(&reread);
    return hrefs;
  }

  QTemporaryDir m_dir;
  CGalleryManifest* m_mine = nullptr;
  CGalleryManifest* m_installed = nullptr;
  CEventLog m_log;
};

TEST_F(GalleryEditingTest, ItemsMoveInsideACollectionAndAreCopiedIntoAnotherWithNumberedNames) {
  CGalleryFolder* mineTop = TopFolder(m_mine);
  CGalleryFolder* other = AddSubfolder(mineTop, u"http://x/mine/other");
  // Both items use the file name cat.galleryitem, which sets up the name clash for the copy
  // further down.
  CGalleryItem* own = AddPackageItem(mineTop, u"cat.galleryitem", u"http://x/mine/cat");
  CGalleryItem* foreign = AddPackageItem(TopFolder(m_installed), u"cat.galleryitem", u"http://x/installed/cat");

  // Within one organization the item moves and its file stays where it is.
  CGalleryNodeList out;
  EXPECT_EQ(CopyGalleryObjects({own}, other, &out), S_OK);
  // The same pointer comes back: a move keeps the node, while a copy returns a new one.
  EXPECT_EQ(out, CGalleryNodeList{own});
  EXPECT_EQ(own->GetFolder(), other);
  EXPECT_EQ(mineTop->GetItems()->GetCount(), 0u);
  EXPECT_EQ(QDir(m_dir.path() + "/Mine").entryList({"*.galleryitem"}), QStringList{"cat.galleryitem"});

  // From another collection it is copied: the name is taken, so the copy is numbered, and it
  // records where it came from, in the collection and in its package.
  out.clear();
  // The null entry is skipped and does not turn the result into a failure. The moved item still
  // owns cat.galleryitem in the collection's directory, so the copy becomes cat(1).galleryitem
  // although mineTop itself is empty.
  EXPECT_EQ(CopyGalleryObjects({foreign, nullptr}, mineTop, &out), S_OK);
  ASSERT_EQ(out.size(), 1u);
  auto* copy = static_cast<CGalleryItem*>(out[0]);
  EXPECT_NE(copy, foreign);
  EXPECT_EQ(std::u16string(copy->GetHref()), u"cat(1).galleryitem");
  EXPECT_EQ(std::u16string(copy->metadata->GetOriginalId()), u"http://x/installed/cat");
  EXPECT_TRUE(QFileInfo::exists(InMine("cat(1).galleryitem")));
  EXPECT_EQ(foreign->GetFolder(), TopFolder(m_installed));
  CGalleryMetadata* written = nullptr;
  ASSERT_EQ(CreateGalleryMetadataRecord(&written), S_OK);
  // Reads the copied package itself, since the check on copy->metadata only covers the record in
  // memory.
  ASSERT_EQ(written->ReadMetadataFromPackage(copy->GetFilePath()), S_OK);
  EXPECT_EQ(std::u16string(written->GetOriginalId()), u"http://x/installed/cat");
  ReleaseGalleryMetadataRecord(&written);
  // Only the copy is listed, because the first item now sits in the subfolder and SavedHrefs reads
  // the top folder's own items.
  EXPECT_EQ(SavedHrefs(m_mine), std::vector<std::u16string>{u"cat(1).galleryitem"});

  // Nothing to do: S_FALSE; and a folder never moves into itself.
  out.clear();
  EXPECT_EQ(CopyGalleryObjects({}, mineTop, &out), S_FALSE);
  // The target lies below the folder to be moved; accepting it would cut the branch off from its
  // root and close it into a loop.
  EXPECT_EQ(CopyGalleryObjects({mineTop}, other, &out), S_FALSE);
  EXPECT_FALSE(CanMoveGalleryNode(mineTop, other));
  EXPECT_FALSE(CanMoveGalleryNode(other, mineTop));  // already its parent
  EXPECT_FALSE(CanMoveGalleryNode(other, other));
  CGalleryFolder* sibling = AddSubfolder(mineTop, u"http://x/mine/sibling");
  EXPECT_TRUE(CanMoveGalleryNode(other, sibling));
}

TEST_F(GalleryEditingTest, AChangedCollectionIsRefusedAndAnotherProgramsSaveIsNeverOverwritten) {
  CGalleryFolder* mineTop = TopFolder(m_mine);
  CGalleryItem* foreign = AddPackageItem(TopFolder(m_installed), u"dog.galleryitem", u"http://x/installed/dog");
  // Makes the manifest file look newer than the one that was loaded, as a save by another program
  // would. The content is read right after this, to compare at the end.
  TouchLater(ManifestFile(m_mine), 10);
  const std::string before = testing_support::ReadFile(ManifestFile(m_mine).FsPath());
  CGalleryNodeList out;
  EXPECT_EQ(CopyGalleryObjects({foreign}, mineTop, &out), E_ABORT);
  EXPECT_TRUE(out.empty());
  // The refusal comes before any change: no item in memory, no new folder, no file listed as not
  // added, and no event at the end.
  EXPECT_EQ(mineTop->GetItems()->GetCount(), 0u);
  CGalleryFolder* made = nullptr;
  EXPECT_EQ(AddNewGalleryFolder(mineTop, &made), E_ABORT);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(DeleteGalleryObjects({mineTop}), E_ABORT);
  std::vector<CFilePath> notAdded;
  EXPECT_EQ(AddFilesToGalleryFolder(mineTop, {CFilePath(m_dir.path() + "/x.txt")}, &notAdded, false), E_ABORT);
  EXPECT_TRUE(notAdded.empty());
  // A save of its own refuses too, so the other program's file stays as it was.
  m_mine->SetModified(true);
  EXPECT_EQ(m_mine->Save(), E_ABORT);
  EXPECT_EQ(testing_support::ReadFile(ManifestFile(m_mine).FsPath()), before);
  EXPECT_TRUE(m_log.events.empty());
}

TEST_F(GalleryEditingTest, DeletingKeepsAFileAnotherItemNamesAndRemovesItWithTheLast) {
  CGalleryFolder* top = TopFolder(m_mine);
  // Two items share one package file, so the file may go only when the second of them is deleted.
  CGalleryItem* first = AddPackageItem(top, u"shared.galleryitem", u"http://x/mine/first");
  CGalleryItem* second = AddPackageItem(top, u"shared.galleryitem", u"http://x/mine/second");
  CGalleryFolder* sub = AddSubfolder(top, u"http://x/mine/sub");
  AddPackageItem(sub, u"inside.galleryitem", u"http://x/mine/inside");
  std::vector<const CGalleryItem*> forgotten;
  // The callback stays silent while the package file is kept. The second call reaches it for the
  // shared item and for the one inside the deleted subfolder, which makes 2. The pointers are only
  // counted and never followed, as the items may be gone by then.
  const CGalleryEditServices services{[&](const CGalleryItem* item) { forgotten.push_back(item); }};

  EXPECT_EQ(DeleteGalleryObjects({first}, services), S_OK);
  EXPECT_TRUE(QFileInfo::exists(InMine("shared.galleryitem")));
  EXPECT_TRUE(forgotten.empty());
  ASSERT_EQ(m_log.events.size(), 1u);
  EXPECT_EQ(m_log.events[0], 2);
  // One entry is left of two with the same href, so the deletion has reached the saved manifest.
  EXPECT_EQ(SavedHrefs(m_mine), std::vector<std::u16string>{u"shared.galleryitem"});

  EXPECT_EQ(DeleteGalleryObjects({second, sub}, services), S_OK);
  EXPECT_FALSE(QFileInfo::exists(InMine("shared.galleryitem")));
  EXPECT_FALSE(QFileInfo::exists(InMine("inside.galleryitem")));
  EXPECT_EQ(forgotten.size(), 2u);
  EXPECT_TRUE(SavedHrefs(m_mine).empty());
}

TEST_F(GalleryEditingTest, AFailedSaveIsReportedAndTheFilesStay) {
  CGalleryItem* item = AddPackageItem(TopFolder(m_mine), u"kept.galleryitem", u"http://x/mine/kept");
  // A manifest file name longer than any the file system takes: the save cannot write it.
  ASSERT_EQ(m_mine->SetPath((m_dir.path() + "/Mine/" + QString(300, u'm') + ".xml").toStdU16String().c_str()), S_OK);
  EXPECT_TRUE(FAILED(DeleteGalleryObjects({item})));
  // The package files may be removed only after the manifest is saved. In the other order, a
  // failed save would leave a manifest on disk that still lists an item whose file is gone.
  EXPECT_TRUE(QFileInfo::exists(InMine("kept.galleryitem")));
}

TEST_F(GalleryEditingTest, ExportingTwoItemsWritesOneOrganizationWithOneFolderAndLeavesThemInPlace) {
  CGalleryFolder* top = TopFolder(m_mine);
  CGalleryItem* a = AddPackageItem(top, u"a.galleryitem", u"http://x/mine/a");
  CGalleryItem* b = AddPackageItem(top, u"b.galleryitem", u"http://x/mine/b");
  // Neither of these two folders exists yet; the export makes them.
  const CFilePath target(m_dir.path() + "/out/export");
  EXPECT_EQ(ExportGalleryNodes({}, target), E_FAIL);
  ASSERT_EQ(ExportGalleryNodes({a, b}, target), S_OK);
  // The exported manifest needs a tree of its own, and building it must not take the items away
  // from their present folder.
  EXPECT_EQ(top->GetItems()->GetCount(), 2u);
  EXPECT_EQ(a->GetFolder(), top);
  CGalleryManifest* exported = nullptr;
  ASSERT_EQ(CreateGalleryManifest(&exported), S_OK);
  ASSERT_EQ(exported->Open(CFilePath(target.ToString() + "/imsmanifest.xml"), nullptr, false), S_OK);
  ASSERT_EQ(exported->GetOrganizations()->GetCount(), 1u);
  // The two items were given without a folder, so the export supplies one to hold them.
  ASSERT_EQ(exported->GetOrganizations()->GetAt(0)->GetFolders()->GetCount(), 1u);
  EXPECT_EQ(TopFolder(exported)->GetItems()->GetCount(), 2u);
  EXPECT_TRUE(QFileInfo::exists(target.ToString() + "/b.galleryitem"));
  ReleaseGalleryManifest(&exported);
}

TEST_F(GalleryEditingTest, AddingFilesCopiesPackagesUnderFreeNamesAndListsWhatItCouldNotAdd) {
  CGalleryFolder* top = TopFolder(m_mine);
  AddPackageItem(top, u"a.galleryitem", u"http://x/mine/a");
  // Has neither identifier nor title, and its file name is taken in the target. All three must
  // therefore come from the adding.
  const CFilePath outside = MakeItemPackage(m_dir.path() + "/incoming/a.galleryitem", u"", u"");
  // A title only in French is kept; the English pick falls back to it.
  const CFilePath french(m_dir.path() + "/incoming/b.galleryitem");
  MakeItemPackage(french.ToString(), u"http://x/b", u"");
  {
    CGalleryMetadata* metadata = nullptr;
    CreateGalleryMetadataRecord(&metadata);
    metadata->title->SetText(u"fr", u"Chat");
    metadata->WriteMetadataFile(french, true);
    ReleaseGalleryMetadataRecord(&metadata);
  }
  const CFilePath text(m_dir.path() + "/incoming/notes.txt");
  WriteBufferToFile(text, "x", 1, false);

  std::vector<CFilePath> notAdded;
  // One unusable file makes the whole call return E_FAIL, yet the two packages are still added and
  // saved. A caller has to read notAdded to tell a partial result from a complete failure.
  EXPECT_EQ(AddFilesToGalleryFolder(top, {outside, french, text}, &notAdded, false), E_FAIL);
  ASSERT_EQ(notAdded.size(), 1u);
  EXPECT_EQ(notAdded[0].ToString(), text.ToString());
  ASSERT_EQ(top->GetItems()->GetCount(), 3u);
  // New items follow the existing one in the order given, so index 1 is the first package and
  // index 2 the French one.
  const CGalleryItem* added = top->GetItems()->GetAt(1);
  // The free name is chosen first; the title "a(1)" and the end of the identifier are then derived
  // from it, not from the source name.
  EXPECT_EQ(std::u16string(added->GetHref()), u"a(1).galleryitem");
  EXPECT_EQ(std::u16string(added->metadata->title->GetText(u"en")), u"a(1)");
  EXPECT_TRUE(QString::fromUtf16(added->metadata->GetIdentifier()).endsWith("/a(1).galleryitem"));
  const CGalleryItem* french_item = top->GetItems()->GetAt(2);
  // The count of 1 shows that no English title was written in; the English request below is
  // answered with the French text.
  EXPECT_EQ(french_item->metadata->title->GetCount(), 1);
  EXPECT_EQ(std::u16string(french_item->metadata->title->GetText(u"en")), u"Chat");
  // One event covers the whole batch and names just the two added items.
  ASSERT_EQ(m_log.events.size(), 1u);
  EXPECT_EQ(m_log.events[0], 1);
  EXPECT_EQ(m_log.nodes_of[0].size(), 2u);
  EXPECT_EQ(SavedHrefs(m_mine).size(), 3u);

  // Nothing given, or a folder not there yet: S_FALSE with nothing listed.
  notAdded.clear();
  EXPECT_EQ(AddFilesToGalleryFolder(top, {}, &notAdded, false), S_FALSE);
  // Without a folder the text file is not even listed as refused, so S_FALSE means that nothing
  // was tried.
  EXPECT_EQ(AddFilesToGalleryFolder(nullptr, {text}, &notAdded, true), S_FALSE);
  EXPECT_TRUE(notAdded.empty());
  m_log.events.clear();
  EXPECT_EQ(AddFilesToGalleryFolder(top, {CFilePath(m_dir.path() + "/incoming/c.galleryitem")}, &notAdded, false),
            E_FAIL);  // a package that cannot be copied
}

TEST_F(GalleryEditingTest, CommandStatesFollowTheSelection) {
  CGalleryFolder* top = TopFolder(m_installed);
  CGalleryItem* item = AddPackageItem(top, u"x.galleryitem", u"http://x/installed/x");
  top->GetOrganization()->SetReadOnly(true);
  // Short names keep each expected row in one line, one entry per command slot.
  constexpr int32_t H = kGalleryCommandHidden, E = kGalleryCommandEnabled, D = kGalleryCommandDisabled,
                    B = kGalleryCommandDefault, BD = kGalleryCommandDefaultDisabled;
  const struct {
    const char* name;
    int32_t context;
    CGalleryObject* target;
    CGalleryNodeList selection;
    // The position in the row is the slot number, so a new slot or a changed slot order means
    // updating every row.
    std::array<int32_t, kGalleryCommandSlotCount> states;
  } cases[] = {
      {"an item of a read-only collection in the item view",
       kGalleryContextFolderView,
       top,
       {item},
       {H, B, D, H, E, H, D, D, H, H, H, D, E, H, E, D, H, H}},
      {"its top folder in the tree",
       kGalleryContextTree,
       top,
       {top},
       {H, H, H, BD, D, H, D, D, H, H, H, D, E, H, E, D, H, H}},
      {"no view", kGalleryContextNone, top, {item}, {H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H}},
  };
  for (const auto& c : cases) {
    CGalleryCommandStates states;
    states.Compute(c.context, c.target, c.selection, true);
    EXPECT_EQ(states.states, c.states) << c.name;
  }
  // In My Content, writable: the items can be pasted, deleted, renamed; its root cannot go.
  CGalleryFolder* root = TopFolder(m_mine);
  CGalleryFolder* sub = AddSubfolder(root, u"http://x/mine/sub");
  CGalleryItem* mine = AddPackageItem(sub, u"m.galleryitem", u"http://x/mine/m");
  // Must come before the states are computed: it marks this organization and folder as My Content,
  // which the rows below rely on.
  SetMyContentNodes(root->GetOrganization(), root);
  const struct {
    const char* name;
    int32_t context;
    CGalleryObject* target;
    CGalleryNodeList selection;
    // Compared with the read-only item above, counting slots from 0, slots 6, 7, 11 and 15 change
    // from disabled to enabled, slot 12 becomes hidden and slot 13 enabled. For the root, 7, 11
    // and 15 stay disabled.
    std::array<int32_t, kGalleryCommandSlotCount> states;
  } mineCases[] = {
      {"an item of My Content",
       kGalleryContextFolderView,
       sub,
       {mine},
       {H, B, D, H, E, H, E, E, H, H, H, E, H, E, E, E, H, H}},
      {"My Content's root in the tree",
       kGalleryContextTree,
       root,
       {root},
       {H, H, H, B, D, H, E, D, H, D, H, D, H, E, E, D, H, H}},
  };
  for (const auto& c : mineCases) {
    CGalleryCommandStates states;
    states.Compute(c.context, c.target, c.selection, true);
    EXPECT_EQ(states.states, c.states) << c.name;
  }
  // A default command carries its enabled state in the same value, so the default has to count as
  // enabled and its disabled form must not.
  EXPECT_TRUE(IsGalleryCommandEnabled(B));
  EXPECT_FALSE(IsGalleryCommandEnabled(BD));
}

}  // namespace
