#include <gtest/gtest.h>

#include <QPainter>

#include "fakes/gdi_canvas.h"
#include "platform/win/display_facts.h"
#include "platform/win/gdi.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

TEST(GdiShapes, RectangleCoversItsRectangleWithOutlineAndInterior) {
  CCanvas c(20, 20);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HBRUSH brush = CreateSolidBrush(kBlue);
  HGDIOBJ oldPen = SelectObject(c.dc(), pen);
  HGDIOBJ oldBrush = SelectObject(c.dc(), brush);
  ASSERT_TRUE(Rectangle(c.dc(), 2, 3, 10, 8));
  EXPECT_EQ(c.Ink(), QRect(QPoint(2, 3), QPoint(9, 7))) << "right and bottom edges are excluded";
  EXPECT_EQ(c.at(2, 3), kRed);
  EXPECT_EQ(c.at(9, 7), kRed);
  EXPECT_EQ(c.at(5, 5), kBlue);

  // Without a pen the interior alone is filled, one pixel short on the right and bottom.
  CCanvas d(20, 20);
  SelectObject(d.dc(), GetStockObject(NULL_PEN));
  SelectObject(d.dc(), brush);
  Rectangle(d.dc(), 2, 3, 10, 8);
  EXPECT_EQ(d.Ink(), QRect(QPoint(2, 3), QPoint(8, 6)));

  SelectObject(c.dc(), oldPen);
  SelectObject(c.dc(), oldBrush);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_FALSE(DeleteObject(pen)) << "a handle dies once";
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN))) << "stock objects ignore deletion";
}

TEST(GdiShapes, LinesLeaveOutTheirLastPixelAndXorDrawingUndoesItself) {
  CCanvas c(20, 20);
  MoveToEx(c.dc(), 1, 1, nullptr);
  LineTo(c.dc(), 8, 1);
  EXPECT_EQ(c.Ink(), QRect(QPoint(1, 1), QPoint(7, 1)));
  LineTo(c.dc(), 8, 8);
  EXPECT_EQ(c.at(8, 1), RGB(0, 0, 0));
  EXPECT_EQ(c.at(8, 8), kWhite);

  CCanvas x(20, 20);
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(0xFF, 0xFF, 0xFF));
  SelectObject(x.dc(), pen);
  SelectObject(x.dc(), GetStockObject(NULL_BRUSH));
  SetROP2(x.dc(), R2_XORPEN);
  Rectangle(x.dc(), 4, 4, 16, 16);
  EXPECT_EQ(x.at(4, 4), RGB(0, 0, 0)) << "white XOR white is black";
  Rectangle(x.dc(), 4, 4, 16, 16);
  EXPECT_TRUE(x.Ink().isEmpty());
  SelectObject(x.dc(), GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(GdiShapes, TheScreenShowsXorOutlinesInTheOverlay) {
  platform::ClearScreenOverlay();
  int changes = 0;
  platform::SetScreenOverlayListener([&] { ++changes; });
  HDC screen = GetDC(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 3, 0xFFFFFF);
  SelectObject(screen, pen);
  SelectObject(screen, GetStockObject(NULL_BRUSH));
  Rectangle(screen, 10, 20, 110, 60);  // copy mode: nothing shows
  EXPECT_TRUE(platform::ScreenOverlayShapes().empty());
  SetROP2(screen, R2_XORPEN);
  Rectangle(screen, 10, 20, 110, 60);
  auto shapes = platform::ScreenOverlayShapes();
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].width, 3);
  EXPECT_EQ(shapes[0].points.front(), QPoint(10, 20));
  EXPECT_EQ(shapes[0].points[2], QPoint(109, 59));
  MoveToEx(screen, 0, 5, nullptr);
  LineTo(screen, 50, 5);
  EXPECT_EQ(platform::ScreenOverlayShapes().size(), 2u);
  Rectangle(screen, 10, 20, 110, 60);  // drawn again: gone
  ASSERT_EQ(platform::ScreenOverlayShapes().size(), 1u);
  EXPECT_EQ(platform::ScreenOverlayShapes()[0].points.size(), 2u);
  EXPECT_EQ(changes, 3);
  SelectObject(screen, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
  ReleaseDC(nullptr, screen);
  platform::SetScreenOverlayListener(nullptr);
  platform::ClearScreenOverlay();
}

