// The pane's Back history: pushes, going back (past entries whose folders were deleted, one at a
// time), the trim at 49 entries; and the tasks that add collections to the model: the earlier
// version's content regrouped, a collection prepared in a folder and registered, and legacy
// collections through the converter.
#include "gallery/tasks/gallery_navigation_history.h"

#include <QDir>
#include <QFile>

#include "core/files/temp_files.h"
#include "core/lang/program_file.h"
#include "core/settings/settings_store.h"
#include "gallery/store/gallery_identifiers.h"
#include "gallery/store/gallery_manifest_list.h"
#include "gallery/store/gallery_repository_info.h"
#include "gallery/tasks/gallery_add_files.h"
#include "gallery/tasks/gallery_editing.h"
#include "gallery/tasks/gallery_interface.h"
#include "gallery/tasks/gallery_my_content_collections.h"
#include "gallery/tasks/gallery_old_content.h"
#include "gallery/tasks/gallery_team_content.h"
#include "gallery_tasks_fixture.h"

namespace {

using namespace gallery_test;

class GalleryHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts from a My Content of its own, made in memory.
    DeleteFileForced(GetMyContentManifestPath());
    ASSERT_EQ(GalleryInitialize(false), S_OK);
    AddGalleryObserver(&m_log);
  }
  void TearDown() override {
    CGalleryRepositoryArray records;
    ReadGalleryRepositories(QString::fromUtf16(kTeamContentCategory), records);
    for (const CGalleryRepositoryInfo& record : records) record.DeleteSettings();
    RemoveGalleryObserver(&m_log);
    while (GalleryUninitialize() > 0) {
    }
    DeleteSetting(1, QString::fromUtf16(kGallerySettingsKey), QString::fromUtf16(kDefaultManifestValue));
    ResetGalleryModelForTests();
  }
  CGalleryFolder* Folder(const char16_t* identifier) { return AddSubfolder(GetMyContentFolder(), identifier); }
  // A collection package of one item, written from a collection made in the named folder, and My
  // Content's folder made on disk to take it.
  CFilePath WriteCollectionPackage(const QString& name, const char16_t* href, const char16_t* identifier) {
    CGalleryManifest* source = MakeCollection(m_dir.path() + "/" + name, name);
    AddPackageItem(TopFolder(source), href, identifier);
    const CFilePath package(m_dir.path() + "/" + name + ".gallery");
    EXPECT_EQ(source->WriteFile(package, false), S_OK);
    ReleaseGalleryManifest(&source);
    CreateFolderTree(ManifestFile(GetMyContentManifest()).GetFolder());
    return package;
  }
  QTemporaryDir m_dir;
  CEventLog m_log;
};

TEST_F(GalleryHistoryTest, BackReturnsThePreviousNodeAndShowingItKeepsTheHistory) {
  CGalleryNavigationHistory history;
  CGalleryFolder *a = Folder(u"http://x/a"), *b = Folder(u"http://x/b"), *c = Folder(u"http://x/c");
  EXPECT_FALSE(history.CanGoBack());
  EXPECT_EQ(history.Back(0), nullptr);
  history.Push(nullptr);
  for (CGalleryFolder* node : {a, b, c}) history.Push(node);
  EXPECT_TRUE(history.CanGoBack());
  EXPECT_EQ(history.Back(0), b);
  EXPECT_TRUE(history.CanGoForward());
  history.Push(b);  // the pane shows it, which pushes it again
  EXPECT_EQ(history.GetPosition(), 2);
  EXPECT_FALSE(history.CanGoForward());
  EXPECT_TRUE(history.CanGoBack());
  std::vector<std::u16string> texts;
  int current = -1;
  history.GetEntries(texts, &current);
  EXPECT_EQ(texts.size(), 2u);
  EXPECT_EQ(current, 1);
  // The first entry can be reached.
  EXPECT_EQ(history.Back(0), a);
}

