/*
 * Loads libraries at run time and forwards calls to functions that may be absent on some systems.
 * CLibraryLoader owns one module handle and reads resources from it, the graphical ones through
 * the window layer's calls. The loaders for UxTheme, User32, GDI32 and Advapi32 each pass a list
 * of export names to their base class and later fetch a function by its position in that list, so
 * the list and the indices must stay in the same order. When a function is missing, a wrapper
 * returns a fixed value or takes another route instead of calling through null. Shared loader
 * objects and two functions for raw resource data close the file.
 */
#include "core/win/library_loader.h"

#include <cstddef>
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

// A window-layer call on the module, or null when the module or the call is missing.
template <typename Result, typename... Args>
Result CallWindowLayer(std::function<Result(HINSTANCE, LPCWSTR, Args...)> CWindowLayerCalls::*entry, HMODULE module,
                       LPCWSTR name, Args... args) {
  // The member pointer selects which of the layer's calls to use, so one template serves icons,
  // menus, cursors, bitmaps, accelerators and images. The value-initialized result is a null
  // handle for all of these.
  const auto& call = WindowLayerCalls().*entry;
  if (!module || !call) return Result{};
  return call(module, name, args...);
}

}  // namespace

// ---- CLibraryLoader -----------------------------------------------------------------------------

CLibraryLoader::~CLibraryLoader() {
  // The loader holds one reference to the module, and it is given back here. Handles and pointers
  // into the module's memory must not be used after this.
  if (m_module) FreeLibrary(m_module);
}

DWORD CLibraryLoader::Load(LPCWSTR library) {
  // The new library is loaded before the old one is released. If loading fails, the old module and
  // its functions stay in use and only the stored error changes.
  HMODULE module = LoadLibraryW(library);
  if (!module) {
    // Read at once, because a later system call could overwrite the thread's last error.
    m_lastError = GetLastError();
    return m_lastError;
  }
  // The old function pointers lead into the module just freed, so they are cleared before the new
  // module is stored and bound.
  if (m_module) FreeLibrary(m_module);
  ClearFunctions();
  m_module = module;
  m_lastError = 0;
  BindFunctions(module);
  return 0;
}

// Can be called repeatedly: without a module only the functions are cleared again. The stored
// error is left as it was.
void CLibraryLoader::Unload() {
  if (m_module) {
    FreeLibrary(m_module);
    m_module = nullptr;
  }
  ClearFunctions();
}

// The two answers are independent: after a failed Load on top of a loaded module, this returns
// true together with the error of the failed attempt.
bool CLibraryLoader::IsLoaded(DWORD* lastError) const {
  if (lastError) *lastError = m_lastError;
  return m_module != nullptr;
}

// Hands the module to the window layer as its resource handle; the loader must then keep the
// module loaded for as long as the layer uses it. Without a module or the layer's call nothing
// changes.
void CLibraryLoader::MakeResourceHandle() const {
  const auto& setResourceHandle = WindowLayerCalls().setResourceHandle;
  if (m_module && setResourceHandle) setResourceHandle(m_module);
}

// The steps Load and Unload use to fill and drop function pointers. A plain CLibraryLoader keeps
// none, so both are empty here.
void CLibraryLoader::BindFunctions(HMODULE) {}
void CLibraryLoader::ClearFunctions() {}