TEST(GdiShapes, DrawEdgeUsesTheThreeDColours) {
  CCanvas c(10, 10);
  RECT r{0, 0, 10, 10};
  ASSERT_TRUE(DrawEdge(c.dc(), &r, EDGE_RAISED, BF_RECT | BF_ADJUST));
  EXPECT_EQ(c.at(0, 5), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(c.at(9, 5), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(c.at(1, 5), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(c.at(8, 5), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.bottom, 8);
  CCanvas s(10, 10);
  RECT q{0, 0, 10, 10};
  DrawEdge(s.dc(), &q, EDGE_SUNKEN, BF_RECT);
  EXPECT_EQ(s.at(0, 5), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(s.at(1, 5), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(q.left, 0) << "no BF_ADJUST";
}

TEST(GdiBlits, RasterOperationsCombineSourceAndDestination) {
  CCanvas src(4, 1), dst(4, 1);
  SetPixel(src.dc(), 0, 0, RGB(0xF0, 0x0F, 0x00));
  SetPixel(src.dc(), 1, 0, RGB(0xF0, 0x0F, 0x00));
  SetPixel(src.dc(), 2, 0, RGB(0xF0, 0x0F, 0x00));
  SetPixel(dst.dc(), 0, 0, RGB(0x3C, 0x3C, 0x3C));
  SetPixel(dst.dc(), 1, 0, RGB(0x3C, 0x3C, 0x3C));
  SetPixel(dst.dc(), 2, 0, RGB(0x3C, 0x3C, 0x3C));
  BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, SRCAND);
  BitBlt(dst.dc(), 1, 0, 1, 1, src.dc(), 1, 0, SRCPAINT);
  BitBlt(dst.dc(), 2, 0, 1, 1, src.dc(), 2, 0, SRCINVERT);
  BitBlt(dst.dc(), 3, 0, 1, 1, src.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(dst.at(0, 0), RGB(0x30, 0x0C, 0x00));
  EXPECT_EQ(dst.at(1, 0), RGB(0xFC, 0x3F, 0x3C));
  EXPECT_EQ(dst.at(2, 0), RGB(0xCC, 0x33, 0x3C));
  EXPECT_EQ(dst.at(3, 0), RGB(0xF0, 0x0F, 0x00));
  EXPECT_FALSE(BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 0x12345678)) << "an unknown raster operation";
}

TEST(GdiBlits, StretchAndTransparentBlits) {
  CCanvas src(2, 2), dst(8, 8);
  SetPixel(src.dc(), 0, 0, kRed);
  SetPixel(src.dc(), 1, 1, kBlue);
  ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 8, 8, src.dc(), 0, 0, 2, 2, SRCCOPY));
  EXPECT_EQ(dst.at(3, 3), kRed);
  EXPECT_EQ(dst.at(4, 3), kWhite);
  EXPECT_EQ(dst.at(7, 7), kBlue);

  CCanvas back(2, 2);
  PatBlt(back.dc(), 0, 0, 2, 2, BLACKNESS);
  ASSERT_TRUE(TransparentBlt(back.dc(), 0, 0, 2, 2, src.dc(), 0, 0, 2, 2, kWhite));
  EXPECT_EQ(back.at(0, 0), kRed);
  EXPECT_EQ(back.at(1, 0), RGB(0, 0, 0)) << "the transparent colour leaves the target";
  EXPECT_EQ(back.at(1, 1), kBlue);
}

TEST(GdiBlits, MonochromeBitmapsTakeTheContextColours) {
  HDC mono = CreateCompatibleDC(nullptr);
  HBITMAP maskBits = CreateCompatibleBitmap(mono, 2, 1);  // a memory context's own bitmap is monochrome
  BITMAP bm;
  ASSERT_EQ(GetObjectW(maskBits, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 1);
  HGDIOBJ old = SelectObject(mono, maskBits);
  CCanvas colour(2, 1);
  SetPixel(colour.dc(), 0, 0, kRed);
  SetBkColor(colour.dc(), kRed);
  BitBlt(mono, 0, 0, 2, 1, colour.dc(), 0, 0, SRCCOPY);  // the source's background colour becomes white
  EXPECT_EQ(GetPixel(mono, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(mono, 1, 0), RGB(0, 0, 0));
  CCanvas out(2, 1);
  SetTextColor(out.dc(), kBlue);
  SetBkColor(out.dc(), kRed);
  BitBlt(out.dc(), 0, 0, 2, 1, mono, 0, 0, SRCCOPY);  // white becomes the background, black the text colour
  EXPECT_EQ(out.at(0, 0), kRed);
  EXPECT_EQ(out.at(1, 0), kBlue);
  SelectObject(mono, old);
  DeleteObject(maskBits);
  DeleteDC(mono);
}

TEST(GdiBitmaps, DibSectionsShareTheirPixelsAndBitmapsStayInOneContext) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  ASSERT_NE(bits, nullptr);
  static_cast<uint32_t*>(bits)[4] = 0x00112233;  // row 1, column 1, as B G R bytes
  HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
  ASSERT_NE(SelectObject(a, dib), nullptr);
  EXPECT_EQ(GetPixel(a, 1, 1), RGB(0x11, 0x22, 0x33));
  SetPixel(a, 2, 0, RGB(1, 2, 3));
  EXPECT_EQ(static_cast<uint32_t*>(bits)[2] & 0xFFFFFF, 0x010203u);
  EXPECT_EQ(SelectObject(b, dib), nullptr) << "selected into another context";
  EXPECT_FALSE(DeleteObject(dib)) << "still selected";
  info.bmiHeader.biBitCount = 24;
  HBITMAP rgb = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  BITMAP bm;
  ASSERT_EQ(GetObjectW(rgb, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidthBytes, 12) << "rows padded to four bytes";
  EXPECT_EQ(bm.bmBits, bits);
  DeleteObject(rgb);
  DeleteDC(a);
  EXPECT_NE(SelectObject(b, dib), nullptr) << "free again once its context is gone";
  DeleteDC(b);
  EXPECT_TRUE(DeleteObject(dib));
}

TEST(GdiLayout, MirroredContextsMapFromTheRightAndFlipBitmapsUnlessPreserved) {
  CCanvas c(10, 4);
  EXPECT_EQ(SetLayout(c.dc(), LAYOUT_RTL), 0u);
  RECT r{0, 0, 2, 4};
  FillRect(c.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(c.Ink(), QRect(8, 0, 2, 4));
  EXPECT_EQ(GetPixel(c.dc(), 0, 0), RGB(0, 0, 0)) << "read through the same mirror";

  CCanvas src(2, 1);
  SetPixel(src.dc(), 0, 0, kRed);
  SetPixel(src.dc(), 1, 0, kBlue);
  CCanvas flipped(4, 1), kept(4, 1);
  SetLayout(flipped.dc(), LAYOUT_RTL);
  SetLayout(kept.dc(), LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
  BitBlt(flipped.dc(), 0, 0, 2, 1, src.dc(), 0, 0, SRCCOPY);
  BitBlt(kept.dc(), 0, 0, 2, 1, src.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(flipped.image().pixel(3, 0) & 0xFFFFFF, 0xFF0000u) << "red at the device's right edge";
  EXPECT_EQ(kept.image().pixel(2, 0) & 0xFFFFFF, 0xFF0000u) << "the bitmap reads left to right";
  EXPECT_EQ(kept.image().pixel(3, 0) & 0xFFFFFF, 0x0000FFu);
}

TEST(GdiState, SaveRestoreClipAndTheLastingPainter) {
  CCanvas c(10, 10);
  int level = SaveDC(c.dc());
  SetTextColor(c.dc(), kRed);
  EXPECT_EQ(IntersectClipRect(c.dc(), 0, 0, 5, 5), SIMPLEREGION);
  RECT box;
  GetClipBox(c.dc(), &box);
  EXPECT_EQ(box.right, 5);
  RECT all{0, 0, 10, 10};
  FillRect(c.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(c.Ink(), QRect(0, 0, 5, 5));
  ASSERT_TRUE(RestoreDC(c.dc(), level));
  EXPECT_EQ(GetTextColor(c.dc()), 0u);
  // The device context's painter and GDI calls on it draw into the same image.
  QPainter* painter = platform::DCPainter(c.dc());
  ASSERT_NE(painter, nullptr);
  EXPECT_EQ(platform::DCPainter(c.dc()), painter) << "it lasts";
  painter->fillRect(QRect(9, 9, 1, 1), Qt::red);
  SetPixel(c.dc(), 8, 9, kBlue);
  EXPECT_EQ(c.at(9, 9), kRed);
  EXPECT_EQ(c.at(8, 9), kBlue);
  EXPECT_EQ(GetDeviceCaps(c.dc(), LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(c.dc(), HORZRES), 10);
}

TEST(GdiIcons, DrawnIconsScaleAndMaskTheirTransparency) {
  QImage big(32, 32, QImage::Format_ARGB32);
  big.fill(Qt::transparent);
  QPainter(&big).fillRect(8, 8, 16, 16, Qt::red);
  QImage small(16, 16, QImage::Format_ARGB32);
  small.fill(Qt::blue);
  HICON icon = platform::CreateIconFromImages({small, big});
  EXPECT_EQ(platform::IconImage(icon)->size(), QSize(32, 32)) << "its own size is the largest image";
  EXPECT_EQ(platform::IconImageOfSize(icon, 16, 16).pixel(0, 0), QColor(Qt::blue).rgba()) << "the image of the size asked";
  CCanvas c(40, 40);
  ASSERT_TRUE(DrawIconEx(c.dc(), 4, 4, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(c.Ink(), QRect(12, 12, 16, 16));
  ICONINFO info;
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP mask;
  GetObjectW(info.hbmMask, sizeof mask, &mask);
  EXPECT_EQ(mask.bmWidth, 32);
  EXPECT_EQ(platform::BitmapImage(info.hbmMask)->pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu) << "transparent: white in the mask";
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
}

}  // namespace
