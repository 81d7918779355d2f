// Gallery item packages: an object and a page out to a package and back (kind, preview, page
// size, media), the single-object readers, the format update, probing, and the failures that must
// be reported.
#include "document/gallery_item.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "annotations/annotation.h"
#include "annotations/annotation_factory.h"
#include "annotations/media/picture_loading.h"
#include "core/files/temp_files.h"
#include "core/files/zip_package.h"
#include "core/zd/image_files.h"
#include "core/zd/zd_image.h"
#include "document/manifest.h"
#include "document/page_svg_file.h"
#include "document/temp_file_manager.h"
#include "fakes/temp_file_manager_fake.h"

namespace {

// The metadata title of an item without one: the filler U+FEFF.
constexpr const char* kFillerTitle = "<lom:title><lom:string language=\"en\">\xEF\xBB\xBF</lom:string></lom:title>";

// Hands the caller one reference, which it gives back with Release unless it passes the object on.
// The result code is not looked at, so a failed parse can show only in the pointer, and tests that
// need the object check it first.
IAnnotation4Base* Parse(const char* svg, ITempFileManager* files = nullptr) {
  IAnnotation4Base* object = nullptr;
  ParseAnnotationFromSvgText(svg, files, &object);
  return object;
}

// The result of the read is dropped, so a missing entry is not reported here. It shows up in the
// caller, whose search for a fragment then ends in npos.
std::string EntryText(const CFilePath& package, const char* entry) {
  QByteArray bytes;
  ReadZipEntry(package, QString::fromLatin1(entry), bytes);
  return bytes.toStdString();
}

// The scratch folders left in the temporary root.
QStringList ScratchFolders() {
  // The pattern matches the plain name kavragallery as well as names with something after it. The
  // round-trip test compares the whole list before and after an export, so it relies on no other
  // process making or removing such folders in between.
  return QDir(GetTempRootFolder().ToString()).entryList({QStringLiteral("kavragallery*")}, QDir::Dirs);
}

// A working folder whose media tokens ("images/cat.png") name files below it.
class CTokenFiles : public CTempFileManagerFake {
 public:
  using CTempFileManagerFake::CTempFileManagerFake;
  // Joins the reference to the folder without changing it, and gives an empty path when no such
  // file exists. The "file missing" case further down depends on that: images/dog.png is never
  // created.
  CFilePath ResolveFileLink(const QString& reference) override {
    const QString path = Folder() + QLatin1Char('/') + reference;
    return QFile::exists(path) ? CFilePath(path) : CFilePath();
  }
};

// A working folder whose content import hands out objects read from fixed element texts.
class CInsertingFiles final : public CTokenFiles {
 public:
  using CTokenFiles::CTokenFiles;
  // Copies nothing. It notes the paths it was asked to import and parses the prepared texts, with
  // itself as the file manager so that their links resolve in this folder. Each parsed object goes
  // into the array with its reference, and nothing here releases it.
  HRESULT InsertFileCopies(const std::vector<CFilePath>& files, CAnnotationArray* annotations) override {
    inserted.insert(inserted.end(), files.begin(), files.end());
    for (const char* svg : made) annotations->push_back(Parse(svg, this));
    return S_OK;
  }
  // Holds bare pointers, so the texts must outlive this object; the tests use string literals.
  std::vector<const char*> made;
  std::vector<CFilePath> inserted;
};

// Google Test builds a new fixture for each test, so every test starts with an empty folder of its
// own and may reuse package names such as ink.galleryitem.
class GalleryItemTest : public ::testing::Test {
 protected:
  // Only forms the path and creates nothing. The name may contain a subfolder, which the
  // failed-packing test uses to point into a folder that does not exist.
  CFilePath Package(const char* name) const { return CFilePath(m_folder.filePath(QString::fromLatin1(name))); }
  // An item made from a picture object whose file is "images/cat.png" of the folder "work";
  // empty when it could not be made.
  CFilePath PictureItem() const {
    // This folder and its picture stay after the call. The single-object test opens the same
    // "work" folder again and expects images/cat.png to be there.
    const QString work = m_folder.filePath(QStringLiteral("work"));
    QImage pixels(16, 16, QImage::Format_ARGB32);
    pixels.fill(Qt::blue);
    // The order matters: the images folder has to exist before the picture can be saved into it.
    if (!QDir().mkpath(work + "/images") || !pixels.save(work + "/images/cat.png")) return CFilePath();
    CTokenFiles files(work);
    IAnnotation4Base* picture =
        Parse(R"(<image x="10" y="10" width="64" height="64" xlink:href="images/cat.png"/>)", &files);
    if (!picture) return CFilePath();
    const CFilePath package = Package("picture.galleryitem");
    const HRESULT hr = ExportAnnotationAsGalleryItem(picture, package);
    // Released before the result is judged, so the object is given back on success and on failure,
    // and while the file manager it was parsed with still exists.
    picture->Release();
    return hr == S_OK ? package : CFilePath();
  }
  QTemporaryDir m_folder;
};

}  // namespace

