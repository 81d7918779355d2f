// Per-contact creation of pen, highlighter, creative-pen, connector and shape objects, and their
// commit with one undo step.
#include "page/layers/annotation_creation_layer.h"

#include <algorithm>
#include <cmath>

#include "Source/Main Executable/interfaces/platform_services.h"
#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "core/stats/stat_collector.h"
#include "document/undo_kinds.h"
#include "page/layers/whiteboard_page_utilities.h"
#include "page/selection/selected_annotations.h"
#include "page/tools/tool_manager_interface.h"

namespace {

constexpr int kUsageCreation = 7;
constexpr int kHiddenCursor = 17;
// Objects no larger than this either way are a click, not a stroke.
constexpr float kSmallestKept = 2.0f;

// Ink differs from other objects twice: IsKept keeps it at any size, so a dot survives, and
// CommitAnnotation adds it as a stroke instead of recording a page state.
bool IsInk(LONG kind) { return kind == ANNKIND_PEN || kind == ANNKIND_HIGHLIGHTER || kind == ANNKIND_FANCY_PEN; }

// The undo step a finished object is recorded as.
int UndoKindOf(LONG kind) {
  // CommitAnnotation returns for ink before it uses the undo kind, so of the UNDO_WRITING cases
  // only the metafile's reaches RecordPageState.
  switch (kind) {
    case ANNKIND_PEN:
    case ANNKIND_METAFILE:
    case ANNKIND_HIGHLIGHTER:
    case ANNKIND_FANCY_PEN: return UNDO_WRITING;
    case ANNKIND_SHAPE: return UNDO_SHAPE;
    case ANNKIND_LINE: return UNDO_LINE;
    default: return 0;
  }
}

LONG OpacityOf(IAnnotation4Base* annotation) {
  // Starts at 255, so an object that leaves the property untouched counts as opaque.
  CLongProp opacity(ANNPROP_OPACITY, 255);
  annotation->GetProperty(opacity);
  return opacity.Value();
}

// The page units an object drew into, with its line's reach.
RECT RepaintOf(IAnnotation4Base* annotation) {
  float left = 0, top = 0, right = 0, bottom = 0;
  annotation->GetRect(&left, &top, &right, &bottom);
  constexpr float kReach = 20;
  // An object drawn leftwards or upwards may have its edges swapped, hence min and max; rounding
  // goes outwards so no partly covered unit is missed. Edges 100.4 and 40 give 20 on the left and
  // 121 on the right.
  return RECT{static_cast<LONG>(std::floor(std::min(left, right) - kReach)),
              static_cast<LONG>(std::floor(std::min(top, bottom) - kReach)),
              static_cast<LONG>(std::ceil(std::max(left, right) + kReach)),
              static_cast<LONG>(std::ceil(std::max(top, bottom) + kReach))};
}

// One side above the limit is enough: a 2 by 30 line is kept, a 2 by 2 shape is dropped.
bool IsKept(IAnnotation4Base* annotation, LONG kind) {
  float left = 0, top = 0, right = 0, bottom = 0;
  annotation->GetRect(&left, &top, &right, &bottom);
  return std::fabs(left - right) > kSmallestKept || std::fabs(top - bottom) > kSmallestKept || IsInk(kind);
}

}  // namespace

CAnnotationCreationLayer::CAnnotationCreationLayer(const CLayerHosts& hosts, CPageLayer* next)
    : CPageLayer(next), m_page(hosts.page), m_tools(hosts.tools) {}

// Unfinished objects are let go without a commit, before the base destructor runs.
CAnnotationCreationLayer::~CAnnotationCreationLayer() { m_creating.clear(); }

// The pointer is borrowed from the entry in m_creating, so it must not be kept past the contact's
// release or cancellation.
IAnnotation4Base* CAnnotationCreationLayer::GetContactAnnotation(USHORT contact) const {
  const auto found = m_creating.find(contact);
  return found == m_creating.end() ? nullptr : found->second.Get();
}

