// The change polling: its functions called directly on collections on disk (another program's
// save reread within one pass, collections and folders appearing in and vanishing from a
// registered folder, a registered collection going unreachable and coming back) and its loop
// timed through the injected sleep.
#include "gallery/tasks/gallery_multiproc.h"

#include <QDir>
#include <QFile>

#include "gallery/store/gallery_content_location.h"
#include "gallery/store/gallery_content_location_list.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_manifest_list.h"
#include "gallery/store/gallery_repository_info.h"
#include "gallery/tasks/gallery_interface.h"
#include "gallery/tasks/gallery_search_results.h"
#include "gallery_tasks_fixture.h"

namespace {

using namespace gallery_test;

class GalleryPollingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GalleryInitialize(false), S_OK);
    CGalleryManifest* myContent = GetMyContentManifest();
    ASSERT_TRUE(myContent);
    // Each test starts from a My Content of its own.
    CreateFolderTree(ManifestFile(myContent).GetFolder());
    DeleteFileForced(ManifestFile(myContent));
    myContent->SetModified(true);
    ASSERT_EQ(myContent->Save(), S_OK);
    AddGalleryObserver(&m_log);
  }
  void TearDown() override {
    RemoveGalleryObserver(&m_log);
    while (GalleryUninitialize() > 0) {
    }
    DeleteSettingKeyOfRecords();
    ResetGalleryModelForTests();
  }
  static void DeleteSettingKeyOfRecords();

  // Another program opens My Content's file, adds a folder and saves it, a little later.
  static void SaveFromAnotherProgram(const char16_t* folderIdentifier) {
    CGalleryManifest* other = nullptr;
    ASSERT_EQ(CreateGalleryManifest(&other), S_OK);
    ASSERT_EQ(other->Open(ManifestFile(GetMyContentManifest()), nullptr, false), S_OK);
    AddSubfolder(TopFolder(other), folderIdentifier);
    other->SetModified(true);
    ASSERT_EQ(other->WriteFile(ManifestFile(other), false), S_OK);
    ReleaseGalleryManifest(&other);
    TouchLater(ManifestFile(GetMyContentManifest()), 2);
  }
  static bool Step(CGalleryMultiproc& task, int step) {
    const CGalleryLockHolder lock;
    return task.RunStep(step);
  }

  QTemporaryDir m_dir;
  CEventLog m_log;
};

void GalleryPollingTest::DeleteSettingKeyOfRecords() {
  CGalleryRepositoryArray records;
  ReadGalleryRepositories(QString::fromUtf16(kTeamContentCategory), records);
  for (const CGalleryRepositoryInfo& record : records) record.DeleteSettings();
}

TEST_F(GalleryPollingTest, AnotherProgramsSaveIsReadWithinOnePassAndNeverOverwritten) {
  CGalleryMultiproc task;
  EXPECT_FALSE(Step(task, 0));  // nothing changed yet
  SaveFromAnotherProgram(u"http://x/theirs");

  // The gallery's own save before the pass refuses to overwrite the newer file.
  CGalleryManifest* mine = GetMyContentManifest();
  mine->SetModified(true);
  EXPECT_EQ(mine->Save(), E_ABORT);

  EXPECT_TRUE(Step(task, 0));
  EXPECT_NE(GetMyContentManifest(), mine);
  EXPECT_EQ(m_log.events, std::vector<int>{2});
  ASSERT_EQ(m_log.nodes_of.back().size(), 1u);
  EXPECT_EQ(m_log.nodes_of.back()[0], static_cast<CGalleryObject*>(GetSearchResults()));
  // The reread tree holds their folder under My Content's root, and saving works again.
  const CGalleryFolder* root = GetMyContentFolder();
  ASSERT_EQ(root->GetSubfolders()->GetCount(), 1u);
  EXPECT_EQ(std::u16string(CGalleryObject::GetIdentifier(root->GetSubfolders()->GetAt(0))), u"http://x/theirs");
  GetMyContentManifest()->SetModified(true);
  EXPECT_EQ(GetMyContentManifest()->Save(), S_OK);
  EXPECT_FALSE(Step(task, 0));
}

