/*
 * Tests the loaders that bind optional system functions at run time and answer with fallbacks when
 * a library or function is absent. A small test library takes the place of the system one: it
 * exports a few functions and remembers the last call and its data, which LastFunction and
 * LastData read back. Window-layer hooks, a manual clock and replaced system facts make flashing,
 * icon loading and the Windows 9x branch observable. The last tests cover strings and raw
 * resources, registered for the handle of the loaded module.
 */
#include "core/win/library_loader.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstring>
#include <string>
#include <vector>

#include "core/win/system_facts.h"
#include "core/win/window_layer_calls.h"
#include "platform/win/clock.h"
#include "platform/win/errors.h"
#include "platform/win/resources.h"
#include "platform/win/text.h"

namespace {

const std::u16string kTestModule = platform::U16(QStringLiteral(PAGORA_LOADER_TEST_MODULE));

// Works only with a handle of the test library, because the export is called without a check that
// it was found.
std::string LastFunction(HMODULE module) {
  auto* f = reinterpret_cast<const char* (*)()>(GetProcAddress(module, "TestLastFunction"));
  return f();
}

// The bytes are copied because the pointer leads into the library's own buffer, which the next
// registration overwrites.
std::vector<unsigned char> LastData(HMODULE module) {
  auto* f = reinterpret_cast<const unsigned char* (*)(unsigned*)>(GetProcAddress(module, "TestLastData"));
  unsigned size = 0;
  const unsigned char* data = f(&size);
  return {data, data + size};
}

TEST(LibraryLoader, MissingSystemLibrariesGiveTheFallbacks) {
  CUxThemeLoader theme;
  DWORD error = 0;
  // The failure code is there although the test never called Load.
  EXPECT_FALSE(theme.IsLoaded(&error));
  EXPECT_EQ(error, ERROR_MOD_NOT_FOUND);
  RECT rect{0, 0, 10, 10};
  COLORREF color = 0;
  // Each fallback is the failure value of its function: null for handles, E_FAIL for results, zero
  // or -1 for counts.
  EXPECT_EQ(theme.OpenThemeData(nullptr, u"ToolBar"), nullptr);
  EXPECT_FALSE(theme.IsAppThemed());
  EXPECT_FALSE(theme.IsThemeActive());
  EXPECT_FALSE(theme.IsThemeBackgroundPartiallyTransparent(nullptr, 1, 1));
  EXPECT_EQ(theme.DrawThemeBackground(nullptr, nullptr, 1, 1, &rect, nullptr), E_FAIL);
  EXPECT_EQ(theme.GetThemeColor(nullptr, 1, 1, 0, &color), E_FAIL);
  EXPECT_EQ(theme.CloseThemeData(nullptr), E_FAIL);
  EXPECT_EQ(theme.GetThemeAppProperties(), 0u);
  // Setting a theme is the exception among these results: without the library it reports success,
  // so callers go on as usual.
  EXPECT_EQ(theme.SetWindowTheme(nullptr, u"", u""), S_OK);

  CUser32Loader user;
  EXPECT_EQ(user.GetMouseMovePointsEx(0, nullptr, nullptr, 64, 1), -1);
  EXPECT_EQ(user.SendInput(1, nullptr, 28), 0u);
  EXPECT_FALSE(user.SetLayeredWindowAttributes(nullptr, 0, 255, 2));
  EXPECT_EQ(user.RegisterDeviceNotification(nullptr, nullptr, 0), nullptr);
  EXPECT_FALSE(user.UnregisterDeviceNotification(nullptr));

  CGdi32Loader gdi;
  // Cleared first, so that the code read below must come from the SetLayout fallback.
  SetLastError(0);
  EXPECT_EQ(gdi.SetLayout(nullptr, 1), GDI_ERROR);
  EXPECT_EQ(GetLastError(), 120u);  // ERROR_CALL_NOT_IMPLEMENTED
  EXPECT_EQ(gdi.GetLayout(nullptr), GDI_ERROR);

  CAdvapi32Loader advapi;
  HANDLE token = nullptr;
  EXPECT_EQ(advapi.OpenProcessToken(nullptr, 8, &token), 0);
  EXPECT_EQ(advapi.RevertToSelf(), 0);
  EXPECT_EQ(advapi.RegisterServiceCtrlHandlerExW(u"service", nullptr, nullptr), nullptr);
}

TEST(LibraryLoader, BindsOnLoadAndKeepsTheModuleWhenALaterLoadFails) {
  CUxThemeLoader theme;
  // Load answers with an error code, and 0 means success.
  ASSERT_EQ(theme.Load(kTestModule.c_str()), 0u);
  DWORD error = 1;
  EXPECT_TRUE(theme.IsLoaded(&error));
  EXPECT_EQ(error, 0u);
  EXPECT_TRUE(theme.IsAppThemed());
  EXPECT_EQ(theme.GetThemeAppProperties(), 7u);
  // Functions the library lacks keep their fallbacks.
  EXPECT_FALSE(theme.IsThemeActive());

  HMODULE module = theme.GetModule();
  // A failed load changes only the stored error. The module, its bound functions and the loaded
  // state stay, so IsLoaded can answer true and give an error at once.
  EXPECT_EQ(theme.Load(u"/nonexistent/UxTheme.so"), ERROR_MOD_NOT_FOUND);
  EXPECT_TRUE(theme.IsLoaded(&error));
  EXPECT_EQ(error, ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(theme.GetModule(), module);
  EXPECT_TRUE(theme.IsAppThemed());

  // Unloading also drops the bindings: IsAppThemed answered true before and now gives its fallback
  // again.
  theme.Unload();
  EXPECT_FALSE(theme.IsLoaded(nullptr));
  EXPECT_FALSE(theme.IsAppThemed());
}

TEST(LibraryLoader, FlashesByHandWithoutFlashWindowEx) {
  static std::vector<HWND> flashed;
  flashed.clear();
  CWindowLayerCalls calls;
  calls.flashWindow = [](HWND window, BOOL invert) -> BOOL {
    EXPECT_TRUE(invert);
    flashed.push_back(window);
    // Returning the running count lets the test see which flash supplied the final answer.
    return static_cast<BOOL>(flashed.size());
  };
  // Waiting moves this clock forward instead of holding up the test, so the elapsed time can be
  // checked exactly.
  platform::CManualClock clock;
  platform::CClockScope clockScope(clock);
  CUser32Loader user;
  const ULONGLONG start = clock.TickCount64();

  EXPECT_FALSE(user.FlashWindowEx(nullptr));  // no window layer yet
  // Two flashes are asked for, with a timeout of 0 that leaves the pace to the loader.
  FLASHWINFO info{sizeof(FLASHWINFO), reinterpret_cast<HWND>(0x1234), 3, 2, 0};
  EXPECT_FALSE(user.FlashWindowEx(&info));
  EXPECT_TRUE(flashed.empty());

  SetWindowLayerCalls(calls);
  EXPECT_FALSE(user.FlashWindowEx(nullptr));
  EXPECT_EQ(user.FlashWindowEx(&info), 2);  // the second flash's answer
  SetWindowLayerCalls({});
  EXPECT_EQ(flashed, (std::vector<HWND>{info.hwnd, info.hwnd}));
  // With no timeout given, the two flashes take 500 milliseconds of clock time in total.
  EXPECT_EQ(clock.TickCount64() - start, 500u);
}

// A device-interface filter with its wide name.
std::vector<BYTE> InterfaceFilter(const std::u16string& name) {
  // The header takes 12 bytes and the GUID 16, so the name starts at byte 28, with two bytes for
  // each character and for the terminator. The 12-character name used below gives 28 + 13 * 2 = 54
  // bytes, and the header must state that size because the test library copies as many bytes as it
  // says.
  std::vector<BYTE> filter(28 + (name.size() + 1) * 2, 0);
  DEV_BROADCAST_HDR head{static_cast<DWORD>(filter.size()), DBT_DEVTYP_DEVICEINTERFACE, 0};
  std::memcpy(filter.data(), &head, sizeof head);
  GUID guid = platform::MakeGuid("{A5DCBF10-6530-11D2-901F-00C04FB951ED}");
  std::memcpy(filter.data() + 12, &guid, sizeof guid);
  std::memcpy(filter.data() + 28, name.c_str(), (name.size() + 1) * 2);
  return filter;
}

TEST(LibraryLoader, RegistersDeviceNotificationsInTheFormTheSystemTakes) {
  CUser32Loader user;
  ASSERT_EQ(user.Load(kTestModule.c_str()), 0u);
  HMODULE module = user.GetModule();
  std::vector<BYTE> filter = InterfaceFilter(u"\\\\?\\usb#caf\u00e9");

  // NT takes the wide filter as it is.
  EXPECT_EQ(user.RegisterDeviceNotification(nullptr, filter.data(), 0), reinterpret_cast<HDEVNOTIFY>(0x57));
  EXPECT_EQ(LastFunction(module), "W");
  EXPECT_EQ(LastData(module), filter);

  // The scope lasts to the end of the test, so the unnamed, port and volume cases also run as
  // Windows 98.
  CSystemFactsScope windows98(CSystemFacts{true, 4, 10, 2222, VER_PLATFORM_WIN32_WINDOWS, {}});
  // Windows 9x: the narrow form, its name converted to the ANSI code page at byte 28.
  EXPECT_EQ(user.RegisterDeviceNotification(nullptr, filter.data(), 0), reinterpret_cast<HDEVNOTIFY>(0x41));
  EXPECT_EQ(LastFunction(module), "A");
  const std::string name = "\\\\?\\usb#caf\xe9";
  // The narrow form is 34 bytes longer than its name: 28 before it and 6 zero bytes after it. The
  // 12-character name gives 46 bytes, and the size in the header has to agree.
  std::vector<BYTE> narrow(name.size() + 34, 0);
  DEV_BROADCAST_HDR head{static_cast<DWORD>(narrow.size()), DBT_DEVTYP_DEVICEINTERFACE, 0};
  std::memcpy(narrow.data(), &head, sizeof head);
  std::memcpy(narrow.data() + 12, filter.data() + 12, 16);
  std::memcpy(narrow.data() + 28, name.c_str(), name.size());
  EXPECT_EQ(LastData(module), narrow);

  std::vector<BYTE> unnamed = InterfaceFilter(u"");
  user.RegisterDeviceNotification(nullptr, unnamed.data(), 0);
  // An empty name does not follow that sum: the filter is 32 bytes long, not 34.
  EXPECT_EQ(LastData(module).size(), 32u);

  // Ports are not registered; other filters pass unchanged to the narrow function.
  DEV_BROADCAST_HDR port{12, DBT_DEVTYP_PORT, 0};
  // The null answer comes from the loader itself, since the library's narrow function would have
  // returned 0x41.
  EXPECT_EQ(user.RegisterDeviceNotification(nullptr, &port, 0), nullptr);
  DEV_BROADCAST_HDR volume{12, 2, 0};
  EXPECT_EQ(user.RegisterDeviceNotification(nullptr, &volume, 0), reinterpret_cast<HDEVNOTIFY>(0x41));
  EXPECT_EQ(LastData(module).size(), 12u);
}

TEST(LibraryLoader, ResourcesOfTheHeldModule) {
  struct Recorded {
    HINSTANCE module = nullptr;
    LPCWSTR name = nullptr;
    HINSTANCE resourceHandle = nullptr;
  };
  // Static, so that lambdas without captures can write to it; it is reset because it outlives the
  // test body.
  static Recorded recorded;
  recorded = {};
  CWindowLayerCalls calls;
  calls.loadIcon = [](HINSTANCE module, LPCWSTR name) {
    recorded.module = module;
    recorded.name = name;
    return reinterpret_cast<HICON>(0x10);
  };
  calls.setResourceHandle = [](HINSTANCE module) { recorded.resourceHandle = module; };
  SetWindowLayerCalls(calls);

  CLibraryLoader loader;
  // The hook would answer 0x10, so a null icon shows that the window layer is not asked while no
  // module is held.
  EXPECT_EQ(loader.LoadIcon(WORD{13053}), nullptr);
  EXPECT_EQ(recorded.module, nullptr);
  loader.MakeResourceHandle();
  EXPECT_EQ(recorded.resourceHandle, nullptr);
  QString text = QStringLiteral("old");
  EXPECT_FALSE(loader.LoadString(7, text));
  WCHAR buffer[16];
  EXPECT_EQ(loader.LoadString(7, buffer, 16), 0);

  ASSERT_EQ(loader.Load(kTestModule.c_str()), 0u);
  HMODULE module = loader.GetModule();
  EXPECT_EQ(loader.LoadIcon(WORD{13053}), reinterpret_cast<HICON>(0x10));
  EXPECT_EQ(recorded.module, module);
  // A numeric identifier travels in the pointer argument itself, so the pointers are compared, not
  // text.
  EXPECT_EQ(recorded.name, MAKEINTRESOURCEW(13053));
  EXPECT_EQ(loader.LoadMenu(WORD{343}), nullptr);  // the window layer offers no menus here
  loader.MakeResourceHandle();
  EXPECT_EQ(recorded.resourceHandle, module);
  SetWindowLayerCalls({});

  platform::RegisterStringTable(module, {{7, QStringLiteral("Seven")}, {40, QStringLiteral("Forty")}});
  EXPECT_TRUE(loader.LoadString(7, text));
  EXPECT_EQ(text, QStringLiteral("Seven"));
  // The length of "Forty", without the terminator.
  EXPECT_EQ(loader.LoadString(40, buffer, 16), 5);
  // A string block that does not exist, and an empty string of an existing block.
  EXPECT_FALSE(loader.LoadString(100, text));
  // Strings are stored in blocks of 16. Number 8 shares the block of 7 but has no text, while 100
  // falls in the block from 96 to 111, where nothing is registered.
  EXPECT_FALSE(loader.LoadString(8, text));
  platform::UnregisterModuleResources(module);
}

TEST(LibraryLoader, ResourceData) {
  CLibraryLoader loader;
  ASSERT_EQ(loader.Load(kTestModule.c_str()), 0u);
  HMODULE module = loader.GetModule();
  // The text has a null in the middle: 4 + 1 + 6 + 1 = 12 characters, or 24 bytes. The raw data
  // keeps all of them, but the loaded text ends at the first null.
  const char16_t text[] = u"Tips\0hidden";
  platform::RegisterResource(module, RT_HTML, u"TIPS", QByteArray(reinterpret_cast<const char*>(text), sizeof text));
  platform::RegisterResource(module, RT_HTML, u"EMPTY", QByteArray());

  DWORD size = 0;
  const void* data = LoadResourceData(module, u"TIPS", RT_HTML, &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, sizeof text);
  EXPECT_EQ(LoadResourceData(module, u"MISSING", RT_HTML, &size), nullptr);

  QString loaded = QStringLiteral("old");
  EXPECT_EQ(LoadResourceText(&loaded, module, u"TIPS", RT_HTML), S_OK);
  EXPECT_EQ(loaded, QStringLiteral("Tips"));
  // An empty resource counts as a failure and clears the old text.
  EXPECT_EQ(LoadResourceText(&loaded, module, u"EMPTY", RT_HTML), E_FAIL);
  EXPECT_TRUE(loaded.isEmpty());
  EXPECT_EQ(LoadResourceText(&loaded, module, u"MISSING", RT_HTML), E_FAIL);
  EXPECT_EQ(LoadResourceText(nullptr, module, u"TIPS", RT_HTML), E_INVALIDARG);
  platform::UnregisterModuleResources(module);
}

}  // namespace
