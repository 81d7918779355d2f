// The data-file catalogue and the delete-at-next-start list: a catalogue read with its packages,
// files, hashes, string versions, translations and removals; the required parts; names from the
// catalogue that leave the work folder refused as a whole; the byte sizes as shown; and pending
// deletes listed, cancelled and worked off at the next start.
#include "gallery/tasks/gallery_data_catalogue.h"

#include <gtest/gtest.h>

#include <QDir>

#include "core/files/file_system.h"
#include "core/settings/settings_store.h"
#include "gallery/store/gallery_model.h"
#include "gallery/tasks/gallery_pending_deletes.h"
#include "support/environment.h"

namespace {

// The catalogue tests build XML text with Catalogue, pass it to ReadGalleryCatalogue and check
// either the filled CGalleryCatalogue or the error code with no packages left. The pending-delete
// test works on real files in a temporary folder: it schedules paths, cancels one, and then calls
// ProcessPendingGalleryDeletes to play the next start. The list lives in the settings between
// those calls, so a cancel has an effect only before the processing call.
constexpr char kHash[] = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

// The file name goes in unescaped as the text of the first file, and extra lands after the
// package's own "strings" list. The second file and the French translation carry no hash on
// purpose, for the checks of missing hashes.
std::string Catalogue(const std::string& fileName, const std::string& extra = "") {
  return "<catalogue><categories>"
         "<package id=\"math\" version=\"2.0\" size=\"1200\" count=\"12\" disksize=\"3400\">"
         "<title><t language=\"en\">Maths</t><t language=\"fr\">Maths FR</t></title>"
         "<files><f id=\"math.a\" version=\"2.0\" sha256=\"" +
         std::string(kHash) + "\" strings=\"en:1.1;fr:1.0\">" + fileName +
         "</f><f id=\"math.b\" version=\"1.0\">b.zip</f></files>"
         "<strings><s language=\"fr\">i18n/fr.xml</s><s language=\"de\" sha256=\"" +
         std::string(kHash) + "\">i18n/de.xml</s></strings>" + extra +
         "</package></categories>"
         "<mandatory><removals><r id=\"old.collection\"/></removals></mandatory></catalogue>";
}

TEST(GalleryDataCatalogueTest, PackagesAreReadWithTheirFilesAndHashes) {
  CGalleryCatalogue catalogue;
  ASSERT_EQ(ReadGalleryCatalogue(Catalogue("math/a.zip"), catalogue), S_OK);
  ASSERT_EQ(catalogue.packages.size(), 1u);
  const CGalleryDataPackage& package = catalogue.packages[0];
  EXPECT_EQ(package.identifier, QStringLiteral("math"));
  EXPECT_EQ(package.GetTitle(QStringLiteral("fr")), QStringLiteral("Maths FR"));
  // There is no German title, so the English one is given.
  EXPECT_EQ(package.GetTitle(QStringLiteral("de")), QStringLiteral("Maths"));
  EXPECT_EQ(package.size, 1200);
  EXPECT_EQ(package.count, 12);
  EXPECT_EQ(package.diskSize, 3400);
  ASSERT_EQ(package.files.size(), 2u);
  EXPECT_EQ(package.files[0].name, QStringLiteral("math/a.zip"));
  EXPECT_EQ(package.files[0].sha256, QString::fromLatin1(kHash));
  EXPECT_EQ(package.files[0].stringVersions.at(QStringLiteral("fr")), QStringLiteral("1.0"));
  EXPECT_TRUE(package.files[1].sha256.isEmpty());  // never installed
  EXPECT_EQ(package.translationFiles.at(QStringLiteral("fr")), QStringLiteral("i18n/fr.xml"));
  EXPECT_EQ(package.translationSha256.at(QStringLiteral("de")), QString::fromLatin1(kHash));
  EXPECT_EQ(package.translationSha256.count(QStringLiteral("fr")), 0u);  // never fetched
  EXPECT_EQ(catalogue.removals, std::vector<QString>{QStringLiteral("old.collection")});

  // Without "mandatory" it is valid; without "categories", or a package without its title or
  // files, or a file without its version, it is not.
  EXPECT_EQ(ReadGalleryCatalogue("<c><categories/></c>", catalogue), S_OK);
  EXPECT_EQ(ReadGalleryCatalogue("<c><other/></c>", catalogue), E_FAIL);
  EXPECT_EQ(ReadGalleryCatalogue("<c><categories><p id=\"x\" version=\"1\"><files/></p></categories></c>", catalogue),
            E_FAIL);
  // The title is present though empty, which leaves the file's missing version as the reason for
  // refusal. That gives E_INVALIDARG, where a missing part of the package gives E_FAIL.
  EXPECT_EQ(ReadGalleryCatalogue("<c><categories><p id=\"x\" version=\"1\"><title/><files><f id=\"y\">n</f></files>"
                                 "</p></categories></c>",
                                 catalogue),
            E_INVALIDARG);
  // This object held the "math" package from the first read, so a later read must not leave
  // earlier packages in place.
  EXPECT_TRUE(catalogue.packages.empty());
  EXPECT_EQ(ReadGalleryCatalogue("<c><categories>", catalogue), E_INVALIDARG);
}

TEST(GalleryDataCatalogueTest, NamesThatLeaveTheWorkFolderRefuseTheCatalogue) {
  // Covers parent steps, absolute paths, drive letters with and without a slash, backslashes, "."
  // steps, empty steps and the empty name.
  for (const char* name : {"../escape.zip", "math/../../escape.zip", "/etc/passwd", "C:/boot.zip", "c:escape.zip",
                           "math\\..\\escape.zip", "./a.zip", "math//a.zip", ""}) {
    SCOPED_TRACE(name);
    CGalleryCatalogue catalogue;
    EXPECT_EQ(ReadGalleryCatalogue(Catalogue(name), catalogue), E_ACCESSDENIED);
    // The second file, b.zip, has a plain name, but one bad name is enough to drop the whole
    // package list.
    EXPECT_TRUE(catalogue.packages.empty());
  }
  CGalleryCatalogue catalogue;
  EXPECT_EQ(ReadGalleryCatalogue(Catalogue("a.zip", "<strings><s language=\"de\">../de.xml</s></strings>"), catalogue),
            S_OK);  // only the first "strings" list counts
  EXPECT_FALSE(IsPlainGalleryCatalogueName(QStringLiteral("i18n/../../de.xml")));
  EXPECT_TRUE(IsPlainGalleryCatalogueName(QStringLiteral("Gallery Data/Maths 1.zip")));
}

TEST(GalleryDataCatalogueTest, ByteSizesAsShown) {
  // One decimal is shown below 10 units and none from 10 on: 1024 bytes are "1.0 KB", 10240 are
  // "10 KB". Below 1024 the plain count is shown.
  const struct {
    unsigned bytes;
    const char* text;
  } cases[] = {{1023, "1023 bytes"}, {1024, "1.0 KB"},    {10240, "10 KB"},
               {1048576, "1.0 MB"},  {10485760, "10 MB"}, {1073741824, "1.0 GB"}};
  for (const auto& c : cases) EXPECT_EQ(FormatGalleryByteSize(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
  // The texts first differ at the third character, where '1' sorts before '9', so 1.10 counts as
  // the older version.
  EXPECT_EQ(CompareGalleryDataVersions(QStringLiteral("1.10"), QStringLiteral("1.9")), -1);  // as text
  EXPECT_EQ(CompareGalleryDataVersions(QString(), QStringLiteral("")), 0);
}

TEST(GalleryPendingDeletesTest, EntriesAreWorkedOffAtTheNextStart) {
  const QString folder = QString::fromStdString(testing_support::MakeTempFolder("pending"));
  const CFilePath file(folder + QStringLiteral("/in use.xml"));
  const CFilePath kept(folder + QStringLiteral("/kept.xml"));
  const CFolderPath tree(folder + QStringLiteral("/tree"));
  testing_support::WriteFile(file.FsPath(), "x");
  testing_support::WriteFile(kept.FsPath(), "x");
  // A file in a nested folder means that the folder delete has to work through the whole tree.
  ASSERT_TRUE(QDir().mkpath(tree.ToString() + QStringLiteral("/inner")));
  testing_support::WriteFile(tree.ToString().toStdString() + "/inner/item.swf", "x");

  EXPECT_EQ(ScheduleFileDeleteOnReboot(file), S_OK);
  EXPECT_EQ(ScheduleFileDeleteOnReboot(file), S_OK);  // once
  EXPECT_EQ(ScheduleFileDeleteOnReboot(kept), S_OK);
  EXPECT_EQ(ScheduleFolderDeleteOnReboot(tree), S_OK);
  EXPECT_EQ(ScheduleFileDeleteOnReboot(CFilePath(QStringLiteral("relative.xml"))), E_INVALIDARG);
  // A line break and a tab inside a path get it refused like a relative path, so no such text
  // enters the list.
  EXPECT_EQ(ScheduleFileDeleteOnReboot(CFilePath(folder + QStringLiteral("/a\nF\t/etc/passwd"))), E_INVALIDARG);
  EXPECT_EQ(CancelFileDeleteOnReboot(kept), S_OK);
  EXPECT_EQ(CancelFileDeleteOnReboot(kept), S_FALSE);
  // Files and folders are matched by kind as well as path. The file's entry therefore stays, and
  // the file is still deleted below.
  EXPECT_EQ(CancelFolderDeleteOnReboot(CFolderPath(file.ToString())), S_FALSE);  // listed as a file only
  EXPECT_TRUE(FileExists(file));  // nothing is deleted before the next start

  EXPECT_EQ(ProcessPendingGalleryDeletes(), S_OK);
  EXPECT_FALSE(FileExists(file));
  EXPECT_FALSE(IsDirectoryPath(CFilePath(tree.ToString())));
  EXPECT_TRUE(FileExists(kept));
  // Starts at 0 so that a nonzero value can only come from the failed lookup.
  DWORD error = 0;
  GetSettingString(1, QString::fromUtf16(kGallerySettingsKey), QString::fromUtf16(kGalleryPendingDeletesSetting),
                   QString(), &error);
  EXPECT_NE(error, 0u);  // the value is gone with its last entry
  // An empty list is a success, so a start with nothing pending reports no error.
  EXPECT_EQ(ProcessPendingGalleryDeletes(), S_OK);
}

}  // namespace