// Null means that no module is loaded, that the window layer does not offer the call, or that the
// call itself found nothing; the result does not tell these apart. The other resource loaders
// below behave alike.
HICON CLibraryLoader::LoadIcon(LPCWSTR name) const {
  return CallWindowLayer(&CWindowLayerCalls::loadIcon, m_module, name);
}
// MAKEINTRESOURCEW packs the number into a pointer value, so numbered resources take the same path
// as named ones. Such a pointer must not be read as text.
HICON CLibraryLoader::LoadIcon(WORD id) const { return LoadIcon(MAKEINTRESOURCEW(id)); }
HMENU CLibraryLoader::LoadMenu(LPCWSTR name) const {
  return CallWindowLayer(&CWindowLayerCalls::loadMenu, m_module, name);
}
HMENU CLibraryLoader::LoadMenu(WORD id) const { return LoadMenu(MAKEINTRESOURCEW(id)); }
HCURSOR CLibraryLoader::LoadCursor(LPCWSTR name) const {
  return CallWindowLayer(&CWindowLayerCalls::loadCursor, m_module, name);
}
HCURSOR CLibraryLoader::LoadCursor(WORD id) const { return LoadCursor(MAKEINTRESOURCEW(id)); }
HBITMAP CLibraryLoader::LoadBitmap(LPCWSTR name) const {
  return CallWindowLayer(&CWindowLayerCalls::loadBitmap, m_module, name);
}
HBITMAP CLibraryLoader::LoadBitmap(WORD id) const { return LoadBitmap(MAKEINTRESOURCEW(id)); }
HACCEL CLibraryLoader::LoadAccelerators(LPCWSTR name) const {
  return CallWindowLayer(&CWindowLayerCalls::loadAccelerators, m_module, name);
}
HACCEL CLibraryLoader::LoadAccelerators(WORD id) const { return LoadAccelerators(MAKEINTRESOURCEW(id)); }
// The type, size and flags pass through unchanged, so their meaning is that of the Win32 LoadImage
// call.
HANDLE CLibraryLoader::LoadImage(LPCWSTR name, UINT type, int width, int height, UINT flags) const {
  return CallWindowLayer(&CWindowLayerCalls::loadImage, m_module, name, type, width, height, flags);
}
HANDLE CLibraryLoader::LoadImage(WORD id, UINT type, int width, int height, UINT flags) const {
  return LoadImage(MAKEINTRESOURCEW(id), type, width, height, flags);
}

// Without a module the result is 0 and the buffer is not touched, not even terminated.
int CLibraryLoader::LoadString(UINT id, LPWSTR buffer, int size) const {
  return m_module ? LoadStringW(m_module, id, buffer, size) : 0;
}

// Windows stores strings in blocks of 16, numbered from 1: string 100 lies in block 100 / 16 + 1 =
// 7. Finding the block first gives an upper bound for the buffer. The text is left unchanged when
// there is no module or block.
bool CLibraryLoader::LoadString(UINT id, QString& text) const {
  if (!m_module) return false;
  // No string is longer than the block that holds it.
  HRSRC block = FindResourceW(m_module, MAKEINTRESOURCEW(static_cast<WORD>(id / 16 + 1)), RT_STRING);
  if (!block) return false;
  // The block's size is in bytes; half of it is the number of UTF-16 units, with one more for the
  // terminator. A block of 200 bytes gives a buffer of 101.
  std::vector<WCHAR> buffer(SizeofResource(m_module, block) / 2 + 1);
  int length = LoadStringW(m_module, id, buffer.data(), static_cast<int>(buffer.size()));
  text = QString::fromUtf16(buffer.data(), length);
  // An empty slot in an existing block has length 0: the text becomes empty and the result is
  // false.
  return length > 0;
}

// ---- CUxThemeLoader -----------------------------------------------------------------------------

namespace {
// Each value is the position of the export's name in the constructor's list below. Adding or
// moving an entry in only one of the two would make wrappers call the wrong function with the
// wrong parameters.
enum UxTheme : size_t {
  kCloseThemeData,
  kOpenThemeData,
  kDrawThemeBackground,
  kDrawThemeText,
  kIsThemeBackgroundPartiallyTransparent,
  kGetThemeBackgroundContentRect,
  kDrawThemeEdge,
  kIsAppThemed,
  kIsThemeActive,
  kGetThemeAppProperties,
  kEnableThemeDialogTexture,
  kEnableTheming,
  kIsThemeDialogTextureEnabled,
  kSetWindowTheme,
  kGetThemeColor,
};
}  // namespace