LONG CAnnotationCreationLayer::ZoomPercent() const {
  // Rounds to the nearest percent: 1.256 gives 126, where a plain cast would give 125.
  return static_cast<LONG>(std::lround(m_page->GetZoom() * 100.0f));
}

void CAnnotationCreationLayer::EndInkGroup() {
  if (INotePageController* controller = m_page->GetPageController()) controller->EndInkGroup();
}

bool CAnnotationCreationLayer::CanDragOut(LONG x, LONG y) {
  // Contact 0 is the mouse. With any tool but selection a drag out is refused here, without asking
  // the layers below.
  if (m_tools->GetToolKind(0) != TOOLKIND_SELECTION) return false;
  return CPageLayer::CanDragOut(x, y);
}

void CAnnotationCreationLayer::Paint(ZDGraphicsContext* context, const RECT& clip) {
  // The layers below paint first, so unfinished objects lie on top. They have to be drawn here
  // because the controller learns of them only at the commit.
  CPageLayer::Paint(context, clip);
  const float zoom = m_page->GetZoom();
  for (const auto& [contact, annotation] : m_creating) annotation->Draw(context, 0, 0, 10000, 10000, false, zoom);
}

HRESULT CAnnotationCreationLayer::OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y,
                                                LONG* capture) {
  // Only the low byte of the contact chooses the tool, while the full 16 bits key m_creating:
  // contact 0x0102 uses the tool of 2 but keeps its own entry.
  const LONG tool = m_tools->GetToolKind(contact & 0xFF);
  if (tool == TOOLKIND_SELECTION || tool == TOOLKIND_TEXT || tool == TOOLKIND_ERASER) {
    return CPageLayer::OnPointerDown(contact, context, flags, x, y, capture);
  }
  // Other tool kinds end here: the press is reported as handled, and the layers below never see
  // it.
  if (tool < 1 || tool > 8) return S_OK;
  if (ISelectedAnnotations* selection = m_page->GetSelection()) selection->Clear();
  IAnnotation4Base* made = nullptr;
  m_tools->CreateAnnotation(&made, contact, m_page->GetTempFileManager());
  // Without an object no entry is made, so this contact's later moves and release pass to the
  // layers below.
  if (!made) return S_OK;
  CComPtr<IAnnotation4Base> annotation = TakeReference(made);
  GetStatCollector()->Log(kUsageCreation, "sii", "start", static_cast<int>(tool), static_cast<int>(contact));
  if (capture) *capture = 1;
  // Moves and the release find the object by this entry. A second press of the same contact
  // without a release replaces the object, and the earlier one is not committed.
  m_creating[contact] = annotation;
  annotation->BeginCreate(context, static_cast<float>(x), static_cast<float>(y), static_cast<LONG>(flags),
                          ZoomPercent());
  return S_OK;
}

HRESULT CAnnotationCreationLayer::OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x,
                                                LONG y) {
  IAnnotation4Base* annotation = GetContactAnnotation(contact);
  if (!annotation) return CPageLayer::OnPointerMove(contact, context, flags, x, y);
  RECT repaint{};
  annotation->ContinueCreate(context, static_cast<float>(x), static_cast<float>(y), static_cast<LONG>(flags),
                             ZoomPercent(), &repaint);
  // An empty rectangle means the object has nothing to repaint for this move.
  if (repaint.right > repaint.left && repaint.bottom > repaint.top) m_page->AddDirtyRect(repaint);
  return S_OK;
}

