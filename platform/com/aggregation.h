// Aggregation: an object made as part of an outer object. Its interfaces pass AddRef, Release and
// QueryInterface on to the outer object; only its own IUnknown (the one the outer object keeps)
// counts its references and finds its interfaces.
#pragma once

#include <new>

#include "platform/com/class_factory.h"

namespace platform {

// An object of T (a CUnknownImpl class that can be made with T()) held inside an outer object.
template <class T>
class CAggregatedObject final : public IUnknown {
 public:
  explicit CAggregatedObject(IUnknown* outer) : m_contained(outer) {}

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid != IUnknown::kIID) return m_contained.InnerQueryInterface(riid, ppv);
    *ppv = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return m_refs.AddRef(); }
  ULONG Release() override {
    return m_refs.Release([this] { delete this; });
  }

 private:
  class CContained final : public T {
   public:
    explicit CContained(IUnknown* outer) : m_outer(outer) {}
    ~CContained() override = default;
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return m_outer->QueryInterface(riid, ppv); }
    ULONG AddRef() override { return m_outer->AddRef(); }
    ULONG Release() override { return m_outer->Release(); }
    // T's own lookup; the reference it adds is the outer object's.
    HRESULT InnerQueryInterface(REFIID riid, void** ppv) { return T::QueryInterface(riid, ppv); }

   private:
    IUnknown* m_outer;  // not held: the outer object holds this one
  };

  ~CAggregatedObject() override = default;

  CContained m_contained;
  CRefCount m_refs;
};

// A class factory for T that also makes T aggregated: an outer object must ask for IUnknown and
// receives the inner IUnknown of a new CAggregatedObject<T>.
template <class T>
class CAggregatableClassFactory final : public CUnknownImpl<IClassFactory> {
 public:
  explicit CAggregatableClassFactory(CModuleLockCount* module = nullptr) : m_plain(module) {}

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!outer) return m_plain.CreateInstance(nullptr, riid, ppv);
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IUnknown::kIID) return CLASS_E_NOAGGREGATION;
    auto* inner = new (std::nothrow) CAggregatedObject<T>(outer);
    if (!inner) return E_OUTOFMEMORY;
    *ppv = static_cast<IUnknown*>(inner);  // the creator's reference
    return S_OK;
  }
  HRESULT LockServer(BOOL lock) override { return m_plain.LockServer(lock); }

 private:
  CClassFactory<T> m_plain;  // makes the objects that stand alone, and counts the server locks
};

}  // namespace platform
