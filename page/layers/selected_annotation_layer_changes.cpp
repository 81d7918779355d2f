// The selection layer's changes of the page beyond the set itself: properties with their undo,
// the link of the selection (or a new link text when nothing is selected), flipping, grouping
// and ungrouping, and the stacking order with its enablers. Every change records its undo step
// first and repaints once, when its batches close.
#include <memory>

#include "annotations/annotation.h"
#include "annotations/annotation_collection.h"
#include "annotations/annotation_factory.h"
#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "annotations/media/inserted_files.h"
#include "document/page_model.h"
#include "page/layers/selected_annotation_layer.h"
#include "page/layers/whiteboard_page_utilities.h"

namespace {

// Kinds handed to RecordPageState with the undo step for a reordering, an ungrouping, a grouping
// and an inserted link text; property changes and flips use recording calls of their own.
constexpr int kUndoOrderChange = 23, kUndoUngroup = 25, kUndoGroup = 26, kUndoInsertLink = 41;
constexpr LONG kLockBody = 16;

// A null annotation gives false, so the result of a failed Lookup can be passed straight in. The
// read must return exactly S_OK; another success code counts as not groupable.
bool IsGroupable(IAnnotation4Base* annotation) {
  CBoolProp groupable(ANNPROP_FLAG_22);
  return annotation && annotation->GetProperty(groupable) == S_OK && groupable.Value();
}

// The caption of a new link text for each link kind: a navigation text's code, or how the target
// itself gives it.
enum class CaptionFrom { Nothing, FilePath, Navigation, PageTitle };
struct LinkCaption {
  CaptionFrom from;
  int navigationCode;
};
// The row number is the kind written by ClassifyLinkTarget, so rows must stay in kind order. Kind
// and navigation code differ: kind 4 asks for text 1 and kind 5 for text 0.
constexpr LinkCaption kLinkCaptions[] = {
    {CaptionFrom::Nothing, 0},     // 0 web or mail address
    {CaptionFrom::FilePath, 0},    // 1 "file://" and a path
    {CaptionFrom::Navigation, 2},  // 2 first page
    {CaptionFrom::Navigation, 3},  // 3 last page
    {CaptionFrom::Navigation, 1},  // 4 previous page
    {CaptionFrom::Navigation, 0},  // 5 next page
    {CaptionFrom::PageTitle, 0},   // 6 "page://" and a page name
};

}  // namespace

// --- properties and links ---

void CSelectedAnnotationLayer::FollowReplacement(LONG oldId, LONG newId) {
  // -1 means the controller kept the object under its old id, so the selection already names the
  // right one.
  if (newId == -1) return;
  if (CComPtr<IAnnotation4Base> old = Lookup(oldId)) Remove(old);
  Add(Lookup(newId));
}

// Undo covers all selected objects in one step. The result is S_OK whatever the single objects
// answer.
HRESULT CSelectedAnnotationLayer::SetSelectionProperty(const CAnnProp& value) {
  std::vector<LONG> ids;
  // The loop runs over a copy, because FollowReplacement may remove and add ids in the selection
  // while it runs.
  GetSelectedIds(&ids);
  INotePageController* controller = m_page->GetPageController();
  controller->RecordSingleItemProperty(ids, value);
  CPageRedrawGuard redraw(controller);
  CInvalidateBatchGuard batch(m_page);
  for (LONG id : ids) {
    // Reset for each object; otherwise one that is not replaced would inherit the new id of the
    // object before it.
    LONG newId = -1;
    controller->SetAnnotationProperty(id, value, &newId);
    FollowReplacement(id, newId);
  }
  return S_OK;
}

// Works like SetSelectionProperty but puts several values into one undo step. The vector holds
// plain pointers, often to the caller's locals, so they are good for this call and must not be
// kept.
HRESULT CSelectedAnnotationLayer::SetSelectionProperties(const std::vector<const CAnnProp*>& values) {
  std::vector<LONG> ids;
  GetSelectedIds(&ids);
  INotePageController* controller = m_page->GetPageController();
  controller->RecordItemProperty(ids, values);
  CPageRedrawGuard redraw(controller);
  CInvalidateBatchGuard batch(m_page);
  for (LONG id : ids) {
    LONG newId = -1;
    controller->SetAnnotationProperties(id, values, &newId);
    FollowReplacement(id, newId);
  }
  return S_OK;
}

void CSelectedAnnotationLayer::SetSelectionLineWidth(LONG width) {
  SetSelectionProperty(CLongProp(ANNPROP_LINE_WIDTH, width));
}

void CSelectedAnnotationLayer::SetSelectionDashStyle(LONG style) {
  SetSelectionProperty(CDashStyleProp(ANNPROP_DASH_STYLE, style));
}

