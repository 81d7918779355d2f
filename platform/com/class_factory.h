// Class factories and the process's registry of class objects by CLSID.
#pragma once

#include <new>

#include "platform/com/unknown.h"

struct IClassFactory : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{00000001-0000-0000-C000-000000000046}");
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;
};
inline constexpr IID IID_IClassFactory = IClassFactory::kIID;

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;
constexpr DWORD REGCLS_SINGLEUSE = 0;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;

// The class objects registered in this process; CoCreateInstance and CoGetClassObject find
// classes here. A class that is not registered gives REGDB_E_CLASSNOTREG.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD flags,
                              DWORD* cookie);
HRESULT CoRevokeClassObject(DWORD cookie);
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID riid, void** ppv);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv);

namespace platform {

// A count of live objects and server locks of one module, as DllCanUnloadNow asks it.
class CModuleLockCount {
 public:
  void Lock() { ++m_count; }
  void Unlock() { --m_count; }
  LONG Count() const { return m_count.load(); }

 private:
  std::atomic<LONG> m_count{0};
};

// A class factory that makes objects of T with `new T` (T derives from CUnknownImpl).
// Aggregation is not supported.
template <class T>
class CClassFactory final : public CUnknownImpl<IClassFactory> {
 public:
  explicit CClassFactory(CModuleLockCount* module = nullptr) : m_module(module) {}

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    T* object = new (std::nothrow) T();
    if (!object) return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
  }
  HRESULT LockServer(BOOL lock) override {
    if (m_module) lock ? m_module->Lock() : m_module->Unlock();
    return S_OK;
  }

 private:
  CModuleLockCount* m_module;
};

}  // namespace platform
