// Print capture: a simulated job's files and messages, and group files that name files outside
// the capture folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "platform/capture/capture_files.h"
#include "platform/capture/capture_simulator.h"
#include "platform/print/printing.h"
#include "platform/ui/ipc.h"
#include "platform/win/profile.h"
#include "platform/win/text.h"
#include "support/child_process.h"
#include "support/environment.h"
#include "support/ui_test.h"

namespace {

using namespace platform::capture;

// One solid colour per page means that any sampled pixel, such as (5, 5), tells which page a file
// holds.
QImage Filled(QColor colour) {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Returns the wParam codes of one message in order of arrival. It pumps first, because posted
// messages are not in the log until then, and clears the whole log afterwards, so the next call
// starts from nothing.
std::vector<WPARAM> Posted(testing_support::CRecordingWnd& window, UINT message) {
  platform::ui::PumpWaitingMessages();
  std::vector<WPARAM> codes;
  for (const auto& r : window.log) {
    if (r.message == message) codes.push_back(r.wParam);
  }
  window.Clear();
  return codes;
}

TEST(PrintCapture, WritesAJobAndTellsTheProgramInTheDriversOrder) {
  testing_support::CRecordingWnd window;
  ASSERT_TRUE(window.CreateTopLevel());
  const QString folder = QString::fromStdString(testing_support::MakeTempFolder("capture"));
  CPrintCaptureSimulator simulator(folder);
  const QString group = simulator.Capture({Filled(Qt::red), Filled(Qt::blue)}, window.GetSafeHwnd());
  ASSERT_FALSE(group.isEmpty());
  EXPECT_TRUE(group.endsWith(".GRP"));
  // Code 1 opens the job, a 2 follows for each of the two pages, and 4 closes it.
  EXPECT_EQ(Posted(window, RegisterWindowMessageW(kCaptureDriverMessage)), (std::vector<WPARAM>{1, 2, 2, 4}));

  // Both lookups must lead to the group file just written. The expected path is made canonical
  // because the lookups return canonical paths, which can differ from the given one if the
  // temporary folder lies behind a symbolic link.
  EXPECT_EQ(DriverGroupFile(folder, QString::fromUtf16(kCapturePrinterName)), QFileInfo(group).canonicalFilePath());
  EXPECT_EQ(ColorGroupFile(folder), QFileInfo(group).canonicalFilePath());
  const std::vector<QString> pages = CapturedPages(folder, group);
  // The page files are indexed below, so a wrong count has to end the test here.
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(QImage(pages[0]).pixelColor(5, 5), QColor(Qt::red));
  EXPECT_EQ(QImage(pages[1]).pixelColor(5, 5), QColor(Qt::blue));
  for (const QString& page : pages) EXPECT_TRUE(DeleteCaptureFile(folder, page));
  EXPECT_TRUE(DeleteCaptureFile(folder, group));
  EXPECT_FALSE(QFile::exists(pages[0]));

  // The printer list shows the capture printer by its driver.
  platform::SetSystemPrintersHidden(true);
  simulator.InstallPrinter();
  DWORD needed = 0, count = 0;
  // The call without a buffer is made for the size it leaves in needed, so its result is not
  // checked. The second call fills a buffer of that size.
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count));
  ASSERT_EQ(count, 1u);
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  EXPECT_EQ(platform::QStr(info->pDriverName), QString::fromUtf16(kCaptureDriverName));
  EXPECT_EQ(platform::QStr(info->pPrinterName), QString::fromUtf16(kCapturePrinterName));
  // Printers and the hidden flag belong to the process, not to this test, so both are put back for
  // the tests that follow.
  platform::RemoveTestPrinters();
  platform::SetSystemPrintersHidden(false);

  // The colour protocol: 0, 3 for each page, 1.
  ASSERT_FALSE(
      simulator.Capture({Filled(Qt::green)}, window.GetSafeHwnd(), CPrintCaptureSimulator::Protocol::kColorMessage)
          .isEmpty());
  EXPECT_EQ(Posted(window, RegisterWindowMessageW(kColorMessage)), (std::vector<WPARAM>{0, 3, 1}));
  window.DestroyWindow();
}

