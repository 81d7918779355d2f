// The window layer's calls, for the code that must stay free of Qt Widgets (the core library and
// every subsystem the converter and the thumbnail extension build with). That code cannot reach
// windows itself: the window layer fills one table of calls at start-up (InstallCoreWindowLayer,
// core/ui/window_layer.h), and everything below it asks the table. An empty entry means "no window
// layer": each caller has its answer for that case (nothing found, nothing shown, no message), which
// is what the converter and the tests without windows get.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "platform/win/types.h"

struct CWindowLayerCalls {
  // The UI language: the number of a registered message (the same in every process), a post to
  // HWND_BROADCAST (every running instance's main window), and setting or clearing
  // WS_EX_LAYOUTRTL of a window (of its scroll bar only when asked), which invalidates it.
  std::function<UINT(const QString& name)> registerWindowMessage;
  std::function<void(UINT message, WPARAM wParam, LPARAM lParam)> broadcastMessage;
  std::function<void(HWND window, bool rightToLeft, bool scrollBarOnly)> setWindowRightToLeft;

  // Resources of a loaded module.
  std::function<HICON(HINSTANCE module, LPCWSTR name)> loadIcon;
  std::function<HMENU(HINSTANCE module, LPCWSTR name)> loadMenu;
  std::function<HCURSOR(HINSTANCE module, LPCWSTR name)> loadCursor;
  std::function<HBITMAP(HINSTANCE module, LPCWSTR name)> loadBitmap;
  std::function<HACCEL(HINSTANCE module, LPCWSTR name)> loadAccelerators;
  std::function<HANDLE(HINSTANCE module, LPCWSTR name, UINT type, int width, int height, UINT flags)> loadImage;
  // Makes the module the one the framework loads dialogs, menus and strings from.
  std::function<void(HINSTANCE module)> setResourceHandle;

  std::function<BOOL(HWND window, BOOL invert)> flashWindow;
  // The shell's large or small icon of a file; the caller destroys it.
  std::function<HICON(LPCWSTR path, BOOL large)> getFileIcon;
  std::function<BOOL(HWND window, UINT message, WPARAM wParam, LPARAM lParam)> postMessage;
  // The top-level windows of a class: this program's in their z-order, then the first one another
  // of the user's programs has. A send with a time-out that also reaches those other programs;
  // false when the window did not answer.
  std::function<std::vector<HWND>(const QString& className)> findTopLevelWindows;
  std::function<bool(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT timeout, DWORD_PTR* result)>
      sendMessageTimeout;
  // Bringing a top-level window forward: the enabled pop-up it last activated (itself when none),
  // whether it is enabled, minimised or visible, the foreground window, showing it with a show
  // command and making it the foreground window. Other programs' windows take messages only:
  // for them the queries answer false and the changes do nothing.
  std::function<HWND(HWND window)> lastActivePopup;
  std::function<bool(HWND window)> isWindowEnabled;
  std::function<bool(HWND window)> isIconic;
  std::function<bool(HWND window)> isWindowVisible;
  std::function<HWND()> foregroundWindow;
  std::function<bool(HWND window, int command)> showWindow;
  std::function<bool(HWND window)> setForegroundWindow;

  // The crash handler's fatal-error box (UTF-8 texts). It runs inside the signal handler, on the
  // faulting thread; without it the texts go to standard error.
  std::function<void(const char* title, const char* text)> showFatalErrorBox;
};

// Installs the table (an empty one removes the window layer). Called at start-up, before other
// threads run, and by tests.
void SetWindowLayerCalls(CWindowLayerCalls calls);
// The table in force; empty entries until the window layer is installed.
const CWindowLayerCalls& WindowLayerCalls();
