// The selection of one page: the set, its handles and pointer input, its edits and queries.
#include "page/layers/selected_annotation_layer.h"

#include <algorithm>

#include "Source/Main Executable/interfaces/platform_services.h"
#include "annotations/annotation.h"
#include "annotations/annotation_factory.h"
#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "annotations/media/active_content.h"
#include "annotations/media/flash_annotation.h"
#include "document/page_model.h"
#include "page/layers/drag_and_drop_layer.h"
#include "page/layers/foreground_layer.h"
#include "page/layers/page_rects.h"
#include "page/layers/whiteboard_page_utilities.h"
#include "page/tools/tool_manager_interface.h"

namespace {

// Keeps one page's selected objects as ids and looks them up in the page model when they are
// needed, so an object that has left the page is skipped rather than held. A press hit-tests the
// selected objects and stores the code in m_dragMode; moves and the release are routed by it to
// resizing, rotating or a live movie, or go on to the base layer. Edits go through the page
// controller, with an undo state recorded before the first change. Changes of the set itself dirty
// the affected bounds and notify the host. Undo, redo and a tool change empty the set.
constexpr UINT kLeftButton = 1, kShift = 4, kCtrl = 8, kBoardPen = 128;
// Lock bits as the page engine reads them: moving, resizing, rotating, selecting by the body.
constexpr LONG kLockMove = 2, kLockResize = 4, kLockRotate = 8, kLockBody = 16, kLockAny = 30;
// What a selected object is tested for; resize handles only while it is the one selected.
constexpr DWORD kSelectionMask =
    HIT_BODY | HIT_ROTATE_HANDLE | HIT_MENU_HANDLE | HIT_LINK_ICON | HIT_SOUND_ICON | HIT_LIVE_CONTENT;
// Decorations: rotate and menu handles always, resize handles for a single object.
constexpr DWORD kFrameFlags = HIT_ROTATE_HANDLE | HIT_MENU_HANDLE;
constexpr DWORD kStoredFrameFlags = kFrameFlags | HIT_RESIZE_HANDLE;
// View pixels: ResizeStep multiplies the distance by the zoom before it compares.
constexpr float kAspectReleaseDistance = 100.0f;
// Page units, added to both axes.
constexpr float kCloneOffset = 30.0f;
constexpr int kUndoRotate = 29, kUndoResize = 28, kUndoClone = 21, kUndoTransparency = 22, kUndoDelete = 24,
              kUndoMove = 30;
constexpr int kCursorArrow = 0, kCursorLink = 4, kCursorMove = 14, kCursorResize = 15, kCursorRotate = 16;
constexpr UINT kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool Meets(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT BoundsWithHandles(IAnnotation4Base* annotation, float zoom) {
  RECT bounds{};
  annotation->GetBounds(&bounds, true, zoom);
  return bounds;
}

// Gives an empty pointer for a null object or one without the interface, so callers can pass a
// Lookup result straight in and test once. The interface must have a kIID.
template <class Interface>
CComPtr<Interface> Query(IAnnotation4Base* annotation) {
  CComPtr<Interface> side;
  if (annotation) annotation->QueryInterface(Interface::kIID, reinterpret_cast<void**>(&side));
  return side;
}

// Leaves the value untouched when the object does not answer, so callers set their default
// beforehand.
bool BoolProperty(IAnnotation4Base* annotation, LONG id, bool* value) {
  CBoolProp property(id);
  if (annotation->GetProperty(property) != S_OK) return false;
  *value = property.Value();
  return true;
}

// A non-empty text property whose companion mode property is 1 (link area, sound launch).
bool ActsOnClick(IAnnotation4Base* annotation, LONG textId, LONG modeId) {
  CStringProp text(textId);
  CLongProp mode(modeId);
  return annotation->GetProperty(text) == S_OK && !text.Value().isEmpty() && annotation->GetProperty(mode) == S_OK &&
         mode.Value() == 1;
}

// The movie side of a Flash object or video.
CComPtr<IFlashAnnotation> SingleMovieOf(IAnnotation4Base* annotation) {
  // Goes by the kind before asking for the interface, so other kinds give null even if they offer
  // it.
  if (!annotation) return nullptr;
  const LONG kind = annotation->GetKind();
  if (kind != ANNKIND_FLASH && kind != ANNKIND_FLASH_VIDEO) return nullptr;
  return Query<IFlashAnnotation>(annotation);
}

}  // namespace

// Holds the page controller's thumbnail refresh while a handle is dragged.
class CPageChangeHold {
 public:
  // Pairs one HoldChanges with one ReleaseChanges. The controller must not be null and must
  // outlive the hold.
  explicit CPageChangeHold(INotePageController* controller) : m_controller(controller) { m_controller->HoldChanges(); }
  ~CPageChangeHold() { m_controller->ReleaseChanges(); }
  // A copy would release the same hold twice.
  CPageChangeHold(const CPageChangeHold&) = delete;
  CPageChangeHold& operator=(const CPageChangeHold&) = delete;

