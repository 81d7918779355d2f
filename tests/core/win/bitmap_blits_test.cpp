/*
 * Checks the bitmap helpers: BMP files written and read, bitmaps from resources, plain and
 * transparent drawing, screen capture and the rendering of metafiles. Most tests put their input
 * together by hand, call the helper and compare bytes or single pixels of the result. Some written
 * files are also opened with other readers, so that an error shared by the writer and the reader
 * would show. The metafile tests run either against fake players that note how they were called or
 * against the players already installed.
 */
#include "core/win/bitmap_blits.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <functional>
#include <vector>

#include "core/win/dib.h"
#include "core/win/system_facts.h"
#include "dib_test_support.h"
#include "fakes/memory_dc.h"
#include "platform/win/resources.h"
#include "support/environment.h"
#include "support/outside_readers.h"

using namespace dib_test;

namespace {

QString TempFile(const char* name) {
  return QString::fromStdString(testing_support::MakeTempFolder("bmp")) + u'/' + QLatin1String(name);
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE leaves this helper and not the test that called it, which goes on with its next
// line.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// 0x4D42 is stored low byte first and so reads BM. The offset counts from the start of the file:
// 14 + 40 = 54 when the pixels follow an info header directly.
QByteArray FileHeader(DWORD size, DWORD offset) {
  const BITMAPFILEHEADER header{0x4D42, size, 0, 0, offset};
  return QByteArray(reinterpret_cast<const char*>(&header), sizeof header);
}

// 3 x 2 at 24 bits, bottom-up: the rows red green blue, then white black grey.
QByteArray Rows24() {
  // Pixels are stored blue, green, red. Three of them take 9 bytes, and the last group of zeros
  // fills the row up to 12, a multiple of 4; the two rows make 24 bytes.
  return QByteArray::fromHex("0000ff" "00ff00" "ff0000" "000000") + QByteArray::fromHex("ffffff" "000000" "808080" "000000");
}

TEST(BmpFiles, WrittenFilesReadBackByteForByte) {
  HGLOBAL dib = ToGlobal(InfoHeader(3, 2, 24) + Rows24(), kDibAllocFlags);
  const QString path = TempFile("three.bmp");
  ASSERT_TRUE(WriteGlobalDIBToBmpFile(path, dib));
  EXPECT_EQ(HeaderOf(dib).biSizeImage, 24u);  // set in the DIB itself

  const QByteArray file = ReadAll(path);
  ASSERT_EQ(file.size(), 14 + 40 + 24);
  EXPECT_EQ(file.left(14), FileHeader(78, 54));
  EXPECT_EQ(file.mid(14), FromGlobal(dib));

  const QImage qt(path, "BMP");
  ASSERT_FALSE(qt.isNull());
  EXPECT_EQ(qt.size(), QSize(3, 2));
  EXPECT_EQ(qt.pixel(0, 0), qRgb(255, 255, 255));  // the top row is the last in the file
  EXPECT_EQ(qt.pixel(2, 0), qRgb(128, 128, 128));
  EXPECT_EQ(qt.pixel(0, 1), qRgb(255, 0, 0));
  EXPECT_EQ(qt.pixel(2, 1), qRgb(0, 0, 255));

  HGLOBAL read = ReadBmpFileToGlobalDIB(path);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(FromGlobal(read), FromGlobal(dib));
  GlobalFree(read);
  GlobalFree(dib);
}

TEST(BmpFiles, PaletteAndCoreFiles) {
  // 8 bits with a 4-colour table, run-length encoded: two runs per row and the end markers.
  const QByteArray table = Quad(255, 0, 0) + Quad(0, 255, 0) + Quad(0, 0, 255) + Quad(9, 9, 9);
  // Pairs of a count and a colour index, where a count of 0 marks an end: two of colour 0, one of
  // colour 1, end of line, three of colour 2, end of bitmap. The first row is the bottom one, so
  // red, red, green is found at y = 1 and blue at y = 0.
  const QByteArray rle = QByteArray::fromHex("0200" "0101" "0000" "0302" "0001");
  HGLOBAL dib = ToGlobal(InfoHeader(3, 2, 8, BI_RLE8, static_cast<DWORD>(rle.size()), 4) + table + rle, kDibAllocFlags);
  const QString path = TempFile("rle.bmp");
  ASSERT_TRUE(WriteGlobalDIBToBmpFile(path, dib));
  const QImage qt(path, "BMP");
  ASSERT_FALSE(qt.isNull());
  EXPECT_EQ(qt.pixel(0, 1), qRgb(255, 0, 0));
  EXPECT_EQ(qt.pixel(2, 1), qRgb(0, 255, 0));
  EXPECT_EQ(qt.pixel(1, 0), qRgb(0, 0, 255));
  HGLOBAL read = ReadBmpFileToGlobalDIB(path);
  EXPECT_EQ(FromGlobal(read), FromGlobal(dib));
  GlobalFree(read);
  GlobalFree(dib);

  // An old core-header file comes back with an info header.
  const QByteArray core = CoreHeader(2, 1, 1) + QByteArray::fromHex("000000" "ffffff") + QByteArray::fromHex("40000000");
  const QString corePath = TempFile("core2.bmp");
  // The pixels start after 14 bytes of file header, 12 of core header and two palette entries of 3
  // bytes, at 32.
  WriteAll(corePath, FileHeader(14 + core.size(), 14 + 12 + 6) + core);
  HGLOBAL info = ReadBmpFileToGlobalDIB(corePath);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(HeaderOf(info).biSize, 40u);
  EXPECT_EQ(GetGlobalDIBColorCount(info), 2u);
  // The palette entries grow from 3 to 4 bytes, and the pixels stay as they were: the top two bits
  // of 0x40 are 01, black and then white.
  EXPECT_EQ(FromGlobal(info).mid(40), Quad(0, 0, 0) + Quad(255, 255, 255) + QByteArray::fromHex("40000000"));
  GlobalFree(info);
}

TEST(BmpFiles, RunLengthFilesOpenInOtherReaders) {
  // 40 x 6 at 24 bits: the left half red, the right half blue, the top row white.
  QByteArray rows;
  // Rows go from the bottom up, so y = 5 is the top one. A row of 40 x 3 = 120 bytes needs no
  // padding.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 40; ++x)
      rows += y == 5   ? QByteArray::fromHex("ffffff")
              : x < 20 ? QByteArray::fromHex("0000ff")
                       : QByteArray::fromHex("ff0000");
  CGlobalBlock source(ToGlobal(InfoHeader(40, 6, 24) + rows, kDibAllocFlags));
  struct Case {
    DWORD compression;
    WORD bits;
    const char* file;
  };
  for (const Case c : {Case{BI_RLE8, 8, "rle8.bmp"}, Case{BI_RLE4, 4, "rle4.bmp"}}) {
    CGlobalBlock rle(ConvertGlobalDIBFormat(source.Get(), c.compression, c.bits));
    ASSERT_TRUE(rle) << c.file;
    const BITMAPINFOHEADER header = HeaderOf(rle.Get());
    EXPECT_EQ(header.biCompression, c.compression) << c.file;
    EXPECT_LT(header.biSizeImage, ComputeDIBImageSize(40, 6, c.bits)) << "runs, not rows, " << c.file;
    const QString path = TempFile(c.file);
    ASSERT_TRUE(WriteGlobalDIBToBmpFile(path, rle.Get()));
    // The answer holds the size and then red, green, blue and alpha at the points asked for,
    // counted from the top left: white in the top row, red at (3, 3), blue at (30, 5).
    EXPECT_EQ(
        testing_support::PillowPixels(path, {QStringLiteral("0,0"), QStringLiteral("3,3"), QStringLiteral("30,5")}),
        QStringLiteral("40 6 255,255,255,255 255,0,0,255 0,0,255,255"))
        << c.file;
    // ImageMagick gives channels as fractions of 1, so they are multiplied by 255 and rounded: at
    // (3, 3) red 255 and blue 0, at (30, 5) blue 255.
    EXPECT_EQ(
        testing_support::RunOutsideReader(
            QStringLiteral("identify"),
            {QStringLiteral("-format"),
             QStringLiteral("%w %h %[fx:round(255*p{3,3}.r)],%[fx:round(255*p{3,3}.b)] %[fx:round(255*p{30,5}.b)]"),
             path}),
        QStringLiteral("40 6 255,0 255"))
        << c.file;
  }
}

TEST(BmpFiles, PixelsAtTheFileHeadersOffset) {
  const QByteArray gap(10, '\x55');
  const QString path = TempFile("gap.bmp");
  // The pixels start at 64 instead of 54, and the 10 bytes between are no part of the bitmap. A
  // reader that took the pixels from the end of the header would begin with 0x55.
  WriteAll(path, FileHeader(14 + 40 + 10 + 24, 14 + 40 + 10) + InfoHeader(3, 2, 24) + gap + Rows24());
  HGLOBAL read = ReadBmpFileToGlobalDIB(path);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(FromGlobal(read), InfoHeader(3, 2, 24, BI_RGB, 24) + Rows24());
  GlobalFree(read);
}

TEST(BmpFiles, CraftedFilesAreRefused) {
  const QByteArray good = FileHeader(78, 54) + InfoHeader(3, 2, 24) + Rows24();
  auto with = [&](int offset, const QByteArray& bytes) { return QByteArray(good).replace(offset, bytes.size(), bytes); };
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  // Offsets count from the start of the file, and the info header begins at 14: width at 18,
  // height at 22, bits at 28, compression at 30 and colours used at 46. The height 0x80000001 is
  // negative when read as a signed number. Cutting at 16 leaves 2 bytes of the header's size
  // field, and cutting at 40 leaves 26 of the 40 bytes that field announces.
  const Case cases[] = {
      {"empty", QByteArray()},
      {"a cut file header", good.left(10)},
      {"not BM", with(0, "XM")},
      {"no header size", good.left(16)},
      {"a header cut short", good.left(40)},
      {"a header size of 8", with(14, Dwords({8}))},
      {"a header larger than the file", with(14, Dwords({0x7FFFFFF0}))},
      {"pixels cut short", good.left(good.size() - 1)},
      {"a width the file cannot hold", with(18, Dwords({0x40000000}))},
      {"a height the file cannot hold", with(22, Dwords({0x80000001}))},
      {"colours used past the file", with(14 + 32, Dwords({0x10000000}))},
      {"pixels offset past the file", with(10, Dwords({0xFFFFFF00}))},
      {"RLE without a size", with(14 + 14, QByteArray::fromHex("0800" "01000000"))},
      {"7 bits", with(14 + 14, QByteArray::fromHex("0700"))},
  };
  for (const auto& c : cases) {
    const QString path = TempFile("crafted.bmp");
    WriteAll(path, c.bytes);
    EXPECT_EQ(ReadBmpFileToGlobalDIB(path), nullptr) << c.what;
  }
  EXPECT_EQ(ReadBmpFileToGlobalDIB(TempFile("missing.bmp")), nullptr);
  // A DIB whose pixels do not fit in its block is not written.
  HGLOBAL cut = ToGlobal(InfoHeader(3, 2, 24) + Rows24().left(20));
  EXPECT_FALSE(WriteGlobalDIBToBmpFile(TempFile("cut.bmp"), cut));
  GlobalFree(cut);
}

TEST(BitmapResources, LoadedWithAnInfoHeader) {
  HMODULE module = reinterpret_cast<HMODULE>(0x5151);
  const QByteArray table = Quad(1, 2, 3) + Quad(4, 5, 6);
  const QByteArray rows = QByteArray::fromHex("80000000");
  // A bitmap resource has no file header in front. The loader is expected to fill in the image
  // size: one pixel of 1 bit takes a whole row of 4 bytes.
  platform::RegisterResource(module, RT_BITMAP, MAKEINTRESOURCEW(1), InfoHeader(1, 1, 1) + table + rows);
  // A longer header holding its masks.
  QByteArray v5 = InfoHeader(1, 1, 32, BI_BITFIELDS) + Dwords({0xFF0000, 0xFF00, 0xFF}) + QByteArray(124 - 52, '\0');
  // Just the size field changes. The block is 40 bytes of header, 12 of masks and 72 zeros, 124 in
  // all, with the masks where they would follow a 40-byte header.
  v5.replace(0, 4, Dwords({124}));
  platform::RegisterResource(module, RT_BITMAP, MAKEINTRESOURCEW(2), v5 + Dwords({0x00112233}));
  platform::RegisterResource(module, RT_BITMAP, MAKEINTRESOURCEW(3), InfoHeader(4, 4, 24) + QByteArray(10, '\0'));

  HGLOBAL one = LoadDIBResource(module, MAKEINTRESOURCEW(1));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(FromGlobal(one), InfoHeader(1, 1, 1, BI_RGB, 4) + table + rows);
  GlobalFree(one);
  HGLOBAL two = LoadDIBResource(module, MAKEINTRESOURCEW(2));
  ASSERT_NE(two, nullptr);
  // The long header shrinks to 40 bytes; its masks are kept between header and pixels, and the 72
  // bytes after them are dropped.
  EXPECT_EQ(FromGlobal(two), InfoHeader(1, 1, 32, BI_BITFIELDS, 4) + Dwords({0xFF0000, 0xFF00, 0xFF}) + Dwords({0x00112233}));
  GlobalFree(two);
  EXPECT_EQ(LoadDIBResource(module, MAKEINTRESOURCEW(3)), nullptr);  // pixels cut short
  EXPECT_EQ(LoadDIBResource(module, MAKEINTRESOURCEW(4)), nullptr);
  platform::UnregisterModuleResources(module);
}

// A 4 x 2 bitmap: magenta (the transparent colour) in the left column.
HBITMAP KeyedBitmap() {
  QImage image(4, 2, QImage::Format_RGB32);
  image.fill(qRgb(0, 128, 255));
  image.setPixel(0, 0, qRgb(255, 0, 255));
  image.setPixel(0, 1, qRgb(255, 0, 255));
  return platform::CreateBitmapFromImage(image);
}

TEST(BitmapBlits, PlainAndStretched) {
  HBITMAP bitmap = KeyedBitmap();
  CMemoryDC target(8, 4);
  // Drawn at (1, 1), the bitmap covers x from 1 to 4 and y from 1 to 2, so (4, 2) is its last
  // pixel and (5, 1) is untouched.
  ASSERT_TRUE(DrawBitmap(bitmap, target.dc, 1, 1));
  EXPECT_EQ(target.At(1, 1), 0xFFFF00FFu);
  EXPECT_EQ(target.At(4, 2), 0xFF0080FFu);
  EXPECT_EQ(target.At(5, 1), 0u);
  const RECT destination{0, 0, 8, 4}, source{0, 0, 4, 2};
  // Stretched to twice its size, a source pixel covers 2 x 2 target pixels: the magenta column
  // fills x = 0 and 1, and blue starts at x = 2.
  ASSERT_TRUE(BlitBitmap(bitmap, target.dc, &destination, &source, SRCCOPY));
  EXPECT_EQ(target.At(1, 3), 0xFFFF00FFu);
  EXPECT_EQ(target.At(2, 3), 0xFF0080FFu);
  EXPECT_FALSE(BlitBitmap(nullptr, target.dc, &destination, &source, SRCCOPY));
  EXPECT_FALSE(DrawBitmap(bitmap, nullptr, 0, 0));
  DeleteObject(bitmap);
}

TEST(BitmapBlits, TransparentColourKeepsTheTarget) {
  HBITMAP bitmap = KeyedBitmap();
  // With these facts in force DrawBitmapAt sees a Windows 98 system, where it must give the same
  // pixels as under the current facts.
  CSystemFacts windows98;
  windows98.platformId = VER_PLATFORM_WIN32_WINDOWS;
  windows98.majorVersion = 4;
  windows98.minorVersion = 10;
  struct Case {
    const char* how;
    std::function<bool(HDC)> draw;
  };
  const Case cases[] = {
      {"TransparentBlt", [&](HDC dc) {
         const RECT destination{1, 1, 5, 3}, source{0, 0, 4, 2};
         return TransparentBlitBitmap(bitmap, dc, &destination, &source, RGB(255, 0, 255));
       }},
      {"mask", [&](HDC dc) {
         const RECT destination{1, 1, 5, 3};
         return TransparentBlitBitmapWithMask(bitmap, dc, &destination, POINT{0, 0}, RGB(255, 0, 255));
       }},
      {"DrawBitmapAt", [&](HDC dc) { return DrawBitmapAt(bitmap, dc, 1, 1, RGB(255, 0, 255)); }},
      {"DrawBitmapAt before Windows 2000", [&](HDC dc) {
         CSystemFactsScope scope(windows98);
         return DrawBitmapAt(bitmap, dc, 1, 1, RGB(255, 0, 255));
       }},
  };
  for (const auto& c : cases) {
    CMemoryDC target(6, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) target.At(x, y) = 0xFF204060u;
    ASSERT_TRUE(c.draw(target.dc)) << c.how;
    EXPECT_EQ(target.At(1, 1), 0xFF204060u) << c.how;  // transparent
    EXPECT_EQ(target.At(1, 2), 0xFF204060u) << c.how;
    EXPECT_EQ(target.At(2, 1), 0xFF0080FFu) << c.how;
    EXPECT_EQ(target.At(4, 2), 0xFF0080FFu) << c.how;
    EXPECT_EQ(target.At(5, 1), 0xFF204060u) << c.how;  // outside
  }
  // The mask leaves the target's colours for monochrome blits changed.
  CMemoryDC target(6, 4);
  CSystemFactsScope scope(windows98);
  ASSERT_TRUE(DrawBitmapAt(bitmap, target.dc, 0, 0, RGB(255, 0, 255)));
  EXPECT_EQ(GetBkColor(target.dc), RGB(255, 255, 255));
  EXPECT_EQ(GetTextColor(target.dc), RGB(0, 0, 0));
  DeleteObject(bitmap);
}

TEST(ScreenCapture, RectanglesAreNormalisedAndClipped) {
  const RECT normal{10, 20, 40, 30}, reversed{40, 30, 10, 20};
  struct Case {
    const char* what;
    RECT rect;
    const RECT* clip;
    SIZE size;
  };
  const RECT clip{0, 0, 30, 100}, apart{100, 100, 200, 200};
  // Reversed edges count as swapped: 10 to 40 cut at 30 leaves a width of 20, and the height stays
  // 10. The empty sizes stand for no bitmap.
  const Case cases[] = {
      {"normal", normal, nullptr, {30, 10}},
      {"reversed", reversed, nullptr, {30, 10}},
      {"clipped", reversed, &clip, {20, 10}},
      {"outside the clip", normal, &apart, {}},
      {"empty", RECT{5, 5, 5, 50}, nullptr, {}},
  };
  for (const auto& c : cases) {
    HBITMAP bitmap = CaptureScreenRect(&c.rect, c.clip, true);
    if (c.size.cx == 0) {
      EXPECT_EQ(bitmap, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(bitmap, nullptr) << c.what;
    BITMAP info;
    ASSERT_TRUE(GetObjectW(bitmap, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, c.size.cx) << c.what;
    EXPECT_EQ(info.bmHeight, c.size.cy) << c.what;
    DeleteObject(bitmap);
  }
  HGLOBAL dib = CaptureScreenToGlobalDIB(&reversed, nullptr, false);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(GetGlobalDIBSize(dib), (SIZE{30, 10}));
  EXPECT_EQ(GetGlobalDIBBitCount(dib), 32);
  GlobalFree(dib);
}

// Metafile players that fill the target with red, noting how they were called.
struct CFakePlayers {
  CFakePlayers() {
    // The lambdas hold the address of this object, so it must stay in place and alive while
    // metafiles are rendered; the destructor puts the former players back.
    previous = platform::SetMetafilePlayers(platform::MetafilePlayers{
        [this](HDC dc, const QByteArray&, const RECT& rect) {
          played = rect;
          HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
          HGDIOBJ old = SelectObject(dc, red);
          // Two by two pixels at the corner are enough to show that the player drew, and leave the
          // rest to the renderer's background.
          PatBlt(dc, rect.left, rect.top, 2, 2, PATCOPY);
          SelectObject(dc, old);
          DeleteObject(red);
          return TRUE;
        },
        [this](HDC dc, const QByteArray& records) {
          // The mapping is read at the time of the call, so the tests see what the renderer set up
          // before playing.
          windowsRecords = records.size();
          mapMode = GetMapMode(dc);
          GetViewportExtEx(dc, &viewport);
          return windowsPlays ? PatBlt(dc, 0, 0, 1, 1, BLACKNESS) : FALSE;
        }});
  }
  ~CFakePlayers() { platform::SetMetafilePlayers(previous); }
  platform::MetafilePlayers previous;
  RECT played{};
  qsizetype windowsRecords = 0;
  int mapMode = 0;
  SIZE viewport{};
  bool windowsPlays = true;
};

QByteArray EnhancedHeader(RECT frame) {
  ENHMETAHEADER header;
  header.iType = EMR_HEADER;
  header.nSize = kMinEnhMetaHeaderSize;
  header.rclFrame = frame;
  header.dSignature = ENHMETA_SIGNATURE;
  // The total covers the header and the 20 bytes of the end record, the two records counted below.
  // Of the structure, just the first kMinEnhMetaHeaderSize bytes are copied.
  header.nBytes = kMinEnhMetaHeaderSize + 20;
  header.nRecords = 2;
  // The end record.
  return QByteArray(reinterpret_cast<const char*>(&header), kMinEnhMetaHeaderSize) + Dwords({14, 20, 0, 0, 20});
}

QImage PixelsOf(HGLOBAL dib) {
  const QString path = TempFile("render.bmp");
  if (!WriteGlobalDIBToBmpFile(path, dib)) return {};
  return QImage(path, "BMP").convertToFormat(QImage::Format_RGB32);
}

TEST(MetafileRendering, EnhancedMetafilesAtTheirFrameOrTheRectangle) {
  CFakePlayers players;
  const QByteArray records = EnhancedHeader(RECT{0, 0, 2540, 1270});  // 1 x 0.5 inch
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(records.size()), reinterpret_cast<const BYTE*>(records.constData()));
  ASSERT_NE(metafile, nullptr);

  HGLOBAL dib = RenderEnhMetafileToBitmap(metafile, nullptr);
  ASSERT_NE(dib, nullptr);
  // The frame is in hundredths of a millimetre: 2540 is one inch and gives 96 pixels, 1270 gives
  // 48.
  EXPECT_EQ(GetGlobalDIBSize(dib), (SIZE{96, 48}));
  EXPECT_EQ(players.played, (RECT{0, 0, 96, 48}));
  const QImage pixels = PixelsOf(dib);
  EXPECT_EQ(pixels.pixel(1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(pixels.pixel(50, 30), qRgb(255, 255, 255));
  GlobalFree(dib);

  const RECT rect{10, 10, 30, 15};
  dib = RenderEnhMetafileToBitmap(metafile, &rect);
  EXPECT_EQ(GetGlobalDIBSize(dib), (SIZE{20, 5}));
  GlobalFree(dib);
  DeleteEnhMetaFile(metafile);

  // Headers that do not hold together are refused.
  QByteArray wrong = records;
  // Type and size take 4 bytes each and bounds and frame 16 each, which puts the signature at 40.
  wrong.replace(40, 4, Dwords({0x12345678}));  // the signature
  EXPECT_EQ(SetEnhMetaFileBits(static_cast<UINT>(wrong.size()), reinterpret_cast<const BYTE*>(wrong.constData())), nullptr);
  // The bytes are valid, but the length passed is less than the header's own nBytes.
  EXPECT_EQ(SetEnhMetaFileBits(60, reinterpret_cast<const BYTE*>(records.constData())), nullptr);
  EXPECT_EQ(RenderEnhMetafileToBitmap(nullptr, nullptr), nullptr);
  // A frame too large for a bitmap gives nothing.
  const QByteArray huge = EnhancedHeader(RECT{0, 0, 100000000, 100000000});
  // The frame comes to about 3.8 million pixels each way. The header itself is consistent, so the
  // metafile is accepted and the rendering has to refuse it.
  metafile = SetEnhMetaFileBits(static_cast<UINT>(huge.size()), reinterpret_cast<const BYTE*>(huge.constData()));
  ASSERT_NE(metafile, nullptr);
  EXPECT_EQ(RenderEnhMetafileToBitmap(metafile, nullptr), nullptr);
  DeleteEnhMetaFile(metafile);
}

// An enhanced metafile of 100 x 50 units (1 x 0.5 inch) with the records after its header; the
// records end with the end record.
QByteArray PictureOf100By50(const QByteArray& records, DWORD count) {
  ENHMETAHEADER header;
  header.iType = EMR_HEADER;
  header.nSize = sizeof header;
  // Bounds include their last unit, so 0 to 99 is 100 units, which the frame spreads over 96
  // pixels: one unit is 0.96 pixels.
  header.rclBounds = RECT{0, 0, 99, 49};
  header.rclFrame = RECT{0, 0, 2540, 1270};
  header.dSignature = ENHMETA_SIGNATURE;
  header.nVersion = 0x10000;
  header.nBytes = static_cast<DWORD>(sizeof header + records.size());
  header.nRecords = count + 1;
  header.nHandles = 2;
  header.szlDevice = SIZE{1024, 768};
  header.szlMillimeters = SIZE{320, 240};
  return QByteArray(reinterpret_cast<const char*>(&header), sizeof header) + records;
}

// Without CFakePlayers the players already installed draw the picture, so the records themselves
// have to be interpreted.
TEST(MetafileRendering, EnhancedMetafilesPlayThroughSvg) {
  // A red rectangle from (10, 10) to (60, 40).
  const QByteArray records = PictureOf100By50(Dwords({39, 24, 1, 0, 0x000000FF, 0}) +  // a solid red brush as object 1
                                                  Dwords({37, 12, 1}) +                // selected
                                                  Dwords({43, 24, 10, 10, 60, 40}) +   // the rectangle
                                                  Dwords({14, 20, 0, 16, 20}),         // the end
                                              4);
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(records.size()), reinterpret_cast<const BYTE*>(records.constData()));
  ASSERT_NE(metafile, nullptr);
  HGLOBAL dib = RenderEnhMetafileToBitmap(metafile, nullptr);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(GetGlobalDIBSize(dib), (SIZE{96, 48}));
  const QImage pixels = PixelsOf(dib);
  // Scaled by 0.96, the rectangle covers about x 10 to 58 and y 10 to 38. The first point lies
  // inside it, the next two outside.
  EXPECT_EQ(pixels.pixel(30, 25), qRgb(255, 0, 0));
  EXPECT_EQ(pixels.pixel(3, 3), qRgb(255, 255, 255));
  EXPECT_EQ(pixels.pixel(80, 44), qRgb(255, 255, 255));
  GlobalFree(dib);
  DeleteEnhMetaFile(metafile);
}

TEST(MetafileRendering, PlainPensKeepTheirWidth) {
  // A black pen 20 units wide (PS_SOLID, made by CreatePen) draws a line across the picture:
  // the line is about 19 pixels thick, not a hairline.
  const QByteArray records = PictureOf100By50(Dwords({38, 28, 1, 0, 20, 0, 0x00000000}) +  // CreatePen as object 1
                                                  Dwords({37, 12, 1}) +                    // selected
                                                  Dwords({27, 16, 10, 25}) +               // move to
                                                  Dwords({54, 16, 90, 25}) +               // line to
                                                  Dwords({14, 20, 0, 16, 20}),
                                              5);
  HENHMETAFILE metafile =
      SetEnhMetaFileBits(static_cast<UINT>(records.size()), reinterpret_cast<const BYTE*>(records.constData()));
  ASSERT_NE(metafile, nullptr);
  HGLOBAL dib = RenderEnhMetafileToBitmap(metafile, nullptr);
  ASSERT_NE(dib, nullptr);
  const QImage pixels = PixelsOf(dib);
  EXPECT_EQ(pixels.pixel(48, 24), qRgb(0, 0, 0));
  // The line lies at y = 25 x 0.96 = 24 and is 20 x 0.96 = 19.2 pixels thick, so it covers about
  // 14.4 to 33.6: 17 and 31 are inside and 40 is outside.
  EXPECT_EQ(pixels.pixel(48, 17), qRgb(0, 0, 0)) << "7 pixels above the middle of the line";
  EXPECT_EQ(pixels.pixel(48, 31), qRgb(0, 0, 0)) << "7 pixels below";
  EXPECT_EQ(pixels.pixel(48, 40), qRgb(255, 255, 255));
  GlobalFree(dib);
  DeleteEnhMetaFile(metafile);
}

// A Windows metafile whose records set a window extent of 192 x 96 units.
QByteArray WindowsMetafile() {
  // Sizes in this format count 16-bit words: the total of 17 is 9 for the header, 5 for the extent
  // record and 3 for the end.
  const QByteArray header = QByteArray::fromHex("0100" "0900" "0003" "11000000" "0000" "05000000" "0000");
  // The height comes before the width: 0x60 = 96, then 0xC0 = 192.
  const QByteArray windowExt = Dwords({5}) + QByteArray::fromHex("0c02" "6000" "c000");
  const QByteArray end = Dwords({3}) + QByteArray::fromHex("0000");
  return header + windowExt + end;
}

TEST(MetafileRendering, OldMetafilesThroughTheirPicture) {
  CFakePlayers players;
  const QByteArray records = WindowsMetafile();
  HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(records.size()), reinterpret_cast<const BYTE*>(records.constData()));
  ASSERT_NE(metafile, nullptr);

  struct Case {
    const char* what;
    METAFILEPICT picture;
    SIZE size;
  };
  // Given extents are in hundredths of a millimetre, so 1270 x 2540 becomes 48 x 96 pixels. Where
  // they are 0, the size comes from the metafile's own window extent, one pixel to a unit.
  const Case cases[] = {
      {"extents of the picture", METAFILEPICT{MM_ANISOTROPIC, 1270, 2540, metafile}, {48, 96}},
      {"the metafile's window", METAFILEPICT{MM_TEXT, 0, 0, metafile}, {192, 96}},
      {"no extents", METAFILEPICT{MM_ISOTROPIC, 0, 0, metafile}, {192, 96}},
  };
  for (const auto& c : cases) {
    HGLOBAL picture = ToGlobal(QByteArray(reinterpret_cast<const char*>(&c.picture), sizeof c.picture));
    HGLOBAL dib = RenderOldMetafileToBitmap(picture);
    ASSERT_NE(dib, nullptr) << c.what;
    EXPECT_EQ(GetGlobalDIBSize(dib), c.size) << c.what;
    EXPECT_EQ(players.windowsRecords, records.size());
    EXPECT_EQ(players.mapMode, MM_ISOTROPIC);
    EXPECT_EQ(players.viewport, c.size);
    const QImage pixels = PixelsOf(dib);
    EXPECT_EQ(pixels.pixel(0, 0), qRgb(0, 0, 0)) << c.what;
    EXPECT_EQ(pixels.pixel(5, 5), qRgb(255, 255, 255)) << c.what;
    GlobalFree(dib);
    GlobalFree(picture);
  }

  // A metafile that cannot be played gives nothing.
  players.windowsPlays = false;
  METAFILEPICT fails{MM_TEXT, 0, 0, metafile};
  HGLOBAL picture = ToGlobal(QByteArray(reinterpret_cast<const char*>(&fails), sizeof fails));
  EXPECT_EQ(RenderOldMetafileToBitmap(picture), nullptr);
  GlobalFree(picture);
  // Four bytes are too few for a METAFILEPICT, so the block must be refused before its fields are
  // used.
  HGLOBAL small = ToGlobal(QByteArray(4, '\0'));
  EXPECT_EQ(RenderOldMetafileToBitmap(small), nullptr);
  GlobalFree(small);
  // The renderer does not take over the metafile: the same handle served the pictures above and is
  // deleted here.
  DeleteMetaFile(metafile);
}

}  // namespace