TEST(PrintCapture, NeverReadsOrDeletesFilesOutsideItsFolder) {
  const std::string root = testing_support::MakeTempFolder("hostile");
  const std::string folder = root + "/capture";
  const std::string outside = testing_support::WriteFile(root + "/keep.bmp", "BM outside");
  // A well-formed group file in the wrong place: if it were read, it would yield a page, so an
  // empty result later means that it was refused and not merely unreadable.
  const std::string secret = testing_support::WriteFile(root + "/secret.GRP", "[Page 1]\nFileName=" + outside + "\n");
  const std::string inside = testing_support::WriteFile(folder + "/page.bmp", "BM inside");
  // The sub folder must exist, or "sub/../../keep.bmp" would fail for a missing directory instead
  // of for leaving the folder.
  testing_support::WriteFile(folder + "/sub/x.bmp", "BM");
  // Two kinds of link are covered: one to the file itself and one to the parent folder, used as a
  // step in "up/keep.bmp".
  ASSERT_EQ(::symlink(outside.c_str(), (folder + "/link.bmp").c_str()), 0);
  ASSERT_EQ(::symlink(root.c_str(), (folder + "/up").c_str()), 0);
  const std::vector<std::string> hostile = {
      "../keep.bmp", outside, "sub/../../keep.bmp", "link.bmp", "up/keep.bmp", "..\\keep.bmp", folder + "/../keep.bmp",
  };
  std::string text;
  int n = 1;
  for (const std::string& name : hostile) text += "[Page " + std::to_string(n++) + "]\nFileName=" + name + "\n";
  // The good page comes last, as page 8 after seven refused ones, so it is found only if a refused
  // entry does not end the reading.
  text += "[Page " + std::to_string(n) + "]\nFileName=page.bmp\n";
  const std::string group = testing_support::WriteFile(folder + "/evil.GRP", text);
  const QString f = QString::fromStdString(folder);

  const std::vector<QString> pages = CapturedPages(f, QString::fromStdString(group));
  ASSERT_EQ(pages.size(), 1u) << "only the page inside the folder";
  EXPECT_EQ(pages[0], QFileInfo(QString::fromStdString(inside)).canonicalFilePath());
  for (const std::string& name : hostile) {
    // Deleting takes the same names as reading and must refuse them too, reporting false.
    EXPECT_FALSE(DeleteCaptureFile(f, QString::fromStdString(name))) << name;
    EXPECT_FALSE(ConfinedFile(f, QString::fromStdString(name))) << name;
  }
  // A group file outside the folder is not read, whoever names it.
  EXPECT_TRUE(CapturedPages(f, QString::fromStdString(secret)).empty());
  // The settings file points at the outside group file in two ways: by full path under the
  // printer's name, and by a relative path in section P, which the current setting selects. Both
  // lookups must come back empty.
  const std::string ini = folder + "/bi_group.ini";
  testing_support::WriteFile(ini, "[Pagora Print Capture]\nGroup File=" + secret +
                                      "\n[Current setting]\nName and Port=P\n[P]\nGroupfile name=../secret.GRP\n");
  EXPECT_FALSE(DriverGroupFile(f, "Pagora Print Capture"));
  EXPECT_FALSE(ColorGroupFile(f));
  EXPECT_FALSE(DeleteCaptureFile(f, QString::fromStdString(secret)));

  EXPECT_TRUE(QFile::exists(QString::fromStdString(outside)));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(secret)));
  // The content is compared as well, since a file that still exists could have been overwritten.
  EXPECT_EQ(testing_support::ReadFile(outside), "BM outside");
  // A folder given by a relative or empty name has no files at all.
  EXPECT_FALSE(ConfinedFile("", "page.bmp"));
  EXPECT_FALSE(ConfinedFile("capture", "page.bmp"));
}

