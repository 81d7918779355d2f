// Picture loading from files by their extension and from data objects in the fixed order.
#include "annotations/media/picture_loading.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "core/win/dib.h"
#include "core/zd/picture_fixtures.h"
#include "exchange/data_object_formats.h"
#include "exchange/interfaces/data_object_readers.h"
#include "platform/win/gdi.h"

using namespace picture_test;

namespace {

class PictureLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallDataObjectReaders(); }
  void TearDown() override { DataObjectReaders() = CDataObjectReaders(); }
  QString Path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
  static QSize SizeOf(ZDImage* image) {
    return image ? QSize(static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight())) : QSize();
  }
  QTemporaryDir m_dir;
};

TEST_F(PictureLoadingTest, FilesByExtension) {
  const std::pair<const char*, const char*> pictures[] = {{"a.png", "png"}, {"a.jpeg", "jpeg"}, {"a.BMP", "bmp"},
                                                          {"a.dib", "bmp"}, {"a.gif", "gif"},   {"a.tif", "tiff"}};
  for (const auto& [name, format] : pictures) {
    std::unique_ptr<ZDImage> image(LoadPictureFile(CFilePath(WritePicture(Path(name), format, 30, 12))));
    EXPECT_EQ(SizeOf(image.get()), QSize(30, 12)) << name;
  }
  // A sound gets a picture of its name; other files, and pictures the decoder refuses, none.
  std::unique_ptr<ZDImage> sound(LoadPictureFile(CFilePath(Path("lesson.mp3"))));
  ASSERT_TRUE(sound);
  EXPECT_GT(sound->GetWidth(), 0u);
  for (const QString& path : {WritePicture(Path("x.txt"), "png"), WritePicture(Path("x.svg"), "png"),
                              WriteOversizedPng(Path("huge.png")), WriteTruncated(Path("cut.png"), "png")}) {
    std::unique_ptr<ZDImage> none(LoadPictureFile(CFilePath(path)));
    EXPECT_FALSE(none) << path.toStdString();
  }
}

TEST_F(PictureLoadingTest, DataObjectsInTheirOrder) {
  const QString pngPath = WritePicture(Path("preview.png"), "png", 16, 9);
  const QString dropped = WritePicture(Path("drop.bmp"), "bmp", 7, 5);

  // A DIB of 3 x 2 pixels.
  HBITMAP bitmap = platform::CreateBitmapFromImage(Filled(3, 2, 0xFF00FF00));
  HGLOBAL dib = BitmapToGlobalDIB(bitmap, nullptr);
  DeleteObject(bitmap);
  std::vector<BYTE> dibBytes;
  {
    CGlobalLock locked(dib);
    dibBytes.assign(locked.Get(), locked.Get() + locked.Size());
  }
  GlobalFree(dib);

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
  two->SetBytes(CF_DIB, dibBytes.data(), dibBytes.size());
  DataObjectReaders() = CDataObjectReaders();
  image.reset(LoadImageFromDataObject(two));
  EXPECT_FALSE(image);
  two->Release();
}

}  // namespace
