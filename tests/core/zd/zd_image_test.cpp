/*
 * Takes images from loading or creation through pixel access, saving and reloading, and compares
 * exact pixels at each end. Sources are files, streams, icons, GDI bitmaps and module resources; a
 * source that cannot be read gives an object of width zero rather than a null pointer. A
 * multi-frame save has a fixed order: a first save with the multi-frame flag, adds through that
 * same image, then a flush that ends it. Small helpers build animated GIFs and encoder parameters
 * in memory, and outside programs read the multi-frame files as a second opinion.
 */
#include "core/zd/zd_image.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <cstring>

#include "platform/com/com_ptr.h"
#include "platform/win/resources.h"
#include "support/environment.h"
#include "support/outside_readers.h"
#include "zd_test_support.h"

using namespace Gdiplus;
using namespace zd_test;

namespace {

// Asks for a temporary folder on each call, so a test that writes a file and reads it again keeps
// the returned path instead of building it twice.
QString TempPath(const char* name) {
  return QString::fromStdString(testing_support::MakeTempFolder("zd")) + u'/' + QLatin1String(name);
}

QByteArray PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "png");
  return bytes;
}

// Output callback for giflib. UserData is the byte array handed to EGifOpen, and giflib takes a
// returned count other than the requested one as a failed write.
int WriteToArray(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

// An animated GIF of 2 x 2 frames, one colour each, with the delays in hundredths of a second.
QByteArray AnimatedGif(const std::vector<int>& delays) {
  // The encoder keeps this address as its user data and still writes the file's trailer while
  // closing, so the array must live until after EGifCloseFile.
  QByteArray bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, WriteToArray, &error);
  // The frames use three colours, but giflib accepts only colour maps whose size is a power of
  // two, hence the fourth entry.
  GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  // Selects GIF89, the version that has the graphics control extension used for delays. It must
  // come before the screen descriptor, since the version is written with it.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, 2, 2, 8, 0, map);
  for (size_t i = 0; i < delays.size(); ++i) {
    GraphicsControlBlock gcb{};
    gcb.DelayTime = delays[i];
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&gcb, extension);
    // A graphics control extension applies to the image that follows it, so it has to be written
    // before that frame's descriptor.
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
    EGifPutImageDesc(gif, 0, 0, 2, 2, false, nullptr);
    // The colours cycle red, green, blue with the frame number, so a pixel tells which of the
    // first three frames was selected.
    GifPixelType row[2] = {static_cast<GifPixelType>(i % 3), static_cast<GifPixelType>(i % 3)};
    EGifPutLine(gif, row, 2);
    EGifPutLine(gif, row, 2);
  }
  EGifCloseFile(gif, &error);
  // The encoder made its own copy of the map, so this one is still ours to free.
  GifFreeMapObject(map);
  return bytes;
}

TEST(ZDImage, AMissingFileGivesAnImageOfSizeZeroThatCannotBeDrawn) {
  std::unique_ptr<ZDImage> image(CreateImageFromFile(QStringLiteral("/nonexistent/a.png")));
  // The factory returns an object even when the file is absent. Callers have to look at the size
  // or the last status, because a null check tells them nothing.
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 0u);
  EXPECT_EQ(image->GetLastStatus(), InvalidParameter);
  auto target = FilledBitmap(4, 4, kWhite);
  ZDGraphicsContext context(target.get());
  EXPECT_EQ(context.DrawImageAt(image.get(), 0, 0), E_FAIL) << "drawn and failed, not a missing argument";
  EXPECT_EQ(context.DrawImageRectI(image.get(), 0, 0, 2, 2), E_FAIL);
  EXPECT_EQ(context.GetLastStatus(), InvalidParameter);
  RectF bounds;
  Unit unit;
  // With valid pointers the failure is the image's own, E_FAIL. A null output pointer is caught as
  // a bad argument.
  EXPECT_EQ(image->GetBounds(&bounds, &unit), E_FAIL);
  EXPECT_EQ(image->GetBounds(nullptr, &unit), E_INVALIDARG);
}

TEST(ZDImage, EncodersAreFoundByTheExactMimeType) {
  CLSID clsid{};
  // The comparison is case sensitive. A miss returns -1, while a hit returns zero or more, so zero
  // must not be read as failure.
  EXPECT_EQ(GetEncoderClsid(QStringLiteral("IMAGE/PNG"), &clsid), -1);
  const int png = GetEncoderClsid(QStringLiteral("image/png"), &clsid);
  EXPECT_GE(png, 0);
  EXPECT_EQ(clsid, CLSID_PngEncoder);
  for (const char* mime : {"image/jpeg", "image/bmp", "image/gif", "image/tiff"})
    EXPECT_GE(GetEncoderClsid(QLatin1String(mime), &clsid), 0) << mime;
}