 private:
  INotePageController* m_controller;
};

CSelectedAnnotationLayer::CSelectedAnnotationLayer(const CLayerHosts& hosts, CPageLayer* next)
    : CPageLayer(next), m_page(hosts.page), m_tools(hosts.tools), m_dragMode(HIT_NONE) {}

void CSelectedAnnotationLayer::HoldChanges() {
  // The old hold is released before the new one is made; assigning alone would build the new hold
  // first and release the old one after it.
  m_changeHold.reset();
  m_changeHold = std::make_unique<CPageChangeHold>(m_page->GetPageController());
}

// Empties the set directly and not through Clear, so no repaint or host notification goes out
// while the layer is being destroyed.
CSelectedAnnotationLayer::~CSelectedAnnotationLayer() {
  DisconnectMovieWindowControl();
  m_ids.Clear();
  m_changeHold.reset();
}

// --- the set ---

CComPtr<IAnnotation4Base> CSelectedAnnotationLayer::Lookup(LONG id) {
  INotePageModel* model = m_page->GetPageModel();
  return model ? TakeReference(model->GetAnnotationById(id)) : nullptr;
}

int CSelectedAnnotationLayer::PositionOf(LONG id) {
  INotePageModel* model = m_page->GetPageModel();
  return model ? model->IndexOfAnnotation(id) : -1;
}

// Accepts null and objects that are not movies; both do nothing.
void CSelectedAnnotationLayer::DeactivateMovie(IAnnotation4Base* annotation) {
  if (CComPtr<IFlashAnnotation> movie = Query<IFlashAnnotation>(annotation))
    movie->SetFocus(false, 0, 0, m_page->GetZoom());
}

// Ignores null and an object already in the set, without a repaint or a notification.
void CSelectedAnnotationLayer::Add(IAnnotation4Base* annotation) {
  INotePageModel* model = m_page->GetPageModel();
  if (!annotation || !model) return;
  // Comes before the insert: a tool change that arrives through OnToolChanged clears the set,
  // which is still empty here and so loses nothing.
  if (m_ids.Empty() && m_tools) m_tools->SetSelectionTool(m_tools->GetCurrentContact());
  // The set gets the object's place on the page and a way to ask for the places of the ids it
  // holds. Clone and GetSelectedAnnotationList walk it backwards and count on the bottom-most
  // object being last.
  const bool added = m_ids.Insert(GetAnnotationId(annotation), model->IndexOfAnnotationById(annotation),
                                  [this](LONG id) { return PositionOf(id); });
  if (!added) return;
  m_page->AddDirtyRect(m_ids.Count() == 1 ? GetSelectionBounds() : BoundsWithHandles(annotation, m_page->GetZoom()));
  m_page->NotifyHost18();
}

void CSelectedAnnotationLayer::Remove(IAnnotation4Base* annotation) {
  if (!annotation) return;
  if (m_ids.Contains(GetAnnotationId(annotation))) {
    // The movie loses its focus while it still counts as selected.
    DeactivateMovie(annotation);
    m_ids.Erase(GetAnnotationId(annotation));
  }
  // The object left alone gets resize handles again, which Paint leaves out while several are
  // selected, so it needs a repaint too.
  if (m_ids.Count() == 1) m_page->AddDirtyRect(GetSelectionBounds());
  m_page->AddDirtyRect(BoundsWithHandles(annotation, m_page->GetZoom()));
  m_page->NotifyHost18();
}

// Does nothing on an empty set, not even a notification, so callers need not check first.
void CSelectedAnnotationLayer::Clear() {
  if (m_ids.Empty()) return;
  CInvalidateBatchGuard batch(m_page);
  // Taken while the ids are still there; afterwards there would be no bounds to repaint.
  const RECT bounds = GetSelectionBounds();
  for (LONG id : m_ids.Ids()) DeactivateMovie(Lookup(id));
  m_ids.Clear();
  m_page->AddDirtyRect(bounds);
  m_page->NotifyHost18();
}

// Drops the old ids without repainting them or taking focus from their movies, so a caller with a
// live selection calls Clear first, as Clone and MakeBackgroundTransparent do. Ids that find no
// object are ignored by Add.
void CSelectedAnnotationLayer::SelectByIds(const std::vector<LONG>& ids) {
  CInvalidateBatchGuard batch(m_page);
  m_ids.Clear();
  for (LONG id : ids) Add(Lookup(id));
  m_page->AddDirtyRect(GetSelectionBounds());
}

// Appends to the list and keeps what it already holds, in the set's own order.
void CSelectedAnnotationLayer::GetSelectedIds(std::vector<LONG>* ids) const {
  ids->insert(ids->end(), m_ids.Ids().begin(), m_ids.Ids().end());
}

// Puts the objects, bottom-most first, in front of whatever the list already holds.
void CSelectedAnnotationLayer::GetSelectedAnnotationList(std::vector<CComPtr<IAnnotation4Base>>* objects) {
  std::vector<CComPtr<IAnnotation4Base>> found;
  for (auto id = m_ids.Ids().rbegin(); id != m_ids.Ids().rend(); ++id) {
    if (CComPtr<IAnnotation4Base> annotation = Lookup(*id)) found.push_back(std::move(annotation));
  }
  objects->insert(objects->begin(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
}

RECT CSelectedAnnotationLayer::GetSelectionBounds() {
  // Holds the references while the bounds are worked out.
  std::vector<CComPtr<IAnnotation4Base>> held;
  GetSelectedAnnotationList(&held);
  CAnnotationArray objects(held.begin(), held.end());
  return GetAnnotationsBounds(objects, m_page->GetZoom());
}

// With exact set, an object's flags must equal the mask; otherwise one shared bit is enough.
// Example: flags 6 against mask 2 match without exact and fail with it. One matching object makes
// the answer true, and objects without the property are passed over.
bool CSelectedAnnotationLayer::SelectionHasLockFlags(LONG mask, BYTE exact) {
  for (LONG id : m_ids.Ids()) {
    CComPtr<IAnnotation4Base> annotation = Lookup(id);
    CLongProp flags(ANNPROP_LOCK_FLAGS);
    if (!annotation || annotation->GetProperty(flags) != S_OK) continue;
    if (exact ? flags.Value() == mask : (mask & flags.Value()) > 0) return true;
  }
  return false;
}

// Asks the selected objects for the property that value names and gives the value they share.
// Objects without it do not count: widths 3, 3 and none give S_OK with 3, while 3 and 5 give
// S_FALSE and a reset value. If no object answers the result is E_NOTIMPL and value is unchanged.
HRESULT CSelectedAnnotationLayer::GetSelectionProperty(CAnnProp& value) {
  if (m_ids.Empty()) return E_UNEXPECTED;
  bool answered = false;
  for (LONG id : m_ids.Ids()) {
    CComPtr<IAnnotation4Base> annotation = Lookup(id);
    // A fresh copy for each object carries the property's type and id and leaves the shared answer
    // in value alone until it is compared.
    std::unique_ptr<CAnnProp> one(value.Clone());
    if (!annotation || annotation->GetProperty(*one) != S_OK) continue;
    if (!answered) {
      value.Assign(*one);
      answered = true;
    } else if (!one->Equals(value)) {
      value.Reset();
      return S_FALSE;
    }
  }
  return answered ? S_OK : E_NOTIMPL;
}

// The result code can be ignored: when no object answers, the false set here stays.
bool CSelectedAnnotationLayer::SelectionIsInfiniteCloner() {
  CBoolProp cloner(ANNPROP_INFINITE_CLONER, false);
  GetSelectionProperty(cloner);
  return cloner.Value();
}

// --- queries ---

HRESULT CSelectedAnnotationLayer::GetAt(IAnnotation4Base** annotation, int index) {
  if (!annotation) return E_POINTER;
  *annotation = nullptr;
  if (index < 0 || index >= m_ids.Count()) return E_INVALIDARG;
  return Lookup(m_ids.At(index)).CopyTo(annotation);
}

bool CSelectedAnnotationLayer::Contains(IAnnotation4Base* annotation) {
  return annotation && m_ids.Contains(GetAnnotationId(annotation));
}

// One group without the body lock is enough, whatever else is selected.
bool CSelectedAnnotationLayer::CanUngroup() {
  for (LONG id : m_ids.Ids()) {
    CComPtr<IAnnotation4Base> annotation = Lookup(id);
    if (annotation && annotation->GetKind() == ANNKIND_GROUP && !::HasLockFlags(annotation, kLockBody)) return true;
  }
  return false;
}

bool CSelectedAnnotationLayer::HasSpellCheckText() {
  std::vector<LONG> ids;
  GetSpellCheckObjects(&ids);
  return !ids.empty();
}

// A single lock bit on a single object refuses the whole selection, and so does one object that is
// not pure pen ink. With nothing selected no test fails and the answer is true.
bool CSelectedAnnotationLayer::CanRecognize() {
  if (SelectionHasLockFlags(kLockAny, false)) return false;
  for (LONG id : m_ids.Ids()) {
    if (!IsPenInkOnly(Lookup(id))) return false;
  }
  return true;
}

void CSelectedAnnotationLayer::InvalidateSelection() {
  if (!m_ids.Empty()) m_page->AddDirtyRect(GetSelectionBounds());
}

// Empties the list first, unlike GetSelectedIds, which appends. A group with text inside is listed
// under the group's own id.
void CSelectedAnnotationLayer::GetSpellCheckObjects(std::vector<LONG>* ids) {
  ids->clear();
  for (LONG id : m_ids.Ids()) {
    CComPtr<IAnnotation4Base> annotation = Lookup(id);
    if (!annotation) continue;
    if (IsTextAnnotation(annotation) || (IsGroupAnnotation(annotation) && GroupContainsText(annotation)))
      ids->push_back(id);
  }
}

// Bottom-most first, appended to the list. Detach hands each reference over, so the caller must
// release every pointer it receives.
void CSelectedAnnotationLayer::GetAnnotations(std::vector<IAnnotation4Base*>* annotations) {
  for (auto id = m_ids.Ids().rbegin(); id != m_ids.Ids().rend(); ++id) {
    if (CComPtr<IAnnotation4Base> annotation = Lookup(*id)) annotations->push_back(annotation.Detach());
  }
}

HRESULT CSelectedAnnotationLayer::ShowProperties() {
  std::vector<CComPtr<IAnnotation4Base>> held;
  GetSelectedAnnotationList(&held);
  // The raw pointers are borrowed from held and stay valid until this method returns.
  m_page->ShowSelectionProperties(std::vector<IAnnotation4Base*>(held.begin(), held.end()));
  return S_OK;
}

// One entry per object, so a kind shared by several objects appears several times.
void CSelectedAnnotationLayer::GetKinds(std::vector<LONG>* kinds) {
  for (LONG id : m_ids.Ids()) {
    if (CComPtr<IAnnotation4Base> annotation = Lookup(id)) kinds->push_back(annotation->GetKind());
  }
}

// One object that is neither a movie nor a picture with the property set makes the answer false.
bool CSelectedAnnotationLayer::HasNoEditableProperties() {
  for (LONG id : m_ids.Ids()) {
    CComPtr<IAnnotation4Base> annotation = Lookup(id);
    if (!annotation) continue;
    const LONG kind = annotation->GetKind();
    // Starts as false for each object, because BoolProperty does not write it when the property is
    // missing.
    bool picture = false;
    if (kind == ANNKIND_FLASH || kind == ANNKIND_FLASH_VIDEO) continue;
    if (BoolProperty(annotation, ANNPROP_IMAGE_IS_FORMAT_4, &picture) && picture) continue;
    return false;
  }
  return true;
}

bool CSelectedAnnotationLayer::HasSoundOnObjectClick() {
  for (LONG id : m_ids.Ids()) {
    CComPtr<IAnnotation4Base> annotation = Lookup(id);
    if (annotation && ActsOnClick(annotation, ANNPROP_SOUND, ANNPROP_SOUND_LAUNCH)) return true;
  }
  return false;
}

bool CSelectedAnnotationLayer::HasLinkOnObjectClick() {
  for (LONG id : m_ids.Ids()) {
    CComPtr<IAnnotation4Base> annotation = Lookup(id);
    if (annotation && ActsOnClick(annotation, ANNPROP_LINK, ANNPROP_LINK_AREA)) return true;
  }
  return false;
}

bool CSelectedAnnotationLayer::AnyKind(std::initializer_list<LONG> kinds) {
  for (LONG id : m_ids.Ids()) {
    CComPtr<IAnnotation4Base> annotation = Lookup(id);
    if (annotation && std::find(kinds.begin(), kinds.end(), annotation->GetKind()) != kinds.end()) return true;
  }
  return false;
}

// --- edits ---

HRESULT CSelectedAnnotationLayer::DeleteSelection() {
  // With nothing selected the request goes to the base layer.
  if (m_ids.Empty()) return CPageLayer::DeleteSelection();
  INotePageController* controller = m_page->GetPageController();
  // Before the first removal, so one undo step covers the whole deletion.
  controller->RecordPageState(kUndoDelete, false);
  {
    CPageRedrawGuard batch(controller);
    for (LONG id : m_ids.Ids()) {
      // The foreground layer and the movie let go of the object before the controller takes it off
      // the page.
      if (m_foreground) m_foreground->ForgetAnnotation(id);
      if (CComPtr<IFlashAnnotation> movie = Query<IFlashAnnotation>(Lookup(id))) movie->DisconnectComponents();
      controller->RemoveAnnotation(id);
    }
    // Comes after the loop, which walks the set itself, and still inside the redraw guard.
    Clear();
  }
  return S_OK;
}

// Copies the selected objects and leaves the copies selected, under one undo step.
HRESULT CSelectedAnnotationLayer::Clone() {
  INotePageController* controller = m_page->GetPageController();
  if (!controller) return E_FAIL;
  controller->RecordPageState(kUndoClone, false);
  // Collected aside, since the loop is still walking the set that the copies will replace.
  std::vector<LONG> copies;
  // Bottom-most first, so the copies lie on top of the page in their sources' order.
  for (auto id = m_ids.Ids().rbegin(); id != m_ids.Ids().rend(); ++id) {
    CComPtr<IAnnotation4Base> source = Lookup(*id);
    if (!source) continue;
    float left = 0, top = 0, right = 0, bottom = 0;
    source->GetRect(&left, &top, &right, &bottom);
    // The copy is made through the object's stored form: shift the source, copy, put it back.
    source->SetRect(left + kCloneOffset, top + kCloneOffset, right + kCloneOffset, bottom + kCloneOffset);
    CComPtr<IAnnotation4Base> copy = TakeReference(CloneAnnotation(source, m_page->GetTempFileManager()));
    // Runs before the copy is tested, so a failed copy leaves its source in place.
    source->SetRect(left, top, right, bottom);
    if (!copy) continue;
    // Registering gives the id under which the copy is then added to the page and selected.
    const LONG copyId = controller->RegisterAnnotation(copy);
    controller->AddAnnotation(copyId, -1);
    copies.push_back(copyId);
  }
  Clear();
  SelectByIds(copies);
  return S_OK;
}

// Works on the first selected object alone and needs it to be file based. Leaving without a chosen
// colour gives S_FALSE before anything is recorded or changed.
HRESULT CSelectedAnnotationLayer::MakeBackgroundTransparent() {
  if (m_ids.Empty()) return S_FALSE;
  const LONG id = m_ids.At(0);
  CComPtr<IFileBasedAnnotation> file = Query<IFileBasedAnnotation>(Lookup(id));
  CFilePath path, newImage;
  if (!file || file->GetFilePath(&path) != S_OK) return S_FALSE;
  if (!m_page->ChooseTransparentColor(path, &newImage)) return S_FALSE;
  INotePageController* controller = m_page->GetPageController();
  controller->RecordPageState(kUndoTransparency, false);
  const LONG newId = controller->ReplacePictureFile(id, newImage);
  // The replacement has a new id, so the selection must move to it. After a failure, -1, the old
  // object stays selected.
  if (newId != -1) {
    Clear();
    SelectByIds({newId});
  }
  return S_OK;
}

// Moves the selection by page units. One object with the move lock refuses the whole move, before
// an undo state is recorded.
HRESULT CSelectedAnnotationLayer::NudgeSelection(LONG dx, LONG dy) {
  if (m_ids.Empty() || SelectionHasLockFlags(kLockMove, false)) return E_FAIL;
  INotePageController* controller = m_page->GetPageController();
  // Each nudge is a move of its own that undo takes back.
  controller->RecordPageState(kUndoMove, false);
  CPageRedrawGuard batch(controller);
  // The controller repaints the union of each object's old and new bounds.
  for (LONG id : m_ids.Ids())
    controller->OffsetAnnotation(id, static_cast<float>(dx), static_cast<float>(dy), m_page->GetZoom());
  return S_OK;
}

void CSelectedAnnotationLayer::CheckSpelling() {
  std::vector<LONG> ids;
  GetSpellCheckObjects(&ids);
  // The ids were copied out above, so clearing the set does not lose them. An empty list leaves
  // the selection alone but is still passed on.
  if (!ids.empty()) Clear();
  m_page->CheckSpelling(ids);
}

void CSelectedAnnotationLayer::EditLinkOfSelection() { m_page->EditLinkOfSelection(); }

void CSelectedAnnotationLayer::AddSoundToSelection() { m_page->AddSound(); }

// Empties the set before the base layer undoes anything, while the ids still find their objects,
// so their frames are repainted and their movies lose focus. Redo does the same.
bool CSelectedAnnotationLayer::Undo() {
  Clear();
  return CPageLayer::Undo();
}

bool CSelectedAnnotationLayer::Redo() {
  Clear();
  return CPageLayer::Redo();
}

// Add can lead here through SetSelectionTool, which is why it switches the tool before inserting.
void CSelectedAnnotationLayer::OnToolChanged(LONG toolKind, LONG contact) {
  CPageLayer::OnToolChanged(toolKind, contact);
  Clear();
}

// --- handles and pointer input ---

CComPtr<IAnnotation4Base> CSelectedAnnotationLayer::HitTestSelection(LONG x, LONG y, LONG* code) {
  *code = HIT_NONE;
  // Resize handles answer for a single object, matching what Paint draws in the usual case.
  const DWORD mask = kSelectionMask | (m_ids.Count() == 1 ? HIT_RESIZE_HANDLE : 0);
  // The first object in the set's order that is hit wins. A locked handle ends the search with no
  // hit, without trying the objects after it, and the lock of one selected object counts for all
  // of them.
  for (LONG id : m_ids.Ids()) {
    CComPtr<IAnnotation4Base> annotation = Lookup(id);
    if (!annotation) continue;
    QString text;
    const LONG hit = annotation->HitTestPoint(x, y, m_page->GetDrawingZoom(), mask, &text);
    // A handle that a lock forbids is no handle: the press counts as one on nothing.
    if ((hit == HIT_ROTATE_HANDLE && SelectionHasLockFlags(kLockRotate, false)) ||
        (hit == HIT_RESIZE_HANDLE && SelectionHasLockFlags(kLockResize, false)))
      return nullptr;
    if (hit != HIT_NONE && (hit & mask) != 0) {
      *code = hit;
      return annotation;
    }
  }
  return nullptr;
}

void CSelectedAnnotationLayer::Paint(ZDGraphicsContext* context, const RECT& clip) {
  CPageLayer::Paint(context, clip);
  // Resize handles appear for a single object, and on several while a press that began on nothing
  // is still held.
  const DWORD flags = kFrameFlags | (m_ids.Count() < 2 || m_pressedEmpty ? HIT_RESIZE_HANDLE : 0);
  for (LONG id : m_ids.Ids()) {
    CComPtr<IAnnotation4Base> annotation = Lookup(id);
    // Frames are tested with their handles included, so one whose handles reach into the clip is
    // still drawn.
    if (!annotation || !Meets(BoundsWithHandles(annotation, m_page->GetZoom()), clip)) continue;
    annotation->DrawSelection(context, m_page->GetDrawingZoom(), flags, m_page->HasFocus());
  }
  LONG stored = 0;
  // With nothing selected the page may name one stored object; it gets its full frame, drawn as
  // without focus.
  if (m_ids.Empty() && m_page->GetStoredIndex(&stored)) {
    if (CComPtr<IAnnotation4Base> annotation = Lookup(stored))
      annotation->DrawSelection(context, m_page->GetZoom(), kStoredFrameFlags, false);
  }
}

HRESULT CSelectedAnnotationLayer::OnSetCursor(IPlatformServices* cursors, LONG x, LONG y) {
  // Other tools leave the cursor to the base layer even over a selected object.
  if (!m_tools || m_tools->GetCurrentToolKind() != TOOLKIND_SELECTION) return CPageLayer::OnSetCursor(cursors, x, y);
  LONG code = HIT_NONE;
  HitTestSelection(x, y, &code);
  int cursor = -1;
  switch (code) {
    case HIT_BODY: cursor = kCursorMove; break;
    case HIT_RESIZE_HANDLE: cursor = kCursorResize; break;
    case HIT_ROTATE_HANDLE: cursor = kCursorRotate; break;
    case HIT_MENU_HANDLE: cursor = kCursorArrow; break;
    case HIT_LINK_ICON:
    case HIT_SOUND_ICON: cursor = kCursorLink; break;
    // Reached for no hit and also for live content, for which no cursor is set here.
    default: return CPageLayer::OnSetCursor(cursors, x, y);
  }
  if (cursors) cursors->SetCursorType(cursor);
  return S_OK;
}

// Decides what the press means and sets up the state the later moves rely on. Handles, the menu,
// live content and most body presses are finished here; a press on nothing or on an icon goes
// through EndPress.
HRESULT CSelectedAnnotationLayer::OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y,
                                                LONG* capture) {
  m_lastPress = POINT{x, y};
  m_flashTarget = nullptr;
  if (m_tools && m_tools->GetToolKind(m_tools->GetCurrentContact()) == TOOLKIND_SELECTION) {
    LONG code = HIT_NONE;
    CComPtr<IAnnotation4Base> hit = HitTestSelection(x, y, &code);
    // Kept for the moves and the release. Codes they do not know, such as the body or the menu
    // handle, send those events to the base layer.
    m_dragMode = code;
    switch (code) {
      case HIT_MENU_HANDLE: ShowContextMenu(static_cast<float>(x), static_cast<float>(y)); return S_OK;
      case HIT_LIVE_CONTENT:
        m_flashTarget = Query<IFlashAnnotation>(hit);
        // Remembered for a cancelled contact, which brings no point of its own.
        m_flashPoint = POINT{x, y};
        if (m_flashTarget) m_flashTarget->OnLeftButtonDown(flags, x, y, m_page->GetZoom());
        return S_OK;
      case HIT_ROTATE_HANDLE:
      case HIT_RESIZE_HANDLE: return PressHandle(code, hit, x, y, capture);
      case HIT_BODY: return PressBody(hit, flags, contact, context, x, y, capture);
      case HIT_NONE:
        // Makes Paint show resize handles on several objects until the button is up; a press with
        // Ctrl or Shift leaves it off.
        if (!(flags & (kCtrl | kShift))) m_pressedEmpty = true;
        m_pressPoint = POINT{x, y};
        break;
      default: break;
    }
  }
  return EndPress(contact, context, flags, x, y, capture);
}

// Prepares a resize or a rotation. The refresh hold is taken before the undo state, and the undo
// state comes before the first step. A rotation keeps the whole selection, because RotateStep
// turns the other objects along with the target.
HRESULT CSelectedAnnotationLayer::PressHandle(LONG code, IAnnotation4Base* target, LONG x, LONG y, LONG* capture) {
  INotePageController* controller = m_page->GetPageController();
  // Lets an earlier hold go before the new one is taken.
  m_changeHold.reset();
  m_changeHold = std::make_unique<CPageChangeHold>(controller);
  m_dragTarget = target;
  m_lastDragPoint = POINT{x, y};
  if (code == HIT_ROTATE_HANDLE) {
    controller->RecordPageState(kUndoRotate, false);
    if (capture) *capture = 2;
    return S_OK;
  }
  m_aspectReleased = false;
  // BoolProperty leaves this as it is when the object lacks the property, so the value of an
  // earlier drag must be cleared.
  m_keepAspect = false;
  BoolProperty(target, ANNPROP_FLAG_14, &m_keepAspect);
  {
    // The resized object becomes the one selected.
    CComPtr<IAnnotation4Base> held(target);
    Clear();
    Add(held);
  }
  controller->RecordPageState(kUndoResize, false);
  if (capture) *capture = 1;
  return S_OK;
}

// A press on the body of a selected object: Ctrl takes it out of the selection, Shift passes the
// press on with the selection intact, and a plain press leaves it as the one selected.
HRESULT CSelectedAnnotationLayer::PressBody(IAnnotation4Base* target, UINT flags, USHORT contact,
                                            ZDGraphicsContext* context, LONG x, LONG y, LONG* capture) {
  // One selected object with the body lock is enough: the whole selection goes and the press is
  // offered to the base layer.
  if (SelectionHasLockFlags(kLockBody, false)) {
    Clear();
    return CPageLayer::OnPointerDown(contact, context, flags, x, y, capture);
  }
  if (flags & kCtrl) {
    Remove(target);
    return S_OK;
  }
  if (flags & kShift) return CPageLayer::OnPointerDown(contact, context, flags, x, y, capture);
  // Keeps the object alive while the set is emptied and filled again.
  CComPtr<IAnnotation4Base> held(target);
  CInvalidateBatchGuard batch(m_page);
  Clear();
  Add(held);
  return S_OK;
}

// Passes on a press that this layer did not use. With Ctrl or Shift the selection is kept, so a
// layer below can extend it; a plain press clears it first.
HRESULT CSelectedAnnotationLayer::EndPress(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y,
                                           LONG* capture) {
  if (flags & (kCtrl | kShift)) {
    // Adding to a selection that holds a locked object is refused outright.
    if (SelectionHasLockFlags(kLockAny, false)) return S_OK;
    return CPageLayer::OnPointerDown(contact, context, flags, x, y, capture);
  }
  Clear();
  return CPageLayer::OnPointerDown(contact, context, flags, x, y, capture);
}

HRESULT CSelectedAnnotationLayer::OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x,
                                                LONG y) {
  // A move without the button or the board pen shows that the press is over, even if no release
  // arrived.
  if (!(flags & (kLeftButton | kBoardPen))) m_pressedEmpty = false;
  switch (m_dragMode) {
    case HIT_RESIZE_HANDLE: ResizeStep(x, y, flags & kShift); return S_OK;
    case HIT_ROTATE_HANDLE: RotateStep(x, y); return S_OK;
    case HIT_LIVE_CONTENT:
      // A movie that asked to be resized or moved is driven as a handle drag or an object drag,
      // and still follows the pointer itself (its own resize grip tracks it).
      if (m_movieResizeActive && m_dragTarget) ResizeStep(x, y, flags & kShift);
      if (m_movieMoveRequested) StartMovieMoveDrag(x, y);
      // Brought up to date before the movie is told, so a cancelled contact can release it at the
      // latest point.
      m_flashPoint = POINT{x, y};
      if (m_flashTarget) m_flashTarget->OnMouseMove(flags, x, y, m_page->GetZoom());
      return S_OK;
    default: return CPageLayer::OnPointerMove(contact, context, flags, x, y);
  }
}

HRESULT CSelectedAnnotationLayer::OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  // The thumbnail refreshes here, before the last step of the drag.
  m_changeHold.reset();
  m_pressedEmpty = false;
  switch (m_dragMode) {
    // The release is one more step. If the pointer has not moved since the last one, the step
    // returns at once.
    case HIT_RESIZE_HANDLE: ResizeStep(x, y, flags & kShift); break;
    case HIT_ROTATE_HANDLE: RotateStep(x, y); break;
    case HIT_LIVE_CONTENT: break;
    default:
      // The resize handles shown during a press on nothing must go again now that m_pressedEmpty
      // is off.
      if (!m_ids.Empty()) m_page->AddDirtyRect(GetSelectionBounds());
      return CPageLayer::OnPointerUp(contact, context, flags, x, y);
  }
  if (m_flashTarget) m_flashTarget->OnLeftButtonUp(flags, x, y, m_page->GetZoom());
  // Comes after the movie got its button up, because it drops m_flashTarget.
  EndDrag();
  return S_OK;
}

