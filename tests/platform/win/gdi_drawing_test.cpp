/*
 * Draws through the GDI layer and reads the result back from canvases, from the shapes kept for
 * the screen overlay and from an image behind a lent painter. Canvas pixels compare as COLORREF
 * values, while QImage pixels are ARGB, so red is written differently in the two. Ink gives the
 * box of what was drawn, which checks position and extent in one step. The overlay and its
 * listener outlive a device context, so the test using them clears both at its end.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "fakes/gdi_canvas.h"
#include "platform/win/gdi.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

TEST(GdiDrawing, XorOutlinesUndoThemselvesAndShowInTheScreenOverlay) {
  CCanvas c(20, 20);
  HPEN pen = CreatePen(PS_SOLID, 3, kWhite);
  SelectObject(c.dc(), pen);
  SelectObject(c.dc(), GetStockObject(NULL_BRUSH));
  SetROP2(c.dc(), R2_XORPEN);
  Rectangle(c.dc(), 4, 4, 16, 16);
  // The pen is 3 wide and centred on the edge at 4, so it covers pixels 3 to 5.
  EXPECT_EQ(c.at(5, 5), kBlack) << "white XOR white is black";
  Rectangle(c.dc(), 4, 4, 16, 16);
  EXPECT_TRUE(c.Ink().isEmpty());

  platform::ClearScreenOverlay();
  int changes = 0;
  platform::SetScreenOverlayListener([&] { ++changes; });
  HDC screen = GetDC(nullptr);
  SelectObject(screen, pen);
  SelectObject(screen, GetStockObject(NULL_BRUSH));
  Rectangle(screen, 10, 20, 110, 60);
  EXPECT_TRUE(platform::ScreenOverlayShapes().empty()) << "only XOR drawing shows on the screen";
  SetROP2(screen, R2_XORPEN);
  Rectangle(screen, 10, 20, 110, 60);
  auto shapes = platform::ScreenOverlayShapes();
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].width, 3);
  EXPECT_EQ(shapes[0].points.front(), QPoint(10, 20));
  // The third point is the corner opposite the first. Right and bottom are exclusive, so 110 and
  // 60 become 109 and 59.
  EXPECT_EQ(shapes[0].points[2], QPoint(109, 59));
  MoveToEx(screen, 0, 5, nullptr);
  LineTo(screen, 50, 5);
  EXPECT_EQ(platform::ScreenOverlayShapes().size(), 2u);
  Rectangle(screen, 10, 20, 110, 60);
  ASSERT_EQ(platform::ScreenOverlayShapes().size(), 1u) << "drawn again: gone";
  // The outline, the line and the outline's removal count one each; the rectangle drawn before the
  // XOR mode was set counts nothing.
  EXPECT_EQ(changes, 3);
  // The pen is selected into both the screen and the canvas, and must be swapped out of both
  // before DeleteObject.
  SelectObject(screen, GetStockObject(BLACK_PEN));
  ReleaseDC(nullptr, screen);
  // The listener holds a reference to the local changes, so it has to go before the test returns.
  platform::SetScreenOverlayListener(nullptr);
  platform::ClearScreenOverlay();
  SelectObject(c.dc(), GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(GdiDrawing, EdgesTakeTheThreeDColours) {
  CCanvas c(10, 10);
  RECT r{0, 0, 10, 10};
  ASSERT_TRUE(DrawEdge(c.dc(), &r, EDGE_RAISED, BF_RECT | BF_ADJUST));
  // The edge is two rings: columns 0 and 9 belong to the outer one, 1 and 8 to the inner one.
  EXPECT_EQ(c.at(0, 5), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(c.at(9, 5), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(c.at(1, 5), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(c.at(8, 5), GetSysColor(COLOR_BTNSHADOW));
  // BF_ADJUST moves the rectangle inside both rings: left 0 becomes 2 and bottom 10 becomes 8.
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.bottom, 8);
  CCanvas s(10, 10);
  RECT q{0, 0, 10, 10};
  DrawEdge(s.dc(), &q, EDGE_SUNKEN, BF_RECT);
  EXPECT_EQ(s.at(0, 5), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(s.at(1, 5), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(q.left, 0) << "without BF_ADJUST";
}

TEST(GdiDrawing, FillsAndPixelsFollowTheMirrorAndTheClip) {
  CCanvas c(10, 4);
  EXPECT_EQ(SetLayout(c.dc(), LAYOUT_RTL), 0u);
  RECT r{0, 0, 2, 4};
  FillRect(c.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // On a mirrored surface 10 wide, logical x lands at 9 - x, so columns 0 and 1 fill 9 and 8.
  EXPECT_EQ(c.Ink(), QRect(8, 0, 2, 4));
  EXPECT_EQ(GetPixel(c.dc(), 0, 0), kBlack) << "read through the same mirror";
  EXPECT_EQ(SetPixel(c.dc(), 9, 0, kRed), kRed);
  // The image is read without the mirror: logical 9 is its column 0.
  EXPECT_EQ(c.image().pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(GetPixel(c.dc(), 10, 0), CLR_INVALID);

  CCanvas d(10, 10);
  EXPECT_EQ(IntersectClipRect(d.dc(), 0, 0, 5, 5), SIMPLEREGION);
  RECT all{0, 0, 10, 10};
  FillRect(d.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(d.Ink(), QRect(0, 0, 5, 5));
  EXPECT_EQ(GetPixel(d.dc(), 7, 7), CLR_INVALID) << "outside the clip";
  // The new box is cut with the clip already set; 6 to 8 shares nothing with 0 to 5, so nothing
  // remains.
  EXPECT_EQ(IntersectClipRect(d.dc(), 6, 6, 8, 8), NULLREGION);

  // A lent painter keeps its own clip; the device context's narrows it.
  QImage image(10, 10, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setClipRect(QRect(0, 0, 6, 10));
  HDC lent = platform::CreatePainterDC(&painter, image.size());
  IntersectClipRect(lent, 4, 0, 10, 10);
  FillRect(lent, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  DeleteDC(lent);
  painter.end();
  // The painter allows columns 0 to 5 and the device context 4 to 9, so just 4 and 5 are filled.
  // Pixels 3 and 6 lie one step beyond either side.
  EXPECT_EQ(image.pixel(3, 5), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(6, 5), qRgb(255, 255, 255));
}

TEST(GdiDrawing, IconsDrawAtTheirBestSizeAndDisabledOnesEmbossed) {
  QImage big(32, 32, QImage::Format_ARGB32);
  big.fill(Qt::transparent);
  // The temporary painter ends with this statement, so big is free for use afterwards.
  QPainter(&big).fillRect(8, 8, 16, 16, Qt::red);
  QImage small(16, 16, QImage::Format_ARGB32);
  small.fill(Qt::blue);
  HICON icon = platform::CreateIconFromImages({small, big});
  EXPECT_EQ(platform::IconImage(icon)->size(), QSize(32, 32)) << "its own size is the largest image";
  EXPECT_EQ(platform::IconImageOfSize(icon, 16, 16).pixel(0, 0), QColor(Qt::blue).rgba()) << "the image of the size asked";
  CCanvas c(40, 40);
  ASSERT_TRUE(DrawIconEx(c.dc(), 4, 4, icon, 0, 0, 0, nullptr, DI_NORMAL));
  // A width and height of 0 draw the icon at its own 32 pixels. The red square starts at 8 in the
  // image and the icon at 4, hence 12.
  EXPECT_EQ(c.Ink(), QRect(12, 12, 16, 16)) << "transparent parts leave the target";
  EXPECT_EQ(c.at(20, 20), kRed);

  CCanvas d(40, 40);
  ASSERT_TRUE(DrawStateW(d.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, 0, 0, 32, 32, DST_ICON | DSS_DISABLED));
  EXPECT_EQ(d.at(20, 20), GetSysColor(COLOR_3DSHADOW)) << "the shadow over the highlight";
  // The square spans 8 to 23, and its highlight copy 9 to 24, so at 24 the shadow no longer covers
  // it.
  EXPECT_EQ(d.at(24, 24), GetSysColor(COLOR_3DHILIGHT)) << "the highlight one pixel down and right";
  EXPECT_TRUE(DestroyIcon(icon));

  // Kept for the program's life, as the window layer keeps the icons it shares.
  static HICON shared = platform::CreateDrawnIcon(
      [](int size) {
        QImage i(size, size, QImage::Format_ARGB32);
        i.fill(Qt::green);
        return i;
      },
      true);
  EXPECT_EQ(platform::IconImageOfSize(shared, 48, 48).size(), QSize(48, 48)) << "drawn at any size";
  // Success is reported for a shared icon too, yet its image must remain usable.
  EXPECT_TRUE(DestroyIcon(shared));
  EXPECT_NE(platform::IconImage(shared), nullptr) << "shared icons are never destroyed";
}

}  // namespace
