// Picture loading from files by their extension and from data objects in the fixed order.
#include "annotations/media/picture_loading.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "annotations/wmf/wmf_fixture.h"
#include "core/win/dib.h"
#include "core/zd/picture_fixtures.h"
#include "exchange/data_object_formats.h"
#include "exchange/interfaces/data_object_readers.h"
#include "platform/win/gdi.h"
#include "platform/win/metafiles.h"

using namespace picture_test;

namespace {

class PictureLoadingTest : public ::testing::Test {
 protected:
  // The readers are one table for the whole process, so each test installs them and TearDown
  // empties the table for whatever runs next.
  void SetUp() override { InstallDataObjectReaders(); }
  void TearDown() override { DataObjectReaders() = CDataObjectReaders(); }
  QString Path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
  // A null image gives the default QSize, which is invalid and equals no real size, so an empty
  // expected size means that no image was made.
  static QSize SizeOf(ZDImage* image) {
    return image ? QSize(static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight())) : QSize();
  }
  QTemporaryDir m_dir;
};

TEST_F(PictureLoadingTest, FilesByExtension) {
  // The names cover alternative spellings, such as dib and tif, and a capital extension.
  const std::pair<const char*, const char*> pictures[] = {{"a.png", "png"}, {"a.jpeg", "jpeg"}, {"a.BMP", "bmp"},
                                                          {"a.dib", "bmp"}, {"a.gif", "gif"},   {"a.tif", "tiff"}};
  for (const auto& [name, format] : pictures) {
    // Sides of unequal length would show up a swapped width and height.
    std::unique_ptr<ZDImage> image(LoadPictureFile(CFilePath(WritePicture(Path(name), format, 30, 12))));
    EXPECT_EQ(SizeOf(image.get()), QSize(30, 12)) << name;
  }
  // A sound gets a picture of its name; other files, and pictures the decoder refuses, none.
  std::unique_ptr<ZDImage> sound(LoadPictureFile(CFilePath(Path("lesson.mp3"))));
  // The mp3 file is never created, so the picture can depend on nothing but the path.
  ASSERT_TRUE(sound);
  EXPECT_GT(sound->GetWidth(), 0u);
  // The first two hold a good PNG and are refused for their extension; the last two have the right
  // extension and fail in the decoder.
  for (const QString& path : {WritePicture(Path("x.txt"), "png"), WritePicture(Path("x.svg"), "png"),
                              WriteOversizedPng(Path("huge.png")), WriteTruncated(Path("cut.png"), "png")}) {
    std::unique_ptr<ZDImage> none(LoadPictureFile(CFilePath(path)));
    EXPECT_FALSE(none) << path.toStdString();
  }
}

// An enhanced metafile of only its header and end record: bounds in pixels, device resolution dpi.
QByteArray EnhancedMetafile(LONG width, LONG height, LONG dpi) {
  ENHMETAHEADER header;
  header.iType = EMR_HEADER;
  header.nSize = sizeof header;
  // The bounds include their last pixel, hence the 1 taken off.
  header.rclBounds = RECT{0, 0, width - 1, height - 1};
  // The frame is in hundredths of a millimetre, 2540 to the inch: 40 pixels at 96 dpi give 1058.
  header.rclFrame = RECT{0, 0, width * 2540 / dpi, height * 2540 / dpi};
  header.dSignature = ENHMETA_SIGNATURE;
  header.nVersion = 0x10000;
  header.nBytes = sizeof header + 20;
  header.nRecords = 2;
  header.nHandles = 1;
  // dpi * 10 pixels across 254 millimetres, which is ten inches, make the device resolution
  // exactly dpi.
  header.szlDevice = SIZE{dpi * 10, dpi * 10};
  header.szlMillimeters = SIZE{254, 254};
  QByteArray bytes(reinterpret_cast<const char*>(&header), sizeof header);
  // The end record: its type, its size of 20 bytes, no palette entries, and the size once more.
  // These are the 20 bytes added to nBytes above.
  const DWORD eof[5] = {14, 20, 0, 0, 20};
  bytes.append(reinterpret_cast<const char*>(eof), sizeof eof);
  return bytes;
}

// Null also comes back when the file can't be written. The caller owns the image.
ZDImage* LoadBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return nullptr;
  // Closing flushes the bytes, so the loader reads the whole file by its path.
  file.close();
  return LoadPictureFile(CFilePath(path));
}

ZDImage* FakePreview(const CFilePath&, bool resize, float scale) {
  // An image comes back only for a resized preview at scale 1, so its odd size of 11 by 7 also
  // proves which arguments the loader passed.
  return resize && scale == 1.0f ? new ZDBitmap(11, 7) : nullptr;
}