// Ends the drag without a further step, so the object stays where the last move left it.
void CSelectedAnnotationLayer::OnContactCancelled(LONG contact) {
  m_pressedEmpty = false;
  // A movie holding the press would wait for its release for ever (a button stays down, a
  // slider follows the next hover): it is let go where it last saw the pointer.
  if (m_dragMode == HIT_LIVE_CONTENT && m_flashTarget)
    m_flashTarget->OnLeftButtonUp(0, m_flashPoint.x, m_flashPoint.y, m_page->GetZoom());
  if (m_dragMode != HIT_NONE) {
    EndDrag();
    if (!m_ids.Empty()) m_page->AddDirtyRect(GetSelectionBounds());
  }
  CPageLayer::OnContactCancelled(contact);
}

// Shared by the release and the cancelled contact; letting the hold go here covers the cancelled
// path, where nothing else does so.
void CSelectedAnnotationLayer::EndDrag() {
  m_changeHold.reset();
  m_dragMode = HIT_NONE;
  m_dragTarget = nullptr;
  m_flashTarget = nullptr;
}

// Resizes the target to the pointer and decides whether the next step still keeps the proportions.
void CSelectedAnnotationLayer::ResizeStep(LONG x, LONG y, bool shift) {
  // A repeated point is skipped, so the release does not resize a second time at the place of the
  // last move.
  if (!m_dragTarget || (x == m_lastDragPoint.x && y == m_lastDragPoint.y)) return;
  m_lastDragPoint = POINT{x, y};
  // A straight line keeps its proportions only with Shift; everything else until released.
  const bool keep = m_dragTarget->GetKind() == ANNKIND_LINE ? shift : (!m_aspectReleased || shift);
  // The controller repaints the object; its handles, outside it, are the selection's to repaint.
  const RECT before = GetSelectionBounds();
  const float distance = m_page->GetPageController()->ResizeAnnotation(
      GetAnnotationId(m_dragTarget), static_cast<float>(x), static_cast<float>(y), keep, m_page->GetZoom());
  // Old and new bounds together, so handles are wiped where they were and drawn where they are
  // now.
  m_page->AddDirtyRect(UnitePageRects(before, GetSelectionBounds()));
  // Proportions are given up once the returned distance passes 100 view pixels: 60 at zoom 2 is
  // 120 and releases them, 60 at zoom 1 does not. This lasts until the next press on a resize
  // handle, though Shift brings them back for as long as it is held. Objects with m_keepAspect are
  // never released.
  if (!m_keepAspect && distance * m_page->GetZoom() > kAspectReleaseDistance) m_aspectReleased = true;
}