TEST_F(GalleryHistoryTest, BackStepsPastDeletedFoldersOneAtATime) {
  CGalleryNavigationHistory history;
  CGalleryFolder *a = Folder(u"http://x/a"), *b = Folder(u"http://x/b"), *c = Folder(u"http://x/c"),
                 *d = Folder(u"http://x/d"), *e = Folder(u"http://x/e");
  for (CGalleryFolder* node : {a, b, c, d, e}) history.Push(node);
  // d leaves its collection: Back from e finds c, the entry just before it, not b.
  CGalleryFolderList* list = GetMyContentFolder()->GetSubfolders();
  list->RemoveAt(uint32_t(list->IndexOf(d)));
  ReleaseGalleryFolder(&d);
  EXPECT_EQ(history.Back(0), c);
  // Nothing resolves any more: null.
  for (CGalleryFolder* folder : {a, b, c, e}) ReleaseGalleryFolder(&folder);
  list->RemoveAll();
  EXPECT_EQ(history.Back(0), nullptr);
}

TEST_F(GalleryHistoryTest, FortyNinePushesKeepTheTwentyFourNewestAtTheFront) {
  CGalleryNavigationHistory history;
  std::vector<CGalleryItem*> items;
  for (int i = 0; i < 49; ++i) {
    items.push_back(AddPackageItem(GetMyContentFolder(), u"x.galleryitem", u"http://x/item"));
    history.Push(items.back());
  }
  EXPECT_EQ(history.GetPosition(), 25);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(history.EntryAt(i).GetNode(), items[size_t(25 + i)]) << i;
  EXPECT_FALSE(history.EntryAt(24).IsValid());
  EXPECT_FALSE(history.EntryAt(25).IsValid());
  EXPECT_EQ(history.Back(0), items[48]);
  history.Clear();
  EXPECT_FALSE(history.CanGoBack());
}

TEST_F(GalleryHistoryTest, EarlierContentIsRegroupedUnderOneFolderAndRegistered) {
  const QString earlier = m_dir.path() + "/Physical Content";
  CGalleryManifest* source = MakeCollection(earlier, "Earlier");
  AddSubfolder(TopFolder(source), u"http://x/first/child");
  CGalleryOrganization* second = nullptr;
  ASSERT_EQ(CreateGalleryOrganization(&second), S_OK);
  second->SetManifest(source);
  second->metadata->SetIdentifier(u"http://x/second");
  ASSERT_EQ(source->GetOrganizations()->Add(second), S_OK);
  CGalleryFolder* secondTop = nullptr;
  ASSERT_EQ(CreateGalleryFolder(&secondTop), S_OK);
  secondTop->metadata->SetIdentifier(u"http://x/second/top");
  secondTop->SetOrganization(second);
  ASSERT_EQ(second->GetFolders()->Add(secondTop), S_OK);
  const std::u16string firstTop = CGalleryObject::GetIdentifier(TopFolder(source));
  ASSERT_EQ(source->WriteFile(ManifestFile(source), false), S_OK);
  ReleaseGalleryManifest(&source);
  {
    CGalleryManifest* check = nullptr;
    CreateGalleryManifest(&check);
    EXPECT_EQ(check->Open(CFilePath(earlier + "/imsmanifest.xml"), nullptr, false), S_OK);
    ReleaseGalleryManifest(&check);
  }
  MakeItemPackage(earlier + "/Thumbnails/t.png", u"", u"");

  CGalleryOldPagoraContent* task = nullptr;
  ASSERT_EQ(CreateGalleryOldPagoraContent(CFolderPath(earlier), &task), S_OK);
  ASSERT_EQ(task->Start(true), S_OK);
  EXPECT_EQ(task->GetResult(), S_OK);
  EXPECT_TRUE(task->IsDone());
  ReleaseGalleryOldPagoraContent(&task);

  ASSERT_EQ(GetInstalledManifestList()->GetCount(), 1u);
  const CGalleryManifest* result = GetInstalledManifestList()->GetAt(0);
  ASSERT_EQ(result->GetOrganizations()->GetCount(), 1u);
  ASSERT_EQ(result->GetOrganizations()->GetAt(0)->GetFolders()->GetCount(), 1u);
  const CGalleryFolder* gathering = TopFolder(result);
  EXPECT_EQ(std::u16string(CGalleryObject::GetTitleText(gathering)), kEarlierContentTitle);
  ASSERT_EQ(gathering->GetSubfolders()->GetCount(), 2u);
  EXPECT_EQ(std::u16string(CGalleryObject::GetIdentifier(gathering->GetSubfolders()->GetAt(0))), firstTop);
  EXPECT_EQ(std::u16string(CGalleryObject::GetIdentifier(gathering->GetSubfolders()->GetAt(1))),
            u"http://x/second/top");
  EXPECT_EQ(gathering->GetSubfolders()->GetAt(1)->GetOrganization(), result->GetOrganizations()->GetAt(0));
  CGalleryRepositoryArray records;
  ReadGalleryRepositories(QString::fromUtf16(kTeamContentCategory), records);
  EXPECT_EQ(FindGalleryRepository(records, ManifestFile(result)), 0);
  EXPECT_TRUE(QDir(earlier + "/Thumbnails").isEmpty());

  // Without a manifest of its own the folder gives nothing, and changes nothing.
  const QString empty = m_dir.path() + "/empty";
  QDir().mkpath(empty);
  ASSERT_EQ(CreateGalleryOldPagoraContent(CFolderPath(empty), &task), S_OK);
  task->Start(true);
  EXPECT_EQ(task->GetResult(), S_FALSE);
  EXPECT_FALSE(task->IsDone());
  ReleaseGalleryOldPagoraContent(&task);
  EXPECT_EQ(GetInstalledManifestList()->GetCount(), 1u);
}