CUxThemeLoader::CUxThemeLoader()
    : CFunctionLibraryLoader(u"UxTheme.dll",
                             {"CloseThemeData", "OpenThemeData", "DrawThemeBackground", "DrawThemeText",
                              "IsThemeBackgroundPartiallyTransparent", "GetThemeBackgroundContentRect",
                              "DrawThemeEdge", "IsAppThemed", "IsThemeActive", "GetThemeAppProperties",
                              "EnableThemeDialogTexture", "EnableTheming", "IsThemeDialogTextureEnabled",
                              "SetWindowTheme", "GetThemeColor"}) {}

HRESULT CUxThemeLoader::CloseThemeData(HTHEME theme) const {
  // The type given to Function is the one the call is made with, so it must agree with the
  // export's real signature. The compiler has no means of comparing the two.
  auto* f = Function<HRESULT(HTHEME)>(kCloseThemeData);
  return f ? f(theme) : E_FAIL;
}
// Null is also what the system returns when a window has no theme data, so callers can treat a
// missing library and a missing theme alike.
HTHEME CUxThemeLoader::OpenThemeData(HWND window, LPCWSTR classList) const {
  auto* f = Function<HTHEME(HWND, LPCWSTR)>(kOpenThemeData);
  return f ? f(window, classList) : nullptr;
}
HRESULT CUxThemeLoader::DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                                            const RECT* clip) const {
  auto* f = Function<HRESULT(HTHEME, HDC, int, int, const RECT*, const RECT*)>(kDrawThemeBackground);
  return f ? f(theme, dc, part, state, rect, clip) : E_FAIL;
}
HRESULT CUxThemeLoader::DrawThemeText(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int length,
                                      DWORD flags, DWORD flags2, const RECT* rect) const {
  auto* f = Function<HRESULT(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, DWORD, const RECT*)>(kDrawThemeText);
  return f ? f(theme, dc, part, state, text, length, flags, flags2, rect) : E_FAIL;
}
// Without the export the background counts as opaque.
BOOL CUxThemeLoader::IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state) const {
  auto* f = Function<BOOL(HTHEME, int, int)>(kIsThemeBackgroundPartiallyTransparent);
  return f ? f(theme, part, state) : FALSE;
}
// On E_FAIL from a missing export the content rectangle has not been written, so the result must
// be checked before it is used.
HRESULT CUxThemeLoader::GetThemeBackgroundContentRect(HTHEME theme, HDC dc, int part, int state, const RECT* bounds,
                                                      RECT* content) const {
  auto* f = Function<HRESULT(HTHEME, HDC, int, int, const RECT*, RECT*)>(kGetThemeBackgroundContentRect);
  return f ? f(theme, dc, part, state, bounds, content) : E_FAIL;
}
HRESULT CUxThemeLoader::DrawThemeEdge(HTHEME theme, HDC dc, int part, int state, const RECT* rect, UINT edge,
                                      UINT flags, RECT* content) const {
  auto* f = Function<HRESULT(HTHEME, HDC, int, int, const RECT*, UINT, UINT, RECT*)>(kDrawThemeEdge);
  return f ? f(theme, dc, part, state, rect, edge, flags, content) : E_FAIL;
}
// A missing export reads as "not themed", the same answer an unthemed application gets.
BOOL CUxThemeLoader::IsAppThemed() const {
  auto* f = Function<BOOL()>(kIsAppThemed);
  return f ? f() : FALSE;
}
BOOL CUxThemeLoader::IsThemeActive() const {
  auto* f = Function<BOOL()>(kIsThemeActive);
  return f ? f() : FALSE;
}
// 0 means that none of the theme property flags is set.
DWORD CUxThemeLoader::GetThemeAppProperties() const {
  auto* f = Function<DWORD()>(kGetThemeAppProperties);
  return f ? f() : 0;
}
HRESULT CUxThemeLoader::EnableThemeDialogTexture(HWND window, DWORD flags) const {
  auto* f = Function<HRESULT(HWND, DWORD)>(kEnableThemeDialogTexture);
  return f ? f(window, flags) : E_FAIL;
}
HRESULT CUxThemeLoader::EnableTheming(BOOL enable) const {
  auto* f = Function<HRESULT(BOOL)>(kEnableTheming);
  return f ? f(enable) : E_FAIL;
}
BOOL CUxThemeLoader::IsThemeDialogTextureEnabled(HWND window) const {
  auto* f = Function<BOOL(HWND)>(kIsThemeDialogTextureEnabled);
  return f ? f(window) : FALSE;
}
HRESULT CUxThemeLoader::SetWindowTheme(HWND window, LPCWSTR appName, LPCWSTR idList) const {
  auto* f = Function<HRESULT(HWND, LPCWSTR, LPCWSTR)>(kSetWindowTheme);
  // A missing export counts as success here, unlike the other HRESULT wrappers of this class,
  // which answer E_FAIL.
  return f ? f(window, appName, idList) : S_OK;
}
HRESULT CUxThemeLoader::GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* color) const {
  auto* f = Function<HRESULT(HTHEME, int, int, int, COLORREF*)>(kGetThemeColor);
  return f ? f(theme, part, state, property, color) : E_FAIL;
}

