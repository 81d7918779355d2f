// Imported files packaged as gallery items: the kind and MIME type by extension, the package's
// page and media, and numbered package names.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "core/files/path.h"
#include "core/files/zip_package.h"
#include "exchange/drop_content_importer.h"
#include "tests/support/environment.h"

namespace {

// Checks how imported files become gallery item packages: which kind and MIME type an extension
// selects, and what the written zip files contain. The classifier is called directly, on paths
// that mostly need not exist. The importer gets real files: ImportFiles takes them into a scratch
// folder, PackageList then yields the packages, and their entries are read back. This prefix
// starts every expected type, with the original type appended.
const QString kItem = QStringLiteral("application/x-kavratech-galleryitem;x-original-type=");

QString Entry(const QString& package, const char* name) {
  QByteArray bytes;
  // The read's result is not checked here; a missing entry shows up when the text the caller looks
  // for is not found.
  ReadZipEntry(CFilePath(package), QLatin1String(name), bytes);
  return QString::fromUtf8(bytes);
}

TEST(GalleryItemPackagingTest, KindsAndTypesByExtension) {
  const std::string folder = testing_support::MakeTempFolder("kinds");
  const std::string gif = folder + "/still.GIF";
  QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(gif), "GIF");
  // Kind and type are both needed: .emf and .tif share image/png but differ in kind, while .JPG
  // and .GIF share kind 0 and differ in type. The upper-case names show that case is ignored.
  const struct {
    std::string path;
    int kind;
    QString type;
  } cases[] = {
      {"/x/a.JPG", 0, kItem + "image/jpeg"},
      {gif, 0, kItem + "image/gif"},  // one frame: no animation marker
      {"/x/a.emf", 2, kItem + "image/png"},
      {"/x/a.tif", 1, kItem + "image/png"},
      {"/x/a.swf", 5, kItem + "application/x-shockwave-flash"},
      {"/x/a.flv", 4, kItem + "flv-application/octet-stream"},
      {"/x/a.mp3", 3, kItem + "audio/mp3;x-kavratech-pagora-sound=yes"},
      {"/x/a.url", 6, kItem + "image/xml+svg;x-kavratech-pagora-link=web"},
      {"/x/a.docx", 7, kItem + "image/xml+svg;x-kavratech-pagora-link=shortcut"},
  };
  for (const auto& c : cases) {
    QString type;
    EXPECT_EQ(ClassifyFileForPackage(CFilePath(QString::fromStdString(c.path)), &type), c.kind) << c.path;
    EXPECT_EQ(type, c.type) << c.path;
  }
}

TEST(GalleryItemPackagingTest, DroppedFilesBecomePackagesWithTheirMedia) {
  const std::string dropped = testing_support::MakeTempFolder("dropped");
  const std::string bmp = dropped + "/photo.bmp";
  // Unequal sides, so that a picture with width and height swapped would fail the size check.
  QImage(6, 3, QImage::Format_RGB32).save(QString::fromStdString(bmp), "BMP");
  const std::string text = testing_support::WriteFile(dropped + "/notes.txt", "some notes");
  const std::string other = testing_support::MakeTempFolder("other");
  // Same name, different folder: both packages would be called notes.galleryitem, which forces the
  // numbered name.
  const std::string again = testing_support::WriteFile(other + "/notes.txt", "other notes");

  const CFolderPath scratch(QString::fromStdString(testing_support::MakeTempFolder("PGRScratch")));
  CDropContentImporter importer(false, 0, 0);
  ASSERT_EQ(importer.ImportFiles({CFilePath(QString::fromStdString(bmp)), CFilePath(QString::fromStdString(text)),
                                  CFilePath(QString::fromStdString(again))},
                                 scratch, nullptr, nullptr),
            S_OK);
  std::vector<QString> packages;
  ASSERT_EQ(importer.PackageList(&packages), S_OK);
  // Packages come in the order of the imported files, and the checks below rely on these
  // positions.
  ASSERT_EQ(packages.size(), 3u);
  EXPECT_EQ(CFilePath(packages[0]).GetName(), "photo.galleryitem");
  EXPECT_EQ(CFilePath(packages[1]).GetName(), "notes.galleryitem");
  EXPECT_EQ(CFilePath(packages[2]).GetName(), "notes(1).galleryitem");

  // A BMP becomes a PNG picture of the same title, and the metadata says PNG.
  QByteArray png;
  ASSERT_TRUE(ReadZipEntry(CFilePath(packages[0]), QStringLiteral("images/photo.png"), png));
  // Naming the format makes decoding fail if the BMP bytes were merely stored under a .png name.
  EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(6, 3));
  // The page refers to the picture by its path inside the zip, so this text and the entry name
  // read above must agree.
  EXPECT_TRUE(Entry(packages[0], "page0.svg").contains("xlink:href=\"images/photo.png\""));
  EXPECT_TRUE(Entry(packages[0], "metadata.xml").contains("x-original-type=image/png"));

  // A text document becomes a link to itself inside the package.
  QByteArray inside;
  ASSERT_TRUE(ReadZipEntry(CFilePath(packages[1]), QStringLiteral("attachments/notes.txt"), inside));
  EXPECT_EQ(inside, "some notes");
  EXPECT_TRUE(Entry(packages[1], "page0.svg").contains("file://attachments/notes.txt"))
      << Entry(packages[1], "page0.svg").toStdString();
  // The attachment has to be listed in the manifest too, besides being stored and linked from the
  // page.
  EXPECT_TRUE(Entry(packages[1], "imsmanifest.xml").contains("attachments/notes.txt"));
  // The sources stay where they were dropped; the importer worked on its copies.
  EXPECT_TRUE(QFile::exists(QString::fromStdString(text)));
}

}  // namespace