TEST_F(GalleryPollingTest, TheLoopWaitsFifteenSecondsAndNineAfterAChangeAndStopsWithinAPeriod) {
  SaveFromAnotherProgram(u"http://x/theirs");
  std::vector<double> sleeps;
  CGalleryMultiproc* running = nullptr;
  CGalleryMultiproc task({[&](double seconds) {
    sleeps.push_back(seconds);
    // Stop in the middle of the third wait.
    if (sleeps.size() == size_t(kGalleryPollPeriodsAfterChange + kGalleryPollPeriods + 5)) running->Cancel();
  }});
  running = &task;
  ASSERT_EQ(task.Start(false), S_OK);
  task.WaitWithMessageLoop();
  EXPECT_EQ(task.GetResult(), E_ABORT);
  ASSERT_EQ(sleeps.size(), size_t(kGalleryPollPeriodsAfterChange + kGalleryPollPeriods + 5));
  double total = 0;
  for (double s : sleeps) total += s;
  EXPECT_DOUBLE_EQ(total, 9.0 + 15.0 + 2.5);
  EXPECT_EQ(m_log.events, std::vector<int>{2});  // the change of the first pass only
}

TEST_F(GalleryPollingTest, ARegisteredFolderGainsAndLosesCollectionsAndSubfolders) {
  const QString shared = m_dir.path() + "/shared";
  CGalleryManifest* first = MakeCollection(shared + "/First", "First");
  ReleaseGalleryManifest(&first);
  CGalleryContentLocation* location = nullptr;
  ASSERT_EQ(CreateGalleryContentLocation(CFolderPath(shared), &location), S_OK);
  ASSERT_EQ(GetTeamContentRepositories()->Add(location), S_OK);
  ASSERT_EQ(location->GetManifests()->GetCount(), 1u);
  const CGalleryLockHolder lock;

  EXPECT_FALSE(RescanContentLocation(location));
  CGalleryManifest* second = MakeCollection(shared + "/Second", "Second");
  ReleaseGalleryManifest(&second);
  QDir().mkpath(shared + "/Group/Inner");
  EXPECT_TRUE(RescanContentLocation(location));
  EXPECT_EQ(location->GetManifests()->GetCount(), 2u);
  ASSERT_EQ(location->GetChildren()->GetCount(), 1u);
  EXPECT_EQ(m_log.events, (std::vector<int>{2, 2}));
  EXPECT_EQ(m_log.nodes_of.back(), CGalleryNodeList{GetSearchResults()});

  // A vanished collection goes; a vanished child location leaves its parent's list.
  QDir(shared + "/First").removeRecursively();
  CGalleryContentLocation* group = location->GetChildren()->GetAt(0);
  ASSERT_EQ(group->GetChildren()->GetCount(), 1u);
  QDir(shared + "/Group/Inner").removeRecursively();
  EXPECT_TRUE(RescanContentLocation(group));
  EXPECT_EQ(group->GetChildren()->GetCount(), 0u);
  EXPECT_TRUE(RescanContentLocation(location));
  EXPECT_EQ(location->GetManifests()->GetCount(), 1u);

  // A manifest whose time alone changed is reloaded (event 11).
  m_log.events.clear();
  TouchLater(ManifestFile(location->GetManifests()->GetAt(0)), 3);
  EXPECT_TRUE(RescanContentLocation(location));
  EXPECT_EQ(m_log.events, std::vector<int>{11});

  // The whole folder gone: the location leaves the registered list.
  QDir(shared).removeRecursively();
  EXPECT_TRUE(RescanContentLocation(location));
  EXPECT_EQ(GetTeamContentRepositories()->GetCount(), 0u);
}

TEST_F(GalleryPollingTest, AnUnreachableRegisteredCollectionBecomesAPlaceholderAndComesBack) {
  CGalleryManifest* collection = MakeCollection(m_dir.path() + "/Share/Plants", "Plants");
  const CFilePath file = ManifestFile(collection);
  ASSERT_EQ(GetInstalledManifestList()->Add(collection), S_OK);
  CGalleryRepositoryInfo record;
  record.category = QString::fromUtf16(kTeamContentCategory);
  record.name = "plants";
  record.imsManifestXml = file.ToString();
  ASSERT_EQ(record.Save(), S_OK);
  const QByteArray saved = [&] {
    QFile f(file.ToString());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();

  const CGalleryLockHolder lock;
  QFile::remove(file.ToString());
  SyncRegisteredManifests();
  ASSERT_EQ(GetInstalledManifestList()->GetCount(), 1u);
  EXPECT_EQ(GetInstalledManifestList()->GetAt(0)->type, kGalleryPlaceholderManifestNode);
  EXPECT_EQ(m_log.events, std::vector<int>{11});

  QFile f(file.ToString());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(saved);
  f.close();
  SyncRegisteredManifests();
  ASSERT_EQ(GetInstalledManifestList()->GetCount(), 1u);
  EXPECT_EQ(GetInstalledManifestList()->GetAt(0)->type, kGalleryManifestNode);
  EXPECT_EQ(m_log.events, (std::vector<int>{11, 11}));
  // Nothing changed: no event.
  SyncRegisteredManifests();
  EXPECT_EQ(m_log.events.size(), 2u);
}

}  // namespace
