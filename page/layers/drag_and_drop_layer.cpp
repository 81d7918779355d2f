// Drag and drop on the page: the preview, live moves of own objects, drop positions and drags
// off the page.
#include "page/layers/drag_and_drop_layer.h"

#include <algorithm>

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "core/zd/zd_geometry.h"
#include "core/zd/zd_image.h"
#include "document/page_model.h"
#include "document/ui_state.h"
#include "page/layers/whiteboard_page_utilities.h"
#include "page/selection/selected_annotations.h"

namespace {

constexpr LONG kPageDropKind = 1;
constexpr int kUndoMove = 30;
constexpr int kPreviewOpacity = 128;
// The drag image of objects carries a 26-unit margin around them.
constexpr LONG kObjectImageMargin = 13;

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Union(const RECT& a, const RECT& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

RECT Grown(RECT r, LONG by) { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

}  // namespace

CDragAndDropLayer::CDragAndDropLayer(const CLayerHosts& hosts, CPageLayer* next)
    : CPageLayer(next), m_uiState(hosts.uiState), m_page(hosts.page) {}

CDragAndDropLayer::~CDragAndDropLayer() = default;

RECT CDragAndDropLayer::PreviewRect() const {
  if (!m_preview) return RECT{};
  const LONG left = m_previewPoint.x - m_hotSpot.x, top = m_previewPoint.y - m_hotSpot.y;
  return RECT{left, top, left + static_cast<LONG>(m_preview->GetWidth()),
              top + static_cast<LONG>(m_preview->GetHeight())};
}

void CDragAndDropLayer::Paint(ZDGraphicsContext* context, const RECT& clip) {
  CPageLayer::Paint(context, clip);
  if (!m_preview || m_movedLive) return;
  const RECT r = PreviewRect();
  DrawImageWithOpacity(context, m_preview.get(), kPreviewOpacity,
                       Gdiplus::RectF(static_cast<float>(r.left), static_cast<float>(r.top),
                                      static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top)));
}

void CDragAndDropLayer::MoveObjects(POINT from, POINT to) {
  const LONG dx = to.x - from.x, dy = to.y - from.y;
  INotePageModel* model = m_page->GetPageModel();
  if ((dx == 0 && dy == 0) || !model) return;
  INotePageController* controller = m_page->GetPageController();
  CPageRedrawGuard batch(controller);
  // The live move bypasses the controller: the page's indexes learn of it here.
  controller->NoteGeometryChanged();
  const float zoom = m_page->GetZoom();
  for (LONG id : m_draggedIds) {
    CComPtr<IAnnotation4Base> annotation = TakeReference(model->GetAnnotationById(id));
    if (!annotation) continue;
    RECT before{}, after{};
    annotation->GetBounds(&before, true, zoom);
    annotation->Offset(static_cast<float>(dx), static_cast<float>(dy));
    annotation->GetBounds(&after, true, zoom);
    m_page->AddDirtyRect(Union(before, after));
  }
}

void CDragAndDropLayer::MovePreview(LONG x, LONG y, bool copy) {
  const POINT to{x, y};
  if (!m_draggedIds.empty()) {
    if (!copy) {
      MoveObjects(m_live, to);
      m_live = to;
      m_movedLive = true;
      return;
    }
    // A copy leaves the objects where they were and shows the preview instead.
    if (m_movedLive) {
      MoveObjects(m_live, m_start);
      m_live = m_start;
      m_movedLive = false;
    }
  }
  m_hotSpot = (!m_preview || m_pageDrag)
                  ? POINT{0, 0}
                  : POINT{static_cast<LONG>(m_preview->GetWidth() / 2), static_cast<LONG>(m_preview->GetHeight() / 2)};
  if (m_pageDrag) {
    m_previewPoint = POINT{0, 0};
    return;
  }
  if (to.x == m_previewPoint.x && to.y == m_previewPoint.y) return;
  const RECT before = PreviewRect();
  m_previewPoint = to;
  const RECT covered = Union(before, PreviewRect());
  if (!IsEmpty(covered)) m_page->AddDirtyRect(Grown(covered, 2));
}

void CDragAndDropLayer::OnDragEnter(LONG dropKind, ZDImage* dragImage, BYTE copy, LONG x, LONG y) {
  CPageLayer::OnDragEnter(dropKind, dragImage, copy, x, y);
  CPageRedrawGuard batch(m_page->GetPageController());
  m_preview.reset(dragImage);
  m_pageDrag = dropKind == kPageDropKind;
  MovePreview(x, y, copy != 0);
  if (m_pageDrag) m_page->AddDirtyRect(WholePageRect(m_page));
}

bool CDragAndDropLayer::OnDragOver(LONG dropKind, BYTE copy, LONG x, LONG y) {
  CPageLayer::OnDragOver(dropKind, copy, x, y);
  CPageRedrawGuard batch(m_page->GetPageController());
  if (x < 0 || x > kPageWidth) return false;
  if (dropKind == kPageDropKind) {
    MovePreview(0, 0, copy != 0);
  } else {
    MovePreview(x, y, copy != 0);
  }
  return true;
}

void CDragAndDropLayer::OnDragLeave() {
  CPageLayer::OnDragLeave();
  CPageRedrawGuard batch(m_page->GetPageController());
  if (!m_draggedIds.empty()) {
    MoveObjects(m_live, m_start);
    m_live = m_start;
    m_movedLive = false;
  }
  EndDragImage();
}

void CDragAndDropLayer::EndDragImage() {
  m_preview.reset();
  // The preview may have covered any part of the page, down to its bottom.
  m_page->AddDirtyRect(WholePageRect(m_page));
}

POINT CDragAndDropLayer::GetDropPosition(LONG x, LONG y) {
  if (m_preview && m_preview->GetWidth() > static_cast<UINT>(kPageWidth)) {
    // Wide content is shown scaled to the page width.
    const UINT height = m_preview->GetHeight() * static_cast<UINT>(kPageWidth) / m_preview->GetWidth();
    m_hotSpot = POINT{kPageWidth / 2, static_cast<LONG>(height / 2)};
  }
  POINT position{x - m_hotSpot.x, y - m_hotSpot.y};
  {
    CPageRedrawGuard batch(m_page->GetPageController());
    EndDragImage();
  }
  if (!m_draggedIds.empty()) {
    position.x -= kObjectImageMargin;
    position.y -= kObjectImageMargin;
  }
  return position;
}

bool CDragAndDropLayer::OnDropMove(LONG x, LONG y) {
  // Only a drop of dragged objects is a move; the drag itself recorded the page before it.
  if (m_draggedIds.empty()) return false;
  m_droppedHere = true;
  INotePageController* controller = m_page->GetPageController();
  if (controller->SnapAnnotations(x, y, m_draggedIds)) {
    RECT visible{};
    m_uiState->GetVisibleRect(&visible);
    INotePageModel* model = m_page->GetPageModel();
    const LONG height = model ? model->GetPageHeight() : visible.bottom;
    if (visible.bottom < height) {
      const LONG down = height - visible.bottom;
      m_uiState->SetVisibleRect(RECT{visible.left, visible.top + down, visible.right, visible.bottom + down});
    }
  }
  m_draggedIds.clear();
  return true;
}

HRESULT CDragAndDropLayer::DragObjectsOff(std::vector<LONG>* ids, LONG x, LONG y) {
  INotePageController* controller = m_page->GetPageController();
  INotePageModel* model = m_page->GetPageModel();
  if (!controller || !model || !ids) return E_UNEXPECTED;
  controller->RecordPageState(kUndoMove, true);
  controller->HoldChanges();
  m_start = m_live = POINT{x, y};
  m_droppedHere = false;
  m_movedLive = false;
  for (auto id = ids->rbegin(); id != ids->rend(); ++id) {
    m_draggedIds.push_back(*id);
    if (CComPtr<IAnnotation4Base> annotation = TakeReference(model->GetAnnotationById(*id)))
      m_draggedObjects.push_back(std::move(annotation));
  }
  CAnnotationArray objects(m_draggedObjects.begin(), m_draggedObjects.end());
  const RECT bounds = GetAnnotationsBounds(objects, m_page->GetZoom());
  m_hotSpot = POINT{x - bounds.left, y - bounds.top};
  const bool moved = m_page->StartDragOut(objects);
  if (m_droppedHere) {
    // Dropped on this page (the host counts that as moved too): the objects stand where they were
    // dragged, and the step recorded before the drag is the move's.
  } else if (moved && !m_draggedIds.empty()) {
    controller->RecordDragOffPage();
    for (const CComPtr<IAnnotation4Base>& annotation : m_draggedObjects) {
      if (!IsInfiniteCloner(annotation)) controller->RemoveAnnotation(GetAnnotationId(annotation));
    }
    if (ISelectedAnnotations* selection = m_page->GetSelection()) selection->Clear();
    ids->clear();
  } else {
    // Cancelled, or copied: nothing of this page moved, and the last step goes: the move's, or the
    // step of a copy dropped on this page, whose page state before it the move's step holds too
    // (so undo still takes the copy back).
    controller->DropLastUndo();
  }
  Forget();
  controller->ReleaseChanges();
  return S_OK;
}

void CDragAndDropLayer::FinishMoveOff() {
  INotePageController* controller = m_page->GetPageController();
  controller->RecordDragOffPage();
  if (ISelectedAnnotations* selection = m_page->GetSelection()) selection->Clear();
  for (LONG id : m_draggedIds) controller->RemoveAnnotation(id);
  m_draggedIds.clear();
}

void CDragAndDropLayer::Forget() {
  m_draggedObjects.clear();
  m_draggedIds.clear();
  m_movedLive = false;
}