TEST(ZDImage, SavesAndLoadsEachFormat) {
  auto bitmap = FilledBitmap(6, 4, kRed);
  // One blue corner in a red picture reveals a flipped or shifted result, and makes the palette
  // formats keep two colours.
  bitmap->SetPixel(0, 0, kBlue);
  struct Case {
    const char* mime;
    const char* file;
    GUID raw;
  };
  for (Case c : {Case{"image/png", "a.png", ImageFormatPNG}, Case{"image/bmp", "a.bmp", ImageFormatBMP},
                 Case{"image/gif", "a.gif", ImageFormatGIF}, Case{"image/tiff", "a.tif", ImageFormatTIFF},
                 Case{"image/jpeg", "a.jpg", ImageFormatJPEG}}) {
    CLSID clsid;
    ASSERT_GE(GetEncoderClsid(QLatin1String(c.mime), &clsid), 0);
    const QString path = TempPath(c.file);
    ASSERT_EQ(bitmap->SaveToFile(path, clsid), S_OK) << c.mime;
    ZDBitmap loaded(path);
    EXPECT_EQ(loaded.GetWidth(), 6u) << c.mime;
    GUID raw;
    loaded.GetRawFormat(&raw);
    EXPECT_EQ(raw, c.raw) << c.mime;
    // JPEG is lossy, so exact colours cannot be expected from it; its size and format are still
    // checked.
    if (std::strcmp(c.mime, "image/jpeg") != 0) {
      EXPECT_EQ(Pixel(loaded, 3, 3), kRed) << c.mime;
      EXPECT_EQ(Pixel(loaded, 0, 0), kBlue) << c.mime;
    }
  }
  EXPECT_EQ(bitmap->SaveToFile(TempPath("x.png"), CLSID{}), E_FAIL) << "no such encoder";
  EncoderParameters flush;
  // The parameter holds a pointer to this variable, not its value, so the variable must stay alive
  // for the call.
  ULONG flushValue = EncoderValueFlush;
  flush.Count = 1;
  flush.Parameter[0] = EncoderParameter{EncoderSaveFlag, 1, EncoderParameterValueTypeLong, &flushValue};
  EXPECT_EQ(bitmap->SaveAdd(&flush), E_FAIL) << "no multi-frame save is going on";
  EXPECT_EQ(bitmap->GetLastStatus(), WrongState);
}

TEST(ZDImage, GifKeepsTransparency) {
  ZDBitmap bitmap(4, 4);
  // The other fifteen pixels stay transparent. GIF can only make a pixel fully opaque or fully
  // transparent, so the test uses just these two kinds.
  bitmap.SetPixel(1, 1, kRed);
  CLSID gif;
  GetEncoderClsid(QStringLiteral("image/gif"), &gif);
  const QString path = TempPath("t.gif");
  ASSERT_EQ(bitmap.SaveToFile(path, gif), S_OK);
  ZDBitmap loaded(path);
  EXPECT_EQ(Pixel(loaded, 1, 1), kRed);
  EXPECT_EQ(Pixel(loaded, 2, 2) >> 24, 0u);
}

TEST(ZDImage, AnimationFramesAndTheirDelays) {
  const QString path = TempPath("anim.gif");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(AnimatedGif({0, 5, 25}));
  // Closing flushes the data to disk; the image below opens the same path on its own.
  file.close();

  ZDImage image(path, true);
  EXPECT_EQ(image.GetPath(), path);
  ASSERT_EQ(image.GetFrameDimensionsCount(), 1u);
  GUID dimension;
  ASSERT_EQ(image.GetFrameDimensionsList(&dimension, 1), S_OK);
  EXPECT_EQ(dimension, FrameDimensionTime);
  EXPECT_EQ(image.GetFrameCount(dimension), 3u);
  // A GIF's frames lie along the time dimension. Asking for pages gives zero rather than an error.
  EXPECT_EQ(image.GetFrameCount(FrameDimensionPage), 0u);

  const UINT size = image.GetPropertyItemSize(PropertyTagFrameDelay);
  // The size covers the item's header and one LONG per frame, so the caller can allocate a single
  // block for both. One byte less is refused below.
  ASSERT_EQ(size, sizeof(PropertyItem) + 3 * sizeof(LONG));
  std::vector<BYTE> buffer(size);
  auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
  ASSERT_EQ(image.GetPropertyItem(PropertyTagFrameDelay, size, item), S_OK);
  const LONG* delays = static_cast<const LONG*>(item->value);
  EXPECT_EQ(std::vector<LONG>(delays, delays + 3), (std::vector<LONG>{0, 5, 25}));
  EXPECT_EQ(image.GetPropertyItem(PropertyTagFrameDelay, size - 1, item), E_FAIL);

  std::unique_ptr<ZDImage> copy(image.Clone());
  // The clone keeps all three frames although it no longer knows the file they came from.
  EXPECT_TRUE(copy->GetPath().isEmpty()) << "a clone has no path";
  EXPECT_EQ(copy->GetFrameCount(dimension), 3u);

  // Index 1 is the green frame. Indexes run from 0 to 2 here, so selecting 3 fails.
  ASSERT_EQ(image.SelectActiveFrame(dimension, 1), S_OK);
  ZDBitmap target(2, 2);
  {
    ZDGraphicsContext context(&target);
    context.DrawImageAt(&image, 0, 0);
  }
  EXPECT_EQ(Pixel(target, 0, 0), 0xFF00FF00u);
  EXPECT_EQ(image.SelectActiveFrame(dimension, 3), E_FAIL);
}

