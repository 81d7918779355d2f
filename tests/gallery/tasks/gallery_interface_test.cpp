// The gallery's start-up in a sandboxed home, its events, the references that survive a reload,
// a damaged cache passed over, the first start's import of earlier-version content, the order of
// texts, and the placeholder of an unreachable collection.
#include "gallery/tasks/gallery_interface.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "../store/gallery_stub_converter.h"
#include "core/files/file_system.h"
#include "core/files/zip_package.h"
#include "core/lang/program_file.h"
#include "core/settings/settings_store.h"
#include "gallery/store/gallery_environment.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_identifiers.h"
#include "gallery/store/gallery_index_import.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_languages.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_organization.h"
#include "gallery/store/gallery_unreachable_location.h"
#include "gallery/tasks/gallery_node_ref.h"
#include "gallery/tasks/gallery_pending_deletes.h"

namespace {

class CRecordingObserver : public IGalleryObserver {
 public:
  HRESULT OnGalleryEvent(int event, const CGalleryNodeList&) override {
    events.push_back(event);
    return S_OK;
  }
  std::vector<int> events;
};

// Points the user's folders into a folder of the test and restores them afterwards.
class GalleryStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) m_saved.emplace_back(qgetenv(name));
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (m_home.path() + "/.local/share").toUtf8());
    qputenv("XDG_CACHE_HOME", (m_home.path() + "/.cache").toUtf8());
    AddGalleryObserver(&m_observer);
  }
  void TearDown() override {
    while (GalleryUninitialize() > 0) {
    }
    RemoveGalleryObserver(&m_observer);
    for (size_t i = 0; i < std::size(kVariables); ++i) qputenv(kVariables[i], m_saved[i]);
    ResetGalleryModelForTests();
  }
  HRESULT Start() {
    const HRESULT hr = GalleryInitialize(true);
    WaitForGalleryInitialize();
    return hr;
  }

  static constexpr const char* kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
  QTemporaryDir m_home;
  std::vector<QByteArray> m_saved;
  CRecordingObserver m_observer;
};

TEST_F(GalleryStartTest, TheFirstStartMakesMyContentAndSendsEventFourOnce) {
  ASSERT_EQ(Start(), S_OK);
  EXPECT_EQ(GetGalleryInitializeResult(), S_OK);
  EXPECT_EQ(m_observer.events, std::vector<int>{kGalleryEventInitialized});
  const CFilePath path = GetDefaultMyContentManifestPath();
  EXPECT_TRUE(path.StartsWithNoCase(m_home.path()));
  ASSERT_TRUE(FileExists(path));

  // The file holds one organization with one root folder, both "My Content".
  CGalleryManifest* reread = nullptr;
  ASSERT_EQ(CreateGalleryManifest(&reread), S_OK);
  ASSERT_EQ(reread->Open(path, nullptr, false), S_OK);
  ASSERT_EQ(reread->GetOrganizations()->GetCount(), 1u);
  CGalleryOrganization* organization = reread->GetOrganizations()->GetAt(0);
  EXPECT_EQ(std::u16string(CGalleryObject::GetIdentifier(organization)), kMyContentOrganizationId);
  ASSERT_EQ(organization->GetFolders()->GetCount(), 1u);
  CGalleryFolder* root = organization->GetFolders()->GetAt(0);
  EXPECT_EQ(std::u16string(CGalleryObject::GetIdentifier(root)), kMyContentFolderId);
  EXPECT_EQ(std::u16string(CGalleryObject::GetTitleText(root)), kMyContentTitle);
  EXPECT_EQ(std::u16string(CGalleryObject::GetIdentifier(reread)), kMyContentManifestId);
  ReleaseGalleryManifest(&reread);

  // Counted: a second start does nothing, and the first shut-down after two leaves it running.
  EXPECT_EQ(GalleryInitialize(true), S_OK);
  EXPECT_EQ(GalleryUninitialize(), 1);
  EXPECT_NE(GetMyContentFolder(), nullptr);
  EXPECT_EQ(GalleryUninitialize(), 0);
  EXPECT_EQ(GetMyContentManifest(), nullptr);
  EXPECT_EQ(m_observer.events.size(), 1u);

  // The next start opens what the first one wrote, and finds the nodes by identifier.
  ASSERT_EQ(Start(), S_OK);
  EXPECT_EQ(FindGalleryNodeByIdentifier(kMyContentFolderId, 2), GetMyContentFolder());
  EXPECT_EQ(FindGalleryNodeByIdentifier(kMyContentFolderId, 1), nullptr);
  EXPECT_EQ(FindGalleryNodeByIdentifier(kMyContentManifestId, 0), GetMyContentManifest());
  EXPECT_EQ(GetGalleryManifestKind(GetMyContentManifest()), 2);
}

