// Repository records in the settings store, the Repositories folder list, identifier hosts, and
// gallery commands: their argument templates expanded per argument (hostile node texts included)
// and the program started from the argument vector.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/settings/settings_store.h"
#include "gallery/store/gallery_identifiers.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_repository_info.h"
#include "gallery_store_fixture.h"
#include "platform/win/registry.h"

namespace {

class GalleryRepositoryTest : public GalleryStoreTest {
 protected:
  // Saved records outlive the objects that wrote them, so leftovers would change the counts and
  // name lists of later tests. A test that writes to another category has to add it to this list.
  void TearDown() override {
    for (const char16_t* category : {kTeamContentCategory, kPersonalTeamContentCategory, u"FileShortcutMenu"})
      DeleteSettingKey(GalleryRepositoryScope(QString::fromUtf16(category)),
                       QString::fromUtf16(kGallerySettingsKey) + u'\\' + QString::fromUtf16(category));
    // The scope 1 has to match the one passed to SetSettingString in the folder list test, or the
    // value would stay behind.
    DeleteSetting(1, QString::fromUtf16(kGallerySettingsKey), QString::fromUtf16(kRepositoriesValue));
    GalleryStoreTest::TearDown();
  }
  // A failed ASSERT here returns from this helper and not from the calling test, which goes on and
  // then also fails on the record it lacks.
  static void Record(const char16_t* category, const QString& name, const QString& manifest, const QString& metadata,
                     const QString& program, const QString& args = {}) {
    CGalleryRepositoryInfo record;
    record.category = QString::fromUtf16(category);
    record.name = name;
    record.imsManifestXml = manifest;
    record.metadataXml = metadata;
    record.appPath = program;
    record.args = args;
    record.enabled = true;
    ASSERT_EQ(record.Save(), S_OK);
  }
  static QStringList Names(const CGalleryRepositoryArray& records) {
    QStringList names;
    for (const CGalleryRepositoryInfo& record : records) names << record.name;
    return names;
  }
};

TEST_F(GalleryRepositoryTest, OnlyUsableRecordsAreRead) {
  // The three records mark out the rule: a manifest is enough by itself, metadata together with a
  // program is enough, and a program with neither is dropped.
  Record(kPersonalTeamContentCategory, "a-program-only", "", "", "/usr/bin/true");
  Record(kPersonalTeamContentCategory, "b-metadata-and-program", "", "/m/metadata.xml", "/usr/bin/true");
  Record(kPersonalTeamContentCategory, "c-manifest", "/c/imsmanifest.xml", "", "");
  CGalleryRepositoryArray records;
  EXPECT_EQ(ReadGalleryRepositories(QString::fromUtf16(kPersonalTeamContentCategory), records), S_OK);
  // A dropped record leaves no gap in the array, so c-manifest, saved third, is found at index 1
  // below.
  EXPECT_EQ(Names(records), (QStringList{"b-metadata-and-program", "c-manifest"}));
  EXPECT_TRUE(records[1].enabled);
  EXPECT_EQ(FindGalleryRepository(records, CFilePath(u"/c/imsmanifest.xml")), 1);
  EXPECT_EQ(FindGalleryRepositoryByName(records, "C-MANIFEST"), 1);
  EXPECT_EQ(FindGalleryRepositoryByName(records, "d"), -1);
  // Appending keeps what was there; an empty category is S_FALSE unless the array holds records.
  EXPECT_EQ(ReadGalleryRepositories(QString::fromUtf16(kTeamContentCategory), records), S_OK);
  CGalleryRepositoryArray none;
  EXPECT_EQ(ReadGalleryRepositories(QString::fromUtf16(kTeamContentCategory), none), S_FALSE);
  // Deleting acts on the stored record and not on the array, so the result is read into a new
  // array. Reading into the old one would append to it.
  records[1].DeleteSettings();
  CGalleryRepositoryArray after;
  ReadGalleryRepositories(QString::fromUtf16(kPersonalTeamContentCategory), after);
  EXPECT_EQ(Names(after), QStringList{"b-metadata-and-program"});
}

// Commands name programs to run: a machine store that others than root may write is not trusted
// with them.
TEST_F(GalleryRepositoryTest, CommandsAreReadOnlyFromAMachineStoreOnlyRootCanWrite) {
  // Metadata plus a program makes this a usable record, so a count of 0 further down can be put
  // down to the folder's permissions.
  Record(u"FileShortcutMenu", "open", "", "/m/metadata.xml", "/usr/bin/true");
  const QString folder = QString::fromStdString(platform::RegistryFolder(HKEY_LOCAL_MACHINE));
  // The array is local to each call because reading appends; a shared one would carry the count of
  // one permission setting into the next.
  const auto readCommands = [] {
    CGalleryRepositoryArray records;
    ReadGalleryRepositories(QStringLiteral("FileShortcutMenu"), records);
    return records.size();
  };
  // Write permission for others is what turns the store down here. The owner keeps full access, so
  // the record is still there and readable, and it is nevertheless left out of the result.
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::WriteOther | QFileDevice::ReadOther | QFileDevice::ExeOther);
  EXPECT_FALSE(IsMachineKeyStoreTrusted());
  EXPECT_EQ(readCommands(), 0u);
  // Others lose their access before the possible skip, so a run that is not root does not leave
  // the folder writable for them. Permissions alone do not suffice: the folder must also belong to
  // user 0, which is why the last two checks need a root run.
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  if (QFileInfo(folder).ownerId() != 0) GTEST_SKIP() << "the store's folder belongs to root only in a root run";
  EXPECT_TRUE(IsMachineKeyStoreTrusted());
  EXPECT_EQ(readCommands(), 1u);
}

