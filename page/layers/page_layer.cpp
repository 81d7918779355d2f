// The forwarding defaults of the page layers: the same call on the next layer, or the end of the
// chain's answer.
#include "page/layers/page_layer.h"

// A call travels down the chain one layer at a time: the base version calls the same operation on
// m_next, virtual dispatch enters that layer's override, and the override either answers or calls
// its own base version to go further, with changed arguments if it wishes. Where m_next is null,
// the fallback value goes back up through the same calls. Destruction follows the same path, so a
// layer must not be deleted on its own or placed in two chains.
CPageLayer::~CPageLayer() {
  // Deleting null does nothing, which ends the recursion at the last layer. The derived part of
  // this layer is already destroyed by now, so the layers below must not call back into it from
  // their destructors.
  delete m_next;
  m_next = nullptr;
}

bool CPageLayer::CanDragOut(LONG x, LONG y) { return m_next ? m_next->CanDragOut(x, y) : false; }

HRESULT CPageLayer::BeginDragOut(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  // E_NOTIMPL is a failure code, which keeps an unanswered call apart from the S_OK a layer gives
  // when it deliberately swallows an event.
  return m_next ? m_next->BeginDragOut(contact, context, flags, x, y) : E_NOTIMPL;
}

void CPageLayer::Paint(ZDGraphicsContext* context, const RECT& clip) {
  // An override chooses its place in the painting by when it calls this: the lens layer calls it
  // first and then draws its margins on top.
  if (m_next) m_next->Paint(context, clip);
}

HRESULT CPageLayer::OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y,
                                  LONG* capture) {
  // At the end of the chain *capture is not written, so it keeps the 0 the caller put there.
  return m_next ? m_next->OnPointerDown(contact, context, flags, x, y, capture) : E_NOTIMPL;
}

HRESULT CPageLayer::OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  return m_next ? m_next->OnPointerUp(contact, context, flags, x, y) : E_NOTIMPL;
}

void CPageLayer::OnToolChanged(LONG toolKind, LONG contact) {
  // With no return value a layer cannot report that it took the change; the layers below hear of
  // it only if each override above calls this version.
  if (m_next) m_next->OnToolChanged(toolKind, contact);
}

void CPageLayer::OnContactCancelled(LONG contact) {
  // An override that left out this call would leave the layers below holding state for a contact
  // that has ended.
  if (m_next) m_next->OnContactCancelled(contact);
}

HRESULT CPageLayer::OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  return m_next ? m_next->OnPointerMove(contact, context, flags, x, y) : E_NOTIMPL;
}

// The answer at the end of the chain makes the view treat an unclaimed double click as a press.
HRESULT CPageLayer::OnDoubleClick(LONG x, LONG y) { return m_next ? m_next->OnDoubleClick(x, y) : E_NOTIMPL; }

HRESULT CPageLayer::OnSetCursor(IPlatformServices* cursors, LONG x, LONG y) {
  return m_next ? m_next->OnSetCursor(cursors, x, y) : E_NOTIMPL;
}

HRESULT CPageLayer::OnContextMenu(UINT flags, LONG x, LONG y) {
  return m_next ? m_next->OnContextMenu(flags, x, y) : E_NOTIMPL;
}

void CPageLayer::OnDragEnter(LONG dropKind, ZDImage* dragImage, BYTE copy, LONG x, LONG y) {
  if (m_next) m_next->OnDragEnter(dropKind, dragImage, copy, x, y);
}

HRESULT CPageLayer::OnDrop(LONG dropKind, LONG x, LONG y, const std::vector<CFilePath>& files) {
  return m_next ? m_next->OnDrop(dropKind, x, y, files) : E_NOTIMPL;
}

bool CPageLayer::CanAcceptDrop(LONG dropKind, LONG x, LONG y) {
  return m_next ? m_next->CanAcceptDrop(dropKind, x, y) : false;
}