TEST(ZDImage, CloneKeepsThePixelFormat) {
  ZDBitmap rgb(3, 2, PixelFormat24bppRGB);
  std::unique_ptr<ZDImage> copy(rgb.Clone());
  EXPECT_EQ(copy->GetPixelFormat(), PixelFormat24bppRGB);
  // Clone is called on a bitmap but returns an image pointer; the object behind it must still be a
  // bitmap.
  EXPECT_NE(dynamic_cast<ZDBitmap*>(copy.get()), nullptr);
  ZDBitmap bad(0, 5);
  EXPECT_EQ(bad.GetWidth(), 0u);
}

TEST(ZDImage, PixelsLockBitsAndTranslucency) {
  ZDBitmap bitmap(4, 3);
  EXPECT_EQ(Pixel(bitmap, 0, 0), 0u) << "a new bitmap is transparent";
  // The red channel must read back as 0xFF although alpha is 0x80. A premultiplied value would
  // show about 0x80 instead.
  ASSERT_EQ(bitmap.SetPixel(2, 1, 0x80FF0000), S_OK);
  EXPECT_EQ(Pixel(bitmap, 2, 1) >> 24, 0x80u);
  EXPECT_EQ((Pixel(bitmap, 2, 1) >> 16) & 0xFF, 0xFFu);
  ARGB c;
  // The bitmap is 4 wide, so its columns are 0 to 3 and x = 4 is the first one outside.
  EXPECT_EQ(bitmap.GetPixel(4, 0, &c), E_FAIL);

  // The rectangle is given as x, y, width and height, so Scan0 points at pixel (1, 1). That makes
  // row[1] the translucent pixel (2, 1) set above, and row[0] the pixel (1, 1) that is checked
  // after unlocking.
  const RectF area(1, 1, 2, 2);
  BitmapData data;
  ASSERT_EQ(bitmap.LockBits(&area, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &data), S_OK);
  EXPECT_EQ(data.Width, 2u);
  auto* row = static_cast<quint32*>(data.Scan0);
  EXPECT_EQ(row[1], 0x80FF0000u) << "not premultiplied in 32-bit ARGB";
  row[0] = 0xFF0000FF;
  EXPECT_EQ(bitmap.LockBits(&area, ImageLockModeRead, PixelFormat32bppARGB, &data), E_FAIL) << "locked once";
  EXPECT_EQ(bitmap.GetLastStatus(), WrongState);
  // The write is looked for only after this call, since a lock may hand out a converted copy that
  // is stored back on unlock.
  ASSERT_EQ(bitmap.UnlockBits(&data), S_OK);
  EXPECT_EQ(Pixel(bitmap, 1, 1), 0xFF0000FFu);

  // Columns 3 and 4 are asked for but column 4 does not exist. The whole request is refused, not
  // trimmed to the part that fits.
  const RectF outside(3, 0, 2, 1);
  EXPECT_EQ(bitmap.LockBits(&outside, ImageLockModeRead, PixelFormat32bppARGB, &data), E_FAIL);
  EXPECT_EQ(bitmap.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), E_INVALIDARG);
}

TEST(ZDImage, PixelsReadBackAsWritten) {
  // Colours of transparent and translucent pixels survive: set, drawn around, saved and decoded.
  const ARGB colors[] = {0x00FFFFFF, 0x00123456, 0x01FF8040, 0x80FF0000, 0xFF0000FF};
  // Premultiplied storage would lose these colours: 0x00123456 would become 0, and at alpha 1 a
  // channel can hold only 0 or 1.
  ZDBitmap bitmap(5, 2);
  for (int x = 0; x < 5; ++x) ASSERT_EQ(bitmap.SetPixel(x, 0, colors[x]), S_OK);
  {
    // Drawing may need the pixels in another form. Row 0 must survive that round trip even though
    // nothing is drawn on it.
    ZDGraphicsContext context(&bitmap);
    ZDSolidBrush brush(kRed);
    context.FillRectangleI(&brush, 0, 1, 5, 1);  // the other row only
  }
  for (int x = 0; x < 5; ++x) EXPECT_EQ(Pixel(bitmap, x, 0), colors[x]) << x;
  EXPECT_EQ(Pixel(bitmap, 2, 1), kRed) << "the drawn pixels read back as drawn";

  CLSID png, bmp;
  GetEncoderClsid(QStringLiteral("image/png"), &png);
  GetEncoderClsid(QStringLiteral("image/bmp"), &bmp);
  const QString pngPath = TempPath("colors.png"), bmpPath = TempPath("colors.bmp");
  ASSERT_EQ(bitmap.SaveToFile(pngPath, png), S_OK);
  ZDBitmap decoded(pngPath);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(Pixel(decoded, x, 0), colors[x]) << "decoded " << x;
  ASSERT_EQ(bitmap.SaveToFile(bmpPath, bmp), S_OK);
  // Read with Qt and not with ZDBitmap, so the check is on what the file itself says.
  const QImage written(bmpPath);
  EXPECT_EQ(written.pixel(0, 0), 0xFFFFFFFFu) << "transparent white is white without alpha";
}

