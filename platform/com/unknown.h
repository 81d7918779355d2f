// IUnknown, interface identities, reference-counting helpers and task memory.
//
// Every interface is a struct deriving from its base interface, naming that base as `Base` and its
// identity as `kIID`:
//
//   struct IFoo : IUnknown {
//     using Base = IUnknown;
//     static constexpr IID kIID = platform::MakeGuid("{...}");
//     virtual HRESULT Bar() = 0;
//   };
//
// An object made with `new` over `CUnknownImpl` starts with one reference, owned by its creator.
#pragma once

#include <atomic>
#include <cstdlib>
#include <type_traits>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

struct IUnknown {
  static constexpr IID kIID = platform::MakeGuid("{00000000-0000-0000-C000-000000000046}");
  virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

inline constexpr IID IID_IUnknown = IUnknown::kIID;

template <class I>
constexpr const IID& uuidof() {
  return I::kIID;
}
template <class I>
constexpr const IID& uuidof(I*) {
  return I::kIID;
}

// IID_PPV_ARGS(&p): the identity of p's interface and p as void**.
#define IID_PPV_ARGS(pp) \
  ::uuidof<std::remove_pointer_t<std::remove_reference_t<decltype(*(pp))>>>(), reinterpret_cast<void**>(pp)

namespace platform {

// True when riid names I or one of the interfaces I derives from.
template <class I>
constexpr bool InterfaceChainHas(REFIID riid) {
  if (I::kIID == riid) return true;
  if constexpr (std::is_same_v<I, IUnknown>) {
    return false;
  } else {
    return InterfaceChainHas<typename I::Base>(riid);
  }
}

// The reference count every IUnknown implementation keeps: it starts at 1 (the creator's
// reference), and the release that takes it to 0 destroys the object.
class CRefCount {
 public:
  ULONG AddRef() { return ++m_count; }
  // Answers the references left; destroy (which deletes the object) runs when none is.
  template <class Destroy>
  ULONG Release(Destroy destroy) {
    const ULONG left = --m_count;
    if (left == 0) destroy();
    return left;
  }
  ULONG Count() const { return m_count.load(); }

 private:
  std::atomic<ULONG> m_count{1};
};

}  // namespace platform

// Implements IUnknown for an object that offers the listed interfaces (and their bases).
// Derived classes may answer further identities by overriding QueryInterfaceExtra.
template <class First, class... Rest>
class CUnknownImpl : public First, public Rest... {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IUnknown::kIID) {
      *ppv = static_cast<IUnknown*>(static_cast<First*>(this));
    } else if (!FindInterface<First, Rest...>(riid, ppv)) {
      *ppv = QueryInterfaceExtra(riid);
      if (!*ppv) return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return m_refs.AddRef(); }
  ULONG Release() override {
    return m_refs.Release([this] { delete this; });
  }
  // The current count, for tests and diagnostics only.
  ULONG RefCount() const { return m_refs.Count(); }

 protected:
  CUnknownImpl() = default;
  ~CUnknownImpl() override = default;
  CUnknownImpl(const CUnknownImpl&) = delete;
  CUnknownImpl& operator=(const CUnknownImpl&) = delete;

  // A further interface pointer for riid (without a reference added), or null.
  virtual void* QueryInterfaceExtra(REFIID) { return nullptr; }

 private:
  template <class I, class... More>
  bool FindInterface(REFIID riid, void** ppv) {
    if (platform::InterfaceChainHas<I>(riid)) {
      *ppv = static_cast<I*>(this);
      return true;
    }
    if constexpr (sizeof...(More) > 0) return FindInterface<More...>(riid, ppv);
    return false;
  }

  platform::CRefCount m_refs;
};

// Task memory, as COM hands it between caller and callee.
inline void* CoTaskMemAlloc(SIZE_T size) { return std::malloc(size ? size : 1); }
inline void* CoTaskMemRealloc(void* p, SIZE_T size) { return std::realloc(p, size ? size : 1); }
inline void CoTaskMemFree(void* p) { std::free(p); }

// COM start-up and shut-down of the calling thread; counted, as the system counts them.
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_MULTITHREADED = 0x0;
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
void CoUninitialize();
HRESULT OleInitialize(void* reserved);
void OleUninitialize();
