// Image files: scaled saves, encoders by extension, conversion to PNG, memory streams, sizes,
// frame delays, and pictures the decoder refuses.
#include "core/zd/image_files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "core/zd/picture_fixtures.h"

using namespace picture_test;

namespace {

class ImageFilesTest : public ::testing::Test {
 protected:
  QString Path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
  // Hands the pointer filled in by LoadImageFile to a unique_ptr, so the test owns the image.
  // EXPECT_EQ records a failed load without stopping the test, and the result may then be null, so
  // check it before use.
  std::unique_ptr<ZDImage> Load(const QString& path) {
    ZDImage* image = nullptr;
    EXPECT_EQ(LoadImageFile(&image, CFilePath(path)), S_OK);
    return std::unique_ptr<ZDImage>(image);
  }
  QTemporaryDir m_dir;
};

// The longer side is scaled to its limit and the other follows: 400 x 200 within 100 x 100 gives
// 100 x 50. Within 100 x 20 the height of 50 is then cut to 20, so the proportions are not kept.
TEST_F(ImageFilesTest, ScaledSavesFitTheLongerSide) {
  struct Case {
    int width, height, maxWidth, maxHeight;
    const char* target;
    QSize written;
    const char* format;
  } cases[] = {
      {400, 200, 100, 100, "a.png", {100, 50}, "png"},   {200, 400, 100, 100, "b.png", {50, 100}, "png"},
      {1000, 10, 100, 100, "c.png", {100, 1}, "png"},    {400, 200, 100, 20, "d.png", {100, 20}, "png"},
      {400, 200, 100, 100, "e.JPEG", {100, 50}, "jpeg"}, {400, 200, 100, 100, "f.bmp", {100, 50}, "png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // The source is written anew for each case. The image of the previous round is destroyed at
    // the end of that round, before its file is overwritten.
    auto image = Load(WritePicture(Path("source.png"), "png", c.width, c.height));
    ASSERT_TRUE(image);
    ASSERT_TRUE(SaveScaledImageFile(image.get(), CFilePath(Path(c.target)), c.maxWidth, c.maxHeight));
    EXPECT_EQ(FileSize(Path(c.target)), c.written);
    // The scaled save writes PNG under a .bmp name, unlike SaveImageFile, which writes a real BMP
    // for it.
    EXPECT_EQ(FileFormat(Path(c.target)), c.format);
  }
}

TEST_F(ImageFilesTest, SaveImageFileChoosesTheEncoderByExtension) {
  auto image = Load(WritePicture(Path("source.png"), "png"));
  ASSERT_TRUE(image);
  // Upper-case extensions have to match too, and an unknown one falls back to PNG.
  const std::pair<const char*, const char*> cases[] = {
      {"a.bmp", "bmp"}, {"a.JPG", "jpeg"}, {"a.gif", "gif"}, {"a.tif", "tiff"}, {"a.xyz", "png"}};
  for (const auto& [name, format] : cases) {
    EXPECT_EQ(SaveImageFile(image.get(), CFilePath(Path(name)), nullptr), S_OK) << name;
    EXPECT_EQ(FileFormat(Path(name)), format) << name;
  }
  EXPECT_EQ(SaveImageFile(nullptr, CFilePath(Path("n.png")), nullptr), E_INVALIDARG);
}

TEST_F(ImageFilesTest, ConvertToPngAnswersWhetherThePngWasWritten) {
  WritePicture(Path("source.jpg"), "jpeg");
  EXPECT_TRUE(ConvertImageFileToPng(CFilePath(Path("source.jpg")), CFilePath(Path("out.png"))));
  EXPECT_EQ(FileFormat(Path("out.png")), "png");
  EXPECT_FALSE(ConvertImageFileToPng(CFilePath(Path("source.jpg")), CFilePath()));
  EXPECT_FALSE(ConvertImageFileToPng(CFilePath(Path("missing.jpg")), CFilePath(Path("out2.png"))));
  // A save that cannot happen (no such folder) is not reported as done.
  EXPECT_FALSE(ConvertImageFileToPng(CFilePath(Path("source.jpg")), CFilePath(Path("no/such/folder/out.png"))));
}

TEST_F(ImageFilesTest, MemoryStreamHoldsTheEncodedPictureFromItsStart) {
  auto image = Load(WritePicture(Path("source.png"), "png", 12, 7));
  ASSERT_TRUE(image);
  const QString png = QStringLiteral("image/png");
  IStream* stream = nullptr;
  ASSERT_EQ(SaveImageToMemoryStream(image.get(), &stream, &png), S_OK);
  // No seek is made here between writing the stream and reading it back.
  std::unique_ptr<ZDBitmap> back(CreateBitmapFromStream(stream));
  EXPECT_EQ(back->GetWidth(), 12u);
  // The refused call must leave the pointer as it was, because the Release below is meant for the
  // stream of the first save.
  EXPECT_EQ(SaveImageToMemoryStream(image.get(), &stream, &png), E_INVALIDARG);  // stream not null
  stream->Release();
  IStream* none = nullptr;
  const QString unknown = QStringLiteral("image/unknown");
  EXPECT_EQ(SaveImageToMemoryStream(image.get(), &none, &unknown), E_FAIL);
  EXPECT_EQ(SaveImageToMemoryStream(image.get(), &none, nullptr), E_INVALIDARG);
}

TEST_F(ImageFilesTest, FrameDelaysAreTenfoldAndAtLeastATenthOfASecond) {
  // GIF delays are in hundredths of a second and the answers in milliseconds: 0, 5 and 25 become
  // 0, 50 and 250, and the first two are raised to 100.
  auto animated = Load(WriteAnimatedGif(Path("a.gif"), {0, 5, 25}));
  ASSERT_TRUE(animated);
  GUID dimension{};
  EXPECT_EQ(GetImageFrameDimension(animated.get(), &dimension), 3u);
  EXPECT_EQ(dimension, Gdiplus::FrameDimensionTime);
  // The leftover 7 shows that the call replaces the contents of the vector instead of appending to
  // them.
  std::vector<LONG> delays{7};
  EXPECT_EQ(GetAnimationFrameDelays(animated.get(), &delays), S_OK);
  EXPECT_EQ(delays, (std::vector<LONG>{100, 100, 250}));

  auto still = Load(WritePicture(Path("s.png"), "png"));
  EXPECT_EQ(GetImageFrameDimension(still.get(), &dimension), 1u);
  // The vector still holds the three GIF delays at this point, so a failure has to empty it as
  // well.
  EXPECT_EQ(GetAnimationFrameDelays(still.get(), &delays), E_FAIL);
  EXPECT_TRUE(delays.empty());
  EXPECT_EQ(GetImageFrameDimension(nullptr, &dimension), 0u);
}

TEST_F(ImageFilesTest, PicturesTheDecoderRefusesGiveNoImage) {
  const QString cases[] = {WriteOversizedPng(Path("huge.png")), WriteTruncated(Path("cut.png"), "png"),
                           Path("missing.png")};
  for (const QString& path : cases) {
    ZDImage* image = nullptr;
    EXPECT_EQ(LoadImageFile(&image, CFilePath(path)), E_FAIL) << path.toStdString();
    EXPECT_EQ(image, nullptr);
    // Starting from 1 x 1 proves that the zeros below were written by the call.
    SIZE size{1, 1};
    GetImageFileSize(&size, CFilePath(path));
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
  }
}

TEST_F(ImageFilesTest, FileSizeOfAPicture) {
  SIZE size{};
  // Two different sides, so that a swapped width and height would show.
  GetImageFileSize(&size, CFilePath(WritePicture(Path("a.bmp"), "bmp", 33, 17)));
  EXPECT_EQ(size.cx, 33);
  EXPECT_EQ(size.cy, 17);
}

}  // namespace
