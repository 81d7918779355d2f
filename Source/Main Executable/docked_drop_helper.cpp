/*
 * Brings up a side bar pane while something is dragged over its tab. DragEnter notes the time and
 * each DragOver measures from it, so the delay counts from entering the bar and not from reaching
 * a tab. Once it has passed, moving to another tab switches at once.
 */
#include "Source/Main Executable/docked_drop_helper.h"

#include "platform/ui/winuser.h"
#include "platform/win/clock.h"

CDockedDropHelper::CDockedDropHelper(IDockedTabs* tabs, std::function<DWORD()> clock)
    : m_tabs(tabs), m_clock(clock ? std::move(clock) : std::function<DWORD()>([] { return GetTickCount(); })) {}

HRESULT CDockedDropHelper::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IUnknown::kIID || riid == IDropTarget::kIID) {
    *ppv = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG CDockedDropHelper::Release() {
  // The count is kept in a local because the member is gone after the delete.
  const int refs = --m_refs;
  if (refs == 0) delete this;
  return static_cast<ULONG>(refs);
}

HRESULT CDockedDropHelper::DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) {
  m_enterTick = m_clock();
  if (effect) *effect = DROPEFFECT_NONE;
  return S_OK;
}

// Exactly 500 ms is not yet enough. Entering at tick 0xFFFFFF00 and moving at 0x00000100 gives a
// difference of 512, so the tab switches although the count has wrapped.
HRESULT CDockedDropHelper::DragOver(DWORD, POINTL point, DWORD* effect) {
  if (effect) *effect = DROPEFFECT_NONE;
  // Unsigned difference: right across the wrap of the tick count.
  if (!m_tabs || m_clock() - m_enterTick <= kHoverDelay) return S_OK;
  POINT client{point.x, point.y};
  // OLE reports the pointer in screen coordinates, while TabAt expects those of the bar.
  ScreenToClient(m_tabs->GetBarWindow(), &client);
  // This runs again on each further move over the same tab, so the Show methods must be cheap when
  // that pane is already up.
  switch (m_tabs->TabAt(client)) {
    case IDockedTabs::kPageSorterTab: m_tabs->ShowPageSorter(); break;
    case IDockedTabs::kAttachmentsTab: m_tabs->ShowAttachments(); break;
    case IDockedTabs::kGalleryTab: m_tabs->ShowGallery(); break;
    default: break;
  }
  return S_OK;
}

HRESULT CDockedDropHelper::Drop(IDataObject*, DWORD, POINTL, DWORD* effect) {
  if (effect) *effect = DROPEFFECT_NONE;
  return E_NOTIMPL;
}
