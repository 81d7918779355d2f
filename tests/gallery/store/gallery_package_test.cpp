// Collection packages and folders, their failures, and the import of earlier-version content
// through a stand-in converter.
#include <QDir>
#include <QTemporaryDir>

#include "core/files/file_system.h"
#include "core/files/zip_package.h"
#include "core/lang/program_file.h"
#include "gallery/store/gallery_index_import.h"
#include "gallery/store/gallery_manifest_package.h"
#include "gallery/store/gallery_text.h"
#include "gallery_store_fixture.h"
#include "gallery_stub_converter.h"

namespace {

void Write(const QString& path, const std::string& bytes) { WriteGalleryTestFile(path, bytes); }

// The read's status is dropped, so a failed read shows up through the comparison with the expected
// content at the call.
std::string Read(const QString& path) {
  std::string text;
  ReadFileToString(CFilePath(path), text, nullptr);
  return text;
}

class GalleryPackageTest : public GalleryStoreTest {
 protected:
  // The opened copy is released before the base class tears down, because that ends by resetting
  // the model. Setting the program path back undoes InstallStubGalleryConverter, which would
  // otherwise leave later tests pointing at a script in a deleted folder.
  void TearDown() override {
    ReleaseGalleryManifest(&m_opened);
    SetModuleFilePath({});
    GalleryStoreTest::TearDown();
  }
  QString Source() const { return m_dir.path() + "/source"; }
  // The manifest path lies in Source(), so the hrefs of the two items resolve to the two files
  // written there. AddItem runs inside the braced list, which C++ evaluates from left to right, so
  // the items are attached while the list is built and get the same creation time as the four
  // older nodes.
  void BuildCollection() {
    BuildTree((Source() + "/imsmanifest.xml").toStdU16String().c_str());
    m_manifest->metadata->SetIdentifier(u"http://x/animals");
    m_organization->metadata->SetIdentifier(u"http://x/animals/organization");
    for (CGalleryObject* node : std::initializer_list<CGalleryObject*>{m_manifest, m_organization, m_top, m_sub,
                                                                       AddItem(m_top, u"item-a", u"a.galleryitem"),
                                                                       AddItem(m_sub, u"item-b", u"b.galleryitem")})
      node->metadata->SetCreationTime(1'600'000'000);
    Write(Source() + "/a.galleryitem", "first");
    Write(Source() + "/b.galleryitem", "second");
  }
  // Releasing the previous manifest first lets a test call this repeatedly, and a new manifest
  // keeps the contents of one open out of the next. The status goes back unchanged because callers
  // tell S_OK from S_FALSE.
  HRESULT OpenCopy(const QString& path) {
    ReleaseGalleryManifest(&m_opened);
    EXPECT_EQ(CreateGalleryManifest(&m_opened), S_OK);
    return m_opened->Open(CFilePath(path), nullptr, false);
  }

  QTemporaryDir m_dir;
  CGalleryManifest* m_opened = nullptr;
};

TEST_F(GalleryPackageTest, ACollectionPackageRoundTripsWithItsFilesFlatAtTheRoot) {
  BuildCollection();
  const QString package = m_dir.path() + "/Animals.gallery";
  // The name decides the form of the output: with ".gallery" the result is one package file, while
  // the same call with the plain name "copy" in a later test gives a folder.
  ASSERT_EQ(m_manifest->WriteFile(CFilePath(package), false), S_OK);
  ASSERT_TRUE(QFileInfo::exists(package));

  // Also under ".ZIP" in capitals.
  ASSERT_TRUE(QFile::copy(package, m_dir.path() + "/Animals.ZIP"));
  for (const QString& path : {package, m_dir.path() + "/Animals.ZIP"}) {
    ASSERT_EQ(OpenCopy(path), S_OK) << path.toStdString();
    ASSERT_EQ(m_opened->GetOrganizations()->GetCount(), 1u);
    CGalleryFolder* top = m_opened->GetOrganizations()->GetAt(0)->GetFolders()->GetAt(0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(std::u16string(CGalleryObject::GetIdentifier(top)), u"top");
    ASSERT_EQ(top->GetItems()->GetCount(), 1u);
    EXPECT_EQ(Read(top->GetItems()->GetAt(0)->GetFilePath()), "first");
    CGalleryFolder* sub = top->GetSubfolders()->GetAt(0);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(Read(sub->GetItems()->GetAt(0)->GetFilePath()), "second");
    // Unpacked into a scratch folder that closing removes.
    const QString unpacked = m_opened->GetFolder().ToString();
    // The source folder still holds files with the same contents, so the reads above would also
    // pass if the items resolved there. This comparison rules that out.
    EXPECT_NE(unpacked, Source());
    EXPECT_TRUE(QFileInfo::exists(unpacked + "/b.galleryitem"));
    m_opened->Close();
    EXPECT_FALSE(QFileInfo::exists(unpacked));
  }
}

TEST_F(GalleryPackageTest, DamagedPackagesAreErrorsAndPackagesWithoutManifestAreEmpty) {
  // The bytes begin with the signature of a zip entry, so the failure has to come from what
  // follows it. The blank after \x04 also ends the hex escape.
  Write(m_dir.path() + "/broken.gallery", "PK\x03\x04 not really an archive");
  EXPECT_EQ(OpenCopy(m_dir.path() + "/broken.gallery"), E_FAIL);

  Write(m_dir.path() + "/plain/readme.txt", "no manifest here");
  // This archive is well formed and lacks just the manifest, which gives S_FALSE. That is a
  // success code, so a caller testing with SUCCEEDED cannot tell it from a loaded collection.
  ASSERT_TRUE(ZipFolder(CFolderPath(m_dir.path() + "/plain"), CFilePath(m_dir.path() + "/plain.gallery")));
  EXPECT_EQ(OpenCopy(m_dir.path() + "/plain.gallery"), S_FALSE);
  EXPECT_EQ(m_opened->GetOrganizations()->GetCount(), 0u);
  // Even an open that ends in S_FALSE has unpacked into a scratch folder. The path is taken before
  // Close so that its removal can be checked afterwards.
  const QString unpacked = m_opened->GetFolder().ToString();
  m_opened->Close();
  EXPECT_FALSE(QFileInfo::exists(unpacked));
}

TEST_F(GalleryPackageTest, AFolderWriteCopiesEveryItemFileFlat) {
  BuildCollection();
  const QString target = m_dir.path() + "/copy";
  ASSERT_EQ(m_manifest->WriteFile(CFilePath(target), false), S_OK);
  EXPECT_TRUE(QFileInfo::exists(target + "/imsmanifest.xml"));
  EXPECT_EQ(Read(target + "/a.galleryitem"), "first");
  EXPECT_EQ(Read(target + "/b.galleryitem"), "second");
  // The folder itself is passed here, not the manifest inside it. The manifest's text is printed
  // on failure to show what was written.
  EXPECT_EQ(OpenCopy(target), S_OK) << Read(target + "/imsmanifest.xml");
}

TEST_F(GalleryPackageTest, AnIndexImportConvertsListedFilesAndWalksSubfolders) {
  BuildCollection();
  // This must come before the import, since it points the program path at the script. The script
  // copies the same package for each input, so the contents "c" and "d" do not reach the results.
  InstallStubGalleryConverter(m_dir.path());

  const QString old = m_dir.path() + "/old";
  Write(old + "/cat.vqt", "c");
  Write(old + "/dog.vqt", "d");
  Write(m_dir.path() + "/outside.vqt", "x");
  // Of the four records, gone.vqt has no file, while ../outside.vqt exists and can be left out
  // just because of where it lies.
  Write(old + "/galleryindex.xml",
        "<content><items><record name=\"Cat\" file=\"cat.vqt\"/><record name=\"Gone\" file=\"gone.vqt\"/>"
        "<record name=\"Out\" file=\"../outside.vqt\"/><record name=\"Dog &amp; co\" file=\"dog.vqt\"/></items>"
        "</content>");
  Write(old + "/   /galleryindex.xml", "<content><items/></content>");
  Write(old + "/.hidden/x.vqt", "h");
  ASSERT_EQ(ImportGalleryIndexFolder(m_sub, CFilePath(old + "/galleryindex.xml"), CFolderPath(old)), S_OK);

  // Two items (the missing file and the one outside the root are skipped), in list order.
  ASSERT_EQ(m_sub->GetItems()->GetCount(), 3u);  // item-b was there before
  // Imported items go behind what the folder already holds: item-b keeps index 0, so the new ones
  // start at 1.
  const CGalleryItem* cat = m_sub->GetItems()->GetAt(1);
  const CGalleryItem* dog = m_sub->GetItems()->GetAt(2);
  EXPECT_EQ(std::u16string(CGalleryObject::GetTitleText(cat)), u"Cat");
  EXPECT_EQ(std::u16string(CGalleryObject::GetTitleText(dog)), u"Dog & co");
  EXPECT_EQ(std::u16string(cat->GetHref()), u"cat.galleryitem");
  // Creation times count up by one per imported node. Gone and Out stand between Cat and Dog in
  // the list, yet the difference is 1, so skipped records use up no step.
  EXPECT_EQ(cat->metadata->creationTime + 1, dog->metadata->creationTime);
  EXPECT_EQ(std::u16string(cat->metadata->GetFormat()), u"image/svg+xml");
  // The identifier is made of the parent folder's identifier, a slash and the href in URL form, so
  // it depends on the name the file got in the collection.
  EXPECT_EQ(std::u16string(CGalleryObject::GetIdentifier(cat)),
            u"sub/" + PathToFileUrl(u"cat.galleryitem", nullptr, u'%'));
  EXPECT_TRUE(QFileInfo::exists(Source() + "/dog.galleryitem"));
  // The blank-named subfolder becomes "Untitled"; the hidden one is left out.
  ASSERT_EQ(m_sub->GetSubfolders()->GetCount(), 1u);
  const CGalleryFolder* untitled = m_sub->GetSubfolders()->GetAt(0);
  EXPECT_EQ(std::u16string(CGalleryObject::GetTitleText(untitled)), u"Untitled");
  // The subfolder continues the count of the items: with Cat at t, Dog is at t+1 and this folder
  // at t+2.
  EXPECT_EQ(untitled->metadata->creationTime, dog->metadata->creationTime + 1);
  EXPECT_TRUE(std::u16string(CGalleryObject::GetIdentifier(untitled)).starts_with(u"sub/"));
}

}  // namespace
