/*
 * Checks the table of display facts that answers the queries for system metrics, colours,
 * parameters and monitors. A test copies the default table, changes the copy and installs it with
 * a scope object; the ordinary API calls then answer from it until the scope ends. Monitor tests
 * switch off monitorsFromScreens and list their own monitors, so the results do not depend on the
 * machine they run on.
 */
#include "platform/win/display_facts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DisplayFacts, DefaultsDescribeAWindowsDesktop) {
  EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), 3);
  EXPECT_EQ(GetSystemMetrics(SM_CXDRAG), 4);
  EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  // An index that names no colour gives 0 rather than an error.
  EXPECT_EQ(GetSysColor(99), 0u);
  EXPECT_EQ(GetDoubleClickTime(), 500u);

  NONCLIENTMETRICSW ncm;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
  EXPECT_EQ(std::u16string(ncm.lfMessageFont.lfFaceName), u"Arial");
  // A negative lfHeight gives the height of the characters, a positive one that of the whole cell.
  EXPECT_LT(ncm.lfMenuFont.lfHeight, 0);
}

TEST(DisplayFacts, AScopeReplacesTheTableAndRestoresIt) {
  platform::CDisplayFacts facts = platform::DefaultDisplayFacts();
  facts.SetMetric(SM_CYCAPTION, 30);
  facts.colors[COLOR_BTNFACE] = RGB(1, 2, 3);
  facts.monitorsFromScreens = false;
  // Each entry holds the monitor's rectangle and then its work area, which is 30 pixels shorter on
  // the first one.
  facts.monitors = {{RECT{0, 0, 1280, 1024}, RECT{0, 0, 1280, 994}}, {RECT{1280, 0, 2560, 1024}, RECT{1280, 0, 2560, 1024}}};
  {
    platform::CDisplayFactsScope scope(facts);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 30);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    // Gives 964, although the monitor itself is 1024 high.
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 994 - 30) << "the work area less the caption";
    RECT work;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.bottom, 994);
  }
  // The scope has ended, so the defaults answer again; the changes were made to a copy.
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 22);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
}

TEST(DisplayFacts, MonitorsAreChosenByAreaThenByTheFlags) {
  platform::CDisplayFacts facts = platform::DefaultDisplayFacts();
  facts.monitorsFromScreens = false;
  facts.monitors = {{RECT{0, 0, 1000, 800}, RECT{0, 0, 1000, 760}}, {RECT{1000, 0, 2000, 800}, RECT{1000, 0, 2000, 800}}};
  platform::CDisplayFactsScope scope(facts);

  // It covers 100 by 100 pixels of the left monitor and 300 by 100 of the right one, so the right
  // one wins although the rectangle starts on the left.
  RECT mostlyRight{900, 100, 1300, 200};
  HMONITOR right = MonitorFromRect(&mostlyRight, MONITOR_DEFAULTTONULL);
  MONITORINFO info;
  ASSERT_TRUE(GetMonitorInfoW(right, &info));
  EXPECT_EQ(info.rcMonitor.left, 1000);
  EXPECT_EQ(info.dwFlags, 0u);

  // It touches neither monitor, so the flag decides: none, the nearest (the right one, 3000 pixels
  // away instead of 4000) or the primary.
  RECT far{5000, 100, 5100, 200};
  EXPECT_EQ(MonitorFromRect(&far, MONITOR_DEFAULTTONULL), nullptr);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromRect(&far, MONITOR_DEFAULTTONEAREST), &info));
  EXPECT_EQ(info.rcMonitor.left, 1000);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromRect(&far, MONITOR_DEFAULTTOPRIMARY), &info));
  EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
  EXPECT_EQ(info.rcWork.bottom, 760);

  ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL), &info));
  EXPECT_EQ(info.rcMonitor.left, 0);
  // A made-up handle is refused instead of being taken for a monitor.
  EXPECT_FALSE(GetMonitorInfoW(reinterpret_cast<HMONITOR>(static_cast<ULONG_PTR>(7)), &info));
}

