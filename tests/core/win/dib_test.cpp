/*
 * Checks the packed-DIB functions against blocks whose bytes the tests lay out themselves and
 * against bitmaps made from a small colour pattern. Headers, colour tables and rows are joined in
 * a byte array and copied into global memory, and the resulting handle goes to the function under
 * test. Results are judged by header fields, by exact bytes, by pixels drawn on a memory DC, or by
 * writing a BMP file that Qt reads back, so that a second implementation confirms the layout. The
 * tests own the handles they make or receive and free them. Apart from one test that changes the
 * screen depth for a moment, they share no state.
 */
#include "core/win/dib.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <vector>

#include "core/win/bitmap_blits.h"
#include "dib_test_support.h"
#include "fakes/memory_dc.h"
#include "support/environment.h"

using namespace dib_test;

namespace {

// The DIB read back through a BMP file by Qt's own reader.
QImage ThroughQt(HGLOBAL dib) {
  // A failed write or an unreadable file ends in a null image, which a caller can test with
  // isNull. RGB32 gives each pixel an alpha of 255, so pixel() can be compared directly with qRgb
  // values.
  const QString path = QString::fromStdString(testing_support::MakeTempFolder("dib")) + QStringLiteral("/picture.bmp");
  if (!WriteGlobalDIBToBmpFile(path, dib)) return {};
  return QImage(path, "BMP").convertToFormat(QImage::Format_RGB32);
}

// An info header's table takes four bytes a colour and a core header's takes three, so 256 colours
// are 1024 bytes in one and 768 in the other. The three BI_BITFIELDS masks add 12 bytes to the
// table size while the colour count stays 0.
TEST(DeviceIndependentBitmaps, ColorCountsAndTableSizes) {
  struct Case {
    const char* what;
    QByteArray header;
    DWORD colors;
    size_t tableSize;
  };
  const Case cases[] = {
      {"8 bits, 16 colours used", InfoHeader(4, 4, 8, BI_RGB, 0, 16), 16, 64},
      {"8 bits, all colours", InfoHeader(4, 4, 8), 256, 1024},
      {"1 bit", InfoHeader(4, 4, 1), 2, 8},
      {"4 bits", InfoHeader(4, 4, 4), 16, 64},
      {"16 bits with masks", InfoHeader(4, 4, 16, BI_BITFIELDS), 0, 12},
      {"24 bits", InfoHeader(4, 4, 24), 0, 0},
      {"24 bits with an optimal palette", InfoHeader(4, 4, 24, BI_RGB, 0, 2), 2, 8},
      {"core, 8 bits", CoreHeader(4, 4, 8), 256, 768},
      {"core, 24 bits", CoreHeader(4, 4, 24), 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetDIBColorCount(c.header.constData()), c.colors) << c.what;
    EXPECT_EQ(GetDIBColorTableSize(c.header.constData()), c.tableSize) << c.what;
  }
  EXPECT_EQ(GetDIBColorCount(nullptr), 0u);
}

TEST(DeviceIndependentBitmaps, HeaderQueriesOnGlobalDIBs) {
  // Three pixels of 16 bits are 6 bytes, padded to a row of 8, so two rows need the 16 bytes after
  // the masks. The negative height marks a top-down DIB, and its sign must survive in the reported
  // size.
  HGLOBAL dib = ToGlobal(InfoHeader(3, -2, 16, BI_BITFIELDS) + Dwords({0xF800, 0x07E0, 0x001F}) + QByteArray(16, '\0'));
  EXPECT_EQ(GetGlobalDIBSize(dib), (SIZE{3, -2}));
  EXPECT_EQ(GetGlobalDIBBitCount(dib), 16);
  EXPECT_EQ(GetGlobalDIBCompression(dib), BI_BITFIELDS);
  EXPECT_EQ(GetGlobalDIBColorTableSize(dib), 12u);
  EXPECT_EQ(GetGlobalDIBColorCount(dib), 0u);
  GlobalFree(dib);

  // A core table of 16 colours takes 48 bytes. Five pixels of 4 bits are 20 bits, padded to 4
  // bytes, so three rows make 12.
  HGLOBAL core = ToGlobal(CoreHeader(5, 3, 4) + QByteArray(16 * 3, '\x11') + QByteArray(12, '\0'));
  BITMAPINFOHEADER header;
  // The 12-byte core header comes back widened to the 40-byte form. Fields it doesn't have are
  // worked out instead: the image size from the padded rows, and both colour counts from the bit
  // depth.
  ASSERT_TRUE(GetGlobalDIBInfoHeader(core, &header));
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biWidth, 5);
  EXPECT_EQ(header.biHeight, 3);
  EXPECT_EQ(header.biBitCount, 4);
  EXPECT_EQ(header.biCompression, BI_RGB);
  EXPECT_EQ(header.biSizeImage, 12u);
  EXPECT_EQ(header.biClrUsed, 16u);
  EXPECT_EQ(header.biClrImportant, 16u);
  EXPECT_EQ(GetGlobalDIBCompression(core), 0u);
  GlobalFree(core);
}