void CSelectedAnnotationLayer::RotateStep(LONG x, LONG y) {
  if (!m_dragTarget || (x == m_lastDragPoint.x && y == m_lastDragPoint.y)) return;
  m_lastDragPoint = POINT{x, y};
  INotePageController* controller = m_page->GetPageController();
  // Measured before anything turns; afterwards the old frame could no longer be found.
  const RECT before = GetSelectionBounds();
  CPageRedrawGuard batch(controller);
  const float turned = controller->RotateAnnotation(GetAnnotationId(m_dragTarget), static_cast<float>(x),
                                                    static_cast<float>(y), m_page->GetZoom());
  // The controller works out the turn from the pointer for the target alone; the others are turned
  // by that same amount.
  if (m_ids.Count() >= 2 && turned != 0) {
    const LONG targetId = GetAnnotationId(m_dragTarget);
    for (LONG id : m_ids.Ids()) {
      // The target has already turned and would otherwise turn twice.
      if (id != targetId) controller->RotateAnnotationBy(id, turned);
    }
  }
  m_page->AddDirtyRect(UnitePageRects(before, GetSelectionBounds()));
}

// Adds the movie to the selection and presses it in one go: focus comes first, then the button,
// and the mode set at the end sends later moves and the release to the movie. An object that is
// not a movie is just selected. The existing selection is kept.
HRESULT CSelectedAnnotationLayer::SelectAndPressFlash(IAnnotation4Base* annotation, UINT flags, LONG x, LONG y) {
  m_flashTarget = nullptr;
  Add(annotation);
  m_flashTarget = Query<IFlashAnnotation>(annotation);
  if (!m_flashTarget) return S_OK;
  m_flashTarget->SetFocus(true, x, y, m_page->GetZoom());
  m_flashPoint = POINT{x, y};
  m_flashTarget->OnLeftButtonDown(flags, x, y, m_page->GetZoom());
  m_dragMode = HIT_LIVE_CONTENT;
  return S_OK;
}

