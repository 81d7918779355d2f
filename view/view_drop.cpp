// Drag and drop of the view.
#include "view/view_drop.h"

#include "annotations/annotation.h"
#include "platform/win/window_constants.h"
#include "view/whiteboard_view.h"

namespace {

bool g_droppedInView = false;

}  // namespace

DWORD DropEffectFor(LONG dropKind, DWORD keyState, DWORD allowed, bool prefersCopy) {
  if (dropKind == 0 || dropKind == 1) return DROPEFFECT_NONE;
  // A source that offers only a link gets it; one that also offers copy or move is copied or moved.
  if (allowed == DROPEFFECT_LINK) return DROPEFFECT_LINK;
  if (keyState & MK_CONTROL) return DROPEFFECT_COPY;
  // A source that allows only a copy (the gallery's items) is copied: a move would be refused.
  if (prefersCopy || (allowed & (DROPEFFECT_COPY | DROPEFFECT_MOVE)) == DROPEFFECT_COPY) return DROPEFFECT_COPY;
  return DROPEFFECT_MOVE;
}

LONG DragOutKindFor(const std::vector<IAnnotation4Base*>& objects) {
  if (objects.size() != 1 || !objects.front()) return 7;
  switch (objects.front()->GetKind()) {
    case 6: return 4;
    case 8: return 5;
    case 11: return 6;
    default: return 7;
  }
}

bool WasDroppedInView() { return g_droppedInView; }
void SetDroppedInView(bool dropped) { g_droppedInView = dropped; }

HRESULT CViewDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
  if (escapePressed) return DRAGDROP_S_CANCEL;
  return (keyState & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
}

HRESULT CViewDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
  return m_view->OnDragEnter(data, keyState, point, effect);
}
HRESULT CViewDropTarget::DragOver(DWORD keyState, POINTL point, DWORD* effect) {
  return m_view->OnDragOver(keyState, point, effect);
}
HRESULT CViewDropTarget::DragLeave() { return m_view->OnDragLeave(); }
HRESULT CViewDropTarget::Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
  return m_view->OnDrop(data, keyState, point, effect);
}