TEST(DeviceIndependentBitmaps, CraftedHeadersAreRefused) {
  const QByteArray pixels(64, '\0');
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  // Byte 12 is the low byte of biPlanes, after the size, width and height fields of four bytes
  // each.
  QByteArray planes = InfoHeader(2, 2, 24) + pixels;
  planes[12] = 2;
  // Several cases sit just past a limit. A 4 x 4 picture of 24 bits needs 48 bytes and gets 47;
  // 257 x 8 is 2056 pixels, while 8 bytes of RLE at 256 pixels each cover 2048. Others aim at
  // 32-bit wraparound: 0x40000000 colours of four bytes come to exactly 2^32, which would look
  // like an empty table if the product were kept in 32 bits.
  const Case cases[] = {
      {"pixels cut short", InfoHeader(4, 4, 24) + QByteArray(47, '\0')},
      {"colour table cut short", InfoHeader(2, 2, 8) + QByteArray(1000, '\0')},
      {"colours used beyond the block", InfoHeader(2, 2, 24, BI_RGB, 0, 0x40000000) + pixels},
      {"colours used that overflow 32 bits", InfoHeader(2, 2, 8, BI_RGB, 0, 0xFFFFFFFF) + pixels},
      {"a width past the block", InfoHeader(0x40000000, 1, 32) + pixels},
      {"a height past the block", InfoHeader(1, -0x7FFFFFFF, 32) + pixels},
      {"no width", InfoHeader(0, 2, 24) + pixels},
      {"no height", InfoHeader(2, 0, 24) + pixels},
      {"two planes", planes},
      {"7 bits", InfoHeader(2, 2, 7) + pixels},
      {"an unknown compression", InfoHeader(2, 2, 24, 9) + pixels},
      {"RLE of the wrong depth", InfoHeader(2, 2, 4, BI_RLE8, 8) + pixels},
      {"top-down RLE", InfoHeader(2, -2, 8, BI_RLE8, 8) + QByteArray(1024, '\0') + pixels},
      {"RLE beyond the block", InfoHeader(2, 2, 8, BI_RLE8, 5000) + QByteArray(1024, '\0') + pixels},
      {"1 KB of RLE8 for 16384 x 16384 pixels",
       InfoHeader(16384, 16384, 8, BI_RLE8, 1024) + QByteArray(1024, '\0') + QByteArray(1024, '\0')},
      {"RLE4 for more pixels than 256 a byte",
       InfoHeader(257, 8, 4, BI_RLE4, 8) + QByteArray(64, '\0') + QByteArray(8, '\0')},
      {"a header size of 20",
       [] {
         // The first four bytes are biSize, so changing the lowest one turns 40 into 20, which is
         // neither the core size of 12 nor the info size of 40.
         QByteArray h = InfoHeader(2, 2, 24) + QByteArray(64, '\0');
         h[0] = 20;
         return h;
       }()},
      {"a header longer than the block",
       [] {
         // The header now claims 255 bytes in a block of 40, so the claimed size has to be
         // compared with the block before later fields are used.
         QByteArray h = InfoHeader(2, 2, 24);
         h[0] = char(0xFF);
         return h;
       }()},
      {"three bytes", QByteArray(3, '\x28')},
  };
  for (const auto& c : cases) {
    HGLOBAL dib = ToGlobal(c.bytes);
    // The layout reader is given the bytes and their exact count, and the handle functions then
    // get the same block. Each must report failure in its own way: false, a bit count of 0 or a
    // null handle.
    CPackedDibLayout layout;
    EXPECT_FALSE(ReadPackedDibLayout(reinterpret_cast<const BYTE*>(c.bytes.constData()), c.bytes.size(), &layout)) << c.what;
    EXPECT_EQ(GetGlobalDIBBitCount(dib), 0) << c.what;
    EXPECT_EQ(CreateDDBFromGlobalDIB(dib), nullptr) << c.what;
    EXPECT_EQ(ConvertGlobalDIBFormat(dib, BI_RGB, 24), nullptr) << c.what;
    CMemoryDC target(4, 4);
    EXPECT_FALSE(DrawGlobalDIB(dib, target.dc, 0, 0)) << c.what;
    GlobalFree(dib);
  }
}