TEST_F(GalleryStartTest, APendingDeleteIsDoneAtTheNextStart) {
  const CFilePath file(m_home.path() + QStringLiteral("/removed while in use.xml"));
  ASSERT_EQ(WriteBufferToFile(file, "x", 1, false), S_OK);
  ASSERT_EQ(ScheduleFileDeleteOnReboot(file), S_OK);
  EXPECT_TRUE(FileExists(file));
  ASSERT_EQ(Start(), S_OK);
  EXPECT_FALSE(FileExists(file));
}

TEST_F(GalleryStartTest, ANodeReferenceResolvesAfterTheCollectionIsReloaded) {
  ASSERT_EQ(Start(), S_OK);
  CGalleryNodeRef ref;
  ref.Set(GetMyContentFolder());
  EXPECT_EQ(ref.Resolve(), GetMyContentFolder());

  // Another program rewrites the file: the refresh reads it again into new nodes. The gallery's
  // polling task may be the one that reads it (one reader at a time; the other finds nothing to
  // do), so the refresh is asked until the new nodes are there.
  const CFilePath path(QString::fromUtf16(GetMyContentManifest()->GetPath()));
  const auto later = std::filesystem::last_write_time(path.FsPath()) + std::chrono::seconds(5);
  CGalleryManifest* before = GetMyContentManifest();
  const size_t eventsBefore = m_observer.events.size();
  std::filesystem::last_write_time(path.FsPath(), later);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    {
      const CGalleryLockHolder lock;
      RefreshChangedGalleryManifest(GetMyContentManifest());
      if (GetMyContentManifest() != before) break;
    }
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the changed collection was never read again";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(GetMyContentFolder(), nullptr);
  EXPECT_EQ(ref.Resolve(), GetMyContentFolder());
  const std::vector<int> events(m_observer.events.begin() + static_cast<std::ptrdiff_t>(eventsBefore),
                                m_observer.events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), kGalleryEventNodesRemoved), events.end());
  {
    const CGalleryLockHolder lock;
    EXPECT_FALSE(RefreshChangedGalleryManifest(GetMyContentManifest()));  // unchanged now
  }
  CGalleryNodeRef none;
  EXPECT_EQ(none.Resolve(), nullptr);
}

TEST_F(GalleryStartTest, ADamagedCacheIsPassedOverForTheXmlAndWrittenAgain) {
  ASSERT_EQ(Start(), S_OK);
  // A tree whose record carries the damaged-time mark, saved with its cache (the XML keeps no
  // such time: it reads back as unknown).
  const CFilePath manifestPath(QString::fromUtf16(GetMyContentManifest()->GetPath()));
  {
    const CGalleryLockHolder lock;
    GetMyContentFolder()->metadata->SetCreationTime(kDamagedGalleryTime);
    GetMyContentManifest()->SetModified(true);
    ASSERT_EQ(GetMyContentManifest()->Save(), S_OK);
  }
  const CFilePath cacheFile = GetGalleryCachePath(manifestPath);
  QByteArray damaged;
  ASSERT_GT(ReadWholeFile(cacheFile, damaged), 0u);
  ASSERT_EQ(GalleryUninitialize(), 0);
  m_observer.events.clear();

  // The next start reads My Content from its XML and goes on as usual.
  ASSERT_EQ(Start(), S_OK);
  EXPECT_EQ(GetGalleryInitializeResult(), S_OK);
  EXPECT_EQ(m_observer.events, std::vector<int>{kGalleryEventInitialized});
  ASSERT_NE(GetMyContentFolder(), nullptr);
  EXPECT_EQ(GetMyContentFolder()->metadata->creationTime, 0);
  EXPECT_TRUE(GetMyContentManifest()->IsValid(true));

  // The damaged cache was replaced by one made from the XML, which a later open takes.
  QByteArray written;
  ASSERT_GT(ReadWholeFile(cacheFile, written), 0u);
  EXPECT_NE(written, damaged);
  CGalleryManifest* reread = nullptr;
  ASSERT_EQ(CreateGalleryManifest(&reread), S_OK);
  const std::vector<BYTE> image(written.begin(), written.end());
  EXPECT_EQ(reread->LoadCacheImage(image, cacheFile), S_OK);
  ReleaseGalleryManifest(&reread);
}