// The movie that receives the keyboard, which needs exactly one selected object. Key presses and
// releases pass true and include videos; OnChar passes false, so typed characters reach Flash
// objects but not videos.
CComPtr<IFlashAnnotation> CSelectedAnnotationLayer::SingleMovie(bool videoToo) {
  if (m_ids.Count() != 1) return nullptr;
  CComPtr<IAnnotation4Base> annotation = Lookup(m_ids.At(0));
  if (!annotation) return nullptr;
  const LONG kind = annotation->GetKind();
  if (kind != ANNKIND_FLASH && !(videoToo && kind == ANNKIND_FLASH_VIDEO)) return nullptr;
  return Query<IFlashAnnotation>(annotation);
}

// A single selected movie takes every key, so the base layer sees none of them meanwhile.
HRESULT CSelectedAnnotationLayer::OnKeyDown(UINT key, UINT repeatAndFlags) {
  if (CComPtr<IFlashAnnotation> movie = SingleMovie(true)) {
    movie->OnKeyDown(key, repeatAndFlags);
    return S_OK;
  }
  return CPageLayer::OnKeyDown(key, repeatAndFlags);
}

HRESULT CSelectedAnnotationLayer::OnKeyUp(UINT key, UINT repeatAndFlags) {
  // Without a selection the arrows belong to the base layer, not to a nudge that would fail.
  if (m_ids.Empty()) return CPageLayer::OnKeyUp(key, repeatAndFlags);
  if (CComPtr<IFlashAnnotation> movie = SingleMovie(true)) {
    movie->OnKeyUp(key, repeatAndFlags);
    return S_OK;
  }
  // The arrows move the selection when the key is released.
  switch (key) {
    // One page unit per release, with y growing downwards. The failure of a locked selection is
    // returned and not passed on as an unused key.
    case kKeyLeft: return NudgeSelection(-1, 0);
    case kKeyUp: return NudgeSelection(0, -1);
    case kKeyRight: return NudgeSelection(1, 0);
    case kKeyDown: return NudgeSelection(0, 1);
    default: return CPageLayer::OnKeyUp(key, repeatAndFlags);
  }
}