TEST(DeviceIndependentBitmaps, BitmapsBecomeDIBsInEveryFormat) {
  const QImage picture = Pattern(5, 3);
  HBITMAP bitmap = platform::CreateBitmapFromImage(picture);
  struct Case {
    DWORD compression;
    WORD bits;
    DWORD expectedCompression;
    WORD expectedBits;
  };
  // A compression is kept only with a depth it can have: RLE8 with 8 bits, RLE4 with 4, and bit
  // fields with 16 or 32. Otherwise the result falls back to BI_RGB at the depth asked for. Depths
  // between the standard ones go up to the next, so 2 gives 4, 5 gives 8 and 25 gives 32, and 0
  // gives 32 for this bitmap.
  const Case cases[] = {
      {BI_RGB, 0, BI_RGB, 32},        {BI_RLE8, 24, BI_RGB, 24},     {BI_RLE8, 8, BI_RLE8, 8},
      {BI_RLE4, 4, BI_RLE4, 4},       {BI_RLE8, 4, BI_RGB, 4},       {BI_RLE4, 1, BI_RGB, 1},
      {BI_BITFIELDS, 16, BI_BITFIELDS, 16}, {BI_BITFIELDS, 24, BI_RGB, 24}, {BI_BITFIELDS, 32, BI_BITFIELDS, 32},
      {BI_RLE8, 16, BI_RGB, 16},      {BI_RGB, 5, BI_RGB, 8},        {BI_RGB, 25, BI_RGB, 32},
      {BI_RGB, 2, BI_RGB, 4},
  };
  for (const auto& c : cases) {
    HGLOBAL dib = BitmapToDIBWithFormat(bitmap, nullptr, nullptr, c.compression, c.bits);
    ASSERT_NE(dib, nullptr) << c.bits;
    EXPECT_EQ(GetGlobalDIBCompression(dib), c.expectedCompression) << c.bits << " " << c.compression;
    EXPECT_EQ(GetGlobalDIBBitCount(dib), c.expectedBits) << c.bits << " " << c.compression;
    EXPECT_EQ(GetGlobalDIBSize(dib), (SIZE{5, 3}));
    // The eight colours of the pattern are in the VGA and halftone tables; one bit keeps only
    // black and white, whichever is nearer.
    const QImage read = ThroughQt(dib);
    ASSERT_FALSE(read.isNull()) << c.bits << " " << c.compression;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const QRgb expected = picture.pixel(x, y);
        const QRgb got = read.pixel(x, y);
        // Counts the full channels to tell which of black and white is nearer: yellow has two and
        // must turn white, red has one and must turn black.
        const int bright = (qRed(expected) == 255) + (qGreen(expected) == 255) + (qBlue(expected) == 255);
        if (c.expectedBits == 1) {
          EXPECT_EQ(got, bright >= 2 ? 0xFFFFFFFFu : 0xFF000000u) << x << ", " << y;
        } else if (c.expectedBits == 16) {
          // Qt's reader widens five bits by shifting: 31 reads as 248.
          EXPECT_LE(std::abs(qRed(got) - qRed(expected)) + std::abs(qGreen(got) - qGreen(expected)) +
                        std::abs(qBlue(got) - qBlue(expected)),
                    21)
              << x << ", " << y;
        } else {
          EXPECT_EQ(got, expected) << c.expectedBits << " bits at " << x << ", " << y;
        }
      }
    GlobalFree(dib);
  }
  EXPECT_EQ(BitmapToGlobalDIB(nullptr, nullptr), nullptr);
  DeleteObject(bitmap);
}