HRESULT CAnnotationCreationLayer::OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  const auto found = m_creating.find(contact);
  if (found == m_creating.end()) return CPageLayer::OnPointerUp(contact, context, flags, x, y);
  // The entry goes first, so nothing the commit calls can find a half-finished stroke.
  CComPtr<IAnnotation4Base> annotation = std::move(found->second);
  m_creating.erase(found);
  const LONG kind = annotation->GetKind();
  // Translucent ink and shapes do not draw their last segment live.
  const bool live = (kind == ANNKIND_PEN || kind == ANNKIND_FANCY_PEN) && OpacityOf(annotation) == 255;
  // A null context stands for no live drawing: a pen at opacity 128 gets null, and so does a
  // highlighter at any opacity.
  annotation->EndCreate(live ? context : nullptr, static_cast<float>(x), static_cast<float>(y), ZoomPercent());
  GetStatCollector()->Log(kUsageCreation, "sii", "finish", static_cast<int>(m_tools->GetToolKind(contact & 0xFF)),
                          static_cast<int>(contact));
  // Size is judged only after EndCreate, when the release point has been taken in.
  if (IsKept(annotation, kind)) {
    CommitAnnotation(UndoKindOf(kind), annotation);
  } else {
    // What was drawn of it while it was made goes again.
    m_page->AddDirtyRect(RepaintOf(annotation));
  }
  return S_OK;
}

void CAnnotationCreationLayer::OnContactCancelled(LONG contact) {
  // Contacts are unsigned 16-bit keys, so kEveryContact (-1) equals none of them and needs its own
  // test. Cancelled objects are dropped without a commit or an undo step.
  for (auto entry = m_creating.begin(); entry != m_creating.end();) {
    if (contact != kEveryContact && entry->first != contact) {
      ++entry;
      continue;
    }
    // What was drawn of it while it was made goes again.
    m_page->AddDirtyRect(RepaintOf(entry->second));
    // erase gives the next entry, so the loop must not advance again here.
    entry = m_creating.erase(entry);
  }
  // Passed on even when nothing was being made, since the layers below may hold state of their own
  // for the contact.
  CPageLayer::OnContactCancelled(contact);
}

void CAnnotationCreationLayer::CommitAnnotation(int undoKind, IAnnotation4Base* annotation) {
  INotePageController* controller = m_page->GetPageController();
  // Without a controller nothing is placed, and the object goes when the caller's reference does.
  if (!controller) return;
  CPageRedrawGuard batch(controller);
  // Registered first, because both ways of placing the object name it by this id.
  const LONG id = controller->RegisterAnnotation(annotation);
  if (IsInk(annotation->GetKind())) {
    // No page state is recorded here for ink; strokes go to the controller's ink group, which
    // EndInkGroup closes.
    controller->AddInkStroke(id);
    return;
  }
  // Recorded before the object is placed, so undoing takes it away.
  controller->RecordPageState(undoKind, false);
  controller->AddAnnotation(id, -1);
}

void CAnnotationCreationLayer::OnToolChanged(LONG toolKind, LONG contact) {
  // The layers below hear of the change before the ink group ends; the three handlers at the end
  // of the file end the group first.
  CPageLayer::OnToolChanged(toolKind, contact);
  EndInkGroup();
}

HRESULT CAnnotationCreationLayer::OnSetCursor(IPlatformServices* cursors, LONG x, LONG y) {
  const LONG contact = m_tools->GetCurrentContact();
  // Contact 0, the mouse, is left out, so the cursor disappears only while a board pointer is
  // making an object.
  if (contact > 0 && GetContactAnnotation(static_cast<USHORT>(contact))) {
    if (cursors) cursors->SetCursorType(kHiddenCursor);
    return S_OK;
  }
  return CPageLayer::OnSetCursor(cursors, x, y);
}

HRESULT CAnnotationCreationLayer::OnContextMenu(UINT flags, LONG x, LONG y) {
  // Ending the group before the menu opens keeps what is done from it apart from the strokes
  // written earlier.
  EndInkGroup();
  return CPageLayer::OnContextMenu(flags, x, y);
}

void CAnnotationCreationLayer::OnDragEnter(LONG dropKind, ZDImage* dragImage, BYTE copy, LONG x, LONG y) {
  EndInkGroup();
  CPageLayer::OnDragEnter(dropKind, dragImage, copy, x, y);
}

HRESULT CAnnotationCreationLayer::OnChar(LONG x, LONG y, UINT character) {
  EndInkGroup();
  return CPageLayer::OnChar(x, y, character);
}
