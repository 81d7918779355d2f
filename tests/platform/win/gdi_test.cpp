#include <gtest/gtest.h>

#include <QPainter>

#include "platform/win/errors.h"
#include "fakes/memory_dc.h"
#include "platform/win/gdi.h"

namespace {

using Surface = CMemoryDC;

TEST(Gdi, RectanglesCoverTheirBoxAndRasterOperationsCombineBits) {
  Surface s(20, 10);
  HBRUSH brush = CreateSolidBrush(RGB(0, 255, 255));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 255));
  HGDIOBJ oldBrush = SelectObject(s.dc, brush), oldPen = SelectObject(s.dc, pen);
  ASSERT_TRUE(Rectangle(s.dc, 2, 2, 8, 6));
  EXPECT_EQ(s.At(2, 2), 0xFF00FFFFu);
  EXPECT_EQ(s.At(7, 5), 0xFF00FFFFu);
  EXPECT_EQ(s.At(8, 5), 0u) << "right and bottom are outside";
  EXPECT_EQ(s.At(7, 6), 0u);

  HPEN yellow = CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
  SelectObject(s.dc, yellow);
  EXPECT_EQ(SetROP2(s.dc, R2_MASKPEN), R2_COPYPEN);
  MoveToEx(s.dc, 0, 4, nullptr);
  ASSERT_TRUE(LineTo(s.dc, 10, 4));
  EXPECT_EQ(s.At(4, 4), 0xFF00FF00u) << "cyan AND yellow";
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
  bottomUp.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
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
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 10);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ old = SelectObject(dc, brush);
  SelectObject(dc, GetStockObject(NULL_PEN));
  Rectangle(dc, 0, 0, 2, 2);
  EXPECT_EQ(painter.transform(), QTransform::fromTranslate(3, 3));
  EXPECT_EQ(painter.pen().color(), QColor(Qt::red));
  painter.end();
  EXPECT_EQ(image.pixel(3, 3), qRgb(0, 0, 255)) << "relative to the painter's origin";
  EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
  SelectObject(dc, old);
  DeleteObject(brush);
  DeleteDC(dc);
}

}  // namespace
