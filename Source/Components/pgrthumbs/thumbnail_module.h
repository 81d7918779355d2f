// The server module: what lives as long as the library is loaded. It counts the objects and
// server locks that keep the library in use, makes the one class factory on first request, and
// keeps the class's type information once it was asked for.
//
// The module object comes into being when the library is loaded (its static initialisation stands
// in for the process-attach call) and goes when it is unloaded. Nothing of that can fail: the
// critical section is a std::mutex.
#pragma once

#include <mutex>
#include <string>

#include "platform/com/class_factory.h"
#include "platform/com/com_ptr.h"
#include "platform/com/type_library.h"

class CThumbnailModule {
 public:
  static CThumbnailModule& Instance();

  platform::CModuleLockCount& Locks() { return m_locks; }

  // The class factory (made on the first request) asked for riid.
  HRESULT GetClassObject(REFIID riid, void** ppv);
  // The type information of the class, from the module's own type library.
  HRESULT GetClassInfo(ITypeInfo** typeInfo);

  // The full path of the library's file; empty when it cannot be told.
  std::u16string ModulePath() const;

 private:
  CThumbnailModule() = default;

  std::mutex m_criticalSection;
  platform::CModuleLockCount m_locks;
  CComPtr<IClassFactory> m_factory;
  CComPtr<ITypeInfo> m_classInfo;
};

// The module's type library: "kavrapagorapgrthumbs" 1.0 with the one class.
platform::TypeLibraryDescription ThumbnailTypeLibrary();

// The registration of the server under HKEY_CLASSES_ROOT (registration.cpp).
HRESULT RegisterThumbnailServer(const std::u16string& modulePath);
HRESULT UnregisterThumbnailServer();