TEST(ZDImage, NewBitmapsAreExactly96DotsPerInchAndDrawOneToOne) {
  ZDBitmap source(3, 3);
  // The resolution has to be exact because drawing at a point scales by the ratio of the two
  // resolutions. A slight difference would resample the picture, and the bicubic mode below would
  // then blur its colours.
  EXPECT_EQ(source.GetHorizontalResolution(), 96.0f);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) source.SetPixel(x, y, (x + y) % 2 ? kRed : kBlue);
  for (bool integral : {false, true}) {
    auto target = FilledBitmap(8, 8, kWhite);
    ZDGraphicsContext context(target.get());
    context.SetInterpolationMode(InterpolationModeHighQualityBicubic);
    ASSERT_EQ(integral ? context.DrawImageAtI(&source, 2, 2) : context.DrawImageAt(&source, 2, 2), S_OK);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(Pixel(*target, 2 + x, 2 + y), (x + y) % 2 ? kRed : kBlue) << x << "," << y;
    // The picture covers 2 to 4 on both axes, so (5, 5) is the first pixel past its corner.
    EXPECT_EQ(Pixel(*target, 5, 5), kWhite);
  }
}

TEST(ZDImage, IndexedBitmapsLockRecolourAndConvert) {
  struct Case {
    PixelFormat format;
    int colors;
    int index1At;  // the byte of pixel 1 in a row and the value index 1 gives it
    BYTE index1;
  };
  // Pixels are packed from the high bits down. At 1 bit, pixel 1 is the second highest bit of byte
  // 0, 0x40; at 4 bits it is the low half of byte 0, 0x01; at 8 bits it has byte 1 to itself.
  const Case cases[] = {
      {PixelFormat1bppIndexed, 2, 0, 0x40},
      {PixelFormat4bppIndexed, 16, 0, 0x01},
      {PixelFormat8bppIndexed, 256, 1, 0x01},
  };
  CLSID png;
  GetEncoderClsid(QStringLiteral("image/png"), &png);
  for (const Case& c : cases) {
    ZDBitmap bitmap(5, 3, c.format);
    ASSERT_EQ(bitmap.GetLastStatus(), Ok) << c.colors;
    EXPECT_EQ(bitmap.GetPixelFormat(), c.format);
    const INT size = bitmap.GetPaletteSize();
    // Eight bytes for the flags and the count, then four for each colour: 16 bytes for 2 colours,
    // 72 for 16 and 1032 for 256.
    ASSERT_EQ(size, static_cast<INT>(8 + 4 * c.colors));
    std::vector<BYTE> buffer(static_cast<size_t>(size));
    auto* palette = reinterpret_cast<ColorPalette*>(buffer.data());
    ASSERT_EQ(bitmap.GetPalette(palette, size), S_OK);
    EXPECT_EQ(palette->Entries[0], kBlack) << c.colors;
    EXPECT_EQ(Pixel(bitmap, 1, 0), kBlack) << "index 0 everywhere";
    ZDGraphicsContext context(&bitmap);
    EXPECT_EQ(context.GetLastStatus(), OutOfMemory) << "no drawing on indexed pixels";

    // Index 1 written in the bitmap's own layout.
    const RectF all(0, 0, 5, 3);
    BitmapData data;
    // Locking in the bitmap's own format gives the raw indexes with no colour conversion, so the
    // byte can be written directly.
    ASSERT_EQ(bitmap.LockBits(&all, ImageLockModeRead | ImageLockModeWrite, c.format, &data), S_OK) << c.colors;
    EXPECT_EQ(static_cast<BYTE*>(data.Scan0)[c.index1At], 0) << c.colors;
    static_cast<BYTE*>(data.Scan0)[c.index1At] = c.index1;
    ASSERT_EQ(bitmap.UnlockBits(&data), S_OK);
    // Compared with the palette entry and not with a fixed colour, because the default palettes
    // differ between the depths.
    EXPECT_EQ(Pixel(bitmap, 1, 0), palette->Entries[1]) << c.colors;

    // A new palette recolours the picture.
    palette->Entries[1] = kRed;
    ASSERT_EQ(bitmap.SetPalette(palette), S_OK);
    // No pixel was written since the last check: the index stayed 1 and only its colour changed.
    EXPECT_EQ(Pixel(bitmap, 1, 0), kRed) << c.colors;
    EXPECT_EQ(Pixel(bitmap, 0, 0), kBlack) << c.colors;

    // To and from 32 bits: a red pixel written in ARGB takes index 1.
    ASSERT_EQ(bitmap.LockBits(&all, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &data), S_OK);
    EXPECT_EQ(static_cast<ARGB*>(data.Scan0)[1], kRed) << c.colors;
    // Stride counts bytes, hence the division by 4 to step in pixels. Using it instead of the
    // width keeps the address right if rows are padded.
    static_cast<ARGB*>(data.Scan0)[data.Stride / 4 + 3] = kRed;  // (3, 1)
    ASSERT_EQ(bitmap.UnlockBits(&data), S_OK);
    EXPECT_EQ(Pixel(bitmap, 3, 1), kRed) << c.colors;
    // An indexed bitmap cannot be drawn on, but it can be the source of a drawing.
    auto target = FilledBitmap(5, 3, kWhite);
    ZDGraphicsContext onTarget(target.get());
    ASSERT_EQ(onTarget.DrawImageAt(&bitmap, 0, 0), S_OK);
    EXPECT_EQ(Pixel(*target, 1, 0), kRed) << c.colors;
    EXPECT_EQ(Pixel(*target, 2, 2), kBlack) << c.colors;

    const QString path = TempPath("indexed.png");
    ASSERT_EQ(bitmap.SaveToFile(path, png), S_OK);
    ZDBitmap loaded(path);
    EXPECT_EQ(Pixel(loaded, 3, 1), kRed) << c.colors;

    ColorPalette tooMany;
    // An 8-bit index reaches at most 256 colours. The count alone must cause the refusal, as this
    // small struct has no 257 entries behind it to read.
    tooMany.Count = 257;
    EXPECT_EQ(bitmap.SetPalette(&tooMany), E_FAIL);
  }
}

