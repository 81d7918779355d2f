#include <gtest/gtest.h>

#include "platform/win/display_facts.h"

namespace {

TEST(DisplayFacts, DefaultsDescribeAWindowsDesktop) {
  EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), 3);
  EXPECT_EQ(GetSystemMetrics(SM_CXDRAG), 4);
  EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(99), 0u);
  EXPECT_EQ(GetDoubleClickTime(), 500u);

  NONCLIENTMETRICSW ncm;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
  EXPECT_EQ(std::u16string(ncm.lfMessageFont.lfFaceName), u"Arial");
  EXPECT_LT(ncm.lfMenuFont.lfHeight, 0);
}

TEST(DisplayFacts, AScopeReplacesTheTableAndRestoresIt) {
  platform::CDisplayFacts facts = platform::DefaultDisplayFacts();
  facts.SetMetric(SM_CYCAPTION, 30);
  facts.colors[COLOR_BTNFACE] = RGB(1, 2, 3);
  facts.monitorsFromScreens = false;
  facts.monitors = {{RECT{0, 0, 1280, 1024}, RECT{0, 0, 1280, 994}}, {RECT{1280, 0, 2560, 1024}, RECT{1280, 0, 2560, 1024}}};
  {
    platform::CDisplayFactsScope scope(facts);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 30);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 994 - 30) << "the work area less the caption";
    RECT work;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.bottom, 994);
  }
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 22);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
}

TEST(DisplayFacts, MonitorsAreChosenByAreaThenByTheFlags) {
  platform::CDisplayFacts facts = platform::DefaultDisplayFacts();
  facts.monitorsFromScreens = false;
  facts.monitors = {{RECT{0, 0, 1000, 800}, RECT{0, 0, 1000, 760}}, {RECT{1000, 0, 2000, 800}, RECT{1000, 0, 2000, 800}}};
  platform::CDisplayFactsScope scope(facts);

  RECT mostlyRight{900, 100, 1300, 200};
  HMONITOR right = MonitorFromRect(&mostlyRight, MONITOR_DEFAULTTONULL);
  MONITORINFO info;
  ASSERT_TRUE(GetMonitorInfoW(right, &info));
  EXPECT_EQ(info.rcMonitor.left, 1000);
  EXPECT_EQ(info.dwFlags, 0u);

  RECT far{5000, 100, 5100, 200};
  EXPECT_EQ(MonitorFromRect(&far, MONITOR_DEFAULTTONULL), nullptr);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromRect(&far, MONITOR_DEFAULTTONEAREST), &info));
  EXPECT_EQ(info.rcMonitor.left, 1000);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromRect(&far, MONITOR_DEFAULTTOPRIMARY), &info));
  EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
  EXPECT_EQ(info.rcWork.bottom, 760);

  ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL), &info));
  EXPECT_EQ(info.rcMonitor.left, 0);
  EXPECT_FALSE(GetMonitorInfoW(reinterpret_cast<HMONITOR>(static_cast<ULONG_PTR>(7)), &info));
}

}  // namespace