// Takes one 24-bit source to each target format and back, so a loss on either leg shows up as a
// changed pixel.
TEST(DeviceIndependentBitmaps, ConversionsKeepThePixels) {
  const QImage picture = Pattern(6, 4);
  HBITMAP bitmap = platform::CreateBitmapFromImage(picture);
  HGLOBAL source = BitmapToDIBWithFormat(bitmap, nullptr, nullptr, BI_RGB, 24);
  DeleteObject(bitmap);
  ASSERT_NE(source, nullptr);

  const std::pair<DWORD, WORD> targets[] = {{BI_RGB, 24}, {BI_RGB, 32}, {BI_RGB, 16}, {BI_RGB, 8},
                                            {BI_RLE8, 8}, {BI_RLE4, 4}, {BI_BITFIELDS, 32}, {BI_RGB, 0}};
  for (const auto& [compression, bits] : targets) {
    HGLOBAL converted = ConvertGlobalDIBFormat(source, compression, bits);
    ASSERT_NE(converted, nullptr) << bits;
    // A depth of 0 keeps that of the source, here 24.
    EXPECT_EQ(GetGlobalDIBBitCount(converted), bits ? bits : 24);
    EXPECT_EQ(GetGlobalDIBCompression(converted), compression);
    // When the format doesn't change, the result must equal the source byte for byte, header
    // included.
    if (compression == BI_RGB && (bits == 24 || bits == 0)) {
      EXPECT_EQ(FromGlobal(converted), FromGlobal(source));
    }
    // Back to 24 bits by the other road.
    HGLOBAL back = ConvertGlobalDIBFormat(converted, BI_RGB, 24);
    ASSERT_NE(back, nullptr);
    const QImage read = ThroughQt(back);
    // Equality is exact even after 16 bits, so the way back has to widen a full five-bit channel,
    // 31, to 255 and not to 248.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) EXPECT_EQ(read.pixel(x, y), picture.pixel(x, y)) << bits << " at " << x << ", " << y;
    GlobalFree(back);
    GlobalFree(converted);
  }
  // The direct road between deep formats only.
  EXPECT_EQ(ConvertDIBBitDepth(source, BI_RGB, 8), nullptr);
  EXPECT_EQ(ConvertDIBBitDepth(source, BI_BITFIELDS, 32), nullptr);
  GlobalFree(source);
}