TEST_F(GalleryItemTest, InkObjectRoundTrip) {
  // Taken before the export, so that folders left by something else do not fail the comparison
  // afterwards.
  const QStringList before = ScratchFolders();
  // The points run from 100 to 500 across and from 100 to 250 down, a box of 400 by 150. The
  // bounds on the page size below, 390 to 420 and 140 to 170, leave room for the stroke and a
  // small margin without fixing the exact size.
  IAnnotation4Base* pen = Parse(R"(<polyline points="100,100 300,250 500,200" stroke="#ff0000" stroke-width="4"/>)");
  ASSERT_TRUE(pen);
  const CFilePath package = Package("ink.galleryitem");
  ASSERT_EQ(ExportAnnotationAsGalleryItem(pen, package), S_OK);
  pen->Release();
  EXPECT_EQ(ScratchFolders(), before) << "the scratch folder is removed";

  EXPECT_EQ(GetPackageKind(package), PACKAGE_KIND_INK);
  int width = 0, height = 0;
  ASSERT_TRUE(ProbePageSize(package, &width, &height));
  EXPECT_GT(width, 390);
  EXPECT_LT(width, 420);
  EXPECT_GT(height, 140);
  EXPECT_LT(height, 170);
  std::unique_ptr<ZDImage> preview(LoadPackagePreviewImage(package, false, 1.0f));
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->GetWidth(), 128u);
  // The annotation layer's picture of the item is the same preview, fitted to the item's page.
  const PackagePreviewLoader installed = SetPackagePreviewLoader(nullptr);
  // The loader is cleared first to show that the picture really comes through it: without one, the
  // same package gives null.
  EXPECT_FALSE(std::unique_ptr<ZDImage>(LoadPictureFile(package))) << "no loader, no picture";
  InstallPackagePreviewLoader();
  std::unique_ptr<ZDImage> picture(LoadPictureFile(package));
  ASSERT_TRUE(picture);
  // The picture is 26 pixels wider than the item's page, the same surplus by which an 800 wide
  // page becomes 826 in PagesBecomeTemplates.
  EXPECT_EQ(picture->GetWidth(), static_cast<UINT>(width + 26));
  // The loader is shared by the whole process, so the one found at the start is put back for the
  // tests that follow.
  SetPackagePreviewLoader(installed);
  EXPECT_NE(EntryText(package, "imsmanifest.xml").find(R"(<file href="page0.svg"/>)"), std::string::npos);

  CAnnotationArray objects;
  ASSERT_EQ(ReadInkGalleryItem(package, &objects), S_OK);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->GetKind(), ANNKIND_PEN);
  // The array holds plain pointers and does not release them when cleared, so the reference
  // received from the reader is given back here.
  objects[0]->Release();
  QString text;
  EXPECT_EQ(ReadTextGalleryItemText(package, &text), E_INVALIDARG);

  // A page holding a pen and a text object is no ink item, whatever its metadata says.
  const QString mixed = m_folder.filePath(QStringLiteral("page0.svg"));
  QFile file(mixed);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"(<svg><polyline points="1,1 9,9"/><text editwidth="40" editheight="20"/></svg>)");
  // Closing writes out buffered text, so the zip step below reads the complete page.
  file.close();
  // Stores the mixed page under the entry name of the old one and leaves metadata.xml alone. The
  // metadata still says ink, so the refusal below has to come from what the page holds.
  ASSERT_TRUE(AddFileToZip(package, QStringLiteral("page0.svg"), CFilePath(mixed)));
  // Drops the pointer released above. Without this the emptiness check at the end would fail on
  // the old entry.
  objects.clear();
  EXPECT_EQ(ReadInkGalleryItem(package, &objects), E_INVALIDARG);
  EXPECT_TRUE(objects.empty());
}