TEST(ZDImage, GdiBitmapsAndIcons) {
  auto bitmap = FilledBitmap(3, 3, kRed);
  HICON icon = nullptr;
  ASSERT_EQ(bitmap->GetHICON(&icon), S_OK);
  std::unique_ptr<ZDBitmap> fromIcon(CreateBitmapFromHICON(icon));
  EXPECT_EQ(Pixel(*fromIcon, 1, 1), kRed);
  // GetHICON hands the icon to the caller, who destroys it. The bitmap made from it has been
  // checked by then.
  DestroyIcon(icon);

  // The native image of a failed load is still accepted by the constructor. The failure comes out
  // at the first use, as a status and not a crash.
  ZDImage missing(QStringLiteral("/nonexistent"), false);
  ZDBitmap none(missing.GetNativeImage());
  EXPECT_EQ(none.GetHICON(&icon), E_FAIL);
  EXPECT_EQ(none.GetLastStatus(), InvalidParameter);

  ZDBitmap translucent(2, 2);
  HBITMAP gdi = nullptr;
  // A GDI bitmap made this way carries no transparency, so the pixels are first laid over the
  // given background. That is why the way back reports 32 bits of RGB without alpha.
  ASSERT_EQ(translucent.GetHBITMAP(0xFF00FF00, &gdi), S_OK);
  std::unique_ptr<ZDBitmap> back(CreateBitmapFromHBITMAP(gdi));
  EXPECT_EQ(Pixel(*back, 0, 0), 0xFF00FF00u) << "transparent pixels show the background";
  EXPECT_EQ(back->GetPixelFormat(), PixelFormat32bppRGB);
  DeleteObject(gdi);
}

TEST(ZDImage, ScaledBitmap) {
  // Unlike the loading functions, this one returns null on failure, both for an empty size and for
  // a missing source.
  EXPECT_EQ(CreateScaledBitmap(0, 10, nullptr), nullptr);
  auto source = FilledBitmap(40, 20, kBlue);
  std::unique_ptr<ZDBitmap> scaled(CreateScaledBitmap(8, 4, source.get()));
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(scaled->GetWidth(), 8u);
  EXPECT_EQ(Pixel(*scaled, 4, 2), kBlue);
  EXPECT_EQ(CreateScaledBitmap(8, 4, nullptr), nullptr) << "the drawing fails";
}

TEST(ZDImage, ResourceStreamReadsSeeksAndRefusesChanges) {
  HMODULE self = GetModuleHandleW(nullptr);
  // The resource is filed under the running program's module, which another test uses too, so it
  // is removed again at the end.
  platform::RegisterResource(self, RT_RCDATA, MAKEINTRESOURCEW(7), QByteArray("abcdef"));
  CComPtr<IStream> stream;
  ASSERT_EQ(CreateResourceStream(self, MAKEINTRESOURCEW(7), RT_RCDATA, &stream), S_OK);
  char buffer[8] = {};
  ULONG read = 0;
  EXPECT_EQ(stream->Read(buffer, 4, &read), S_OK);
  EXPECT_EQ(std::string(buffer, read), "abcd");
  ULARGE_INTEGER position;
  EXPECT_EQ(stream->Seek(platform::MakeLargeInteger(0), STREAM_SEEK_END, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 6u);
  // At the end of the data a read returns S_FALSE with a count of zero; it is not an error code.
  EXPECT_EQ(stream->Read(buffer, 4, &read), S_FALSE);
  EXPECT_EQ(read, 0u);
  // A position past the end is refused, and so is an origin of 3, which is none of set, current or
  // end. Neither call moves the position from 6, so stepping back 2 gives 4.
  EXPECT_EQ(stream->Seek(platform::MakeLargeInteger(1), STREAM_SEEK_END, &position), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(stream->Seek(platform::MakeLargeInteger(0), 3, &position), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(stream->Seek(platform::MakeLargeInteger(-2), STREAM_SEEK_CUR, &position), S_OK) << "still at the end before";
  EXPECT_EQ(position.QuadPart, 4u);
  EXPECT_EQ(stream->Write("x", 1, nullptr), STG_E_ACCESSDENIED);
  ULARGE_INTEGER size{};
  EXPECT_EQ(stream->SetSize(size), STG_E_ACCESSDENIED);
  IStream* clone = nullptr;
  EXPECT_EQ(stream->Clone(&clone), E_NOTIMPL);
  // Revert rewinds this stream: the position was 4, yet the next byte read is the first one.
  EXPECT_EQ(stream->Revert(), S_OK);
  EXPECT_EQ(stream->Read(buffer, 1, &read), S_OK);
  EXPECT_EQ(buffer[0], 'a');

  STATSTG stat;
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  // With STATFLAG_NONAME the name stays null and there is nothing to free. The default flag below
  // returns an allocated string that the caller must release with CoTaskMemFree.
  EXPECT_EQ(stat.pwcsName, nullptr);
  EXPECT_EQ(stat.cbSize.QuadPart, 6u);
  EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STREAM));
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(std::u16string(stat.pwcsName), u"Resource");
  CoTaskMemFree(stat.pwcsName);

  CComPtr<IStream> empty;
  // Creation succeeds even for an unregistered number, so the HRESULT does not tell a missing
  // resource from an empty one.
  ASSERT_EQ(CreateResourceStream(self, MAKEINTRESOURCEW(8), RT_RCDATA, &empty), S_OK);
  EXPECT_EQ(empty->Read(buffer, 1, &read), S_FALSE) << "a resource that is not there reads as empty";
  platform::UnregisterModuleResources(self);
}

TEST(ZDImage, PngResourcesByNumber) {
  HMODULE self = GetModuleHandleW(nullptr);
  QImage art(5, 3, QImage::Format_ARGB32);
  art.fill(QColor(0, 0, 255));
  platform::RegisterResource(self, u"PNG", MAKEINTRESOURCEW(301), PngBytes(art));
  // Registered bytes that do not decode and a number that was not registered both give an object
  // of width zero, so callers have to test the size and not the pointer.
  platform::RegisterResource(self, u"PNG", MAKEINTRESOURCEW(302), QByteArray("not a picture"));
  std::unique_ptr<ZDBitmap> png(LoadPngResource(301));
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->GetWidth(), 5u);
  EXPECT_EQ(Pixel(*png, 4, 2), kBlue);
  std::unique_ptr<ZDBitmap> broken(LoadPngResource(302));
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(broken->GetWidth(), 0u);
  std::unique_ptr<ZDBitmap> missing(LoadPngResource(303));
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->GetWidth(), 0u);
  platform::UnregisterModuleResources(self);
}