TEST(DeviceIndependentBitmaps, TopDownDIBsConvertTheRightWayUp) {
  // Two rows of 24 bits: red on top, blue below.
  const QByteArray rows = QByteArray::fromHex("0000ff0000ff") + QByteArray(2, '\0') + QByteArray::fromHex("ff0000ff0000") +
                          QByteArray(2, '\0');
  // Each row is two pixels of three bytes, blue first, plus two bytes of padding. With height -2
  // the first row in memory is the top one.
  HGLOBAL dib = ToGlobal(InfoHeader(2, -2, 24) + rows);
  HGLOBAL deep = ConvertDIBBitDepth(dib, BI_RGB, 32);
  ASSERT_NE(deep, nullptr);
  // A positive height means bottom-up, so the rows must have been reversed as well; changing the
  // sign alone would put blue on top.
  EXPECT_GT(HeaderOf(deep).biHeight, 0);
  const QImage read = ThroughQt(deep);
  EXPECT_EQ(read.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(read.pixel(1, 1), qRgb(0, 0, 255));
  GlobalFree(deep);
  GlobalFree(dib);
}

TEST(DeviceIndependentBitmaps, BlankAndCoreDIBs) {
  struct Case {
    WORD asked, made;
  };
  // Blank DIBs have no depth below 16, so 1 bit becomes 16, and 17 and 25 go up to 24 and 32.
  for (const Case c : {Case{1, 16}, Case{16, 16}, Case{17, 24}, Case{24, 24}, Case{25, 32}, Case{32, 32}}) {
    HGLOBAL blank = CreateBlankDIB(3, 2, 0, c.asked);
    ASSERT_NE(blank, nullptr);
    const BITMAPINFOHEADER h = HeaderOf(blank);
    EXPECT_EQ(h.biBitCount, c.made);
    EXPECT_EQ(h.biSizeImage, ComputeDIBImageSize(3, 2, c.made));
    // Nothing lies between the 40-byte header and the pixels. At 24 bits, three pixels take 9
    // bytes, padded to 12, so two rows give 24 and the block is 64 bytes.
    EXPECT_EQ(GlobalSize(blank), 40 + h.biSizeImage);
    GlobalFree(blank);
  }
  EXPECT_EQ(CreateBlankDIB(0, 2, 0, 24), nullptr);

  // A 2-bit-wide core DIB of 1 bit: two colours as RGBTRIPLEs become RGBQUADs.
  const QByteArray table = QByteArray::fromHex("0000ff" "00ff00");
  // The leftmost pixel is the highest bit: 0x80 holds indices 1, 0 and 0x40 holds 0, 1. Each row
  // is padded to four bytes, which gives the image size of 8 expected below.
  const QByteArray rows = QByteArray::fromHex("80000000" "40000000");
  HGLOBAL core = ToGlobal(CoreHeader(2, 2, 1) + table + rows);
  HGLOBAL info = ConvertCoreDIBToInfoDIB(core);
  ASSERT_NE(info, nullptr);
  // Offset 36 is biClrImportant, which InfoHeader leaves at 0 but the conversion sets to the
  // colour count. The rows must come through unchanged.
  EXPECT_EQ(FromGlobal(info), InfoHeader(2, 2, 1, BI_RGB, 8, 2).replace(36, 4, Dwords({2})) + Quad(255, 0, 0) +
                                  Quad(0, 255, 0) + rows);
  // A DIB that already has an info header is refused, not copied.
  EXPECT_EQ(ConvertCoreDIBToInfoDIB(info), nullptr);
  GlobalFree(info);
  GlobalFree(core);
}

TEST(DeviceIndependentBitmaps, DrawingAndDeviceDependentBitmaps) {
  // A bottom-up 8-bit DIB of 2 x 2: the first row in the block is the bottom one.
  const QByteArray table = Quad(255, 0, 0) + Quad(0, 255, 0) + Quad(0, 0, 255) + Quad(255, 255, 255);
  // Indices 0 and 1, red and green, form the bottom row, and 2 and 3, blue and white, the top one.
  // Two bytes of padding follow each pair.
  const QByteArray rows = QByteArray::fromHex("0001" "0000" "0203" "0000");
  HGLOBAL dib = ToGlobal(InfoHeader(2, 2, 8, BI_RGB, 0, 4) + table + rows);

  CMemoryDC target(6, 6);
  ASSERT_TRUE(DrawGlobalDIB(dib, target.dc, 1, 1));
  // At() gives red in the high byte and blue in the low one, the reverse of a COLORREF. The mask
  // drops the top byte, which is no part of the colour.
  EXPECT_EQ(target.At(1, 1) & 0xFFFFFF, 0x0000FFu);  // blue, top left
  EXPECT_EQ(target.At(2, 1) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(target.At(1, 2) & 0xFFFFFF, 0xFF0000u);  // red, bottom left
  EXPECT_EQ(target.At(3, 3), 0u);

  // The source rectangle counts from the top left; here the bottom row, stretched.
  const RECT destination{0, 4, 4, 6}, source{0, 1, 2, 2};
  // The source covers only the red and green pixels. Doubled both ways into x 0 to 3 and y 4 to 5,
  // red fills the two left columns and green the two right ones.
  ASSERT_TRUE(PaintDIB(dib, target.dc, &destination, &source, SRCCOPY));
  EXPECT_EQ(target.At(0, 5) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(target.At(3, 4) & 0xFFFFFF, 0x00FF00u);

  HBITMAP ddb = CreateDDBFromGlobalDIB(dib);
  ASSERT_NE(ddb, nullptr);
  const QImage* pixels = platform::BitmapImage(ddb);
  ASSERT_NE(pixels, nullptr);
  // The device-dependent bitmap is read with its top row first, so blue from the second row of the
  // block appears at y 0.
  EXPECT_EQ(pixels->pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(pixels->pixel(1, 1), qRgb(0, 255, 0));
  DeleteObject(ddb);
  GlobalFree(dib);
}

TEST(DeviceIndependentBitmaps, Palettes) {
  // The table stores blue first but palette entries start with red, so peRed must be 10 and peBlue
  // 30; a plain byte copy would swap them.
  const QByteArray table = Quad(10, 20, 30) + Quad(40, 50, 60);
  HGLOBAL dib = ToGlobal(InfoHeader(1, 1, 8, BI_RGB, 0, 2) + table + QByteArray(4, '\0'));
  HPALETTE palette = CreatePaletteFromDIB(dib, nullptr);
  PALETTEENTRY entries[2];
  ASSERT_EQ(GetPaletteEntries(palette, 0, 2, entries), 2u);
  EXPECT_EQ(entries[0].peRed, 10);
  EXPECT_EQ(entries[0].peBlue, 30);
  EXPECT_EQ(entries[1].peGreen, 50);
  EXPECT_EQ(entries[1].peFlags, 0);
  HPALETTE copy = CopyPalette(palette);
  PALETTEENTRY copied[2];
  ASSERT_EQ(GetPaletteEntries(copy, 0, 2, copied), 2u);
  EXPECT_EQ(copied[1].peBlue, 60);
  DeleteObject(copy);
  DeleteObject(palette);
  GlobalFree(dib);

  // Without a colour table: the halftone palette.
  HGLOBAL deep = CreateBlankDIB(1, 1, 0, 24);
  HPALETTE halftone = CreatePaletteFromDIB(deep, nullptr);
  // With a null buffer GetPaletteEntries returns the number of entries, so the palette's size can
  // be checked without reading it.
  EXPECT_EQ(GetPaletteEntries(halftone, 0, 0, nullptr), 256u);
  DeleteObject(halftone);
  GlobalFree(deep);
  HPALETTE fixed = CreateDefaultPalette();
  EXPECT_EQ(GetPaletteEntries(fixed, 0, 0, nullptr), 256u);
  DeleteObject(fixed);
}

TEST(DeviceIndependentBitmaps, SystemPaletteOnPaletteDevicesOnly) {
  EXPECT_EQ(CreateSystemPalette(nullptr), nullptr);
  const int depth = platform::ScreenBitsPerPixel();
  platform::SetScreenBitsPerPixel(8);
  HPALETTE palette = CreateSystemPalette(nullptr);
  // The depth is put back before the assertion, because a failed ASSERT leaves the test at once
  // and later tests would then run on an 8-bit screen.
  platform::SetScreenBitsPerPixel(depth);
  ASSERT_NE(palette, nullptr);
  std::vector<PALETTEENTRY> entries(256);
  ASSERT_EQ(GetPaletteEntries(palette, 0, 256, entries.data()), 256u);
  // The colour cube repeats black and white, so the middle entries may not collapse.
  EXPECT_EQ(entries[9].peFlags, 0);
  // The flag is checked at both edges of the range: entries 10 to 245 are the middle 236, with ten
  // on either side left unflagged.
  EXPECT_EQ(entries[10].peFlags, PC_NOCOLLAPSE);
  EXPECT_EQ(entries[245].peFlags, PC_NOCOLLAPSE);
  EXPECT_EQ(entries[246].peFlags, 0);
  DeleteObject(palette);
}

TEST(DeviceIndependentBitmaps, GlobalMemoryCopies) {
  HGLOBAL text = CopyStringToGlobalUnicode(QStringLiteral("Hé"));
  // The text is UTF-16 with a two-byte terminator, 6 bytes in all. The length is passed explicitly
  // because the expected bytes contain zeros, and the comparison covers the whole block, so its
  // size must match too.
  EXPECT_EQ(FromGlobal(text), QByteArray("H\0\xE9\0\0\0", 6));
  HGLOBAL copy = DuplicateGlobalMemoryShared(text);
  EXPECT_EQ(FromGlobal(copy), FromGlobal(text));
  SafeGlobalFree(copy);
  copy = DuplicateGlobalMemory(text);
  EXPECT_EQ(FromGlobal(copy), FromGlobal(text));
  SafeGlobalFree(copy);
  SafeGlobalFree(text);
  // Freeing a null handle has to be harmless.
  SafeGlobalFree(nullptr);

  HGLOBAL same = CopyStringToGlobalCopy(QStringLiteral("x"));
  // This copy is in UTF-16 as well: one character and its terminator make 4 bytes, while the ANSI
  // copy below uses one byte for each character.
  EXPECT_EQ(FromGlobal(same), QByteArray("x\0\0\0", 4));
  SafeGlobalFree(same);
  HGLOBAL ansi = CopyStringToGlobalAnsi("abc");
  EXPECT_EQ(FromGlobal(ansi), QByteArray("abc\0", 4));
  SafeGlobalFree(ansi);
  EXPECT_EQ(DuplicateGlobalMemory(nullptr), nullptr);
}

}  // namespace