TEST_F(GalleryRepositoryTest, IdentifierHosts) {
  const struct {
    const char* identifier;
    HRESULT result;
    const char* host;
  } cases[] = {
      {"http://content.example/collection/1", S_OK, "content.example"},
      {"http://content.example/", S_OK, "content.example"},
      {"http://content.example", E_FAIL, ""},
      {"HTTP://content.example/x", E_FAIL, ""},
      {"https://content.example/x", E_FAIL, ""},
      {"", E_FAIL, ""},
      {"http://gallery.invalid/uniqueid?type=activity", E_FAIL, ""},
      {"http://gallery/x", E_FAIL, ""},  // a leading part of the gallery's own host
  };
  for (const auto& c : cases) {
    // A new string per case makes sure that an empty host after a failure is not compared with the
    // host of the case before.
    QString host;
    EXPECT_EQ(GetIdentifierHost(QString::fromLatin1(c.identifier), &host), c.result) << c.identifier;
    EXPECT_EQ(host.toStdString(), c.host) << c.identifier;
  }
}

TEST_F(GalleryRepositoryTest, RepositoriesListsTheExistingFoldersAndSkipsEmptyParts) {
  QTemporaryDir first, second;
  // The value splits into five parts: the first folder, an empty part, the second folder,
  // /no/such/folder and an empty part after the last bar. Dropping the empty ones leaves the 3 of
  // the setting, and dropping the missing folder leaves the 2 that are listed.
  SetSettingString(1, QString::fromUtf16(kGallerySettingsKey), QString::fromUtf16(kRepositoriesValue),
                   first.path() + "||" + second.path() + "|/no/such/folder|");
  std::vector<CFolderPath> folders;
  ReadTeamContentFolders(folders);
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0].ToString(), QDir::cleanPath(first.path()));
  EXPECT_EQ(folders[1].ToString(), QDir::cleanPath(second.path()));
  EXPECT_EQ(ReadTeamContentSetting().size(), 3);  // the missing folder stays in the setting
}

