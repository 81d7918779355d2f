// CDragAndDropLayer: the page's side of drag and drop. It shows a translucent preview of what is
// dragged over the page and keeps it under the pointer, moves this page's own dragged objects
// live with the pointer instead (unless the drag copies), says where dropped content lands, and
// runs the drag of selected objects off the page, removing them here when they went elsewhere.
//
// Rules: the preview image is owned from drag enter until it is replaced, the drop position is
// asked for or the drag leaves. The dragged ids and their objects (a reference each) are held
// from the start of an own drag until it ends; leaving the page puts live-moved objects back.
// An own drag records one "Move" step, holding the page as it was before the drag; it stays when
// the objects were dropped on this page, whatever the host answers. A drag that is cancelled or
// copies (its objects neither moved elsewhere nor dropped here) takes the last step back, so the
// undo history is as before (a copy is undone by the step left under it). Drops left of 0 or
// right of 800 are refused. UI thread only.
#pragma once

#include <memory>
#include <vector>

#include "page/layers/layer_hosts.h"
#include "page/layers/page_layer.h"
#include "platform/com/com_ptr.h"

struct IAnnotation4Base;
struct IDocumentUIState;
struct IWhiteboardPageUtilities;

class CDragAndDropLayer final : public CPageLayer {
 public:
  CDragAndDropLayer(const CLayerHosts& hosts, CPageLayer* next);
  ~CDragAndDropLayer() override;

  void Paint(ZDGraphicsContext* context, const RECT& clip) override;
  void OnDragEnter(LONG dropKind, ZDImage* dragImage, BYTE copy, LONG x, LONG y) override;
  POINT GetDropPosition(LONG x, LONG y) override;
  bool OnDropMove(LONG x, LONG y) override;
  void OnDragLeave() override;
  bool OnDragOver(LONG dropKind, BYTE copy, LONG x, LONG y) override;

  // Drags the objects of the ids off the page from the page point; the ids are emptied when
  // the objects went elsewhere.
  HRESULT DragObjectsOff(std::vector<LONG>* ids, LONG x, LONG y);
  void EndDragImage();
  // The dragged objects ended on another page: records it and removes them here.
  void FinishMoveOff();
  const std::vector<LONG>& GetDraggedIds() const { return m_draggedIds; }

  // What tests look at.
  bool MovedLive() const { return m_movedLive; }
  bool HasPreview() const { return m_preview != nullptr; }

 private:
  void MovePreview(LONG x, LONG y, bool copy);
  void MoveObjects(POINT from, POINT to);
  RECT PreviewRect() const;
  void Forget();

  IDocumentUIState* m_uiState;
  IWhiteboardPageUtilities* m_page;
  POINT m_start{};
  POINT m_live{};
  POINT m_hotSpot{};
  POINT m_previewPoint{};
  bool m_pageDrag = false;
  bool m_movedLive = false;
  bool m_droppedHere = false;
  std::vector<LONG> m_draggedIds;
  std::vector<CComPtr<IAnnotation4Base>> m_draggedObjects;
  std::unique_ptr<ZDImage> m_preview;
};
