/*
 * Covers the splash window and the marker by which a second viewer finds the first. The splash
 * tests run on a made-up monitor, so positions are exact numbers, and a manual clock shows when
 * the splash hides. The instance tests create the marker window in this process and start child
 * processes that look for it through the message endpoint. That endpoint must be started before a
 * child, and this process must keep pumping messages while the child asks.
 */
#include "dialogs/splash.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "dialogs/wnd_one_instance.h"
#include "platform/ui/artwork.h"
#include "platform/ui/ipc.h"
#include "platform/win/clock.h"
#include "platform/win/display_facts.h"
#include "platform/win/resources.h"
#include "support/child_process.h"
#include "support/ui_test.h"

namespace {

using testing_support::CRecordingWnd;
using testing_support::UiTest;

constexpr UINT kSplashPicture = 1179;  // the program's splash, among its artwork
constexpr UINT kPngPicture = 4242;
constexpr UINT kMissingPicture = 4243;

// One 1280 x 1024 monitor with a dialog frame of 3 pixels.
platform::CDisplayFacts SplashMonitor() {
  platform::CDisplayFacts facts = platform::DefaultDisplayFacts();
  // Makes the list below count in place of the real screens. The second rectangle is the work
  // area, 30 pixels shorter than the monitor.
  facts.monitorsFromScreens = false;
  facts.monitors = {{RECT{0, 0, 1280, 1024}, RECT{0, 0, 1280, 994}}};
  facts.SetMetric(SM_CXDLGFRAME, 3);
  return facts;
}

// Encodes a plain picture in memory and registers it as a resource of type PNG under the id, where
// the splash looks for it. Only the size matters to the tests.
void RegisterPngPicture(UINT id, int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(0xFF2060A0);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  platform::RegisterResource(GetModuleHandleW(nullptr), u"PNG", MAKEINTRESOURCEW(static_cast<WORD>(id)), bytes);
}

class SplashTest : public UiTest {
 protected:
  HMONITOR Primary() const { return MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY); }
  // A member, so the made-up monitor is in force before a test body calls Primary or creates a
  // splash.
  platform::CDisplayFactsScope m_facts{SplashMonitor()};
};

TEST_F(SplashTest, CentredOnTheMonitorWithItsFrame) {
  RegisterPngPicture(kPngPicture, 400, 300);
  CSplash splash(kPngPicture, Primary());
  ASSERT_TRUE(splash.GetSafeHwnd());
  CRect r;
  splash.GetWindowRect(&r);
  // The picture is centred on the whole monitor, not the work area: (1280 - 400) / 2 = 440 and
  // (1024 - 300) / 2 = 362. The frame of 3 moves the window to 437 and 359, and the window is 6
  // wider and 10 higher than the picture.
  EXPECT_EQ(r, CRect(437, 359, 437 + 406, 359 + 310));
  EXPECT_TRUE(splash.IsWindowVisible());
  EXPECT_TRUE(splash.GetExStyle() & WS_EX_TOOLWINDOW);
}

TEST_F(SplashTest, WithoutAPngTheProgramsSplashBitmapShows) {
  platform::ui::RegisterArtwork(GetModuleHandleW(nullptr));
  CSplash splash(kSplashPicture, Primary());
  ASSERT_NE(splash.GetImage(), nullptr);
  EXPECT_EQ(splash.GetImage()->GetWidth(), 400u);
  CRect r;
  splash.GetWindowRect(&r);
  // The same rectangle as for the PNG, so the bitmap is 400 by 300 as well and gets the same
  // frame.
  EXPECT_EQ(r, CRect(437, 359, 437 + 406, 359 + 310));
}

TEST_F(SplashTest, WithoutAPictureASmallWindowAtTheOrigin) {
  CSplash splash(kMissingPicture, Primary());
  ASSERT_TRUE(splash.GetSafeHwnd());
  EXPECT_EQ(splash.GetImage(), nullptr);
  CRect r;
  splash.GetWindowRect(&r);
  // What remains with no picture is the frame alone, 6 by 10, and it is not centred.
  EXPECT_EQ(r, CRect(0, 0, 6, 10));
}

