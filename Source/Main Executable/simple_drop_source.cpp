/*
 * Answers OLE's questions during a drag and manages the object's lifetime by its reference count.
 * The creator starts with one reference and must release it.
 */
#include "Source/Main Executable/simple_drop_source.h"

#include "platform/win/window_constants.h"

HRESULT CSimpleDropSource::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IUnknown::kIID || riid == IDropSource::kIID) {
    *ppv = static_cast<IDropSource*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG CSimpleDropSource::Release() {
  // The count is copied first, since the member no longer exists after the delete.
  const int refs = --m_refs;
  if (refs == 0) delete this;
  return static_cast<ULONG>(refs);
}

HRESULT CSimpleDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
  // Tested first, so Esc cancels even if the button is released at the same moment.
  if (escapePressed) return DRAGDROP_S_CANCEL;
  return (keyState & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
}
