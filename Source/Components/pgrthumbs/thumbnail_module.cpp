/*
 * Answers a component host's requests through exported entry points that pass them to one module
 * object, created on first use. The class factory and the type information are made on demand
 * under one mutex and then kept, so later requests share them. The factory gets a pointer to the
 * module's lock count, and that same count decides whether the library may be unloaded.
 * Registration first asks the module for its own file path.
 */
#include "Source/Components/pgrthumbs/thumbnail_module.h"

#include "Source/Components/pgrthumbs/pgrthumbs.h"
#include "Source/Components/pgrthumbs/thumbnail_extractor.h"
#include "platform/com/aggregation.h"
#include "platform/win/modules.h"

#define PGRTHUMBS_EXPORT extern "C" __attribute__((visibility("default")))

CThumbnailModule& CThumbnailModule::Instance() {
  static CThumbnailModule module;
  return module;
}

HRESULT CThumbnailModule::GetClassObject(REFIID riid, void** ppv) {
  std::lock_guard lock(m_criticalSection);
  if (!m_factory) {
    IClassFactory* factory = new (std::nothrow) platform::CAggregatableClassFactory<CThumbnailExtractor>(&m_locks);
    if (!factory) return E_OUTOFMEMORY;
    // Attach adds no reference, so the new factory passes straight into the module's keeping.
    m_factory.Attach(factory);
  }
  return m_factory->QueryInterface(riid, ppv);
}

HRESULT CThumbnailModule::GetClassInfo(ITypeInfo** typeInfo) {
  if (!typeInfo) return E_POINTER;
  *typeInfo = nullptr;
  std::lock_guard lock(m_criticalSection);
  if (!m_classInfo) {
    CComPtr<ITypeLib> library;
    HRESULT hr = platform::CreateTypeLibrary(ThumbnailTypeLibrary(), &library);
    if (SUCCEEDED(hr)) hr = library->GetTypeInfoOfGuid(CLSID_ThumbnailExtractor, &m_classInfo);
    // A failure leaves m_classInfo empty, so the next call builds the library again.
    if (FAILED(hr)) return hr;
  }
  return m_classInfo.CopyTo(typeInfo);
}

std::u16string CThumbnailModule::ModulePath() const {
  HMODULE module = nullptr;
  // The module object is a static inside this library, so its address finds the library and not
  // the host program. The lookup leaves the load count alone, so no FreeLibrary is due.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(this), &module))
    return {};
  WCHAR path[4096];
  const DWORD length = GetModuleFileNameW(module, path, std::size(path));
  // A length equal to the buffer size means the path was cut off. It counts as unknown, and
  // DllRegisterServer then fails instead of registering a partial path.
  return length > 0 && length < std::size(path) ? std::u16string(path, length) : std::u16string();
}

platform::TypeLibraryDescription ThumbnailTypeLibrary() {
  return {
      .libid = LIBID_kavrapagorapgrthumbs,
      .name = u"kavrapagorapgrthumbs",
      .docString = u"kavrapagorapgrthumbs 1.0 Type Library",
      .majorVersion = 1,
      .minorVersion = 0,
      .types = {{CLSID_ThumbnailExtractor, TKIND_COCLASS, u"CThumbnailExtractor", u"ThumbnailExtractor Class"}},
  };
}

PGRTHUMBS_EXPORT HRESULT DllCanUnloadNow() {
  return CThumbnailModule::Instance().Locks().Count() == 0 ? S_OK : S_FALSE;
}

PGRTHUMBS_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (clsid != CLSID_ThumbnailExtractor) return CLASS_E_CLASSNOTAVAILABLE;
  return CThumbnailModule::Instance().GetClassObject(riid, ppv);
}

PGRTHUMBS_EXPORT HRESULT DllRegisterServer() {
  const std::u16string path = CThumbnailModule::Instance().ModulePath();
  return path.empty() ? E_UNEXPECTED : RegisterThumbnailServer(path);
}

PGRTHUMBS_EXPORT HRESULT DllUnregisterServer() { return UnregisterThumbnailServer(); }