TEST_F(SplashTest, ANullMonitorMakesNoWindow) {
  auto splash = std::make_unique<CSplash>(kMissingPicture, nullptr);
  // The object exists without a window, and its destructor has to cope with the null handle.
  EXPECT_EQ(splash->GetSafeHwnd(), nullptr);
  splash.reset();  // safe all the same
}

TEST_F(SplashTest, HidesAtTheTickAfterAnotherWindowFollowsIt) {
  // Installed before the splash is created, so that its timer runs on this clock.
  platform::CManualClock clock;
  platform::CClockScope scope(clock);
  CRecordingWnd other;
  ASSERT_TRUE(other.CreateTopLevel());
  CSplash splash(kMissingPicture, Primary());
  ASSERT_TRUE(splash.GetSafeHwnd());
  // The hiding depends on which window follows the splash in the Z order. The other window is made
  // first, so the splash lies directly above it.
  ASSERT_EQ(::GetWindow(splash.GetSafeHwnd(), GW_HWNDNEXT), other.GetSafeHwnd());
  clock.Advance(99);
  platform::ui::PumpWaitingMessages();
  EXPECT_TRUE(splash.IsWindowVisible());
  // Completes the 100 milliseconds of the tick. The pump is still needed, because the timer
  // message is handled there and not in Advance.
  clock.Advance(1);
  platform::ui::PumpWaitingMessages();
  EXPECT_FALSE(splash.IsWindowVisible());
  other.DestroyWindow();
}

// A second viewer of the same user: it hands over to the running one (exit status 0) when it
// finds the running one's marker, else it would go on as the first (1).
PAGORA_TEST_CHILD(second_viewer) {
  // A status of its own, so that a failed start of the endpoint is not mistaken for either answer.
  if (!platform::ui::StartMessageEndpoint()) return 2;
  return IsFirstInstance() ? 1 : 0;
}

class SingleInstanceTest : public UiTest {};

// Only the window counts as the marker: the answer changes when it is created and changes back
// when it is destroyed.
TEST_F(SingleInstanceTest, TheMarkerIsHiddenAndAnswersNothing) {
  EXPECT_TRUE(IsFirstInstance());
  {
    CWndOneInstance marker;
    ASSERT_TRUE(marker.CreateMarker());
    EXPECT_FALSE(IsFirstInstance());
    EXPECT_EQ(FindWindowW(kOneInstanceClass, nullptr), marker.GetSafeHwnd());
    EXPECT_EQ(marker.GetWindowText(), u"Never Visible"_qs);
    EXPECT_FALSE(marker.IsWindowVisible());
    EXPECT_EQ(marker.SendMessage(WM_USER + 5, 1, 2), 0);
    marker.DestroyWindow();
  }
  EXPECT_TRUE(IsFirstInstance());
}

// The exit status of a child, pumping meanwhile: the child's questions reach this program's
// endpoint, which the UI thread serves.
DWORD ExitStatusOf(platform::CProcess& child) {
  testing_support::WaitFor([&] { return !child.IsRunning(); });
  // If the exit code cannot be read, the status stays at a value that is neither 0 nor 1, and the
  // caller's check fails.
  DWORD status = STILL_ACTIVE;
  child.GetExitCode(&status);
  return status;
}

TEST_F(SingleInstanceTest, ASecondViewerFindsTheFirstAndLeaves) {
  ASSERT_TRUE(platform::ui::StartMessageEndpoint());
  platform::CProcess alone;
  ASSERT_TRUE(testing_support::StartChild(alone, "second_viewer"));
  // The first child has ended before the marker is created, so it cannot find it by chance.
  EXPECT_EQ(ExitStatusOf(alone), 1u) << "no viewer runs: it goes on as the first";

  CWndOneInstance marker;
  ASSERT_TRUE(marker.CreateMarker());
  platform::CProcess second;
  ASSERT_TRUE(testing_support::StartChild(second, "second_viewer"));
  EXPECT_EQ(ExitStatusOf(second), 0u) << "it found the running viewer";
  marker.DestroyWindow();
}

}  // namespace