// The fallback is also a real page point, the top left corner, so the value alone does not show
// whether a layer answered.
POINT CPageLayer::GetDropPosition(LONG x, LONG y) { return m_next ? m_next->GetDropPosition(x, y) : POINT{0, 0}; }

bool CPageLayer::OnDropMove(LONG x, LONG y) { return m_next ? m_next->OnDropMove(x, y) : false; }

void CPageLayer::OnDragLeave() {
  // This call carries no point, so it needs no conversion at the head of the chain.
  if (m_next) m_next->OnDragLeave();
}

bool CPageLayer::OnDragOver(LONG dropKind, BYTE copy, LONG x, LONG y) {
  return m_next ? m_next->OnDragOver(dropKind, copy, x, y) : false;
}

// The fallback reads the same as an empty selection.
int CPageLayer::GetSelectionCount() { return m_next ? m_next->GetSelectionCount() : 0; }

bool CPageLayer::SelectionHasLockFlags(LONG mask, BYTE exact) {
  return m_next ? m_next->SelectionHasLockFlags(mask, exact) : false;
}

bool CPageLayer::SelectionIsInfiniteCloner() { return m_next ? m_next->SelectionIsInfiniteCloner() : false; }

bool CPageLayer::TakeFlashDragFlag() { return m_next ? m_next->TakeFlashDragFlag() : false; }

HRESULT CPageLayer::GetSelectionProperty(CAnnProp& value) {
  // At the end of the chain the value is left untouched, so the caller must check the result
  // before reading it.
  return m_next ? m_next->GetSelectionProperty(value) : E_NOTIMPL;
}

HRESULT CPageLayer::SetSelectionProperty(const CAnnProp& value) {
  return m_next ? m_next->SetSelectionProperty(value) : E_NOTIMPL;
}

void CPageLayer::SelectByIdList(const std::vector<LONG>& ids) {
  if (m_next) m_next->SelectByIdList(ids);
}

HRESULT CPageLayer::SetSelectionProperties(const std::vector<const CAnnProp*>& values) {
  return m_next ? m_next->SetSelectionProperties(values) : E_NOTIMPL;
}

HRESULT CPageLayer::SetLink(const QString& target, LONG linkArea, LONG options) {
  return m_next ? m_next->SetLink(target, linkArea, options) : E_NOTIMPL;
}

HRESULT CPageLayer::DeleteSelection() { return m_next ? m_next->DeleteSelection() : E_NOTIMPL; }

HRESULT CPageLayer::SelectAll() { return m_next ? m_next->SelectAll() : E_NOTIMPL; }

HRESULT CPageLayer::SelectAllLocked() { return m_next ? m_next->SelectAllLocked() : E_NOTIMPL; }

HRESULT CPageLayer::OnKeyDown(UINT key, UINT repeatAndFlags) {
  // A layer that only watches a key must still return this result: S_OK would tell the page and
  // the view that the key was taken and suppress their defaults.
  return m_next ? m_next->OnKeyDown(key, repeatAndFlags) : E_NOTIMPL;
}

HRESULT CPageLayer::OnKeyUp(UINT key, UINT repeatAndFlags) {
  return m_next ? m_next->OnKeyUp(key, repeatAndFlags) : E_NOTIMPL;
}

HRESULT CPageLayer::OnAppActivate(BYTE active) { return m_next ? m_next->OnAppActivate(active) : E_NOTIMPL; }

HRESULT CPageLayer::OnChar(LONG x, LONG y, UINT character) {
  return m_next ? m_next->OnChar(x, y, character) : E_NOTIMPL;
}

// False sends the request on to the document's undo, so a layer answers true only when its own
// history did the work.
bool CPageLayer::Undo() { return m_next ? m_next->Undo() : false; }

bool CPageLayer::Redo() { return m_next ? m_next->Redo() : false; }

// False speaks only for the histories the layers keep; the document may still have something to
// undo.
bool CPageLayer::CanUndo() { return m_next ? m_next->CanUndo() : false; }

bool CPageLayer::CanRedo() { return m_next ? m_next->CanRedo() : false; }