// ---- CUser32Loader ------------------------------------------------------------------------------

namespace {
// Positions in the name list of the constructor below; both must change together. The narrow and
// wide registration exports have separate places because RegisterDeviceNotification may need
// either.
enum User32 : size_t {
  kRegisterDeviceNotificationA,
  kRegisterDeviceNotificationW,
  kUnregisterDeviceNotification,
  kSendInput,
  kTrackMouseEvent,
  kSetLayeredWindowAttributes,
  kSetProcessDefaultLayout,
  kFlashWindowEx,
  kGetMouseMovePointsEx,
};
using RegisterDeviceNotificationFunction = HDEVNOTIFY(HANDLE, LPVOID, DWORD);

// The name of a narrow device-interface filter begins where the wide one's does.
constexpr size_t kDeviceInterfaceNameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
// The name follows a 12-byte header and a 16-byte GUID, so 12 + 16 = 28 whatever the width of its
// characters.
static_assert(kDeviceInterfaceNameOffset == 28);
}  // namespace

CUser32Loader::CUser32Loader()
    : CFunctionLibraryLoader(u"User32.dll",
                             {"RegisterDeviceNotificationA", "RegisterDeviceNotificationW",
                              "UnregisterDeviceNotification", "SendInput", "TrackMouseEvent",
                              "SetLayeredWindowAttributes", "SetProcessDefaultLayout", "FlashWindowEx",
                              "GetMouseMovePointsEx"}) {}

HDEVNOTIFY CUser32Loader::RegisterDeviceNotificationA(HANDLE recipient, LPVOID filter, DWORD flags) const {
  auto* f = Function<RegisterDeviceNotificationFunction>(kRegisterDeviceNotificationA);
  return f ? f(recipient, filter, flags) : nullptr;
}

// Takes a wide filter on every platform. On NT it goes straight to the wide export; elsewhere the
// filter's type decides whether it is refused, passed on to the narrow export, or rebuilt in
// narrow form first.
HDEVNOTIFY CUser32Loader::RegisterDeviceNotification(HANDLE recipient, LPVOID filter, DWORD flags) const {
  auto* wide = Function<RegisterDeviceNotificationFunction>(kRegisterDeviceNotificationW);
  if (!wide) return nullptr;
  // A null filter has no header to inspect, so it must leave here, before the type is read.
  if (IsWinNTPlatform() || !filter) return wide(recipient, filter, flags);
  const auto* header = static_cast<const DEV_BROADCAST_HDR*>(filter);
  // A port filter carries a text name as well, and no narrow copy of it is made here, so it is
  // refused.
  if (header->dbch_devicetype == DBT_DEVTYP_PORT) return nullptr;
  if (header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE)
    return RegisterDeviceNotificationA(recipient, filter, flags);
  // Windows 9x takes the interface filter only in its narrow form.
  const auto* wideFilter = static_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(filter);
  const std::string name = platform::Utf16ToAnsi(wideFilter->dbcc_name);
  // The narrow filter is 32 bytes without a name, otherwise the name's length plus 34. A name of
  // 10 characters gives 44 bytes, of which 28 + 10 + 1 = 39 are used; the rest stays zero.
  const DWORD size = name.empty() ? 32 : static_cast<DWORD>(name.size() + 34);
  std::vector<BYTE> narrow(size, 0);
  // The header must state the size of the narrow block, not that of the wide filter it was made
  // from.
  DEV_BROADCAST_HDR head{size, DBT_DEVTYP_DEVICEINTERFACE, 0};
  std::memcpy(narrow.data(), &head, sizeof head);
  std::memcpy(narrow.data() + sizeof head, &wideFilter->dbcc_classguid, sizeof(GUID));
  // One byte more than the name's length is copied, to take the terminating null along.
  std::memcpy(narrow.data() + kDeviceInterfaceNameOffset, name.c_str(), name.size() + 1);
  return RegisterDeviceNotificationA(recipient, narrow.data(), flags);
}

