// Optional system functions and resource modules.
//
// Functions that only newer systems export are never linked directly: a loader loads the system
// library at run time, binds the functions by name and offers one forwarding method per function,
// with a fixed answer when the function is missing. The same base class holds a module from which
// resources are taken (the language resource module). Libraries are loaded by absolute path only,
// so the system's own library names ("UxTheme.dll") find nothing here and the fallbacks apply.
#pragma once

#include <QString>
#include <array>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/win/gdi.h"
#include "platform/win/process.h"
#include "platform/win/types.h"

// A loaded module, its last load error, and resources taken from it.
class CLibraryLoader {
 public:
  CLibraryLoader() = default;
  virtual ~CLibraryLoader();
  CLibraryLoader(const CLibraryLoader&) = delete;
  CLibraryLoader& operator=(const CLibraryLoader&) = delete;

  // Loads the library. On failure the module held so far stays and the error is kept and
  // returned; on success the old module is freed, the functions are bound anew and 0 is returned.
  DWORD Load(LPCWSTR library);
  void Unload();
  // Whether a module is held; the last error is written either way.
  bool IsLoaded(DWORD* lastError) const;
  HMODULE GetModule() const { return m_module; }
  // The held module becomes the framework's resource module.
  void MakeResourceHandle() const;

  // Resources of the held module; null or 0 when none is held.
  HICON LoadIcon(LPCWSTR name) const;
  HICON LoadIcon(WORD id) const;
  HMENU LoadMenu(LPCWSTR name) const;
  HMENU LoadMenu(WORD id) const;
  HCURSOR LoadCursor(LPCWSTR name) const;
  HCURSOR LoadCursor(WORD id) const;
  HBITMAP LoadBitmap(LPCWSTR name) const;
  HBITMAP LoadBitmap(WORD id) const;
  HACCEL LoadAccelerators(LPCWSTR name) const;
  HACCEL LoadAccelerators(WORD id) const;
  HANDLE LoadImage(LPCWSTR name, UINT type, int width, int height, UINT flags) const;
  HANDLE LoadImage(WORD id, UINT type, int width, int height, UINT flags) const;
  // The characters copied into the buffer.
  int LoadString(UINT id, LPWSTR buffer, int size) const;
  // True when at least one character was loaded.
  bool LoadString(UINT id, QString& text) const;

 protected:
  // Looks up the derived class's functions in a newly loaded module.
  virtual void BindFunctions(HMODULE module);
  // Forgets them.
  virtual void ClearFunctions();

 private:
  HMODULE m_module = nullptr;
  DWORD m_lastError = 0;
};

// A loader of a system library whose optional functions are bound by name, in a fixed order.
template <size_t N>
class CFunctionLibraryLoader : public CLibraryLoader {
 protected:
  CFunctionLibraryLoader(LPCWSTR library, const std::array<const char*, N>& names) : m_names(names) { Load(library); }

  void BindFunctions(HMODULE module) override {
    for (size_t i = 0; i < N; ++i) m_functions[i] = GetProcAddress(module, m_names[i]);
  }
  void ClearFunctions() override { m_functions.fill(nullptr); }
  // The bound function, or null when it is missing.
  template <typename Signature>
  Signature* Function(size_t index) const {
    return reinterpret_cast<Signature*>(m_functions[index]);
  }

 private:
  std::array<const char*, N> m_names;
  std::array<FARPROC, N> m_functions{};
};

struct HTHEME__;
using HTHEME = HTHEME__*;

// The visual-styles library.
class CUxThemeLoader : public CFunctionLibraryLoader<15> {
 public:
  CUxThemeLoader();

  HRESULT CloseThemeData(HTHEME theme) const;
  HTHEME OpenThemeData(HWND window, LPCWSTR classList) const;
  HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip) const;
  HRESULT DrawThemeText(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int length, DWORD flags,
                        DWORD flags2, const RECT* rect) const;
  BOOL IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state) const;
  HRESULT GetThemeBackgroundContentRect(HTHEME theme, HDC dc, int part, int state, const RECT* bounds,
                                        RECT* content) const;
  HRESULT DrawThemeEdge(HTHEME theme, HDC dc, int part, int state, const RECT* rect, UINT edge, UINT flags,
                        RECT* content) const;
  BOOL IsAppThemed() const;
  BOOL IsThemeActive() const;
  DWORD GetThemeAppProperties() const;
  HRESULT EnableThemeDialogTexture(HWND window, DWORD flags) const;
  HRESULT EnableTheming(BOOL enable) const;
  BOOL IsThemeDialogTextureEnabled(HWND window) const;
  HRESULT SetWindowTheme(HWND window, LPCWSTR appName, LPCWSTR idList) const;
  HRESULT GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* color) const;
};

