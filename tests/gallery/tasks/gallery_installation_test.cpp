// Data-file installation from a web server of the test's own on 127.0.0.1: a package whose file
// matches the catalogue's SHA-256 installed (a kept copy made, the download deleted), a wrong hash
// deleted and reported, a catalogue with a name that leaves the work folder refused before anything
// else is fetched, an http source refused unless the key store names it for testing, translations
// fetched with the same hash check and written into the kept copy, and a prefetch on a task's thread.
#include "gallery/tasks/gallery_installation.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <vector>

#include "core/files/file_system.h"
#include "core/settings/settings_store.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_manifest_merge.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_text.h"
#include "gallery/tasks/gallery_web_sources.h"
#include "platform/net/wininet.h"
#include "support/local_http_server.h"

namespace {

using testing_support::CLocalHttpServer;

// Handed to m_limit, which lives as long as the fixture, so the limit covers everything a test
// does with the server.
constexpr int kTimeLimitMs = 5000;
// One identifier ties the pieces together: the data file's own manifest, the catalogue's file
// entry, the manifest named in the translations and the path of the kept copy. Change it here and
// the literal copies in the XML strings must change too.
constexpr char16_t kDataIdentifier[] = u"http://gallery.invalid/maths";

// Keeps the states in the order they arrive, since the tests check order and counts. The package
// pointer is not stored, so nothing here depends on how long a package lives.
class CRecordingObserver : public IGalleryInstallationObserver {
 public:
  // Appends without a lock. With a run on another thread, read or clear the vector only before the
  // start or after the wait.
  void OnProgress(int state, const CGalleryDataPackage*, const QString&, int, int) override { states.push_back(state); }
  std::vector<int> states;
};

// Each test gives the server a catalogue, opens the installation on it, marks the package with an
// action and runs it. The results are then read from three places: the package, the observer's
// states and the server's request log.
class GalleryInstallationTest : public ::testing::Test {
 protected:
  // The members already exist when this body runs, so the server has an address and m_dir a path.
  // The setting names the server's root while the tests open /data beneath it. Without the setting
  // the http source is refused.
  GalleryInstallationTest() {
    SetSettingString(0, Key(), QString::fromUtf16(kGalleryDownloadBaseSetting), QString::fromUtf8(server.Address("")));
    m_dataFile = DataFileBytes();
    // The catalogue name maths/imsmanifest.xml, taken relative to the source /data, leads to this
    // path.
    server.Answer("/data/maths/imsmanifest.xml", 200, m_dataFile);
  }
  // Runs before the members are destroyed, so the model is reset while the temporary folder still
  // exists. Removing the setting keeps it from reaching later tests.
  ~GalleryInstallationTest() override {
    DeleteSetting(0, Key(), QString::fromUtf16(kGalleryDownloadBaseSetting));
    ResetGalleryModelForTests();
  }
  static QString Key() { return QString::fromUtf16(kGallerySettingsKey); }