BOOL CUser32Loader::UnregisterDeviceNotification(HDEVNOTIFY notification) const {
  auto* f = Function<BOOL(HDEVNOTIFY)>(kUnregisterDeviceNotification);
  // Two conditions must hold: the export exists and the system is Windows 2000 or later. Otherwise
  // the answer is FALSE and no call is made.
  return f && IsWindows2000OrLater() ? f(notification) : FALSE;
}
// 0 is the number of events inserted, so a missing export looks like input that was not accepted.
UINT CUser32Loader::SendInput(UINT count, LPVOID inputs, int size) const {
  auto* f = Function<UINT(UINT, LPVOID, int)>(kSendInput);
  return f ? f(count, inputs, size) : 0;
}
BOOL CUser32Loader::TrackMouseEvent(LPVOID track) const {
  auto* f = Function<BOOL(LPVOID)>(kTrackMouseEvent);
  return f ? f(track) : FALSE;
}
// FALSE without the export; the window then keeps its ordinary opaque look, so callers should not
// count on the transparency.
BOOL CUser32Loader::SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags) const {
  auto* f = Function<BOOL(HWND, COLORREF, BYTE, DWORD)>(kSetLayeredWindowAttributes);
  return f ? f(window, key, alpha, flags) : FALSE;
}
BOOL CUser32Loader::SetProcessDefaultLayout(DWORD layout) const {
  auto* f = Function<BOOL(DWORD)>(kSetProcessDefaultLayout);
  return f ? f(layout) : FALSE;
}

// Without the export the flash is imitated by two FlashWindow calls half a second apart. Only the
// window handle of the structure is used then; its count, flags and timeout are ignored.
BOOL CUser32Loader::FlashWindowEx(const FLASHWINFO* info) const {
  if (auto* f = Function<BOOL(const FLASHWINFO*)>(kFlashWindowEx)) return f(info);
  if (!info) return FALSE;
  // A copy: the call stays the same across the pause.
  const auto flashWindow = WindowLayerCalls().flashWindow;
  if (!flashWindow) return FALSE;
  flashWindow(info->hwnd, TRUE);
  // Blocks the calling thread for 500 ms. The first call switches the caption to the other state
  // and the second switches it back.
  Sleep(500);
  return flashWindow(info->hwnd, TRUE);
}

// -1 is also the function's own failure value; 0 would instead mean that no points were found.
int CUser32Loader::GetMouseMovePointsEx(UINT size, LPVOID point, LPVOID points, int count, DWORD resolution) const {
  auto* f = Function<int(UINT, LPVOID, LPVOID, int, DWORD)>(kGetMouseMovePointsEx);
  return f ? f(size, point, points, count, resolution) : -1;
}

// ---- CGdi32Loader -------------------------------------------------------------------------------

CGdi32Loader::CGdi32Loader() : CFunctionLibraryLoader(u"GDI32.dll", {"SetLayout", "GetLayout"}) {}