using HDEVNOTIFY = void*;

constexpr DWORD DBT_DEVTYP_PORT = 3;
constexpr DWORD DBT_DEVTYP_DEVICEINTERFACE = 5;

// The common head of a device-notification filter.
struct DEV_BROADCAST_HDR {
  DWORD dbch_size;
  DWORD dbch_devicetype;
  DWORD dbch_reserved;
};
// A device-interface filter, its name following at byte 28 (wide or narrow).
struct DEV_BROADCAST_DEVICEINTERFACE_W {
  DWORD dbcc_size;
  DWORD dbcc_devicetype;
  DWORD dbcc_reserved;
  GUID dbcc_classguid;
  WCHAR dbcc_name[1];
};

struct FLASHWINFO {
  UINT cbSize;
  HWND hwnd;
  DWORD dwFlags;
  UINT uCount;
  DWORD dwTimeout;
};

// Window functions of newer systems.
class CUser32Loader : public CFunctionLibraryLoader<9> {
 public:
  CUser32Loader();

  HDEVNOTIFY RegisterDeviceNotificationA(HANDLE recipient, LPVOID filter, DWORD flags) const;
  // The wide function, or on Windows 9x the narrow one with the filter in its narrow form.
  HDEVNOTIFY RegisterDeviceNotification(HANDLE recipient, LPVOID filter, DWORD flags) const;
  // Called only on Windows 2000 and later.
  BOOL UnregisterDeviceNotification(HDEVNOTIFY notification) const;
  UINT SendInput(UINT count, LPVOID inputs, int size) const;
  BOOL TrackMouseEvent(LPVOID track) const;
  BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags) const;
  BOOL SetProcessDefaultLayout(DWORD layout) const;
  // Without the function, flashes the described window twice by hand, half a second apart.
  BOOL FlashWindowEx(const FLASHWINFO* info) const;
  int GetMouseMovePointsEx(UINT size, LPVOID point, LPVOID points, int count, DWORD resolution) const;
};

// The layout functions of right-to-left device contexts.
class CGdi32Loader : public CFunctionLibraryLoader<2> {
 public:
  CGdi32Loader();

  DWORD SetLayout(HDC dc, DWORD layout) const;
  DWORD GetLayout(HDC dc) const;
};

// Service and security functions; every method answers 0 without its function.
class CAdvapi32Loader : public CFunctionLibraryLoader<10> {
 public:
  CAdvapi32Loader();

  BOOL ChangeServiceConfig2A(HANDLE service, DWORD level, LPVOID info) const;
  BOOL ChangeServiceConfig2W(HANDLE service, DWORD level, LPVOID info) const;
  HANDLE RegisterServiceCtrlHandlerExA(LPCSTR name, LPVOID handler, LPVOID context) const;
  HANDLE RegisterServiceCtrlHandlerExW(LPCWSTR name, LPVOID handler, LPVOID context) const;
  BOOL CreateProcessAsUserA(HANDLE token, LPCSTR application, LPSTR commandLine, LPVOID processAttributes,
                            LPVOID threadAttributes, BOOL inheritHandles, DWORD flags, LPVOID environment,
                            LPCSTR folder, LPVOID startupInfo, LPVOID processInformation) const;
  BOOL CreateProcessAsUserW(HANDLE token, LPCWSTR application, LPWSTR commandLine, LPVOID processAttributes,
                            LPVOID threadAttributes, BOOL inheritHandles, DWORD flags, LPVOID environment,
                            LPCWSTR folder, LPVOID startupInfo, LPVOID processInformation) const;
  BOOL ImpersonateLoggedOnUser(HANDLE token) const;
  BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE* token) const;
  BOOL RevertToSelf() const;
  BOOL CheckTokenMembership(HANDLE token, LPVOID sid, BOOL* isMember) const;
};

// The process-wide loaders: the visual-styles library, the security functions, and the module
// the language resources come from.
CUxThemeLoader& GetUxThemeLoader();
CAdvapi32Loader& GetAdvapi32Loader();
CLibraryLoader& GetResourceLoader();

// The locked data of a resource and its size in bytes (written when asked); null when the
// resource is missing or cannot be loaded.
const void* LoadResourceData(HMODULE module, LPCWSTR name, LPCWSTR type, DWORD* size);
// A resource of UTF-16 text, cut at its first null: E_INVALIDARG without a string, E_FAIL (and an
// empty string) when the resource is missing or empty.
HRESULT LoadResourceText(QString* text, HMODULE module, LPCWSTR name, LPCWSTR type);