TEST_F(GalleryItemTest, PictureMediaTravelInTheImagesFolder) {
  const CFilePath package = PictureItem();
  ASSERT_FALSE(package.IsEmpty());
  QByteArray copy;
  EXPECT_TRUE(ReadZipEntry(package, QStringLiteral("images/cat.png"), copy));
  EXPECT_NE(EntryText(package, "imsmanifest.xml").find(R"(<file href="images/cat.png"/>)"), std::string::npos);
  // Only the start of the type is checked, so the test does not depend on which image subtype is
  // written.
  EXPECT_NE(EntryText(package, "metadata.xml").find(";x-original-type=image/"), std::string::npos);
  EXPECT_NE(EntryText(package, "metadata.xml").find(kFillerTitle), std::string::npos);
}

TEST_F(GalleryItemTest, TextItemsGiveTheirTextAndRichText) {
  IAnnotation4Base* text = Parse(R"(<text editwidth="140.00" editheight="30.00" forcewidth="0"><tspan><tspan>)"
                                 R"(<tspan x="0" y="20" font-family="Arial" font-size="20">Hello</tspan>)"
                                 R"(</tspan></tspan></text>)");
  ASSERT_TRUE(text);
  const CFilePath package = Package("text.galleryitem");
  ASSERT_EQ(ExportAnnotationAsGalleryItem(text, package), S_OK);
  text->Release();
  EXPECT_EQ(GetPackageKind(package), PACKAGE_KIND_TEXT);
  QString plain;
  ASSERT_EQ(ReadTextGalleryItemText(package, &plain), S_OK);
  EXPECT_EQ(plain, QStringLiteral("Hello"));
  std::string rich;
  ASSERT_EQ(ReadTextGalleryItemRichText(package, &rich), S_OK);
  // Searching backwards from position 0 can match only at the start, so this tests that the text
  // begins with the RTF header.
  EXPECT_EQ(rich.rfind("{\\rtf", 0), 0u);
  EXPECT_NE(rich.find("Hello"), std::string::npos);
}

