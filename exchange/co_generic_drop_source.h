// CoGenericDropSource: the drop source of every drag the program starts.
//
// Rules: Escape cancels, releasing the left button drops, and the system's cursors show the
// effect. The count is a plain integer (UI thread only).
#pragma once

#include "platform/ui/ole.h"

class CoGenericDropSource final : public IDropSource {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override;
  HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
  HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  ~CoGenericDropSource() = default;
  ULONG m_refs = 1;
};

// A new drop source (the caller's reference); E_OUTOFMEMORY with null when it cannot be made.
HRESULT CreateGenericDropSource(IDropSource** source);