// Shared by the viewer and the child process, which has nothing but this class name to find the
// window by.
constexpr char16_t kViewerClass[] = u"PagoraUniqueClass";

// The capture printer as a program of its own: once the viewer's window can be found, a job of
// one page is told to every program of the user.
PAGORA_TEST_CHILD(capture_driver) {
  // Each step that can fail has its own exit code, so the parent can tell a missing endpoint (2)
  // from a viewer not found (3) or an empty capture (4).
  if (!platform::ui::StartMessageEndpoint()) return 2;
  const int patience = std::stoi(arguments.at(1));
  if (!testing_support::WaitFor([] { return FindWindowW(kViewerClass, nullptr) != nullptr; }, patience)) return 3;
  CPrintCaptureSimulator simulator(QString::fromStdString(arguments.at(0)));
  // With no window given, the job is announced to every program it can reach instead of to one
  // handle.
  return simulator.Capture({Filled(Qt::gray)}, nullptr).isEmpty() ? 4 : 0;
}

TEST(PrintCapture, ReachesTheViewerOfTheSameUserOnly) {
  ASSERT_TRUE(platform::ui::StartMessageEndpoint());
  // The window procedure is a plain function pointer, so its lambda cannot capture. What it uses
  // therefore has to be static.
  static std::vector<WPARAM> received;
  static const UINT driverMessage = RegisterWindowMessageW(kCaptureDriverMessage);
  WNDCLASSEXW wc;
  wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == driverMessage) received.push_back(wp);
    return DefWindowProcW(w, m, wp, lp);
  };
  wc.lpszClassName = kViewerClass;
  // A class can be registered once per process, and the static keeps a repeated run of this test
  // from trying again.
  static const bool registered = RegisterClassExW(&wc) != 0;
  ASSERT_TRUE(registered);
  HWND viewer = CreateWindowExW(0, kViewerClass, u"Viewer", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(viewer, nullptr);
  const std::string folder = testing_support::MakeTempFolder("driver");
  // The same user goes first: that round shows the viewer can be found, so a failure in the second
  // round comes from the changed user id.
  for (const bool otherUser : {false, true}) {
    received.clear();
    // Playing another user: every peer's user id differs from ours.
    if (otherUser) platform::ui::detail::SetPeerUidSource([](int) { return geteuid() + 1; });
    platform::CProcess driver;
    // The second round expects the search to fail, so it gets a shorter wait. Both waits stay
    // below the 20'000 allowed next, which lets the child give up by itself and return its code.
    ASSERT_TRUE(testing_support::StartChild(driver, "capture_driver", {folder, otherUser ? "1000" : "10000"}));
    ASSERT_TRUE(testing_support::WaitFor([&] { return driver.Wait(0) == WAIT_OBJECT_0; }, 20'000));
    // No path of the child returns 99, so an exit code that was never filled in fails either
    // check.
    DWORD code = 99;
    driver.GetExitCode(&code);
    if (otherUser) {
      EXPECT_EQ(code, 3u) << "the viewer cannot even be found";
      EXPECT_TRUE(received.empty());
    } else {
      EXPECT_EQ(code, 0u);
      // The child may have exited before its messages are handled here, so the test waits for
      // three codes before comparing their order.
      EXPECT_TRUE(testing_support::WaitFor([] { return received.size() == 3; }));
      EXPECT_EQ(received, (std::vector<WPARAM>{1, 2, 4}));
    }
    // The replaced source is process-wide and would otherwise still apply to later tests.
    platform::ui::detail::SetPeerUidSource(nullptr);
  }
  DestroyWindow(viewer);
}

TEST(PrintCapture, KeepsItsFolderInTheUsersRuntimeFolder) {
  const QString folder = CaptureFolder();
  ASSERT_FALSE(folder.isEmpty());
  struct stat st;
  ASSERT_EQ(::stat(folder.toLocal8Bit().constData(), &st), 0);
  // The mask drops the file type bits, leaving the permissions: full access for the owner and none
  // for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());
}

}  // namespace
