/*
 * Covers the core of the GDI layer: shapes and raster operations, object selection, copies between
 * surfaces, bitmap formats, painter and screen device contexts, and metafiles. Small surfaces are
 * drawn on and then read back pixel by pixel, so an expected value can be worked out by hand.
 * Surface pixels are ARGB words, whereas RGB builds a COLORREF with red in the low byte. Objects a
 * test creates are swapped out of their device context before being deleted, because a selected
 * bitmap refuses deletion.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <cstring>
#include <vector>

#include "platform/win/errors.h"
#include "fakes/memory_dc.h"
#include "platform/win/gdi.h"
#include "platform/win/metafiles.h"

namespace {

using Surface = CMemoryDC;

TEST(Gdi, RectanglesCoverTheirBoxAndRasterOperationsCombineBits) {
  Surface s(20, 10);
  HBRUSH brush = CreateSolidBrush(RGB(0, 255, 255));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 255));
  // SelectObject returns what was selected before; both are kept to be put back before the new
  // objects are deleted.
  HGDIOBJ oldBrush = SelectObject(s.dc, brush), oldPen = SelectObject(s.dc, pen);
  ASSERT_TRUE(Rectangle(s.dc, 2, 2, 8, 6));
  EXPECT_EQ(s.At(2, 2), 0xFF00FFFFu);
  // Pen and brush share one colour, so outline and inside look the same. The box 2, 2, 8, 6 covers
  // columns 2 to 7 and rows 2 to 5.
  EXPECT_EQ(s.At(7, 5), 0xFF00FFFFu);
  EXPECT_EQ(s.At(8, 5), 0u) << "right and bottom are outside";
  EXPECT_EQ(s.At(7, 6), 0u);

  HPEN yellow = CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
  SelectObject(s.dc, yellow);
  // The return value is the mode being replaced, which also shows that a new device context starts
  // with R2_COPYPEN.
  EXPECT_EQ(SetROP2(s.dc, R2_MASKPEN), R2_COPYPEN);
  MoveToEx(s.dc, 0, 4, nullptr);
  ASSERT_TRUE(LineTo(s.dc, 10, 4));
  // As red, green and blue, 00FFFF AND FFFF00 leaves 00FF00.
  EXPECT_EQ(s.At(4, 4), 0xFF00FF00u) << "cyan AND yellow";
  // The surface starts at zero outside the rectangle. Alpha is masked off since this check is
  // about the colour alone.
  EXPECT_EQ(s.At(0, 4) & 0x00FFFFFF, 0u) << "black stays black";
  SelectObject(s.dc, oldBrush);
  SelectObject(s.dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
  DeleteObject(yellow);
}

TEST(Gdi, BitmapsSelectedIntoADeviceContextStay) {
  Surface s(4, 4);
  EXPECT_FALSE(DeleteObject(s.dib)) << "selected";
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, s.dib), nullptr) << "one device context at a time";
  DeleteDC(other);
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH))) << "stock objects are never deleted";

  BITMAPINFO bottomUp{};
  // A positive height means rows stored from the bottom up, which this layer refuses for a DIB
  // section.
  bottomUp.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  // Starts as a non-null value so that the check below can see the failing call reset it.
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDIBSection(nullptr, &bottomUp, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Gdi, BitBltCopiesAndMirrorsOnRightToLeftLayouts) {
  Surface source(4, 1);
  source.At(0, 0) = 0xFFFF0000;
  source.At(1, 0) = 0xFF00FF00;
  struct Case {
    DWORD layout;
    int redAt, greenAt;
  };
  // Red goes to logical column 2 and green to 3. Mirrored on a width of 10 they land at 9 - 2 = 7
  // and 9 - 3 = 6. With the orientation preserved the box still moves to 6 and 7, but its contents
  // keep their order.
  for (Case c : {Case{0, 2, 3}, Case{LAYOUT_RTL, 7, 6}, Case{LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED, 6, 7}}) {
    Surface target(10, 1);
    SetLayout(target.dc, c.layout);
    ASSERT_TRUE(BitBlt(target.dc, 2, 0, 2, 1, source.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(target.At(c.redAt, 0), 0xFFFF0000u) << c.layout;
    EXPECT_EQ(target.At(c.greenAt, 0), 0xFF00FF00u) << c.layout;
  }
  Surface target(10, 1);
  EXPECT_FALSE(BitBlt(target.dc, 0, 0, 1, 1, source.dc, 0, 0, 0x00550009)) << "an operation the layer does not carry out";
}

TEST(Gdi, PainterDeviceContextsDrawThroughTheLentPainterAndLeaveItsState) {
  QImage image(10, 10, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.translate(3, 3);
  painter.setPen(Qt::red);
  HDC dc = platform::CreatePainterDC(&painter, image.size());
  // The resolution comes from the size handed to CreatePainterDC, not from the painter's
  // translation.
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 10);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ old = SelectObject(dc, brush);
  // Without an outline, the pixel checked below takes its colour from the brush.
  SelectObject(dc, GetStockObject(NULL_PEN));
  Rectangle(dc, 0, 0, 2, 2);
  // The caller goes on using its painter after GDI drawing, so the transform and pen it set must
  // still be there.
  EXPECT_EQ(painter.transform(), QTransform::fromTranslate(3, 3));
  EXPECT_EQ(painter.pen().color(), QColor(Qt::red));
  painter.end();
  EXPECT_EQ(image.pixel(3, 3), qRgb(0, 0, 255)) << "relative to the painter's origin";
  EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
  SelectObject(dc, old);
  DeleteObject(brush);
  DeleteDC(dc);
}

TEST(Gdi, MonochromeBitmapsTakeTheColoursOfTheDeviceContexts) {
  Surface colour(3, 1);
  // Columns 0 and 2 hold the colour later set as background, column 1 another one, so the copy
  // shows both outcomes.
  colour.At(0, 0) = 0xFFFF00FF;
  colour.At(1, 0) = 0xFF102030;
  colour.At(2, 0) = 0xFFFF00FF;
  HBITMAP mono = CreateBitmap(3, 1, 1, 1, nullptr);
  HDC monoDC = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(monoDC, mono);
  // Colour to monochrome: the source's background colour becomes white.
  SetBkColor(colour.dc, RGB(255, 0, 255));
  ASSERT_TRUE(BitBlt(monoDC, 0, 0, 3, 1, colour.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(platform::BitmapImage(mono)->pixel(0, 0), 0xFFFFFFFFu);
  // A colour other than the background becomes black, however light or dark it is.
  EXPECT_EQ(platform::BitmapImage(mono)->pixel(1, 0), 0xFF000000u);
  // Monochrome to colour: white takes the target's background colour, black its text colour.
  Surface target(3, 1);
  SetBkColor(target.dc, RGB(1, 2, 3));
  SetTextColor(target.dc, RGB(200, 100, 50));
  ASSERT_TRUE(BitBlt(target.dc, 0, 0, 3, 1, monoDC, 0, 0, SRCCOPY));
  EXPECT_EQ(target.At(0, 0), 0xFF010203u);
  // The text colour 200, 100, 50 is C8, 64, 32 in hexadecimal.
  EXPECT_EQ(target.At(1, 0), 0xFFC86432u);
  BITMAP info;
  ASSERT_EQ(GetObjectW(mono, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmBitsPixel, 1);
  // Rows are padded to 16 bits: three pixels of one bit need one byte and take two.
  EXPECT_EQ(info.bmWidthBytes, 2);
  // A memory device context without a bitmap of its own makes monochrome bitmaps, as on the system.
  HDC empty = CreateCompatibleDC(nullptr);
  HBITMAP compatible = CreateCompatibleBitmap(empty, 2, 2);
  // The same info is filled again, now for the other bitmap.
  GetObjectW(compatible, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 1);
  DeleteObject(compatible);
  DeleteDC(empty);
  SelectObject(monoDC, old);
  DeleteDC(monoDC);
  DeleteObject(mono);
}

TEST(Gdi, StretchBltMirrorsAndPatBltFills) {
  Surface source(2, 1);
  source.At(0, 0) = 0xFFFF0000;
  source.At(1, 0) = 0xFF0000FF;
  Surface target(4, 2);
  // A negative width runs leftwards from column 3 to 0. Each source pixel becomes two wide, so red
  // fills columns 3 and 2, and blue 1 and 0.
  ASSERT_TRUE(StretchBlt(target.dc, 3, 0, -4, 2, source.dc, 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(target.At(0, 1), 0xFF0000FFu);
  EXPECT_EQ(target.At(3, 0), 0xFFFF0000u);
  ASSERT_TRUE(PatBlt(target.dc, 1, 0, 2, 1, WHITENESS));
  EXPECT_EQ(target.At(1, 0), 0xFFFFFFFFu);
  // The fill was one row high, so the row below keeps its blue.
  EXPECT_EQ(target.At(1, 1), 0xFF0000FFu);
  // BLACKNESS reads no source, which is why a null device context is accepted here.
  ASSERT_TRUE(BitBlt(target.dc, 0, 1, 1, 1, nullptr, 0, 0, BLACKNESS));
  EXPECT_EQ(target.At(0, 1), 0xFF000000u);
}

// The pixels of an 8-bit DIB with the given rows, as a device-dependent bitmap.
QImage Decoded(int width, int height, DWORD compression, const QByteArray& bits) {
  // BITMAPINFO has room for a single colour, so the buffer is sized for the header and all four
  // entries.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 4 * sizeof(RGBQUAD));
  auto* h = reinterpret_cast<BITMAPINFO*>(info.data());
  // The positive height puts the bottom row first in the data, and the 4 near the end is the
  // number of colours in the table.
  h->bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 8, compression, static_cast<DWORD>(bits.size()), 0, 0, 4, 0};
  // RGBQUAD stores blue, green, red: index 0 is black, 1 red, 2 green and 3 blue.
  const RGBQUAD colors[4] = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
  std::memcpy(h->bmiColors, colors, sizeof colors);
  HBITMAP bitmap = CreateDIBitmap(nullptr, &h->bmiHeader, CBM_INIT, bits.constData(), h, DIB_RGB_COLORS);
  // Copied because the bitmap is deleted next. A failed decode gives a null image, which the
  // callers' size checks catch.
  QImage image = bitmap ? platform::BitmapImage(bitmap)->copy() : QImage();
  DeleteObject(bitmap);
  return image;
}

TEST(Gdi, RunLengthRecordsAreReadWithinTheirData) {
  // Bottom row: a run of 2 red, an absolute run of green, blue, green (padded), end of line;
  // then a delta of one pixel right and one row up, a run of 1 blue, end of bitmap.
  const QByteArray rle = QByteArray::fromHex("0201" "0003" "020302" "00" "0000" "00020101" "0103" "0001");
  const QImage image = Decoded(5, 3, BI_RLE8, rle);
  ASSERT_EQ(image.size(), QSize(5, 3));
  EXPECT_EQ(image.pixel(0, 2), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(2, 2), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(3, 2), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(4, 2), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
  // End of line moves to column 0 of the middle row; the delta then adds one right and one up,
  // reaching column 1 of the top row.
  EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 255));

  // Runs past the row, records cut short and deltas past the picture end the reading there.
  const QByteArray cases[] = {QByteArray::fromHex("ff01"), QByteArray::fromHex("0005" "0102"),
                              QByteArray::fromHex("0002" "ff"), QByteArray::fromHex("0002" "ffff" "0101"),
                              QByteArray::fromHex("02")};
  // Broken data must still give a picture of the full size, not a failure. The first case, for
  // instance, asks for 255 pixels in a row of 2.
  for (const QByteArray& bits : cases) {
    const QImage cut = Decoded(2, 2, BI_RLE8, bits);
    EXPECT_EQ(cut.size(), QSize(2, 2)) << bits.toHex().constData();
  }
}

TEST(Gdi, GetDIBitsDescribesAndWritesRows) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(qRgb(10, 20, 30));
  image.setPixel(0, 0, qRgb(255, 0, 0));
  HBITMAP bitmap = platform::CreateBitmapFromImage(image);
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  // With no buffer the call just describes the bitmap, and biSize is the one header field that has
  // to be set beforehand.
  ASSERT_EQ(GetDIBits(dc, bitmap, 0, 2, nullptr, &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(info.bmiHeader.biWidth, 3);
  EXPECT_EQ(info.bmiHeader.biBitCount, 32);
  // 3 pixels of 4 bytes in 2 rows.
  EXPECT_EQ(info.bmiHeader.biSizeImage, 24u);
  // One row of 24 bits, the second scan line from the bottom: the top row.
  info.bmiHeader.biBitCount = 24;
  // Three pixels of 3 bytes take 9, padded to a multiple of four: 12.
  BYTE row[12] = {};
  ASSERT_EQ(GetDIBits(dc, bitmap, 1, 5, row, &info, DIB_RGB_COLORS), 1);
  // Bytes run blue, green, red. The first pixel is pure red, so byte 0 is 0 and byte 2 is 255;
  // byte 3 is the blue of the next pixel.
  EXPECT_EQ(row[0], 0);
  EXPECT_EQ(row[2], 255);
  EXPECT_EQ(row[3], 30);
  // The size is for the whole picture, 2 rows of 12 bytes, although one row was copied.
  EXPECT_EQ(info.bmiHeader.biSizeImage, 24u);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST(Gdi, ScreenDeviceContextAndMulDiv) {
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_GT(GetDeviceCaps(screen, HORZRES), 0);
  EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_EQ(platform::DCPainter(screen), nullptr) << "the screen is not drawn on";
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);

  // Halves round away from zero: 30 / 4 is 7.5 and gives 8, and -7.5 gives -8. A zero divisor or a
  // result beyond 32 bits gives -1. The last case has a huge product but a result that fits, so
  // the product needs 64 bits.
  const int cases[][4] = {{10, 3, 4, 8}, {-10, 3, 4, -8}, {5, 1, 2, 3}, {-5, 1, 2, -3}, {1, 1, 0, -1},
                          {0x7FFFFFFF, 2, 1, -1}, {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}};
  for (const auto& c : cases) EXPECT_EQ(MulDiv(c[0], c[1], c[2]), c[3]) << c[0] << " * " << c[1] << " / " << c[2];
}

TEST(Gdi, MetafileHeadersAreCheckedAndPlayingNeedsAPlayer) {
  ENHMETAHEADER header;
  header.iType = EMR_HEADER;
  // The shorter, older form of the header is accepted as well as the full structure.
  header.nSize = kMinEnhMetaHeaderSize;
  header.dSignature = ENHMETA_SIGNATURE;
  header.nBytes = 200;  // more than there is
  EXPECT_EQ(SetEnhMetaFileBits(sizeof header, reinterpret_cast<const BYTE*>(&header)), nullptr);
  header.nBytes = sizeof header;
  // The header now claims to be longer than the data that holds it.
  header.nSize = sizeof header + 4;
  EXPECT_EQ(SetEnhMetaFileBits(sizeof header, reinterpret_cast<const BYTE*>(&header)), nullptr);
  header.nSize = kMinEnhMetaHeaderSize;
  HENHMETAFILE enhanced = SetEnhMetaFileBits(sizeof header, reinterpret_cast<const BYTE*>(&header));
  ASSERT_NE(enhanced, nullptr);
  // The answer follows the nSize stored in the header, not the size of the structure.
  EXPECT_EQ(GetEnhMetaFileHeader(enhanced, 0, nullptr), kMinEnhMetaHeaderSize);
  // With no buffer the call returns the number of bytes needed.
  EXPECT_EQ(GetEnhMetaFileBits(enhanced, 0, nullptr), sizeof header);

  // An 18-byte header and one closing record of 6 bytes make 24 bytes, or 12 words, the 0c in the
  // header.
  const QByteArray wmf = QByteArray::fromHex("0100" "0900" "0003" "0c000000" "0000" "03000000" "0000" "03000000" "0000");
  HMETAFILE windows = SetMetaFileBitsEx(static_cast<UINT>(wmf.size()), reinterpret_cast<const BYTE*>(wmf.constData()));
  ASSERT_NE(windows, nullptr);
  // Ten bytes end inside the 18-byte header.
  EXPECT_EQ(SetMetaFileBitsEx(10, reinterpret_cast<const BYTE*>(wmf.constData())), nullptr);
  const QByteArray placeable = QByteArray::fromHex("d7cdc69a") + wmf;
  // The extra bytes in front push the header out of place, so the same valid data is refused.
  EXPECT_EQ(SetMetaFileBitsEx(static_cast<UINT>(placeable.size()), reinterpret_cast<const BYTE*>(placeable.constData())), nullptr);
  // Without a window extent or extents in the picture there is no frame.
  EXPECT_EQ(SetWinMetaFileBits(static_cast<UINT>(wmf.size()), reinterpret_cast<const BYTE*>(wmf.constData()), nullptr, nullptr), nullptr);

  // SetMetafilePlayers returns the players set until now. They are shared by the whole program and
  // are put back below.
  const platform::MetafilePlayers none = platform::SetMetafilePlayers({});
  Surface s(2, 2);
  const RECT rect{0, 0, 2, 2};
  // The metafile itself was accepted above, so the failure comes from the absent player.
  EXPECT_FALSE(PlayEnhMetaFile(s.dc, enhanced, &rect));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_FALSE(PlayMetaFile(s.dc, windows));
  platform::SetMetafilePlayers(none);
  DeleteMetaFile(windows);
  DeleteEnhMetaFile(enhanced);
}

}  // namespace