TEST_F(GalleryHistoryTest, ACollectionPreparedInAFolderIsRegisteredOnce) {
  const CFolderPath folder(m_dir.path() + "/Science");
  ASSERT_EQ(ExportGalleryCollection(folder, true, nullptr, false), S_OK);
  const CFilePath file = folder.Combine("imsmanifest.xml");
  ASSERT_TRUE(FileExists(file));
  ASSERT_EQ(GetInstalledManifestList()->GetCount(), 1u);
  const CGalleryManifest* made = GetInstalledManifestList()->GetAt(0);
  EXPECT_EQ(std::u16string(CGalleryObject::GetTitleText(made)), u"Science");
  EXPECT_EQ(std::u16string(CGalleryObject::GetTitleText(TopFolder(made))), u"Science");
  CGalleryRepositoryArray records;
  ReadGalleryRepositories(QString::fromUtf16(kTeamContentCategory), records);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(FindGalleryRepository(records, file), 0);
  EXPECT_EQ(FindManifestForIdentifier("http://" + records[0].name + "/x"), made);
  EXPECT_EQ(FindManifestForIdentifier("http://unknown/x"), GetMyContentManifest());
  // Adding the same folder again: already installed, nothing more.
  EXPECT_EQ(ExportGalleryCollection(folder, false, nullptr, false), S_OK);
  EXPECT_EQ(GetInstalledManifestList()->GetCount(), 1u);
}

// A dropped collection whose identifier no registered data file claims is copied into My Content:
// its folders with their item files, announced with event 1, and S_FALSE (no items of its own).
TEST_F(GalleryHistoryTest, ACollectionFileIsCopiedIntoMyContent) {
  const CFilePath package = WriteCollectionPackage("Animals", u"cat.galleryitem", u"http://x/cat");

  std::vector<CFilePath> notAdded;
  EXPECT_EQ(AddFilesToGalleryFolder(GetMyContentFolder(), {package}, &notAdded, true), S_FALSE);
  EXPECT_TRUE(notAdded.empty());
  ASSERT_EQ(GetMyContentFolder()->GetSubfolders()->GetCount(), 1u);
  const CGalleryFolder* copied = GetMyContentFolder()->GetSubfolders()->GetAt(0);
  EXPECT_EQ(std::u16string(CGalleryObject::GetTitleText(copied)), u"Animals");
  ASSERT_EQ(copied->GetItems()->GetCount(), 1u);
  EXPECT_TRUE(FileExists(copied->GetItems()->GetAt(0)->GetFilePath()));
  ASSERT_EQ(m_log.events, std::vector<int>{1});
  EXPECT_EQ(m_log.nodes_of[0], CGalleryNodeList{const_cast<CGalleryFolder*>(copied)});
  EXPECT_TRUE(FileExists(ManifestFile(GetMyContentManifest())));
}

