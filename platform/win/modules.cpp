/*
 * Tells the file of a loaded module and finds the module that holds an address, by asking the
 * dynamic loader and /proc. A module handle is either the program's own or one from dlopen, and
 * each function treats the program apart.
 */
#include "platform/win/modules.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <string>

#include "platform/win/errors.h"
#include "platform/win/resources.h"
#include "platform/win/text.h"

namespace {

std::string ProgramPath() {
  std::string path(4096, '\0');
  // readlink adds no null and cuts silently, so a result that fills the buffer may be incomplete
  // and counts as a failure.
  ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return {};
  path.resize(static_cast<size_t>(n));
  return path;
}

std::string LibraryPath(HMODULE module) {
  link_map* map = nullptr;
  if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
  return map->l_name;
}

}  // namespace

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  const bool program = !module || module == GetModuleHandleW(nullptr);
  const std::u16string path = platform::Utf8ToUtf16(program ? ProgramPath() : LibraryPath(module));
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // The null needs a unit too: a path of 10 units with size 10 is cut to 9 and a null, and the
  // answer is 10.
  if (path.size() >= size) {
    path.copy(buffer, size - 1);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  path.copy(buffer, path.size());
  buffer[path.size()] = 0;
  return static_cast<DWORD>(path.size());
}

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module) {
  if (module) *module = nullptr;
  if (!module || !(flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // moduleName is used purely as an address here and is never read as text.
  Dl_info info{};
  link_map* map = nullptr;
  if (!::dladdr1(moduleName, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map || !map->l_name) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  if (!*map->l_name) {  // the program has no name of its own in the link map
    *module = GetModuleHandleW(nullptr);
    return TRUE;
  }
  // RTLD_NOLOAD answers a handle only for a library already loaded, but still adds a reference.
  void* handle = ::dlopen(map->l_name, RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  // Gives that reference back; the handle then stays good only while something else keeps the
  // library loaded.
  if (flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) ::dlclose(handle);
  *module = static_cast<HMODULE>(handle);
  return TRUE;
}