  // A data file: a collection manifest of its own, as the catalogue's source serves it.
  QByteArray DataFileBytes() {
    // Built in a folder apart from Target(), so the source manifest cannot be mistaken for an
    // installed one.
    const QString folder = m_dir.path() + QStringLiteral("/made");
    CGalleryManifest* manifest = nullptr;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void.
    EXPECT_EQ(CreateGalleryManifest(&manifest), S_OK);
    manifest->SetPath((folder + QStringLiteral("/imsmanifest.xml")).toStdU16String().c_str());
    manifest->metadata->SetIdentifier(kDataIdentifier);
    EXPECT_TRUE(CreateFolderTree(CFolderPath(folder)));
    EXPECT_EQ(manifest->WriteFile(CFilePath(folder + QStringLiteral("/imsmanifest.xml")), false), S_OK);
    ReleaseGalleryManifest(&manifest);
    QByteArray bytes;
    // The bytes are read back from disk, so the hash is computed over exactly what the server
    // sends.
    ReadWholeFile(CFilePath(folder + QStringLiteral("/imsmanifest.xml")), bytes);
    return bytes;
  }
  // An empty hash leaves the attribute in place as sha256="". The strings argument goes inside the
  // package, after its files, so translations belong to the package and not to one file.
  QByteArray Catalogue(const QByteArray& name, const QByteArray& hash, const QByteArray& strings = {}) const {
    return "<c><categories><p id=\"maths\" version=\"1.0\"><title><t language=\"en\">Maths</t></title><files>"
           "<f id=\"http://gallery.invalid/maths\" version=\"1.0\" sha256=\"" +
           hash + "\">" + name + "</f></files>" + strings + "</p></categories></c>";
  }
  // Gives 64 lowercase hex digits for the 32-byte digest, which is why the wrong hashes in the
  // tests are 64 characters long: they differ in value, not in form.
  static QByteArray HashOf(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
  }
  // The kept copy's string version of the language, as the translation set it; empty when none.
  std::u16string KeptStringVersion(const char16_t* language) const {
    // Reads the copy through a separate manifest, so the answer comes from the file on disk. A
    // copy that cannot be opened also gives an empty string, so empty alone does not prove that a
    // copy exists.
    CGalleryManifest* kept = nullptr;
    EXPECT_EQ(CreateGalleryManifest(&kept), S_OK);
    std::u16string version;
    if (kept->Open(KeptCopy(), nullptr, false) == S_OK && kept->stringVersions)
      version = GalleryTextView(kept->stringVersions->GetText(language));
    // The text was copied into version first, so it outlives the manifest released here.
    ReleaseGalleryManifest(&kept);
    return version;
  }
  QByteArray RightHash() const { return QCryptographicHash::hash(m_dataFile, QCryptographicHash::Sha256).toHex(); }
  CFolderPath Target() const { return CFolderPath(m_dir.path() + QStringLiteral("/Data Files")); }
  // The action has to be set between the two calls: Open fills the packages and Run acts on their
  // marks. A failure of Open is returned unchanged, and E_UNEXPECTED means the catalogue opened
  // without the package.
  HRESULT OpenAndInstall(CGalleryInstallation& installation,
                         EGalleryPackageAction action = EGalleryPackageAction::kInstall) {
    const HRESULT hr = installation.Open(Target(), QString::fromUtf8(server.Address("/data")), true);
    if (FAILED(hr)) return hr;
    CGalleryDataPackage* package = installation.FindPackage(QStringLiteral("maths"));
    if (!package) return E_UNEXPECTED;
    package->action = action;
    return installation.Run();
  }
  CFilePath KeptCopy() const { return GetUninstallCopyPath(kDataIdentifier, Target()); }