// Index 0 is SetLayout and index 1 GetLayout, as the constructor lists them.
DWORD CGdi32Loader::SetLayout(HDC dc, DWORD layout) const {
  if (auto* f = Function<DWORD(HDC, DWORD)>(0)) return f(dc, layout);
  // GDI_ERROR alone does not say why, so the last error is set for callers that ask for the
  // reason.
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return GDI_ERROR;
}
DWORD CGdi32Loader::GetLayout(HDC dc) const {
  if (auto* f = Function<DWORD(HDC)>(1)) return f(dc);
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return GDI_ERROR;
}

// ---- CAdvapi32Loader ----------------------------------------------------------------------------

namespace {
// Positions in the constructor's name list, which must keep the same order. Narrow and wide
// exports are listed as neighbours, and their signatures differ in the text types.
enum Advapi32 : size_t {
  kChangeServiceConfig2A,
  kChangeServiceConfig2W,
  kRegisterServiceCtrlHandlerExA,
  kRegisterServiceCtrlHandlerExW,
  kCreateProcessAsUserA,
  kCreateProcessAsUserW,
  kImpersonateLoggedOnUser,
  kOpenProcessToken,
  kRevertToSelf,
  kCheckTokenMembership,
};
}  // namespace

CAdvapi32Loader::CAdvapi32Loader()
    : CFunctionLibraryLoader(u"Advapi32.dll",
                             {"ChangeServiceConfig2A", "ChangeServiceConfig2W", "RegisterServiceCtrlHandlerExA",
                              "RegisterServiceCtrlHandlerExW", "CreateProcessAsUserA", "CreateProcessAsUserW",
                              "ImpersonateLoggedOnUser", "OpenProcessToken", "RevertToSelf",
                              "CheckTokenMembership"}) {}

// A missing export gives 0, like a failed call, but this wrapper sets no last error, so
// GetLastError may then return an older, unrelated code.
BOOL CAdvapi32Loader::ChangeServiceConfig2A(HANDLE service, DWORD level, LPVOID info) const {
  auto* f = Function<BOOL(HANDLE, DWORD, LPVOID)>(kChangeServiceConfig2A);
  return f ? f(service, level, info) : 0;
}
BOOL CAdvapi32Loader::ChangeServiceConfig2W(HANDLE service, DWORD level, LPVOID info) const {
  auto* f = Function<BOOL(HANDLE, DWORD, LPVOID)>(kChangeServiceConfig2W);
  return f ? f(service, level, info) : 0;
}
// Null is also the failure value of the function itself; a service that gets it has no control
// handler registered.
HANDLE CAdvapi32Loader::RegisterServiceCtrlHandlerExA(LPCSTR name, LPVOID handler, LPVOID context) const {
  auto* f = Function<HANDLE(LPCSTR, LPVOID, LPVOID)>(kRegisterServiceCtrlHandlerExA);
  return f ? f(name, handler, context) : nullptr;
}
HANDLE CAdvapi32Loader::RegisterServiceCtrlHandlerExW(LPCWSTR name, LPVOID handler, LPVOID context) const {
  auto* f = Function<HANDLE(LPCWSTR, LPVOID, LPVOID)>(kRegisterServiceCtrlHandlerExW);
  return f ? f(name, handler, context) : nullptr;
}
BOOL CAdvapi32Loader::CreateProcessAsUserA(HANDLE token, LPCSTR application, LPSTR commandLine,
                                           LPVOID processAttributes, LPVOID threadAttributes, BOOL inheritHandles,
                                           DWORD flags, LPVOID environment, LPCSTR folder, LPVOID startupInfo,
                                           LPVOID processInformation) const {
  auto* f = Function<BOOL(HANDLE, LPCSTR, LPSTR, LPVOID, LPVOID, BOOL, DWORD, LPVOID, LPCSTR, LPVOID, LPVOID)>(
      kCreateProcessAsUserA);
  return f ? f(token, application, commandLine, processAttributes, threadAttributes, inheritHandles, flags,
               environment, folder, startupInfo, processInformation)
           : 0;
}
// The command line is a writable pointer because the wide function may modify the text in place,
// so a string constant must not be passed.
BOOL CAdvapi32Loader::CreateProcessAsUserW(HANDLE token, LPCWSTR application, LPWSTR commandLine,
                                           LPVOID processAttributes, LPVOID threadAttributes, BOOL inheritHandles,
                                           DWORD flags, LPVOID environment, LPCWSTR folder, LPVOID startupInfo,
                                           LPVOID processInformation) const {
  auto* f =
      Function<BOOL(HANDLE, LPCWSTR, LPWSTR, LPVOID, LPVOID, BOOL, DWORD, LPVOID, LPCWSTR, LPVOID, LPVOID)>(
          kCreateProcessAsUserW);
  return f ? f(token, application, commandLine, processAttributes, threadAttributes, inheritHandles, flags,
               environment, folder, startupInfo, processInformation)
           : 0;
}
// Impersonation stays on the calling thread until RevertToSelf, so a successful call needs its
// counterpart on the same thread.
BOOL CAdvapi32Loader::ImpersonateLoggedOnUser(HANDLE token) const {
  auto* f = Function<BOOL(HANDLE)>(kImpersonateLoggedOnUser);
  return f ? f(token) : 0;
}
// A token received here belongs to the caller, who closes it. Without the export the output is not
// written.
BOOL CAdvapi32Loader::OpenProcessToken(HANDLE process, DWORD access, HANDLE* token) const {
  auto* f = Function<BOOL(HANDLE, DWORD, HANDLE*)>(kOpenProcessToken);
  return f ? f(process, access, token) : 0;
}
BOOL CAdvapi32Loader::RevertToSelf() const {
  auto* f = Function<BOOL()>(kRevertToSelf);
  return f ? f() : 0;
}
// The return value tells only whether the check ran; membership is in isMember, which a missing
// export leaves unwritten. Test the result before reading it.
BOOL CAdvapi32Loader::CheckTokenMembership(HANDLE token, LPVOID sid, BOOL* isMember) const {
  auto* f = Function<BOOL(HANDLE, LPVOID, BOOL*)>(kCheckTokenMembership);
  return f ? f(token, sid, isMember) : 0;
}