TEST(ZDImage, BitmapResources) {
  // An invented handle that serves as the key for the registered resources; no module is loaded
  // behind it. Being different from the program's own module, it keeps these entries apart from
  // the other tests' resources.
  HMODULE module = reinterpret_cast<HMODULE>(0x7a7a);
  // 2 x 1 at 8 bits with two colours: blue, then red.
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 2, 1, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
  QByteArray dib(reinterpret_cast<const char*>(&header), sizeof header);
  // Two colours of four bytes each, stored blue first, are followed by one row of two indexes. DIB
  // rows are padded to a multiple of four bytes, hence the two extra zeros.
  dib += QByteArray::fromHex("ff000000" "0000ff00" "00010000");
  platform::RegisterResource(module, RT_BITMAP, MAKEINTRESOURCEW(1), dib);
  // This claims 16777216 colours, a table of 64 MiB, while 12 bytes follow the header. The size
  // must be checked against the resource before any colour is read, and the bitmap then has width
  // zero.
  header.biClrUsed = 0x01000000;  // a colour table far past the resource
  platform::RegisterResource(module, RT_BITMAP, MAKEINTRESOURCEW(2),
                             QByteArray(reinterpret_cast<const char*>(&header), sizeof header) + dib.mid(40));
  ZDBitmap bitmap(module, MAKEINTRESOURCEW(1));
  ASSERT_EQ(bitmap.GetWidth(), 2u);
  EXPECT_EQ(Pixel(bitmap, 0, 0), kBlue);
  EXPECT_EQ(Pixel(bitmap, 1, 0), 0xFFFF0000u);
  ZDBitmap crafted(module, MAKEINTRESOURCEW(2));
  EXPECT_EQ(crafted.GetWidth(), 0u);
  platform::UnregisterModuleResources(module);
}

TEST(ZDImage, StreamsInAndOut) {
  auto bitmap = FilledBitmap(3, 2, kRed);
  CComPtr<IStream> stream;
  // A null handle makes the stream allocate its own memory, and TRUE makes it free that memory on
  // the last release.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  CLSID png;
  GetEncoderClsid(QStringLiteral("image/png"), &png);
  ASSERT_EQ(bitmap->SaveToStream(stream, png), S_OK);
  // Saving leaves the position after the written data, so decoding needs the stream rewound first.
  stream->Seek(platform::MakeLargeInteger(0), STREAM_SEEK_SET, nullptr);
  std::unique_ptr<ZDBitmap> back(CreateBitmapFromStream(stream));
  EXPECT_EQ(back->GetWidth(), 3u);
  EXPECT_EQ(Pixel(*back, 2, 1), kRed);
  // A null stream is treated like an unreadable file: an object comes back, with width zero.
  std::unique_ptr<ZDBitmap> none(CreateBitmapFromStream(nullptr));
  EXPECT_EQ(none->GetWidth(), 0u);
}

// ImageMagick's format for the size and the colour of the pixel (4, 3) of each frame.
const QString kMagickPixel43 =
    QStringLiteral("%w %h %[fx:round(255*p{4,3}.r)],%[fx:round(255*p{4,3}.g)],%[fx:round(255*p{4,3}.b)]\n");

// The parameters keep the pointer they are given, so the caller's ULONG must outlive them. That is
// why the tests hold each flag in a named variable.
EncoderParameters SaveFlag(ULONG* value) {
  EncoderParameters params;
  params.Count = 1;
  params.Parameter[0] = EncoderParameter{EncoderSaveFlag, 1, EncoderParameterValueTypeLong, value};
  return params;
}

