/*
 * Checks that a language change in one process is heard in another. The test starts a child
 * process that opens a window of a known class, waits until that window can be found, changes the
 * language and then reads the child's exit code, which is kHeardIt if the registered message
 * arrived.
 */
#include "core/ui/window_layer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/lang/gui_lang.h"
#include "core/lang/language_settings.h"
#include "core/settings/isolated_settings.h"
#include "core/win/window_layer_calls.h"
#include "platform/ui/ipc.h"
#include "platform/ui/pump.h"
#include "platform/ui/winuser.h"
#include "platform/win/process.h"
#include "support/child_process.h"
#include "support/ui_test.h"

namespace {

using testing_support::WaitFor;

constexpr char16_t kListenerClass[] = u"PagoraTestLanguageListener";
constexpr char16_t kLanguageMessage[] = u"ACTIVATEOTHERLANGUAGE";
constexpr int kHeardIt = 7;

// A second instance: its main window waits for the language change and ends the program with
// kHeardIt when it comes, or with 1 after ten seconds.
PAGORA_TEST_CHILD(language_listener) {
  if (!platform::ui::StartMessageEndpoint()) return 2;
  InstallCoreWindowLayer();
  // Static, because the window procedure below is a lambda that becomes a plain function pointer
  // and so can capture nothing.
  static UINT languageChanged = RegisterWindowMessageW(kLanguageMessage);
  WNDCLASSEXW wc;
  wc.lpszClassName = kListenerClass;
  wc.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == languageChanged) PostQuitMessage(kHeardIt);
    if (message == WM_TIMER) PostQuitMessage(1);
    return DefWindowProcW(window, message, wParam, lParam);
  };
  if (!RegisterClassExW(&wc)) return 3;
  HWND window = CreateWindowExW(0, kListenerClass, u"Board", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
  if (!window) return 4;
  // Shorter than the 15 seconds the test waits, so a child that hears nothing ends by itself with
  // 1.
  SetTimer(window, 1, 10000, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  // GetMessageW returns 0 for WM_QUIT, whose wParam is the code given to PostQuitMessage.
  return static_cast<int>(msg.wParam);
}

class CoreWindowLayer : public testing_support::UiTest {
 protected:
  void TearDown() override {
    SetWindowLayerCalls({});
    UiTest::TearDown();
  }
  CIsolatedSettings settings;
};

TEST_F(CoreWindowLayer, ALanguageChangeReachesTheOtherRunningInstances) {
  ASSERT_TRUE(platform::ui::StartMessageEndpoint());
  InstallCoreWindowLayer();
  const CWindowLayerCalls& layer = WindowLayerCalls();
  ASSERT_TRUE(layer.registerWindowMessage);
  EXPECT_EQ(layer.registerWindowMessage(QStringLiteral("ACTIVATEOTHERLANGUAGE")),
            RegisterWindowMessageW(kLanguageMessage));

  platform::CProcess other;
  ASSERT_TRUE(testing_support::StartChild(other, "language_listener"));
  // A message sent to windows reaches those that exist at that time, so the child's must be up
  // before the change.
  ASSERT_TRUE(WaitFor([] { return FindWindowW(kListenerClass, nullptr) != nullptr; })) << "the other instance runs";

  GetLanguageSettings().SetLanguageId(0x040C, true);
  if (other.Wait(15000) != WAIT_OBJECT_0) other.Terminate(99);
  DWORD code = 99;
  ASSERT_TRUE(other.GetExitCode(&code));
  EXPECT_EQ(code, static_cast<DWORD>(kHeardIt)) << "the other instance heard of the change";
}

}  // namespace
