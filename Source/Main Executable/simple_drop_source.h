// CSimpleDropSource: the drop source of the side bar's own drags (a page out of the sorter, an
// attachment out of the list): Esc cancels, releasing the left button drops.
//
// Rules: reference counted without interlocking (UI thread only); 1 after construction, deleted
// at 0; the system's cursors are used.
#pragma once

#include "platform/ui/ole.h"

class CSimpleDropSource final : public IDropSource {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return static_cast<ULONG>(++m_refs); }
  ULONG Release() override;
  HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
  HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  ~CSimpleDropSource() = default;
  int m_refs = 1;
};