// Works on streams made over global memory. The length comes from Stat, because the memory block
// may be larger than the data, and the bytes are copied into the array.
QByteArray StreamBytes(IStream* stream) {
  HGLOBAL mem = nullptr;
  GetHGlobalFromStream(stream, &mem);
  STATSTG stat;
  stream->Stat(&stat, STATFLAG_NONAME);
  return QByteArray(static_cast<const char*>(GlobalLock(mem)), static_cast<qsizetype>(stat.cbSize.QuadPart));
}

TEST(ZDImage, MultiFrameFilesOfPagesAndFrames) {
  struct Case {
    const char* mime;
    const char* file;
    EncoderValue dimension, wrongDimension;
    GUID frameDimension;
  };
  const Case cases[] = {
      {"image/tiff", "pages.tif", EncoderValueFrameDimensionPage, EncoderValueFrameDimensionTime, FrameDimensionPage},
      {"image/gif", "frames.gif", EncoderValueFrameDimensionTime, EncoderValueFrameDimensionPage, FrameDimensionTime},
  };
  const ARGB colors[] = {kRed, 0xFF00FF00, kBlue};
  for (const Case& c : cases) {
    std::vector<std::unique_ptr<ZDBitmap>> frames;
    for (ARGB color : colors) frames.push_back(FilledBitmap(5, 4, color));
    CLSID encoder;
    GetEncoderClsid(QLatin1String(c.mime), &encoder);
    CComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    // Each flag needs its own variable, since all the parameter sets below are in use during the
    // same save.
    ULONG multi = EncoderValueMultiFrame, dimension = c.dimension, wrong = c.wrongDimension, flush = EncoderValueFlush;
    EncoderParameters begin = SaveFlag(&multi), add = SaveFlag(&dimension), wrongAdd = SaveFlag(&wrong),
                      end = SaveFlag(&flush);
    // This opens the save with the first frame. The open file belongs to frames[0], so the adds
    // and the flush must all go through that object and not through the frame being added.
    ASSERT_EQ(frames[0]->SaveToStreamWithParams(stream, encoder, &begin), S_OK) << c.mime;
    // A TIFF takes pages and a GIF takes time frames. This add and the two refused ones after it
    // neither store a frame nor end the save, as the count of three below shows.
    EXPECT_EQ(frames[0]->SaveAddImage(frames[1].get(), &wrongAdd), E_FAIL) << c.mime;
    EXPECT_EQ(frames[0]->GetLastStatus(), InvalidParameter);
    ZDImage missing(QStringLiteral("/nonexistent.png"), false);
    EXPECT_EQ(frames[0]->SaveAddImage(&missing, &add), E_FAIL) << "a picture that did not load";
    EXPECT_EQ(frames[0]->SaveAddImage(nullptr, &add), E_INVALIDARG);
    ASSERT_EQ(frames[0]->SaveAddImage(frames[1].get(), &add), S_OK) << c.mime;
    ASSERT_EQ(frames[0]->SaveAddImage(frames[2].get(), &add), S_OK) << c.mime;
    ASSERT_EQ(frames[0]->SaveAdd(&end), S_OK) << c.mime;
    EXPECT_EQ(frames[0]->SaveAddImage(frames[1].get(), &add), E_FAIL) << "the file is flushed";
    EXPECT_EQ(frames[0]->GetLastStatus(), WrongState);

    // The bytes are kept for the outside readers further down, which need a file.
    const QByteArray bytes = StreamBytes(stream);
    stream->Seek(platform::MakeLargeInteger(0), STREAM_SEEK_SET, nullptr);
    ZDBitmap back(stream.Get());
    ASSERT_EQ(back.GetFrameCount(c.frameDimension), 3u) << c.mime;
    for (UINT i = 0; i < 3; ++i) {
      ASSERT_EQ(back.SelectActiveFrame(c.frameDimension, i), S_OK);
      EXPECT_EQ(Pixel(back, 4, 3), colors[i]) << c.mime << " frame " << i;
    }

    // Reading back with the same code could hide an error shared by encoder and decoder, so two
    // independent programs check the file as well.
    const QString path = TempPath(c.file);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // The format prints one line per frame, so three lines in this order prove the number of
    // frames as well as their colours.
    EXPECT_EQ(testing_support::RunOutsideReader(QStringLiteral("identify"),
                                                {QStringLiteral("-format"), kMagickPixel43, path}),
              QStringLiteral("5 4 255,0,0\n5 4 0,255,0\n5 4 0,0,255"))
        << c.mime;
    // Pixel (4, 3) is the last one of a 5 x 4 frame, so a frame that was cut short would show
    // here. This reader reports alpha too, which must be 255.
    EXPECT_EQ(testing_support::PillowPixels(path, {QStringLiteral("1,1"), QStringLiteral("4,3")}),
              QStringLiteral("5 4 255,0,0,255 255,0,0,255\n5 4 0,255,0,255 0,255,0,255\n5 4 0,0,255,255 0,0,255,255"))
        << c.mime;
  }
}

