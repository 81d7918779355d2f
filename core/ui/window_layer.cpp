/*
 * Fills a table of callables with window functions and hands it to SetWindowLayerCalls, through
 * which lower layers reach them. Win32 functions with a fitting signature go in directly, while
 * small lambdas turn BOOL results into bool or fix some arguments. The local functions above the
 * installer supply the entries that need more logic.
 */
#include "core/ui/window_layer.h"

#include <QString>

#include "core/ui/dialog_layout.h"
#include "core/ui/message_box.h"
#include "core/win/window_layer_calls.h"
#include "platform/ui/app.h"
#include "platform/ui/ipc.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/ui/shell_icons.h"
#include "platform/win/text.h"

namespace {

// The icon belongs to the caller, who has to call DestroyIcon. A failed query gives null.
HICON FileIcon(LPCWSTR path, BOOL large) {
  SHFILEINFOW info;
  return SHGetFileInfoW(path, 0, &info, sizeof info, SHGFI_ICON | (large ? SHGFI_LARGEICON : SHGFI_SMALLICON))
             ? info.hIcon
             : nullptr;
}

// The crash handler's texts are UTF-8; the box has no owner and one "OK" button.
void ShowFatalErrorBox(const char* title, const char* text) {
  ShowWarningMessageBox(nullptr, QString::fromUtf8(title), QString::fromUtf8(text), QStringLiteral("OK"), 0);
}

// The active window when the window owns it, else the window.
HWND LastActivePopup(HWND window) {
  // GetActiveWindow sees only windows of the calling thread. Only a direct owner counts: a popup
  // owned by another popup gives the window itself.
  HWND active = GetActiveWindow();
  return active && GetWindow(active, GW_OWNER) == window ? active : window;
}

std::vector<HWND> TopLevelWindowsOfClass(const QString& className) {
  const std::u16string name = className.toStdU16String();
  std::vector<HWND> windows;
  // Each search resumes behind the window found last, so the list follows the order in which
  // FindWindowExW meets them.
  for (HWND h = FindWindowExW(nullptr, nullptr, name.c_str(), nullptr); h;
       h = FindWindowExW(nullptr, h, name.c_str(), nullptr))
    windows.push_back(h);
  // Adds at most one window, after the local ones.
  if (HWND other = platform::ui::FindRemoteWindow(name.c_str(), nullptr)) windows.push_back(other);
  return windows;
}

}  // namespace

void InstallCoreWindowLayer() {
  CWindowLayerCalls c;
  c.registerWindowMessage = [](const QString& name) { return RegisterWindowMessageW(platform::WStr(name)); };
  c.broadcastMessage = [](UINT message, WPARAM wParam, LPARAM lParam) {
    // Posting returns without waiting for the receivers, so a hung program cannot block the
    // broadcast.
    PostMessageW(HWND_BROADCAST, message, wParam, lParam);
  };
  c.setWindowRightToLeft = &SetWindowRightToLeft;
  c.loadIcon = &LoadIconW;
  c.loadMenu = &LoadMenuW;
  c.loadCursor = &LoadCursorW;
  c.loadBitmap = &LoadBitmapW;
  c.loadAccelerators = &LoadAcceleratorsW;
  c.loadImage = &LoadImageW;
  c.setResourceHandle = &AfxSetResourceHandle;
  c.flashWindow = &FlashWindow;
  c.getFileIcon = &FileIcon;
  c.postMessage = &PostMessageW;
  c.findTopLevelWindows = &TopLevelWindowsOfClass;
  c.sendMessageTimeout = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT timeout, DWORD_PTR* result) {
    // Zero means failure or timeout. The window's own reply goes to *result, so a reply of 0 is
    // not mistaken for no answer.
    return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, timeout, result) != 0;
  };
  c.lastActivePopup = &LastActivePopup;
  c.isWindowEnabled = [](HWND window) { return IsWindowEnabled(window) != FALSE; };
  c.isIconic = [](HWND window) { return IsIconic(window) != FALSE; };
  c.isWindowVisible = [](HWND window) { return IsWindowVisible(window) != FALSE; };
  c.foregroundWindow = &GetForegroundWindow;
  // Tells whether the window was visible before, not whether the call succeeded.
  c.showWindow = [](HWND window, int command) { return ShowWindow(window, command) != FALSE; };
  c.setForegroundWindow = [](HWND window) { return SetForegroundWindow(window) != FALSE; };
  c.showFatalErrorBox = &ShowFatalErrorBox;
  SetWindowLayerCalls(std::move(c));
}