// Collections opened with the viewer: a legacy one goes in through the converter (here a stand-in
// that hands over a collection package, or fails on "bad"), a package from a copy; the temporary
// packages are removed afterwards and the opened files stay; what the converter cannot read is
// reported by the legacy file's own name.
TEST_F(GalleryHistoryTest, OpenedCollectionsGoInThroughTemporaryPackagesAndLeaveNone) {
  const CFilePath package = WriteCollectionPackage("Made", u"cat.galleryitem", u"http://x/cat");
  const QString program = m_dir.path() + "/program";
  ASSERT_TRUE(QDir().mkpath(program));
  const std::string script =
      "#!/bin/sh\ncase \"$1\" in *bad.vqc) exit 1;; esac\ncp '" + package.ToString().toStdString() + "' \"$2\"\n";
  const CFilePath converter(program + "/PGRFileConverter");
  ASSERT_EQ(WriteBufferToFile(converter, script.data(), DWORD(script.size()), false), S_OK);
  QFile::setPermissions(converter.ToString(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  SetModuleFilePath(program + "/Pagora");
  const CFilePath good(m_dir.path() + "/Shapes.vqc"), bad(m_dir.path() + "/bad.vqc");
  for (const CFilePath& legacy : {good, bad}) ASSERT_EQ(WriteBufferToFile(legacy, "<c/>", 4, false), S_OK);

  std::vector<CFilePath> notAdded;
  EXPECT_EQ(ImportFilesToGalleryFolder(GetMyContentFolder(), {good, bad, package}, &notAdded, true), E_FAIL);
  SetModuleFilePath({});
  ASSERT_EQ(notAdded.size(), 1u);
  EXPECT_EQ(notAdded[0].ToString(), bad.ToString());
  ASSERT_EQ(GetMyContentFolder()->GetSubfolders()->GetCount(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    const CGalleryFolder* copied = GetMyContentFolder()->GetSubfolders()->GetAt(i);
    ASSERT_EQ(copied->GetItems()->GetCount(), 1u);
    EXPECT_TRUE(FileExists(copied->GetItems()->GetAt(0)->GetFilePath()));
  }
  EXPECT_TRUE(QDir(GetTempRootFolder().ToString()).entryList({"gallery-import-*"}, QDir::AllEntries).isEmpty());
  EXPECT_TRUE(FileExists(good) && FileExists(package));
}

// The drop importer's hand-over: its collection file reaches My Content and is deleted at once,
// as the importer does; the copied package stays beside My Content's manifest.
TEST_F(GalleryHistoryTest, TheImportersCollectionReachesMyContentAndOutlivesItsFile) {
  const CFilePath package = WriteCollectionPackage("Dropped", u"drop.galleryitem", u"http://x/drop");
  QDir(m_dir.path() + "/Dropped").removeRecursively();

  CGalleryMyContentCollections gallery;
  IMyContentCollections& myContent = gallery;
  EXPECT_TRUE(SUCCEEDED(myContent.AddCollectionFile(package)));
  DeleteFileForced(package);
  ASSERT_EQ(GetMyContentFolder()->GetSubfolders()->GetCount(), 1u);
  const CGalleryFolder* copied = GetMyContentFolder()->GetSubfolders()->GetAt(0);
  ASSERT_EQ(copied->GetItems()->GetCount(), 1u);
  const CFilePath kept = copied->GetItems()->GetAt(0)->GetFilePath();
  EXPECT_TRUE(FileExists(kept));
  EXPECT_TRUE(kept.StartsWithNoCase(ManifestFile(GetMyContentManifest()).GetFolder().ToString()));
  EXPECT_EQ(m_log.events, std::vector<int>{1});
}

TEST_F(GalleryHistoryTest, MyContentMovesToAnotherFolder) {
  const CFolderPath folder(m_dir.path() + "/Elsewhere/Mine");
  ASSERT_EQ(SetMyContentLocation(folder), S_OK);
  const CFilePath file = folder.Combine(QStringLiteral("imsmanifest.xml"));
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(ManifestFile(GetMyContentManifest()).ToString(), file.ToString());
  EXPECT_TRUE(GetMyContentFolder()->IsMyContentRoot());
  EXPECT_EQ(GetMyContentManifestPath().ToString(), file.ToString());
  EXPECT_EQ(m_log.events, std::vector<int>{3});
}

}  // namespace