TEST(DisplayFacts, SeveralMonitorsAreEnumeratedWithTheirRatios) {
  platform::CDisplayFacts facts = platform::DefaultDisplayFacts();
  facts.monitorsFromScreens = false;
  // A board at 1.5 left of a 2x laptop screen that is the primary one.
  facts.monitors = {{RECT{0, 0, 1440, 900}, RECT{0, 0, 1440, 860}, 2.0},
                    {RECT{-1920, -100, 0, 980}, RECT{-1920, -100, 0, 980}, 1.5}};
  platform::CDisplayFactsScope scope(facts);
  EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1920);
  EXPECT_EQ(GetSystemMetrics(SM_YVIRTUALSCREEN), -100);
  // The virtual screen is the bounding box of both monitors: x runs from -1920 to 1440, and y from
  // -100 to 980, which makes it 1080 high although the primary has only 900.
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1920 + 1440);
  EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1080);

  struct CSeen {
    HMONITOR monitor;
    RECT part;
  };
  std::vector<CSeen> seen;
  // A callback without captures is needed to convert to a plain function pointer, so the list
  // travels through the LPARAM.
  auto record = [](HMONITOR m, HDC, LPRECT r, LPARAM data) -> BOOL {
    reinterpret_cast<std::vector<CSeen>*>(data)->push_back({m, *r});
    return TRUE;
  };
  ASSERT_TRUE(EnumDisplayMonitors(nullptr, nullptr, record, reinterpret_cast<LPARAM>(&seen)));
  ASSERT_EQ(seen.size(), 2u);
  MONITORINFOEXW info;
  ASSERT_TRUE(GetMonitorInfoW(seen[0].monitor, &info));
  EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY) << "the primary monitor comes first";
  EXPECT_EQ(std::u16string(info.szDevice), u"\\\\.\\DISPLAY1");
  EXPECT_EQ(platform::MonitorDevicePixelRatio(seen[0].monitor), 2.0);
  EXPECT_EQ(platform::MonitorDevicePixelRatio(seen[1].monitor), 1.5);
  // Without a monitor the ratio falls back to 1.
  EXPECT_EQ(platform::MonitorDevicePixelRatio(nullptr), 1.0);

  seen.clear();
  // With a clip rectangle the callback receives the part of each monitor inside it, so the clip is
  // split at x = 0.
  RECT clip{-100, 0, 100, 50};  // across the edge between the two
  ASSERT_TRUE(EnumDisplayMonitors(nullptr, &clip, record, reinterpret_cast<LPARAM>(&seen)));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].part.left, 0);
  EXPECT_EQ(seen[0].part.right, 100);
  EXPECT_EQ(seen[1].part.left, -100);
  EXPECT_EQ(seen[1].part.right, 0);
  seen.clear();
  auto first = [](HMONITOR m, HDC, LPRECT r, LPARAM data) -> BOOL {
    reinterpret_cast<std::vector<CSeen>*>(data)->push_back({m, *r});
    return FALSE;
  };
  EnumDisplayMonitors(nullptr, nullptr, first, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen.size(), 1u) << "FALSE stops the enumeration";
}

TEST(DisplayFacts, HighContrastComesFromTheTable) {
  HIGHCONTRASTW hc;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0));
  EXPECT_EQ(hc.dwFlags & HCF_HIGHCONTRASTON, 0u);
  platform::CDisplayFacts facts = platform::DefaultDisplayFacts();
  facts.highContrast = true;
  platform::CDisplayFactsScope scope(facts);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0));
  EXPECT_EQ(hc.dwFlags & HCF_HIGHCONTRASTON, HCF_HIGHCONTRASTON);
  HIGHCONTRASTW wrongSize;
  // Neither the size passed nor cbSize matches the structure, and the call fails.
  wrongSize.cbSize = 4;
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETHIGHCONTRAST, 4, &wrongSize, 0));
}

}  // namespace
