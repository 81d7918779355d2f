// Smart pointers that hold one reference to a COM-style object.
#pragma once

#include <cassert>
#include <memory>
#include <utility>

#include "platform/com/unknown.h"

template <class T>
class CComPtr {
 public:
  CComPtr() = default;
  CComPtr(std::nullptr_t) {}
  CComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  CComPtr(const CComPtr& other) : CComPtr(other.p_) {}
  CComPtr(CComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ~CComPtr() { Release(); }

  CComPtr& operator=(T* p) {
    if (p) p->AddRef();
    Release();
    p_ = p;
    return *this;
  }
  CComPtr& operator=(const CComPtr& other) { return *this = other.p_; }
  CComPtr& operator=(CComPtr&& other) noexcept {
    if (this != std::addressof(other)) {
      Release();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  CComPtr& operator=(std::nullptr_t) {
    Release();
    return *this;
  }

  // Takes over a reference the caller already owns.
  void Attach(T* p) {
    Release();
    p_ = p;
  }
  // Gives up the reference without releasing it.
  [[nodiscard]] T* Detach() { return std::exchange(p_, nullptr); }
  void Release() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  // Hands out an added reference.
  HRESULT CopyTo(T** out) const {
    if (!out) return E_POINTER;
    *out = p_;
    if (p_) p_->AddRef();
    return S_OK;
  }
  template <class Q>
  HRESULT QueryInterface(Q** out) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!p_) return E_POINTER;
    return p_->QueryInterface(Q::kIID, reinterpret_cast<void**>(out));
  }

  T* Get() const { return p_; }
  operator T*() const { return p_; }
  T* operator->() const {
    assert(p_);
    return p_;
  }
  T& operator*() const { return *p_; }
  // The address of the held pointer, for out-parameters; the pointer must be empty.
  T** operator&() {
    assert(!p_);
    return &p_;
  }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// A pointer to interface T of whatever object it is given, asked for through QueryInterface.
template <class T>
class CComQIPtr : public CComPtr<T> {
 public:
  CComQIPtr() = default;
  CComQIPtr(T* p) : CComPtr<T>(p) {}
  CComQIPtr(IUnknown* unk) {
    if (unk) unk->QueryInterface(T::kIID, reinterpret_cast<void**>(&*this));
  }
};