TEST_F(PictureLoadingTest, MetafilesAtTheirNaturalSize) {
  using namespace wmf;
  CWmfBuilder square;
  // Metafile parameters run last to first, so the rectangle is bottom 10, right 10, top 0, left 0:
  // the upper left quarter of the window. Objects are numbered as they are created, brush 0 and
  // pen 1.
  square.Record(kSetWindowExt, {20, 20})
      .Record(kCreateBrush, {0, 0x00FF, 0, 0})
      .Record(kCreatePen, {5, 0, 0, 0, 0})
      .Record(kSelectObject, {0})
      .Record(kSelectObject, {1})
      .Record(kRectangle, {10, 10, 0, 0});
  CWmfBuilder placeable = square;
  placeable.Placeable(500);  // a box of 1000 units at 500 an inch: 192 pixels
  CWmfBuilder damaged;
  damaged.RawRecord(0, kRectangle, {10, 10, 0, 0});
  // Natural size means pixels at 96 dpi, so 40 by 20 at 192 dpi comes out as 20 by 10. The cut
  // files end within a record, and an empty size means the file must be refused.
  struct Case {
    const char* name;
    QByteArray bytes;
    QSize size;
  } cases[] = {
      {"plain.wmf", square.Bytes(), {20, 20}},
      {"placeable.wmf", placeable.Bytes(), {192, 192}},
      {"damaged.wmf", damaged.Bytes(), {}},
      {"truncated.wmf", square.Bytes().left(30), {}},
      {"screen.emf", EnhancedMetafile(40, 20, 96), {40, 20}},
      {"fine.emf", EnhancedMetafile(40, 20, 192), {20, 10}},
      {"huge.emf", EnhancedMetafile(30000, 30000, 96), {}},
      {"cut.emf", EnhancedMetafile(40, 20, 96).left(60), {}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ZDImage> image(LoadBytes(Path(c.name), c.bytes));
    EXPECT_EQ(SizeOf(image.get()), c.size) << c.name;
  }
  std::unique_ptr<ZDImage> plain(LoadBytes(Path("red.wmf"), square.Bytes()));
  auto* bitmap = dynamic_cast<ZDBitmap*>(plain.get());
  ASSERT_TRUE(bitmap);
  Gdiplus::ARGB inside = 0, outside = 0;
  // (4, 4) lies inside the rectangle, (15, 15) outside it on the white ground.
  bitmap->GetPixel(4, 4, &inside);
  bitmap->GetPixel(15, 15, &outside);
  // The brush colour has red in its low byte and ARGB has it in the third, so 0x00FF reads back as
  // 0xFF0000.
  EXPECT_EQ(inside & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(outside & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(PictureLoadingTest, GalleryItemsThroughTheDocumentModelsLoader) {
  // The file holds a good PNG, yet without a preview loader it gives nothing: the extension
  // decides, not the content.
  const QString item = WritePicture(Path("lesson.galleryitem"), "png");
  const PackagePreviewLoader before = SetPackagePreviewLoader(nullptr);
  EXPECT_FALSE(std::unique_ptr<ZDImage>(LoadPictureFile(CFilePath(item))));
  SetPackagePreviewLoader(&FakePreview);
  std::unique_ptr<ZDImage> preview(LoadPictureFile(CFilePath(item)));
  EXPECT_EQ(SizeOf(preview.get()), QSize(11, 7));
  // Setting a loader returns the one it replaces, so this line restores the former loader and
  // checks the fake was in place.
  EXPECT_EQ(SetPackagePreviewLoader(before), &FakePreview);
}

TEST_F(PictureLoadingTest, DataObjectsInTheirOrder) {
  // Each source has its own size, which tells below which of them the loader chose.
  const QString pngPath = WritePicture(Path("preview.png"), "png", 16, 9);
  const QString dropped = WritePicture(Path("drop.bmp"), "bmp", 7, 5);

  // A DIB of 3 x 2 pixels.
  HBITMAP bitmap = platform::CreateBitmapFromImage(Filled(3, 2, 0xFF00FF00));
  HGLOBAL dib = BitmapToGlobalDIB(bitmap, nullptr);
  DeleteObject(bitmap);
  std::vector<BYTE> dibBytes;
  {
    CGlobalLock locked(dib);
    // Copied out because the global block is freed below, while the bytes serve two data objects.
    dibBytes.assign(locked.Get(), locked.Get() + locked.Size());
  }
  GlobalFree(dib);

  // Formats are only added to this object, never taken away. Each new one must win over those
  // already there: the dropped file first, then the DIB, then the preview path.
  auto* object = new CGlobalDataObject;
  HGLOBAL drop = CreateDropFilesBlock({dropped});
  {
    CGlobalLock locked(drop);
    object->SetBytes(CF_HDROP, locked.Get(), locked.Size());
  }
  GlobalFree(drop);
  std::unique_ptr<ZDImage> image(LoadImageFromDataObject(object));
  EXPECT_EQ(SizeOf(image.get()), QSize(7, 5));

  object->SetBytes(CF_DIB, dibBytes.data(), dibBytes.size());
  image.reset(LoadImageFromDataObject(object));
  EXPECT_EQ(SizeOf(image.get()), QSize(3, 2));

  const UINT previewFormat = RegisterClipboardFormat(kPreviewPngPathFormat);
  // The path is stored as UTF-16 with its closing zero, hence one more character and two bytes for
  // each.
  object->SetBytes(static_cast<CLIPFORMAT>(previewFormat), pngPath.utf16(), (pngPath.size() + 1) * 2);
  image.reset(LoadImageFromDataObject(object));
  EXPECT_EQ(SizeOf(image.get()), QSize(16, 9));
  object->Release();

  // Two dropped files are no one picture; without the readers nothing is read.
  auto* two = new CGlobalDataObject;
  HGLOBAL both = CreateDropFilesBlock({dropped, pngPath});
  {
    CGlobalLock locked(both);
    two->SetBytes(CF_HDROP, locked.Get(), locked.Size());
  }
  GlobalFree(both);
  image.reset(LoadImageFromDataObject(two));
  EXPECT_FALSE(image);
  // A DIB gave an image above, so the null result that follows can only be due to the emptied
  // reader table.
  two->SetBytes(CF_DIB, dibBytes.data(), dibBytes.size());
  DataObjectReaders() = CDataObjectReaders();
  image.reset(LoadImageFromDataObject(two));
  EXPECT_FALSE(image);
  two->Release();
}

}  // namespace
