/*
 * Counts COM initialisation per thread and keeps the process's table of class objects, keyed by
 * cookie. CoCreateInstance goes through CoGetClassObject to find a factory and then has it make
 * the object. One mutex guards the table and the cookie counter; QueryInterface and CreateInstance
 * run outside it, so they may use the table themselves.
 */
#include <map>
#include <mutex>

#include "platform/com/class_factory.h"
#include "platform/com/com_ptr.h"

namespace {

thread_local int t_comInitCount = 0;

struct Registration {
  CLSID clsid;
  CComPtr<IUnknown> object;
  DWORD context;
};

std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
std::map<DWORD, Registration>& Registrations() {
  static std::map<DWORD, Registration> r;
  return r;
}
DWORD g_nextCookie = 1;

}  // namespace

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }
// The first call on a thread gives S_OK and nested ones S_FALSE; both count, so each needs its own
// CoUninitialize.
HRESULT CoInitializeEx(void*, DWORD) { return t_comInitCount++ == 0 ? S_OK : S_FALSE; }
void CoUninitialize() {
  if (t_comInitCount > 0) --t_comInitCount;
}
HRESULT OleInitialize(void* reserved) { return CoInitialize(reserved); }
void OleUninitialize() { CoUninitialize(); }

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD, DWORD* cookie) {
  if (!classObject || !cookie) return E_INVALIDARG;
  std::lock_guard lock(RegistryMutex());
  *cookie = g_nextCookie++;
  Registrations()[*cookie] = Registration{clsid, CComPtr<IUnknown>(classObject), context};
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  CComPtr<IUnknown> released;  // released outside the lock
  // Locals die in reverse order, so the lock ends before released drops what may be the last
  // reference and runs the object's destructor.
  std::lock_guard lock(RegistryMutex());
  auto it = Registrations().find(cookie);
  if (it == Registrations().end()) return E_INVALIDARG;
  released = it->second.object;
  Registrations().erase(it);
  return S_OK;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  CComPtr<IUnknown> object;
  {
    std::lock_guard lock(RegistryMutex());
    // The map is ordered by cookie, so the lowest matching one wins; one shared context bit is
    // enough.
    for (auto& [cookie, reg] : Registrations()) {
      if (reg.clsid == clsid && (reg.context & context)) {
        object = reg.object;
        break;
      }
    }
  }
  if (!object) return REGDB_E_CLASSNOTREG;
  return object->QueryInterface(riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  CComPtr<IClassFactory> factory;
  HRESULT hr = CoGetClassObject(clsid, context, nullptr, IClassFactory::kIID, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  return factory->CreateInstance(outer, riid, ppv);
}