HRESULT CSelectedAnnotationLayer::OnChar(LONG x, LONG y, UINT character) {
  if (CComPtr<IFlashAnnotation> movie = SingleMovie(false)) {
    movie->OnChar(static_cast<UINT>(x), static_cast<UINT>(y), character);
    return S_OK;
  }
  return CPageLayer::OnChar(x, y, character);
}

// --- dragging the selection off the page ---

bool CSelectedAnnotationLayer::IsDraggableSelectionAt(LONG x, LONG y) {
  LONG code = HIT_NONE;
  HitTestSelection(x, y, &code);
  if (code != HIT_BODY && code != HIT_SOUND_ICON && code != HIT_LINK_ICON) return false;
  // Refused when the selection has both the move and the rotate lock: flags 2 alone still allow
  // the drag, flags 10 do not. The two bits may also come from two different objects.
  return SelectionIsInfiniteCloner() ||
         !(SelectionHasLockFlags(kLockMove, false) && SelectionHasLockFlags(kLockRotate, false));
}

bool CSelectedAnnotationLayer::CanDragOut(LONG x, LONG y) {
  if (IsDraggableSelectionAt(x, y)) return true;
  LONG code = HIT_NONE;
  HitTestSelection(x, y, &code);
  // A body or icon that may not be dragged, or no hit, leaves the answer to the base layer.
  // Handles and live content refuse, since a drag there belongs to them.
  if (code == HIT_BODY || code == HIT_NONE || code == HIT_SOUND_ICON || code == HIT_LINK_ICON)
    return CPageLayer::CanDragOut(x, y);
  return false;
}

// Falls back to the base layer without a drag-and-drop layer or away from a draggable object.
HRESULT CSelectedAnnotationLayer::BeginDragOut(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  if (!m_dragDropLayer || !IsDraggableSelectionAt(x, y)) return CPageLayer::BeginDragOut(contact, context, flags, x, y);
  // A copy, so the drag layer can be given a pointer to the list without reaching into the set.
  std::vector<LONG> ids = m_ids.Ids();
  for (LONG id : ids) {
    if (CComPtr<IFlashAnnotation> movie = SingleMovieOf(Lookup(id))) {
      m_flashTarget = movie;
      // Movies give up their focus before their objects are dragged off.
      m_flashTarget->SetFocus(false, 0, 0, m_page->GetZoom());
    }
  }
  m_dragDropLayer->DragObjectsOff(&ids, x, y);
  return S_OK;
}
