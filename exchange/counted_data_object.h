// CCountedDataObject: IUnknown by hand for the program's data objects, with a plain reference
// count (UI thread only) that also lets the clipboard holder go when it is the last one left.
#pragma once

#include "exchange/clipboard_holder.h"
#include "platform/com/data_object.h"

class CCountedDataObject : public IDataObject {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IUnknown::kIID && riid != IDataObject::kIID) return E_NOINTERFACE;
    *ppv = static_cast<IDataObject*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    const ULONG refs = --m_refs;
    if (refs == 0) {
      delete this;
      return 0;
    }
    // Only the holder's reference is left once the clipboard has let the object go.
    return ReleaseClipboardHolderIfLast(this, refs) ? 0 : refs;
  }
  ULONG RefCount() const { return m_refs; }

 protected:
  CCountedDataObject() = default;
  virtual ~CCountedDataObject() = default;
  CCountedDataObject(const CCountedDataObject&) = delete;
  CCountedDataObject& operator=(const CCountedDataObject&) = delete;

 private:
  ULONG m_refs = 1;
};