TEST_F(GalleryItemTest, PagesBecomeTemplates) {
  CPageSvgContent page(nullptr);
  // The reference goes to the page's list and is not released here.
  page.objects.push_back(Parse(R"(<rect x="10" y="10" width="100" height="100" fill="#00ff00"/>)"));
  page.backgroundColor = 0x0000FF;
  const CFilePath package = Package("page.galleryitem");
  ASSERT_EQ(page.ExportAsGalleryItem(package), S_OK);
  EXPECT_EQ(GetPackageKind(package), PACKAGE_KIND_TEMPLATE);
  EXPECT_NE(EntryText(package, "metadata.xml").find(kFillerTitle), std::string::npos);
  int width = 0, height = 0;
  ASSERT_TRUE(ProbePageSize(package, &width, &height));
  // The test gives the page no size, so 800 by 600 is what the export writes by itself.
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  std::unique_ptr<ZDImage> preview(LoadPackagePreviewImage(package, false, 1.0f));
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->GetWidth(), 128u);
  // The preview keeps the page's proportions: 128 * 600 / 800 = 96.
  EXPECT_EQ(preview->GetHeight(), 96u);
  // Fitted to the page: 826 by 626 pixels times the scale.
  std::unique_ptr<ZDImage> fitted(LoadPackagePreviewImage(package, true, 0.5f));
  ASSERT_TRUE(fitted);
  EXPECT_EQ(fitted->GetWidth(), 413u);
  EXPECT_EQ(fitted->GetHeight(), 313u);
}

TEST_F(GalleryItemTest, FailedPackingIsReportedAndScratchNamesAreNeverShared) {
  // Another instance's scratch folder under the first name stays as it is.
  const QString taken = QDir(GetTempRootFolder().ToString()).filePath(QStringLiteral("kavragallery"));
  // mkdir returns false when the folder is already there, so this records whether the test made
  // it. Only then may the cleanup at the end remove it.
  const bool made = QDir().mkdir(taken);
  QFile mine(taken + "/theirs.txt");
  ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
  mine.close();
  IAnnotation4Base* pen = Parse(R"(<polyline points="1,1 50,50"/>)");
  // The folder "missing" does not exist, so the package cannot be written. The failure has to
  // reach the caller, and no file may appear.
  EXPECT_TRUE(FAILED(ExportAnnotationAsGalleryItem(pen, Package("missing/ink.galleryitem"))));
  EXPECT_FALSE(QFile::exists(m_folder.filePath(QStringLiteral("missing/ink.galleryitem"))));
  // The same object exports normally after the failed attempt, so that attempt leaves nothing
  // behind that blocks the next one.
  EXPECT_EQ(ExportAnnotationAsGalleryItem(pen, Package("ink.galleryitem")), S_OK);
  pen->Release();
  EXPECT_TRUE(QFile::exists(taken + "/theirs.txt"));
  if (made) QDir(taken).removeRecursively();
}

TEST(GalleryItemProbe, PageSizeFromTheFirstBytes) {
  struct Case {
    std::string text;
    int width, height;
  };
  // Without a width the height is not reported either, but a width without a height gives 10 and
  // 0. The name must match whole, so xwidth="5" is passed over for width="7". The last two rows
  // show that only the beginning is read: a tag starting 985 bytes in is not seen, while one at
  // 940 gives its width but not the height that follows a long run of blanks.
  const Case cases[] = {
      {R"(<?xml version="1.0"?><svg width="1024" height="768">)", 1024, 768},
      {R"(<svg width = "640"	height="480">)", 640, 480},
      {R"(<svg height="768">)", 0, 0},
      {R"(<svg xwidth="5" width="7" height="9">)", 7, 9},
      {R"(<rect width="5" height="5"/>)", 0, 0},
      {std::string(985, ' ') + R"(<svg width="10" height="10">)", 0, 0},
      {std::string(940, ' ') + R"(<svg width="10"                                                      height="10">)",
       10, 0},
  };
  for (const Case& c : cases) {
    // Starts at -1, so an expected 0 proves that the probe sets both values even when it finds
    // nothing.
    int width = -1, height = -1;
    ProbePageSizeInText(c.text.data(), c.text.size(), &width, &height);
    EXPECT_EQ(width, c.width) << c.text;
    EXPECT_EQ(height, c.height) << c.text;
  }
}

TEST_F(GalleryItemTest, MetadataFormatUpdate) {
  const CFilePath metadata(m_folder.filePath(QStringLiteral("metadata.xml")));
  ASSERT_EQ(WriteLomMetadataFile(metadata, QStringLiteral("old/type"), QStringLiteral("t")), S_OK);
  EXPECT_EQ(UpdateMetadataFormat(metadata, QStringLiteral("new/type;x=1")), S_OK);
  QFile file(metadata.ToString());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.contains("<lom:format>new/type;x=1</lom:format>"));
  EXPECT_FALSE(bytes.contains("old/type"));
  // The folder held nothing but metadata.xml, so a leftover copy would make the count 2. The check
  // has to come before other.xml is created.
  EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files).size(), 1) << "no copy is left beside it";
  const CFilePath other(m_folder.filePath(QStringLiteral("other.xml")));
  QFile plain(other.ToString());
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  // An empty-element tag has no separate start and end tag to put a new format between, and the
  // update reports E_FAIL.
  plain.write("<lom:format/>");
  plain.close();
  EXPECT_EQ(UpdateMetadataFormat(other, QStringLiteral("x")), E_FAIL);
}

TEST_F(GalleryItemTest, OnlyTextItemsGiveRichText) {
  std::string rich;
  IAnnotation4Base* pen = Parse(R"(<polyline points="1,1 50,50"/>)");
  const CFilePath ink = Package("ink.galleryitem");
  ASSERT_EQ(ExportAnnotationAsGalleryItem(pen, ink), S_OK);
  pen->Release();
  EXPECT_EQ(ReadTextGalleryItemRichText(ink, &rich), E_INVALIDARG);
}

