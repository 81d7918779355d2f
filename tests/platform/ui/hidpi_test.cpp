// Windows on high-resolution screens: the client surface holds the screen's device pixels, so
// what a window draws is drawn at that resolution.
#include <gtest/gtest.h>

#include <set>

#include "platform/win/display_facts.h"
#include "platform/win/gdi.h"
#include "support/ui_test.h"

namespace {

class HiDpi : public testing_support::UiTest {
 protected:
  // One monitor of that device pixel ratio for the test.
  static platform::CDisplayFacts Screen(double ratio) {
    // The defaults are kept except for the monitors. Turning off monitorsFromScreens makes the
    // list below count, so the result does not depend on the machine's own screens.
    platform::CDisplayFacts facts = platform::DefaultDisplayFacts();
    facts.monitorsFromScreens = false;
    facts.monitors = {{RECT{0, 0, 1600, 1000}, RECT{0, 0, 1600, 960}, ratio}};
    return facts;
  }
  // The reference points into the live window's data, so it must not be used after DestroyWindow.
  static const QImage& Surface(HWND h) { return platform::ui::detail::Find(h)->surface; }
  static std::set<int> InkRows(const QImage& image, int x) {
    std::set<int> rows;
    // Column and rows are device pixels, not units: at ratio 2, column 60 is unit 30.
    for (int y = 0; y < image.height(); ++y)
      if (qGray(image.pixel(x, y)) < 0x80) rows.insert(y);
    return rows;
  }
  static void HorizontalLine(HWND window, int y) {
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, 100, y);
    // The old pen goes back before the DC is released, so the DC does not keep this one.
    SelectObject(dc, old);
    ReleaseDC(window, dc);
  }
};

TEST_F(HiDpi, TheSurfaceHoldsTheScreensPixelsAndALineOfOneUnitIsThatManyPixels) {
  struct Case {
    double ratio;
    QSize pixels;  // of a 200 x 100 client area
    std::set<int> lineRows;
  };
  // At ratio 2 the line at unit 5 covers rows 10 and 11. At 1.25 it would span 6.25 to 7.5, no
  // whole number of rows, so the empty set skips that check.
  for (const Case& c : {Case{1.0, {200, 100}, {5}}, Case{2.0, {400, 200}, {10, 11}}, Case{1.25, {250, 125}, {}}}) {
    // The facts must be in force before the window is made, since its surface takes the ratio from
    // them.
    platform::CDisplayFactsScope scope(Screen(c.ratio));
    testing_support::CRecordingWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, u"", WS_POPUP | WS_VISIBLE, RECT{10, 10, 210, 110}, nullptr, 0));
    HorizontalLine(window.m_hWnd, 5);
    const QImage& surface = Surface(window.m_hWnd);
    EXPECT_EQ(surface.size(), c.pixels) << c.ratio;
    EXPECT_EQ(surface.devicePixelRatio(), c.ratio);
    RECT client;
    window.GetClientRect(&client);
    EXPECT_EQ(client.right, 200) << "the program sees units";
    EXPECT_EQ(GetDpiForWindow(window.m_hWnd), static_cast<UINT>(96 * c.ratio));
    if (!c.lineRows.empty()) EXPECT_EQ(InkRows(surface, 60), c.lineRows) << c.ratio;
    window.DestroyWindow();
  }
}

TEST_F(HiDpi, ScrollingMovesDevicePixelsByUnits) {
  platform::CDisplayFactsScope scope(Screen(2.0));
  testing_support::CRecordingWnd window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, u"", WS_POPUP | WS_VISIBLE, RECT{10, 10, 210, 110}, nullptr, 0));
  HDC dc = GetDC(window.m_hWnd);
  RECT all{0, 0, 200, 100};
  // A white ground leaves the line as the only ink.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(window.m_hWnd, dc);
  HorizontalLine(window.m_hWnd, 5);
  ScrollWindowEx(window.m_hWnd, 0, 3, nullptr, nullptr, nullptr, nullptr, 0);
  // The line was at unit 5: (5 + 3) x 2 = 16, and it is two rows thick.
  EXPECT_EQ(InkRows(Surface(window.m_hWnd), 60), (std::set<int>{16, 17})) << "3 units down: 6 pixels";
  HDC reading = GetDC(window.m_hWnd);
  EXPECT_EQ(GetPixel(reading, 60, 8), RGB(0, 0, 0)) << "pixels are read by units";
  // Unit 5 now shows what was at unit 2, which is white.
  EXPECT_EQ(GetPixel(reading, 60, 5), RGB(255, 255, 255));
  ReleaseDC(window.m_hWnd, reading);
  window.DestroyWindow();
}

}  // namespace