// The page's link call carries no caption: a new link text always takes the one its kind gives.
HRESULT CSelectedAnnotationLayer::SetLink(const QString& target, LONG linkArea, LONG) {
  // With a selection, an empty target is written too and leaves the objects with an empty link;
  // the early return for it applies when nothing is selected.
  if (GetSelectionCount() != 0) {
    const CStringProp link(ANNPROP_LINK, target);
    const CLongProp area(ANNPROP_LINK_AREA, linkArea);
    SetSelectionProperties({&link, &area});
    return S_OK;
  }
  if (target.isEmpty()) return S_OK;
  return AddLinkText(target, linkArea);
}

// Builds the text object completely before touching the page. A target that is no link, a missing
// page model and a failed creation all end in S_OK with nothing inserted and no undo step.
HRESULT CSelectedAnnotationLayer::AddLinkText(const QString& target, LONG linkArea) {
  BYTE kind = 0;
  // A true result means the target is no link. The range check protects the table index: the seven
  // rows accept kinds 0 to 6.
  if (ClassifyLinkTarget(target, &kind) || kind >= std::size(kLinkCaptions)) return S_OK;  // not a link
  QString caption;
  const LinkCaption& rule = kLinkCaptions[kind];
  switch (rule.from) {
    case CaptionFrom::Nothing: break;
    case CaptionFrom::FilePath: caption = target.mid(7); break;
    case CaptionFrom::Navigation: m_page->GetPageNavigationText(rule.navigationCode, &caption); break;
    case CaptionFrom::PageTitle: {
      INotePageModel* model = m_page->GetPageModel();
      if (!model) return S_OK;
      caption = model->GetPageTitle();
      break;
    }
  }
  IAnnotation4Base* made = nullptr;
  if (FAILED(CreateLinkTextAnnotation(target, caption, m_page->GetTempFileManager(), &made)) || !made) return S_OK;
  // The factory hands over its reference through a raw pointer; TakeReference puts it in a smart
  // pointer so it is released on return.
  CComPtr<IAnnotation4Base> text = TakeReference(made);
  INotePageController* controller = m_page->GetPageController();
  controller->RecordPageState(kUndoInsertLink, false);
  // Set before the object joins the page, so the link area belongs to the insertion and needs no
  // undo record of its own.
  text->SetProperty(CLongProp(ANNPROP_LINK_AREA, linkArea));
  controller->AddAnnotation(controller->RegisterAnnotation(text), -1);
  return S_OK;
}

// Toggles the given mirror property, so a second call turns the objects back. No replacement ids
// come back here, so the selection stays as it is, and the controller's result is passed on.
HRESULT CSelectedAnnotationLayer::Flip(LONG propertyId) {
  INotePageController* controller = m_page->GetPageController();
  CPageRedrawGuard redraw(controller);
  CInvalidateBatchGuard batch(m_page);
  std::vector<LONG> ids;
  GetSelectedIds(&ids);
  controller->RecordMirror(ids, propertyId);
  return controller->ToggleBoolProperty(ids, propertyId);
}

// --- grouping ---

bool CSelectedAnnotationLayer::CanGroup() {
  // Counts objects that are groupable and free of the body lock, and stops at the second. With
  // three selected and one locked, the other two are enough.
  int groupable = 0;
  for (auto id = m_ids.Ids().rbegin(); id != m_ids.Ids().rend(); ++id) {
    CComPtr<IAnnotation4Base> annotation = Lookup(*id);
    if (IsGroupable(annotation) && !::HasLockFlags(annotation, kLockBody) && ++groupable == 2) return true;
  }
  return false;
}

HRESULT CSelectedAnnotationLayer::Group() {
  // Checked before the undo step, so a refused group leaves no empty step behind.
  if (m_ids.Count() < 2) return E_INVALIDARG;
  INotePageController* controller = m_page->GetPageController();
  CPageRedrawGuard redraw(controller);
  controller->RecordPageState(kUndoGroup, false);
  CInvalidateBatchGuard batch(m_page);
  CComPtr<IAnnotation4List> group;
  // Attach takes over the reference that comes with the new group; an assignment would add a
  // second one and leak the group.
  group.Attach(CreateEmptyGroup(m_page->GetTempFileManager()));
  if (!group) return E_FAIL;
  // The group takes the stacking place of the top-most selected object.
  const int place = PositionOf(m_ids.At(0));
  std::vector<LONG> grouped, remaining;
  // The selection is held top-most first, so walking it backwards and appending keeps the stacking
  // inside the group: ids C, B, A become children A, B, C from bottom to top.
  for (auto id = m_ids.Ids().rbegin(); id != m_ids.Ids().rend(); ++id) {
    CComPtr<IAnnotation4Base> annotation = Lookup(*id);
    if (IsGroupable(annotation) && SUCCEEDED(group->InsertAt(annotation, group->GetCount()))) {
      grouped.push_back(*id);
    } else {
      // Objects that are not groupable, or that the group refuses, stay on the page and are
      // selected again beside the group.
      remaining.push_back(*id);
    }
  }
  CComPtr<IAnnotation4Base> groupObject;
  group.QueryInterface(&groupObject);
  const LONG groupId = controller->RegisterAnnotation(groupObject);
  // The group goes in before its members come out, while place is still valid. With six objects
  // and members at 2 and 5, it enters at 5 and ends at 4, on top; removing the members first would
  // leave four objects and place 5 past the end.
  controller->AddAnnotation(groupId, place);
  for (LONG id : grouped) controller->RemoveAnnotation(id);
  Clear();
  Add(Lookup(groupId));
  for (LONG id : remaining) Add(Lookup(id));
  return S_OK;
}