TEST_F(GalleryRepositoryTest, CommandLinesSplitAsWindowsSplitsThem) {
  const struct {
    const char16_t* line;
    std::vector<std::u16string> arguments;
  } cases[] = {
      {u"a b\t c", {u"a", u"b", u"c"}},
      {u"\"a b\" c", {u"a b", u"c"}},
      {u"a\\\\\"b c\" d", {u"a\\b c", u"d"}},
      {u"a\\\"b", {u"a\"b"}},
      {u"C:\\dir\\ x", {u"C:\\dir\\", u"x"}},
      {u"\"\"", {u""}},
      {u"  ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitGalleryCommandLine(c.line), c.arguments);
}

TEST_F(GalleryRepositoryTest, PlaceholdersFillWholeArgumentsWhateverTheNodeTextHolds) {
  QTemporaryDir dir;
  const QString animals = dir.path() + "/Animals";
  QDir().mkpath(animals);
  // The manifest's folder is the base for %HREFFILEPATH%: the href cat.galleryitem is expected as
  // a path directly below animals.
  BuildTree((animals + "/imsmanifest.xml").toStdU16String().c_str());
  m_manifest->metadata->SetIdentifier(u"http://x/manifest");
  m_organization->metadata->SetIdentifier(u"http://x/organization");
  // The language is set before the templates are expanded and turns up as "fr" for %LANG%. The
  // test after this one sets none and expects "en".
  SetGalleryLanguage(u"fr");
  // The template has to be split first and filled afterwards. For "%FILEID%" next with the
  // identifier x" --evil "y, that order gives two arguments. Filling first would give the text "x"
  // --evil "y" next, which splits into four, with --evil as an option of its own. Unknown
  // placeholders and a lone percent sign stay as they are.
  const struct {
    const char* name;
    const char16_t* itemIdentifier;
    const char16_t* href;
    const char* args;
    std::vector<std::u16string> expected;
  } cases[] = {
      {"plain",
       u"http://x/cat",
       u"cat.galleryitem",
       "--file \"%HREFFILEPATH%\" --id=%FILEID% --in %ACTIVITYID% %ORGANIZATIONID% %MANIFESTID% %LANG% %VER%",
       {u"--file", (animals + "/cat.galleryitem").toStdU16String(), u"--id=http://x/cat", u"--in", u"top",
        u"http://x/organization", u"http://x/manifest", u"fr", u"9.5"}},
      {"a quote in the identifier ends nothing",
       u"x\" --evil \"y",
       u"cat.galleryitem",
       "\"%FILEID%\" next",
       {u"x\" --evil \"y", u"next"}},
      {"a trailing backslash does not swallow the closing quote",
       u"id\\",
       u"cat.galleryitem",
       "\"%FILEID%\" \"%HREF%\"",
       {u"id\\", u"cat.galleryitem"}},
      {"blanks stay in their argument", u"a b c", u"cat.galleryitem", "%FILEID%", {u"a b c"}},
      {"a value is never read for placeholders again",
       u"%VER%;%LANG%",
       u"cat.galleryitem",
       "%FILEID%",
       {u"%VER%;%LANG%"}},
      {"shell syntax is plain text",
       u"$(touch /tmp/x);`id`|rm",
       u"cat.galleryitem",
       "%FILEID% %UNKNOWN% 100%",
       {u"$(touch /tmp/x);`id`|rm", u"%UNKNOWN%", u"100%"}},
  };
  for (const auto& c : cases) {
    CGalleryItem* item = AddItem(m_top, c.itemIdentifier, c.href);
    CGalleryRepositoryInfo record;
    record.appPath = "/opt/tool/run";
    record.args = QString::fromUtf8(c.args);
    EXPECT_EQ(ExpandCommandArguments(record, item), c.expected) << c.name;
    std::vector<std::u16string> received;
    // The callback takes the place of starting a program: it keeps the argument vector and reports
    // success, which becomes S_OK. This checks that the arguments handed over are the expanded
    // ones, with no second round of splitting or quoting.
    EXPECT_EQ(RunRepositoryCommand(record, item,
                                   [&](const std::vector<std::u16string>& argv) {
                                     received = argv;
                                     return true;
                                   }),
              S_OK);
    // The range below starts at begin() + 1, which is undefined for an empty vector, so the test
    // has to stop here if nothing was received.
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received[0], u"/opt/tool/run") << c.name;
    EXPECT_EQ(std::vector<std::u16string>(received.begin() + 1, received.end()), c.expected) << c.name;
  }
}

TEST_F(GalleryRepositoryTest, PlaceholdersFollowTheNodeKindAndTheRecordWithoutANode) {
  BuildTree(u"/collections/Animals/imsmanifest.xml");
  CGalleryRepositoryInfo record;
  record.imsManifestXml = "/shared/Plants/imsmanifest.xml";
  record.metadataXml = "/shared/meta.xml";
  record.args = "%CONTENTDIR% %LANG% %IMSMANIFESTXML% %FILEID% %METADATAXML%";
  // A node's own manifest goes before the one in the record, so the directory is Animals and not
  // Plants, while the metadata path still comes from the record. A manifest node has no item
  // identifier to offer, and %FILEID% is left standing instead of becoming an empty argument.
  EXPECT_EQ(ExpandCommandArguments(record, m_manifest),
            (std::vector<std::u16string>{u"/collections/Animals", u"en", u"/collections/Animals/imsmanifest.xml",
                                         u"%FILEID%", u"/shared/meta.xml"}));
  // Without a node the record's manifest steps in, and %CONTENTDIR% is the folder of that path.
  EXPECT_EQ(ExpandCommandArguments(record, nullptr),
            (std::vector<std::u16string>{u"/shared/Plants", u"en", u"/shared/Plants/imsmanifest.xml", u"%FILEID%",
                                         u"/shared/meta.xml"}));
  EXPECT_EQ(GetCommandCategory(m_top), "ActivityShortcutMenu");
  EXPECT_EQ(GetCommandCategory(nullptr), "");
  // A program that cannot start is E_FAIL, and so is a record without one.
  record.appPath = "/no/such/program";
  // No callback is passed, so this goes through the real start of a program.
  EXPECT_EQ(RunRepositoryCommand(record, nullptr), E_FAIL);
  record.appPath.clear();
  // The callback would report success, so E_FAIL shows that an empty program path is turned down
  // whatever the launcher says.
  EXPECT_EQ(RunRepositoryCommand(record, nullptr, [](const auto&) { return true; }), E_FAIL);
}

}  // namespace