// ---- process-wide loaders and resource data -----------------------------------------------------

CUxThemeLoader& GetUxThemeLoader() {
  static CUxThemeLoader loader;
  return loader;
}

CAdvapi32Loader& GetAdvapi32Loader() {
  static CAdvapi32Loader loader;
  return loader;
}

// Starts without a module: until someone calls Load on it, its resource functions answer null, 0
// or false.
CLibraryLoader& GetResourceLoader() {
  static CLibraryLoader loader;
  return loader;
}

// The pointer leads into the module's own memory: it must not be freed or written to, and it is
// valid only while the module stays loaded. The size is written only on success.
const void* LoadResourceData(HMODULE module, LPCWSTR name, LPCWSTR type, DWORD* size) {
  HRSRC resource = FindResourceW(module, name, type);
  if (!resource) return nullptr;
  HGLOBAL data = LoadResource(module, resource);
  const void* locked = data ? LockResource(data) : nullptr;
  if (!locked) return nullptr;
  if (size) *size = SizeofResource(module, resource);
  return locked;
}

HRESULT LoadResourceText(QString* text, HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (!text) return E_INVALIDARG;
  // Cleared before the lookup, so a failure leaves an empty text and not the previous one.
  text->clear();
  DWORD size = 0;
  const auto* data = static_cast<const char16_t*>(LoadResourceData(module, name, type, &size));
  // Fewer than two bytes cannot hold one UTF-16 unit.
  if (!data || size < 2) return E_FAIL;
  // Resource data need not end in a null, so its size sets the limit: 7 bytes give 3 units and the
  // odd byte is dropped. If a null does occur, the text ends before it; otherwise all units are
  // taken.
  const std::u16string_view units(data, size / 2);
  *text = platform::QStr(units.substr(0, units.find(u'\0')));
  return S_OK;
}