  platform::net::ScopedInternetTimeout m_limit{kTimeLimitMs};
  QTemporaryDir m_dir;
  QByteArray m_dataFile;
  CLocalHttpServer server;
};

TEST_F(GalleryInstallationTest, AFileMatchingItsHashIsInstalledAndItsDownloadDeleted) {
  // The translation test installs without this step, so an existing target folder is not a
  // precondition.
  ASSERT_TRUE(CreateFolderTree(Target()));
  server.Answer("/data/gallery_categories.xml", 200, Catalogue("maths/imsmanifest.xml", RightHash()));
  CRecordingObserver observer;
  CGalleryInstallation installation;
  installation.SetObserver(&observer);
  ASSERT_EQ(OpenAndInstall(installation), S_OK);
  const CGalleryDataPackage* package = installation.FindPackage(QStringLiteral("maths"));
  EXPECT_EQ(package->result, S_OK);
  EXPECT_TRUE(package->done);
  EXPECT_TRUE(FileExists(KeptCopy()));
  EXPECT_EQ(std::count(observer.states.begin(), observer.states.end(), kGalleryInstallFailed), 0);
  EXPECT_NE(std::find(observer.states.begin(), observer.states.end(), kGalleryInstallInstalling),
            observer.states.end());
  // One request for the catalogue and one for the data file, so nothing is fetched twice.
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(GalleryInstallationTest, AWrongOrMissingHashInstallsNothing) {
  // The first hash is well formed but wrong, the second empty. Both must end the same way,
  // although only the first leads to a download.
  for (const QByteArray& hash : {QByteArray(64, 'a'), QByteArray()}) {
    SCOPED_TRACE(hash.constData());
    server.Answer("/data/gallery_categories.xml", 200, Catalogue("maths/imsmanifest.xml", hash));
    CRecordingObserver observer;
    CGalleryInstallation installation;
    installation.SetObserver(&observer);
    EXPECT_EQ(OpenAndInstall(installation), E_FAIL);
    EXPECT_TRUE(FAILED(installation.FindPackage(QStringLiteral("maths"))->result));
    EXPECT_FALSE(FileExists(KeptCopy()));
    EXPECT_EQ(observer.states.back(), kGalleryInstallFailed);
  }
  // The file with the wrong hash was fetched and deleted; the one without a hash never fetched.
  size_t fetched = 0;
  // The log covers both passes, and each comparison adds 0 or 1: one fetch for the wrong hash plus
  // none for the empty one gives 1.
  for (const auto& request : server.Requests()) fetched += request.path == "/data/maths/imsmanifest.xml";
  EXPECT_EQ(fetched, 1u);
}

TEST_F(GalleryInstallationTest, ACatalogueWithATraversingNameIsRefusedWhole) {
  // One name climbs out by relative steps, the other is absolute. The hash is right in both, so
  // only the name can cause the refusal.
  for (const QByteArray& name : {QByteArray("../../outside.xml"), QByteArray("/tmp/outside.xml")}) {
    SCOPED_TRACE(name.constData());
    server.Answer("/data/gallery_categories.xml", 200, Catalogue(name, RightHash()));
    CGalleryInstallation installation;
    // The code comes from Open: with no packages, the helper would otherwise have returned
    // E_UNEXPECTED.
    EXPECT_EQ(OpenAndInstall(installation), E_ACCESSDENIED);
    EXPECT_EQ(installation.GetPackageCount(), 0u);
    CGalleryManifest* target = nullptr;
    ASSERT_EQ(CreateGalleryManifest(&target), S_OK);
    // This manifest is never opened; its path only tells GetUninstallFolder where to look, to show
    // that the refused catalogue was not left there.
    target->SetPath(Target().Combine(QStringLiteral("imsmanifest.xml")).ToString().toStdU16String().c_str());
    EXPECT_FALSE(FileExists(GetUninstallFolder(*target).Combine(QStringLiteral("gallery_categories.xml"))));
    ReleaseGalleryManifest(&target);
  }
  for (const auto& request : server.Requests()) EXPECT_EQ(request.path, "/data/gallery_categories.xml");
}

TEST_F(GalleryInstallationTest, TranslationsAreFetchedCheckedAndWrittenIntoTheKeptCopy) {
  const QByteArray french =
      "<i18n language=\"fr\"><manifest id=\"http://gallery.invalid/maths\" "
      "languagestringversion=\"7\"/></i18n>";
  server.Answer("/data/i18n/fr.xml", 200, french);
  struct CCase {
    const char* what;
    QByteArray hash;
    EGalleryPackageAction action;
    HRESULT result;
    const char16_t* version;  // the kept copy's French string version afterwards
    size_t translationRequests;
  };
  // A wrong hash still costs one request, because the bytes are needed for the comparison; a
  // missing one costs none. A failed translation lowers the run to S_FALSE but leaves the data
  // file installed.
  const CCase cases[] = {
      {"a matching hash", HashOf(french), EGalleryPackageAction::kInstallWithTranslations, S_OK, u"7", 1},
      {"a wrong hash", QByteArray(64, 'b'), EGalleryPackageAction::kInstallWithTranslations, S_FALSE, u"", 1},
      {"no hash", QByteArray(), EGalleryPackageAction::kInstallWithTranslations, S_FALSE, u"", 0},
      {"an install without translations", HashOf(french), EGalleryPackageAction::kInstall, S_OK, u"", 0},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a hash the whole attribute is dropped, unlike the empty attribute Catalogue writes
    // for a data file.
    const QByteArray sha = c.hash.isEmpty() ? QByteArray() : " sha256=\"" + c.hash + "\"";
    server.Answer("/data/gallery_categories.xml", 200,
                  Catalogue("maths/imsmanifest.xml", RightHash(),
                            "<strings><s language=\"fr\"" + sha + ">i18n/fr.xml</s></strings>"));
    // The server's log grows across the cases, so each case counts only from this position.
    const size_t before = server.Requests().size();
    CRecordingObserver observer;
    CGalleryInstallation installation;
    installation.SetObserver(&observer);
    EXPECT_EQ(OpenAndInstall(installation, c.action), c.result);
    EXPECT_EQ(installation.FindPackage(QStringLiteral("maths"))->result, S_OK);  // the data file itself
    EXPECT_EQ(KeptStringVersion(u"fr"), c.version);
    // Holds both ways: S_OK requires no failed state, and S_FALSE requires at least one.
    EXPECT_EQ(c.result == S_OK, std::count(observer.states.begin(), observer.states.end(), kGalleryInstallFailed) == 0);
    size_t translations = 0;
    for (size_t i = before; i < server.Requests().size(); ++i)
      translations += server.Requests()[i].path == "/data/i18n/fr.xml";
    EXPECT_EQ(translations, c.translationRequests);
    // Otherwise the version "7" from the first case could still be read in the later ones, which
    // expect none.
    ASSERT_TRUE(DeleteFileForced(KeptCopy()));
  }
}

TEST_F(GalleryInstallationTest, APrefetchFetchesEveryFileBeforeInstalling) {
  const QByteArray french =
      "<i18n language=\"fr\"><manifest id=\"http://gallery.invalid/maths\" "
      "languagestringversion=\"3\"/></i18n>";
  server.Answer("/data/i18n/fr.xml", 200, french);
  server.Answer("/data/gallery_categories.xml", 200,
                Catalogue("maths/imsmanifest.xml", RightHash(),
                          "<strings><s language=\"fr\" sha256=\"" + HashOf(french) + "\">i18n/fr.xml</s></strings>"));
  CRecordingObserver observer;
  CGalleryInstallation installation;
  installation.SetObserver(&observer);
  installation.SetPrefetch(1);
  // Run on a task's own thread, as the installation dialog runs it.
  ASSERT_EQ(installation.Open(Target(), QString::fromUtf8(server.Address("/data")), true), S_OK);
  installation.FindPackage(QStringLiteral("maths"))->action = EGalleryPackageAction::kInstallWithTranslations;
  // Cleared before the thread starts, so the counts below cover the run alone.
  observer.states.clear();  // the catalogue's own download
  CGalleryInstallation_RunInBackgroundThread run(&installation);
  ASSERT_EQ(run.Start(false), S_OK);
  run.WaitWithMessageLoop();
  EXPECT_EQ(run.GetResult(), S_OK);
  EXPECT_EQ(KeptStringVersion(u"fr"), u"3");
  // Both downloads (states 1) come before the first install (state 2).
  const auto firstInstall = std::find(observer.states.begin(), observer.states.end(), kGalleryInstallInstalling);
  ASSERT_NE(firstInstall, observer.states.end());
  EXPECT_EQ(std::count(firstInstall, observer.states.end(), kGalleryInstallDownloading), 0);
  // Two files with two reports each make 4; more are allowed, since progress between 0 and 100 may
  // be reported too.
  EXPECT_GE(std::count(observer.states.begin(), firstInstall, kGalleryInstallDownloading), 4);  // 0 and 100 each
  // Fatal on a mismatch, because the next lines index the log. Entry 0 is the catalogue.
  ASSERT_EQ(server.Requests().size(), 3u);
  EXPECT_EQ(server.Requests()[1].path, "/data/maths/imsmanifest.xml");
  EXPECT_EQ(server.Requests()[2].path, "/data/i18n/fr.xml");
}

TEST_F(GalleryInstallationTest, ACancelMarksTheMarkedPackagesAborted) {
  server.Answer("/data/gallery_categories.xml", 200, Catalogue("maths/imsmanifest.xml", RightHash()));
  CGalleryInstallation installation;
  CGalleryInstallation_OpenInBackgroundThread open(&installation, Target(), QString::fromUtf8(server.Address("/data")),
                                                   true);
  // With true, the result can be read straight after Start; the prefetch test passes false and has
  // to wait first.
  ASSERT_EQ(open.Start(true), S_OK);
  ASSERT_EQ(open.GetResult(), S_OK);
  installation.FindPackage(QStringLiteral("maths"))->action = EGalleryPackageAction::kInstall;
  // Cancelled before the run begins, so the request must still hold when Run starts. The package
  // then ends as done with E_ABORT, not as untouched.
  installation.Cancel();
  CGalleryInstallation_RunInBackgroundThread run(&installation);
  ASSERT_EQ(run.Start(true), S_OK);
  EXPECT_EQ(run.GetResult(), E_ABORT);
  const CGalleryDataPackage* package = installation.FindPackage(QStringLiteral("maths"));
  EXPECT_EQ(package->result, E_ABORT);
  EXPECT_TRUE(package->done);
  EXPECT_FALSE(FileExists(KeptCopy()));
  EXPECT_EQ(server.Requests().size(), 1u);  // the catalogue alone
  EXPECT_EQ(CGalleryInstallation_RunInBackgroundThread(nullptr).Run(), E_FAIL);
}

TEST_F(GalleryInstallationTest, AnHttpSourceNeedsTheKeyStoresTestingBase) {
  // Takes away what the constructor set, so the same address that works in the other tests is now
  // refused, before even the catalogue is requested.
  DeleteSetting(0, Key(), QString::fromUtf16(kGalleryDownloadBaseSetting));
  server.Answer("/data/gallery_categories.xml", 200, Catalogue("maths/imsmanifest.xml", RightHash()));
  CGalleryInstallation installation;
  EXPECT_EQ(installation.Open(Target(), QString::fromUtf8(server.Address("/data")), true), E_ACCESSDENIED);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_TRUE(GetGalleryDataFilesSource(2).startsWith(QStringLiteral("https://")));
  EXPECT_EQ(GetGalleryDataFilesSource(3), QStringLiteral("Gallery Data Files"));
}

}  // namespace