HRESULT CSelectedAnnotationLayer::Ungroup() {
  // Tested before recording, so a locked selection returns without an undo step.
  if (SelectionHasLockFlags(kLockBody, false)) return S_OK;
  INotePageController* controller = m_page->GetPageController();
  controller->RecordPageState(kUndoUngroup, false);
  CPageRedrawGuard redraw(controller);
  CInvalidateBatchGuard batch(m_page);
  std::vector<LONG> selectNext;
  const std::vector<LONG> ids = m_ids.Ids();
  for (LONG id : ids) {
    CComPtr<IAnnotation4Base> annotation = Lookup(id);
    CComPtr<IAnnotation4List> group;
    // An object without the list interface is no group; it is passed through and stays selected.
    if (annotation) annotation->QueryInterface(IAnnotation4List::kIID, reinterpret_cast<void**>(&group));
    if (!group) {
      selectNext.push_back(id);
      continue;
    }
    std::vector<LONG> children;
    // The children take the group's place in the next selection: object 7 and group 9 with
    // children 12 and 13 become 7, 12 and 13.
    if (SUCCEEDED(controller->UngroupAnnotation(id, &children)))
      selectNext.insert(selectNext.end(), children.begin(), children.end());
  }
  Clear();
  for (LONG id : selectNext) Add(Lookup(id));
  return S_OK;
}

// --- stacking order ---

int CSelectedAnnotationLayer::ForwardStart() {
  // Finds the first selected object that is not already in the unbroken run at the top. With ten
  // objects and the selection at 9, 8 and 5, the third is compared with 7, so the result is 2. -1
  // means there is nothing to raise.
  INotePageModel* model = m_page->GetPageModel();
  int top = model ? model->GetAnnotationCount() - 1 : -1;
  for (int i = 0; i < m_ids.Count(); ++i, --top) {
    if (PositionOf(m_ids.At(i)) != top) return i;
  }
  return -1;
}

// The mirror of ForwardStart, counting up from the bottom: a selection at 9, 1 and 0 gives index
// 0, since 9 is compared with 2.
int CSelectedAnnotationLayer::BackwardStart() {
  int bottom = 0;
  for (int i = m_ids.Count() - 1; i >= 0; --i, ++bottom) {
    if (PositionOf(m_ids.At(i)) != bottom) return i;
  }
  return -1;
}

HRESULT CSelectedAnnotationLayer::MoveForward() {
  INotePageController* controller = m_page->GetPageController();
  controller->RecordPageState(kUndoOrderChange, false);
  CPageRedrawGuard redraw(controller);
  const int start = ForwardStart();
  // Needed here because the loop counts upwards and would begin at index -1; the loop in
  // MoveBackward ends by itself on -1.
  if (start < 0) return S_OK;
  // Upper objects move first. With the selection at 5 and 4, 5 goes to 6 and then 4 to 5; the
  // other way round the two would merely swap places with each other.
  for (int i = start; i < m_ids.Count(); ++i) {
    const LONG id = m_ids.At(i);
    const int index = PositionOf(id);
    controller->RemoveAnnotation(id);
    // After the removal the neighbour above has dropped to index, so index + 1 lands just above
    // it. The position has to be read before the removal.
    controller->AddAnnotation(id, index + 1);
  }
  return S_OK;
}

HRESULT CSelectedAnnotationLayer::MoveBackward() {
  INotePageController* controller = m_page->GetPageController();
  controller->RecordPageState(kUndoOrderChange, false);
  CPageRedrawGuard redraw(controller);
  const int start = BackwardStart();
  // Lower objects move first, for the same reason as in MoveForward: with 4 and 5 selected, 4 goes
  // to 3 and then 5 to 4. The run already at the bottom is skipped, so index - 1 does not fall
  // below 0.
  for (int i = start; i >= 0; --i) {
    const LONG id = m_ids.At(i);
    const int index = PositionOf(id);
    controller->RemoveAnnotation(id);
    controller->AddAnnotation(id, index - 1);
  }
  return S_OK;
}

HRESULT CSelectedAnnotationLayer::MoveToFront() {
  INotePageController* controller = m_page->GetPageController();
  controller->RecordPageState(kUndoOrderChange, false);
  CPageRedrawGuard redraw(controller);
  // The whole selection goes over in one call, top-most first, without the start search that the
  // single steps need.
  return controller->MoveAnnotationsToFront(m_ids.Ids());
}

HRESULT CSelectedAnnotationLayer::MoveToBack() {
  INotePageController* controller = m_page->GetPageController();
  controller->RecordPageState(kUndoOrderChange, false);
  CPageRedrawGuard redraw(controller);
  return controller->MoveAnnotationsToBack(m_ids.Ids());
}
