// The server's registration under HKEY_CLASSES_ROOT: the class with its program identifiers, the
// type library, and the module's AppID keys. Unregistration takes away what registration wrote;
// the keys "CLSID", "TypeLib" and "AppID" themselves are shared and stay.
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "Source/Components/pgrthumbs/pgrthumbs.h"
#include "Source/Components/pgrthumbs/thumbnail_module.h"
#include "platform/win/errors.h"
#include "platform/win/registry.h"

namespace {

// The module's AppID text is empty, so the key named by it below "AppID" is "AppID" itself.
constexpr char16_t kAppId[] = u"";
constexpr char16_t kAppIdKey[] = u"AppID";
constexpr char16_t kModuleAppIdKey[] = u"AppID\\pgrthumbs.DLL";

std::u16string ClassKey() { return u"CLSID\\" + platform::FormatGuidW(CLSID_ThumbnailExtractor); }

HRESULT FromWin32(LONG result) { return HRESULT_FROM_WIN32(static_cast<DWORD>(result)); }

// One string value to write (a null name is the default value); a key without text is only
// created.
struct CEntry {
  std::u16string key;
  const char16_t* name = nullptr;
  std::optional<std::u16string> text;
};

HRESULT Write(const std::vector<CEntry>& entries) {
  for (const CEntry& entry : entries) {
    platform::CRegKey handle;
    LONG result = RegCreateKeyExW(HKEY_CLASSES_ROOT, entry.key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_WRITE, nullptr, &handle, nullptr);
    if (result == ERROR_SUCCESS && entry.text) {
      const auto bytes = static_cast<DWORD>((entry.text->size() + 1) * sizeof(char16_t));
      result = RegSetValueExW(handle, entry.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(entry.text->c_str()),
                              bytes);
    }
    if (result != ERROR_SUCCESS) return FromWin32(result);
  }
  return S_OK;
}

// Removes keys with everything below them; a key that is not there is no failure.
HRESULT DeleteTrees(std::initializer_list<std::u16string> keys) {
  for (const std::u16string& key : keys) {
    LONG result = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) return FromWin32(result);
  }
  return S_OK;
}

// Runs the steps in order and answers the first failure.
HRESULT InOrder(std::initializer_list<std::function<HRESULT()>> steps) {
  for (const auto& step : steps)
    if (HRESULT hr = step(); FAILED(hr)) return hr;
  return S_OK;
}

HRESULT RegisterClassObject(const std::u16string& modulePath) {
  using namespace pgrthumbs;
  const std::u16string clsid = platform::FormatGuidW(CLSID_ThumbnailExtractor);
  const std::u16string classKey = ClassKey();
  const std::u16string progId(kProgId);
  const std::u16string independent(kVersionIndependentProgId);
  return Write({
      {progId, nullptr, kFriendlyName},
      {progId + u"\\CLSID", nullptr, clsid},
      {independent, nullptr, kFriendlyName},
      {independent + u"\\CLSID", nullptr, clsid},
      {independent + u"\\CurVer", nullptr, progId},
      {classKey, nullptr, kFriendlyName},
      {classKey + u"\\ProgID", nullptr, progId},
      {classKey + u"\\VersionIndependentProgID", nullptr, independent},
      {classKey + u"\\Programmable", nullptr, std::nullopt},
      {classKey + u"\\InprocServer32", nullptr, modulePath},
      {classKey + u"\\InprocServer32", u"ThreadingModel", u"apartment"},
      {classKey + u"\\TypeLib", nullptr, platform::FormatGuidW(LIBID_kavrapagorapgrthumbs)},
      {classKey, u"AppID", kAppId},
  });
}

HRESULT RegisterTypeLibrary(const std::u16string& modulePath) {
  CComPtr<ITypeLib> library;
  HRESULT hr = platform::CreateTypeLibrary(ThumbnailTypeLibrary(), &library);
  if (FAILED(hr)) return hr;
  const std::u16string folder = modulePath.substr(0, modulePath.rfind(u'/'));
  return RegisterTypeLib(library, modulePath.c_str(), folder.c_str());
}

HRESULT UnregisterTypeLibrary() {
  const platform::TypeLibraryDescription d = ThumbnailTypeLibrary();
  return UnRegisterTypeLib(d.libid, d.majorVersion, d.minorVersion, d.lcid, d.syskind);
}

HRESULT RegisterModuleScript() {
  return Write({{kAppIdKey, nullptr, pgrthumbs::kProjectName}, {kModuleAppIdKey, u"AppID", kAppId}});
}

HRESULT UnregisterModuleScript() {
  if (HRESULT hr = DeleteTrees({kModuleAppIdKey}); FAILED(hr)) return hr;
  platform::CRegKey appIds;
  LONG result = RegOpenKeyExW(HKEY_CLASSES_ROOT, kAppIdKey, 0, KEY_SET_VALUE, &appIds);
  if (result == ERROR_SUCCESS) result = RegDeleteValueW(appIds, nullptr);
  return result == ERROR_FILE_NOT_FOUND ? S_OK : FromWin32(result);
}

}  // namespace

HRESULT RegisterThumbnailServer(const std::u16string& modulePath) {
  return InOrder({[&] { return RegisterClassObject(modulePath); }, [&] { return RegisterTypeLibrary(modulePath); },
                  RegisterModuleScript});
}

HRESULT UnregisterThumbnailServer() {
  return InOrder({UnregisterModuleScript,
                  [] { return DeleteTrees({pgrthumbs::kProgId, pgrthumbs::kVersionIndependentProgId, ClassKey()}); },
                  UnregisterTypeLibrary});
}
