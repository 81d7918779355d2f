// Dragging objects out of the view and dropping onto it: the drop effect rule, the drag-out kind
// of what leaves the page, the drop source of a drag out, and the drop target that hands the
// window's OLE drag events to the view.
//
// Rules: the effect is decided from the drop kind, the key state and what the source allows;
// the page's copy preference is read once per drag (at its enter) and kept. The process-wide
// dropped-here flag tells a drag out whether a view of this program took the drop. UI thread only.
#pragma once

#include <vector>

#include "platform/com/unknown.h"
#include "platform/ui/ole.h"

class CWhiteboardView;
struct IAnnotation4Base;

// Drop kinds: 0 none, 1 page, 2 rich text, 3 ink only, 4 picture, 5 Flash object, 6 Flash video,
// 7 other objects.
DWORD DropEffectFor(LONG dropKind, DWORD keyState, DWORD allowed, bool prefersCopy);
// 4 a lone picture, 5 a lone Flash object, 6 a lone Flash video, else 7.
LONG DragOutKindFor(const std::vector<IAnnotation4Base*>& objects);

bool WasDroppedInView();
void SetDroppedInView(bool dropped);

// Drops when the left button is let go, cancels on Escape.
class CViewDropSource final : public CUnknownImpl<IDropSource> {
 public:
  HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
  HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// The view's registered target: each event goes to the view's handler of the same name.
class CViewDropTarget final : public CUnknownImpl<IDropTarget> {
 public:
  explicit CViewDropTarget(CWhiteboardView* view) : m_view(view) {}
  HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
  HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
  HRESULT DragLeave() override;
  HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

 private:
  CWhiteboardView* m_view;
};
