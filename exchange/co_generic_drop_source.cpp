// CoGenericDropSource: the left button and Escape decide.
#include "exchange/co_generic_drop_source.h"

#include <new>

// An interface other than the two implemented here leaves *ppv null, and a successful call adds a
// reference the caller must release.
HRESULT CoGenericDropSource::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid != IUnknown::kIID && riid != IDropSource::kIID) return E_NOINTERFACE;
  *ppv = static_cast<IDropSource*>(this);
  AddRef();
  return S_OK;
}

ULONG CoGenericDropSource::Release() {
  // The count is copied first because m_refs is gone after delete this.
  const ULONG refs = --m_refs;
  if (refs == 0) delete this;
  return refs;
}

HRESULT CoGenericDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
  if (escapePressed) return DRAGDROP_S_CANCEL;
  return keyState & MK_LBUTTON ? S_OK : DRAGDROP_S_DROP;
}

HRESULT CreateGenericDropSource(IDropSource** source) {
  if (!source) return E_POINTER;
  *source = new (std::nothrow) CoGenericDropSource();
  // The new object starts with a count of 1, which is the caller's reference, so no AddRef is
  // needed.
  return *source ? S_OK : E_OUTOFMEMORY;
}