TEST(ZDImage, TranslucentPixelsOfATiffReadBackAsWritten) {
  // Low alpha is where premultiplying in 8 bits loses levels of the colour.
  const ARGB colors[] = {0x01FF8040, 0x03C86432, 0x0FFF0180, 0x11010203, 0x80FF0000, 0xFF0000FF};
  constexpr int kCount = static_cast<int>(std::size(colors));
  // With 0x03C86432, red 200 at alpha 3 would be premultiplied to 2 and come back as 170. The
  // colours match again only if they are stored without that step.
  ZDBitmap first(kCount, 1), second(kCount, 1);
  for (int x = 0; x < kCount; ++x) {
    ASSERT_EQ(first.SetPixel(x, 0, colors[x]), S_OK);
    // The second bitmap holds the same colours in reverse, so reading the first page by mistake
    // cannot pass for the second.
    ASSERT_EQ(second.SetPixel(kCount - 1 - x, 0, colors[x]), S_OK);
  }
  CLSID tiff;
  GetEncoderClsid(QStringLiteral("image/tiff"), &tiff);
  const QString one = TempPath("translucent.tif");
  ASSERT_EQ(first.SaveToFile(one, tiff), S_OK);
  ZDBitmap decoded(one);
  for (int x = 0; x < kCount; ++x) EXPECT_EQ(Pixel(decoded, x, 0), colors[x]) << x;

  // Every page of a file of pages, too.
  CComPtr<IStream> stream;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ULONG multi = EncoderValueMultiFrame, page = EncoderValueFrameDimensionPage, flush = EncoderValueFlush;
  EncoderParameters begin = SaveFlag(&multi), add = SaveFlag(&page), end = SaveFlag(&flush);
  ASSERT_EQ(first.SaveToStreamWithParams(stream, tiff, &begin), S_OK);
  ASSERT_EQ(first.SaveAddImage(&second, &add), S_OK);
  ASSERT_EQ(first.SaveAdd(&end), S_OK);
  stream->Seek(platform::MakeLargeInteger(0), STREAM_SEEK_SET, nullptr);
  ZDBitmap pages(stream.Get());
  ASSERT_EQ(pages.GetFrameCount(FrameDimensionPage), 2u);
  // Page indexes start at 0, so index 1 is the second page, and its columns are read from the
  // right to undo the mirroring.
  ASSERT_EQ(pages.SelectActiveFrame(FrameDimensionPage, 1), S_OK);
  for (int x = 0; x < kCount; ++x) EXPECT_EQ(Pixel(pages, kCount - 1 - x, 0), colors[x]) << "page 2, " << x;
}

TEST(ZDImage, AnimationsKeepTheirDelaysThroughSaveAdd) {
  const QByteArray gif = AnimatedGif({10, 20, 30});
  CComPtr<IStream> in;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &in), S_OK);
  in->Write(gif.constData(), static_cast<ULONG>(gif.size()), nullptr);
  // Writing moved the position to the end, and the decoder reads from wherever the stream stands.
  in->Seek(platform::MakeLargeInteger(0), STREAM_SEEK_SET, nullptr);
  // The stream is declared first and so outlives the image, which GDI+ requires because it may
  // read frames from the source later.
  ZDBitmap animation(in.Get());
  ASSERT_EQ(animation.GetFrameCount(FrameDimensionTime), 3u);

  CLSID encoder;
  GetEncoderClsid(QStringLiteral("image/gif"), &encoder);
  CComPtr<IStream> out;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &out), S_OK);
  ULONG multi = EncoderValueMultiFrame, time = EncoderValueFrameDimensionTime, flush = EncoderValueFlush;
  EncoderParameters begin = SaveFlag(&multi), add = SaveFlag(&time), end = SaveFlag(&flush);
  // This stores the frame active at the start, number 0, so the loop below begins at 1.
  ASSERT_EQ(animation.SaveToStreamWithParams(out, encoder, &begin), S_OK);
  for (UINT i = 1; i < 3; ++i) {
    // SaveAdd without a picture adds the image's own active frame, so each frame must be selected
    // before it is added.
    ASSERT_EQ(animation.SelectActiveFrame(FrameDimensionTime, i), S_OK);
    ASSERT_EQ(animation.SaveAdd(&add), S_OK);
  }
  ASSERT_EQ(animation.SaveAdd(&end), S_OK);

  out->Seek(platform::MakeLargeInteger(0), STREAM_SEEK_SET, nullptr);
  ZDBitmap back(out.Get());
  ASSERT_EQ(back.GetFrameCount(FrameDimensionTime), 3u);
  // The test gives the encoder no delays. Finding 10, 20 and 30 here means that each was carried
  // over from the source animation with its frame.
  const UINT size = back.GetPropertyItemSize(PropertyTagFrameDelay);
  std::vector<BYTE> buffer(size);
  auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
  ASSERT_EQ(back.GetPropertyItem(PropertyTagFrameDelay, size, item), S_OK);
  const auto* delays = static_cast<const LONG*>(item->value);
  EXPECT_EQ(std::vector<LONG>(delays, delays + 3), (std::vector<LONG>{10, 20, 30}));
  const ARGB colors[] = {kRed, 0xFF00FF00, kBlue};
  // Checks the pictures as well as the delays, since the right times could still belong to a frame
  // that was saved three times.
  for (UINT i = 0; i < 3; ++i) {
    back.SelectActiveFrame(FrameDimensionTime, i);
    EXPECT_EQ(Pixel(back, 1, 1), colors[i]) << i;
  }
}

}  // namespace