TEST_F(GalleryItemTest, AnItemsSoundLandsInTheWorkingFolder) {
  const QString content = m_folder.filePath(QStringLiteral("content"));
  ASSERT_TRUE(QDir().mkpath(content + "/sounds"));
  QFile sound(content + "/sounds/ding.mp3");
  ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
  // The import is expected to copy the bytes unchanged, so they need not be playable.
  sound.write("ID3 not really a sound");
  sound.close();
  const CFilePath package = Package("Lesson sounds.galleryitem");
  ASSERT_TRUE(ZipFolder(CFolderPath(content), package));
  CTempFileManager files(nullptr, CFolderPath(m_folder.filePath(QStringLiteral("work"))), QString(), QString());
  QString token;
  EXPECT_EQ(ImportPackageSound(package, &files, &token), S_OK);
  // The token takes its name from the package, not from ding.mp3 inside it. What stands between
  // that name and the extension is left open.
  EXPECT_TRUE(token.startsWith(QStringLiteral("sounds/Lesson sounds"))) << token.toStdString();
  EXPECT_TRUE(token.endsWith(QStringLiteral(".mp3"))) << token.toStdString();
  QFile copied(files.ResolveFileLink(token).ToString());
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), QByteArray("ID3 not really a sound"));
  // Nothing named after the package may stay in the temporary root once the sound has been copied.
  EXPECT_TRUE(QDir(GetTempRootFolder().ToString()).entryList({QStringLiteral("Lesson sounds*")}).isEmpty());

  // No sound in the package: nothing is added, and still S_OK.
  QString none;
  const CFilePath silent = Package("silent.galleryitem");
  // Packs the mp3 alone instead of the content folder with its sounds subfolder. The import finds
  // nothing to add, and the token stays empty.
  ASSERT_TRUE(ZipSingleFile(CFilePath(content + "/sounds/ding.mp3"), silent));
  EXPECT_EQ(ImportPackageSound(silent, &files, &none), S_OK);
  EXPECT_TRUE(none.isEmpty());
}

TEST_F(GalleryItemTest, SingleObjectItemsGiveTheirFileInTheWorkingFolder) {
  const CFilePath package = PictureItem();
  ASSERT_FALSE(package.IsEmpty());
  const QString work = m_folder.filePath(QStringLiteral("work"));
  const char* cat = R"(<image x="0" y="0" width="8" height="8" xlink:href="images/cat.png"/>)";
  const char* dog = R"(<image x="0" y="0" width="8" height="8" xlink:href="images/dog.png"/>)";
  const char* pen = R"(<polyline points="1,1 50,50"/>)";
  using Reader = HRESULT (*)(const CFilePath&, ITempFileManager*, CFilePath*);
  struct Case {
    const char* name;
    Reader reader;
    std::vector<const char*> made;
    HRESULT expected;
    // Whether the reader must get as far as the import. A package of the wrong kind is refused
    // before that, so nothing is inserted.
    bool asked;
  };
  // The package is the same picture item each time; only the objects the import hands out differ.
  // Success takes exactly one object, a picture whose file exists. The Flash and video readers
  // refuse the item by its kind, although the import would have given a valid picture.
  const Case cases[] = {
      {"one picture", &GetImageGalleryItemFile, {cat}, S_OK, true},
      {"two pictures", &GetImageGalleryItemFile, {cat, cat}, E_INVALIDARG, true},
      {"no picture", &GetImageGalleryItemFile, {pen}, E_INVALIDARG, true},
      {"nothing inserted", &GetImageGalleryItemFile, {}, E_INVALIDARG, true},
      {"file missing", &GetImageGalleryItemFile, {dog}, E_INVALIDARG, true},
      {"not a Flash item", &GetFlashGalleryItemFile, {cat}, E_INVALIDARG, false},
      {"not a video item", &GetVideoGalleryItemFile, {cat}, E_INVALIDARG, false},
  };
  for (const Case& c : cases) {
    // A new manager for each case, so the count of inserted files starts at zero.
    CInsertingFiles files(work);
    files.made = c.made;
    CFilePath path;
    EXPECT_EQ(c.reader(package, &files, &path), c.expected) << c.name;
    EXPECT_EQ(files.inserted.size(), c.asked ? 1u : 0u) << c.name;
    if (c.asked) {
      EXPECT_EQ(files.inserted.front().ToString(), package.ToString()) << c.name;
    }
    if (c.expected == S_OK) {
      EXPECT_EQ(path.ToString(), work + "/images/cat.png") << c.name;
    }
  }
  CFilePath path;
  EXPECT_EQ(GetImageGalleryItemFile(package, nullptr, &path), E_INVALIDARG);
  // Without the import of CInsertingFiles the call ends in E_NOTIMPL, which callers can tell from
  // the E_INVALIDARG of an unsuitable item.
  CTempFileManagerFake withoutImport(work);
  EXPECT_EQ(GetImageGalleryItemFile(package, &withoutImport, &path), E_NOTIMPL);
}