TEST_F(GalleryStartTest, TheFirstStartImportsTheEarlierVersionsFolders) {
  InstallStubGalleryConverter(m_home.path() + "/scratch");
  // The earlier version's index lists files of its content cache; subfolders become folders.
  const QString folders = GetMyContentFoldersFolder().ToString(), cache = GetMyContentCacheFolder().ToString();
  WriteGalleryTestFile(cache + "/cat.vqt", "c");
  WriteGalleryTestFile(folders + "/galleryindex.xml",
                       "<content><items><record name=\"Cat\" file=\"cat.vqt\"/></items></content>");
  WriteGalleryTestFile(folders + "/Maps/galleryindex.xml", "<content><items/></content>");
  ASSERT_EQ(Start(), S_OK);
  SetModuleFilePath({});
  EXPECT_EQ(GetGalleryInitializeResult(), S_OK);
  EXPECT_EQ(m_observer.events, std::vector<int>{kGalleryEventInitialized});

  // Imported into the root folder and saved: the collection on disk holds them.
  CGalleryManifest* reread = nullptr;
  ASSERT_EQ(CreateGalleryManifest(&reread), S_OK);
  ASSERT_EQ(reread->Open(GetDefaultMyContentManifestPath(), nullptr, false), S_OK);
  const CGalleryFolder* root = reread->GetOrganizations()->GetAt(0)->GetFolders()->GetAt(0);
  ASSERT_EQ(root->GetItems()->GetCount(), 1u);
  EXPECT_EQ(std::u16string(CGalleryObject::GetTitleText(root->GetItems()->GetAt(0))), u"Cat");
  ASSERT_EQ(root->GetSubfolders()->GetCount(), 1u);
  EXPECT_EQ(std::u16string(CGalleryObject::GetTitleText(root->GetSubfolders()->GetAt(0))), u"Maps");
  EXPECT_TRUE(FileExists(GetDefaultMyContentManifestPath().GetFolder().Combine(u"cat.galleryitem"_qs)));
  ReleaseGalleryManifest(&reread);

  // Only the first start imports: a later one leaves the collection as it is.
  ASSERT_EQ(GalleryUninitialize(), 0);
  WriteGalleryTestFile(cache + "/dog.vqt", "d");
  WriteGalleryTestFile(folders + "/galleryindex.xml",
                       "<content><items><record name=\"Dog\" file=\"dog.vqt\"/></items></content>");
  ASSERT_EQ(Start(), S_OK);
  EXPECT_EQ(GetMyContentFolder()->GetItems()->GetCount(), 1u);
}

TEST_F(GalleryStartTest, TextsFollowTheComparisonLocaleNotTheLanguageText) {
  // Swedish orders "ä" after "z"; British English orders it with "a".
  const char16_t *apple = u"\u00e4pple", *zebra = u"zebra";
  ASSERT_EQ(SetGalleryLanguage(u"sv"_qs, false), S_OK);
  EXPECT_EQ(CompareGalleryText(apple, zebra), 1);
  ASSERT_EQ(SetGalleryLanguage(u"en-GB"_qs, false), S_OK);
  EXPECT_EQ(CompareGalleryText(apple, zebra), -1);

  // The start-up takes the board's language as the content's language and keeps the order the
  // initialisation set; the interface's language change brings the order with it.
  const QString key = QString::fromUtf16(kBoardLanguageKey), value = QString::fromUtf16(kBoardLanguageValue);
  SetSettingInt(0, key, value, 1053);
  ASSERT_EQ(Start(), S_OK);
  DeleteSetting(0, key, value);
  EXPECT_TRUE(std::u16string_view(GetGalleryLanguage()).starts_with(u"sv"));
  EXPECT_EQ(GetGalleryComparisonLcid(), kGalleryDefaultLcid);
  EXPECT_EQ(CompareGalleryText(apple, zebra), -1);
  ASSERT_EQ(SetGalleryLanguage(QString::fromUtf16(GetGalleryLanguage()), true), S_OK);
  EXPECT_EQ(GetGalleryComparisonLcid(), 1053);
  EXPECT_EQ(CompareGalleryText(apple, zebra), 1);
  EXPECT_EQ(m_observer.events, (std::vector<int>{kGalleryEventInitialized, kGalleryEventLanguageChanged}));
}

TEST(GalleryPlaceholderTest, AnUnreachableLocationIsNotConnected) {
  CGalleryManifest* manifest = nullptr;
  ASSERT_EQ(CreateGalleryManifest(&manifest), S_OK);
  ASSERT_EQ(OpenFolderIndex(manifest, CFilePath(u"/no such team/Art/imsmanifest.xml"_qs)), S_OK);
  EXPECT_EQ(CGalleryObject::GetType(manifest), kGalleryPlaceholderManifestNode);
  EXPECT_EQ(std::u16string(CGalleryObject::GetIdentifier(manifest)), u"/no such team/art");
  EXPECT_EQ(std::u16string(CGalleryObject::GetTitleText(manifest)), u"Art ( Not Connected ) ");
  ASSERT_EQ(manifest->GetOrganizations()->GetCount(), 1u);
  CGalleryOrganization* organization = manifest->GetOrganizations()->GetAt(0);
  ASSERT_EQ(organization->GetFolders()->GetCount(), 1u);
  CGalleryFolder* folder = organization->GetFolders()->GetAt(0);
  EXPECT_EQ(CGalleryObject::GetType(folder), kGalleryPlaceholderFolderNode);
  EXPECT_EQ(std::u16string(CGalleryObject::GetTitleText(folder)), u"Art ( Not Connected ) ");
  EXPECT_TRUE(manifest->IsValid(true));
  ReleaseGalleryManifest(&manifest);
}

}  // namespace
