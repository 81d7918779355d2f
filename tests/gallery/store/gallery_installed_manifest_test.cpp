// The quick reader of kept data-file manifests, the folder scan and the kept copies' names.
#include "gallery/store/gallery_installed_manifest.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/files/file_system.h"
#include "gallery/store/gallery_text.h"

namespace {

// Writes small manifests into a temporary folder and checks what the quick reader, the folder scan
// and the naming of kept copies make of them. KeptCopy puts the language versions ahead of the
// identifier and the lifecycle last, so a caller can drop or damage the tail without touching the
// rest. The scan test builds on the same reader: a file reaches the map only when its name fits
// and both identifier and version were found.
std::string KeptCopy(const std::string& identifier, const std::string& lifeCycle) {
  // The French version holds an escaped ampersand, so the reader must decode entities to return
  // "1.0 & fr".
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest identifier=\"m\">"
         "<kavragallery:stringversions><lom:string language=\"en\">1.0</lom:string>"
         "<lom:string language=\"fr\">1.0 &amp; fr</lom:string></kavragallery:stringversions>"
         "<metadata><lom:lom><lom:general><lom:identifier><lom:catalog>URI</lom:catalog><lom:entry>" +
         identifier + "</lom:entry></lom:identifier><lom:title/></lom:general>" + lifeCycle +
         "</lom:lom></metadata><organizations/></manifest>";
}

const std::string kLifeCycle =
    "<lom:lifeCycle><lom:version><lom:string language=\"x-none\">2.5</lom:string>"
    "</lom:version></lom:lifeCycle>";

void Write(const QString& folder, const QString& name, const std::string& text) {
  // A failing ASSERT here leaves only this helper; the calling test goes on.
  ASSERT_EQ(WriteBufferToFile(CFilePath(folder + "/" + name), text.data(), DWORD(text.size()), false), S_OK);
}

TEST(GalleryInstalledManifestTest, ReadsTheHeadAndStopsOnceBothValuesAreFound) {
  QTemporaryDir dir;
  // Everything after the lifecycle is never read: the damaged tail does not matter.
  Write(dir.path(), "imsmanifestab.xml", KeptCopy("http://x/a", kLifeCycle) + "<<<");
  CGalleryInstalledManifest kept;
  EXPECT_EQ(kept.Parse(CFilePath(dir.path() + "/imsmanifestab.xml")), S_OK);
  EXPECT_EQ(kept.GetIdentifier(), u"http://x/a");
  EXPECT_EQ(kept.GetVersion(), u"2.5");
  EXPECT_EQ(kept.GetLanguageVersions(),
            (std::map<std::u16string, std::u16string>{{u"en", u"1.0"}, {u"fr", u"1.0 & fr"}}));

  // A file that cannot be opened is an error of the reader, unlike an incomplete copy in a scan.
  CGalleryInstalledManifest missing;
  EXPECT_EQ(missing.Parse(CFilePath(dir.path() + "/none.xml")), E_FAIL);
}

TEST(GalleryInstalledManifestTest, TheScanLeavesOutCopiesWithoutIdentifierOrVersion) {
  QTemporaryDir dir;
  Write(dir.path(), "imsmanifest1.xml", KeptCopy("http://x/a", kLifeCycle));
  Write(dir.path(), "imsmanifest2.xml", KeptCopy("http://x/b", ""));  // no version
  Write(dir.path(), "imsmanifest3.xml", KeptCopy("http://x/c", "<lom:lifeCycle/>"));
  Write(dir.path(), "other.xml", KeptCopy("http://x/d", kLifeCycle));  // not a kept copy
  Write(dir.path(), "imsmanifest4.xml", "not xml at all");
  CGalleryInstalledManifestMap map;
  // The scan still returns S_OK although one file is no XML and two have no version; such files
  // are left out one by one.
  EXPECT_EQ(ScanInstalledManifests(map, CFolderPath(dir.path())), S_OK);
  // Five files are written and one is kept: 2 and 3 lack a version, 4 is unreadable, and other.xml
  // does not have the name of a kept copy.
  ASSERT_EQ(map.size(), 1u);
  const CGalleryInstalledManifest* a = FindInstalledManifest(map, u"http://x/a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetPath().ToString(), dir.path() + "/imsmanifest1.xml");
  EXPECT_EQ(FindInstalledManifest(map, u"http://x/b"), nullptr);
}

TEST(GalleryInstalledManifestTest, KeptCopiesAreNamedByBothHashesOfTheIdentifier) {
  const std::u16string id = u"http://gallery.invalid/uniqueid?type=manifest&id=1";
  // The second hash runs over the identifier read backwards, so two identifiers share a name only
  // if both hashes collide.
  std::u16string reversed(id.rbegin(), id.rend());
  EXPECT_EQ(GetUninstallCopyName(id),
            QStringLiteral("imsmanifest%1%2.xml")
                .arg(QString::number(HashGalleryPath(id), 16), QString::number(HashGalleryPath(reversed), 16)));
  // 5381 is 1505 in hexadecimal, so the empty identifier gives "1505" twice.
  EXPECT_EQ(GetUninstallCopyName(u""), u"imsmanifest15051505.xml"_qs);  // 5381 both ways, no leading zeros
}

}  // namespace
