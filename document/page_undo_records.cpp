// The undo records of a page.
#include "document/page_undo_records.h"

#include <algorithm>

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "annotations/media/flash_annotation.h"
#include "document/page_controller.h"
#include "document/undo_kinds.h"

namespace {

// Hands the slot over to value, releasing what it held before. Passing null just empties the slot,
// which is how ReleaseSlot works.
void Hold(IAnnotation4Base*& slot, IAnnotation4Base* value) {
  // value arrives with a new reference (the helpers' getters hand one out).
  if (slot) slot->Release();
  slot = value;
}

void ReleaseSlot(IAnnotation4Base*& slot) { Hold(slot, nullptr); }

// Opens a redraw batch on the page for the scope and closes it with flushing.
class CRedrawBatch {
 public:
  // The batch is closed by the destructor, so it ends on each way out of the scope. The controller
  // is not owned and must outlive the batch.
  explicit CRedrawBatch(INotePageControllerUndoHelper* controller) : m_controller(controller) {
    m_controller->BeginRedrawBatch();
  }
  ~CRedrawBatch() { m_controller->EndRedrawBatch(true); }
  CRedrawBatch(const CRedrawBatch&) = delete;
  CRedrawBatch& operator=(const CRedrawBatch&) = delete;

 private:
  INotePageControllerUndoHelper* m_controller;
};

}  // namespace

// Records the page as it is now, so the record has to be created before the change it is meant to
// undo. The state after the change is not taken until Undo runs.
CPageStateUndoRedo::CPageStateUndoRedo(int kind, INotePageModelUndoHelper* model,
                                       INotePageControllerUndoHelper* controller, bool keepSeparate)
    : CUndoRedoRecord(kind), m_model(model), m_controller(controller), m_keepSeparate(keepSeparate) {
  m_model->CaptureObjectStates(&m_beforeIds, &m_beforeStates, Descends());
  m_colour = m_model->GetBackgroundColor();
  // The getters hand out references, which the record keeps until its destructor releases them.
  m_beforePattern = m_model->GetBackgroundPattern();
  m_beforeRepeating = m_model->GetRepeatingPattern();
}

CPageStateUndoRedo::~CPageStateUndoRedo() {
  ReleaseSlot(m_beforePattern);
  ReleaseSlot(m_afterPattern);
  ReleaseSlot(m_beforeRepeating);
  ReleaseSlot(m_afterRepeating);
}

// Erasing, ungrouping and grouping change objects inside groups; the other steps only the top level.
bool CPageStateUndoRedo::Descends() const {
  // Naming the base class fixes which GetKind is used, so an override would not alter the depth.
  // The captures before and after the change must go equally deep to match each other.
  const int kind = CUndoRedoRecord::GetKind();
  return kind == UNDO_ERASING || kind == UNDO_UNGROUP || kind == UNDO_GROUP;
}

void CPageStateUndoRedo::Undo() {
  CRedrawBatch batch(m_controller);
  m_afterIds.clear();
  m_afterStates.clear();
  // The present state must be captured before anything is restored, because it is what Redo brings
  // back.
  m_model->CaptureObjectStates(&m_afterIds, &m_afterStates, Descends());
  const LONG present = m_model->GetBackgroundColor();
  m_controller->SetBackgroundColor(m_colour);
  m_controller->RestoreObjectStates(m_beforeIds, m_beforeStates);
  // The present patterns are fetched before the two setters below replace them on the page.
  Hold(m_afterPattern, m_model->GetBackgroundPattern());
  Hold(m_afterRepeating, m_model->GetRepeatingPattern());
  m_controller->SetBackgroundPattern(m_beforePattern);
  m_controller->SetRepeatingPattern(m_beforeRepeating);
  // One field serves both directions by swapping. If the page went from white to blue, the field
  // holds white at first, holds blue after Undo and holds white again after Redo.
  m_colour = present;
}

// Relies on the state that Undo stored, so it belongs after an Undo. The earlier state is still in
// the record and needs no new capture for the next one.
void CPageStateUndoRedo::Redo() {
  CRedrawBatch batch(m_controller);
  m_controller->RestoreObjectStates(m_afterIds, m_afterStates);
  m_controller->SetBackgroundPattern(m_afterPattern);
  m_controller->SetRepeatingPattern(m_afterRepeating);
  // The colour the page had before the undo is the one to show again; keep the recorded one
  // for the next undo.
  const LONG before = m_model->GetBackgroundColor();
  m_controller->SetBackgroundColor(m_colour);
  m_colour = before;
}

// Chooses the kind of step from the first value's id. With several values at once only the
// infinite cloner and link changes have a kind of their own; any other mix gives UNDO_NONE.
int ItemPropertyUndoKind(const std::vector<const CAnnProp*>& values) {
  if (values.empty()) return UNDO_NONE;
  const LONG first = values.front()->GetId();
  if (values.size() > 1) {
    if (first == ANNPROP_INFINITE_CLONER) return UNDO_INFINITE_CLONER_CHANGE;
    if (first == ANNPROP_LINK) return UNDO_INSERT_LINK;
    return UNDO_NONE;
  }
  switch (first) {
    case ANNPROP_COLOR: return UNDO_COLOR;
    case ANNPROP_FILL_COLOR: return UNDO_FILL_COLOR;
    case ANNPROP_LINE_WIDTH: return UNDO_LINE_THICKNESS;
    case ANNPROP_OPACITY: return UNDO_TRANSPARENCY;
    case ANNPROP_LOCK_FLAGS: return UNDO_LOCKING_CHANGE;
    case ANNPROP_INFINITE_CLONER: return UNDO_INFINITE_CLONER_CHANGE;
    case ANNPROP_LINK: return UNDO_INSERT_LINK;
    case ANNPROP_LINK_AREA: return UNDO_INSERT_LINK_AREA;
    case ANNPROP_SOUND: return UNDO_SOUND;
    case ANNPROP_SOUND_LAUNCH: return UNDO_SOUND_LAUNCH;
    case ANNPROP_START_CAP:
    case ANNPROP_END_CAP: return UNDO_LINE_ENDS;
    case ANNPROP_DASH_STYLE: return UNDO_DASH_STYLE;
    case ANNPROP_FONT_INFO: return UNDO_TEXT_FONT_CHANGE;
    case ANNPROP_FLASH_TITLE: return UNDO_PROPERTY_CHANGES;
    case ANNPROP_FLASH_TRANSPARENCY: return UNDO_TRANSPARENCY;
    default: return UNDO_NONE;
  }
}

namespace {

// Properties that belong to the object as a whole, never to the leaves of a group.
bool IsWholeObjectProperty(LONG id) {
  switch (id) {
    case ANNPROP_LOCK_FLAGS:
    case ANNPROP_INFINITE_CLONER:
    case ANNPROP_LINK:
    case ANNPROP_LINK_AREA:
    case ANNPROP_SOUND:
    case ANNPROP_SOUND_LAUNCH: return true;
    default: return false;
  }
}

// Colour, text and font changes re-create text objects.
bool RecreatesText(LONG id) { return id == ANNPROP_COLOR || id == ANNPROP_TEXT_PROPERTIES || id == ANNPROP_FONT_INFO; }

}  // namespace

CItemPropertyUndoRedo::CItemPropertyUndoRedo(const std::vector<LONG>& ids, const std::vector<const CAnnProp*>& values,
                                             INotePageModelUndoHelper* model, INotePageControllerUndoHelper* controller)
    : CUndoRedoRecord(ItemPropertyUndoKind(values)), m_model(model), m_controller(controller) {
  // The values are cloned so that Redo does not depend on the caller's objects, which the record
  // does not own.
  for (const CAnnProp* value : values) m_newValues.emplace_back(value->Clone());
  for (const CAnnProp* value : values) {
    for (LONG id : ids) {
      IAnnotation4Base* annotation = m_model->GetAnnotationById(id);
      // An id that the model does not know is passed over, and the rest are still recorded.
      if (!annotation) continue;
      // A property of the whole object is compared on the group itself; others, such as the line
      // width, are followed down to the group's leaves.
      Examine(annotation, id, *value, !IsWholeObjectProperty(value->GetId()));
      annotation->Release();
    }
  }
}

CItemPropertyUndoRedo::~CItemPropertyUndoRedo() = default;

// Records the old value of each object that the change will really alter, so it must run before
// the new values are set.
void CItemPropertyUndoRedo::Examine(IAnnotation4Base* annotation, LONG id, const CAnnProp& value, bool descend) {
  if (RecreatesText(value.GetId()) && (IsTextAnnotation(annotation) || GroupContainsText(annotation))) {
    // Text objects are created anew by such a change, so putting a single value back would not
    // restore them. Nothing is recorded for this object, and the flag says that a page state is
    // needed instead.
    m_needsPageState = true;
    return;
  }
  if (descend) {
    if (const CAnnotationArray* children = GetAnnotationChildren(annotation)) {
      // The group itself records nothing; each child is recorded under its own id.
      for (IAnnotation4Base* child : *children) Examine(child, GetAnnotationId(child), value, true);
      return;
    }
  }
  // The clone supplies a property of the right type and id, which GetProperty then fills with the
  // object's present value. Objects that lack the property, or already have the new value, are
  // left out, so Undo does not touch them.
  std::unique_ptr<CAnnProp> present(value.Clone());
  if (annotation->GetProperty(*present) != S_OK || present->Equals(value)) return;
  // m_ids and m_oldValues run in parallel, with one entry for each object and property. If two
  // properties of object 7 change, m_ids holds 7 twice while m_distinctIds holds it once.
  m_ids.push_back(id);
  m_oldValues.push_back(std::move(present));
  if (std::find(m_distinctIds.begin(), m_distinctIds.end(), id) == m_distinctIds.end()) m_distinctIds.push_back(id);
}

void CItemPropertyUndoRedo::Undo() {
  {
    // The inner block ends this batch before the page state is restored, as that opens a batch of
    // its own.
    CRedrawBatch batch(m_controller);
    for (size_t i = 0; i < m_ids.size(); ++i) {
      LONG newId = -1;
      m_controller->SetAnnotationProperty(m_ids[i], *m_oldValues[i], &newId);
    }
  }
  if (m_pageState) m_pageState->Undo();
}

void CItemPropertyUndoRedo::Redo() {
  {
    CRedrawBatch batch(m_controller);
    // Each new value is set on each recorded object once, which is why the list without duplicates
    // is used here.
    for (LONG id : m_distinctIds) {
      for (const auto& value : m_newValues) {
        LONG newId = -1;
        m_controller->SetAnnotationProperty(id, *value, &newId);
      }
    }
  }
  if (m_pageState) m_pageState->Redo();
}

CMirrorUndoRedo::CMirrorUndoRedo(const std::vector<LONG>& ids, LONG propertyId,
                                 INotePageControllerUndoHelper* controller)
    : CUndoRedoRecord(UNDO_FLIP), m_ids(ids), m_propertyId(propertyId), m_controller(controller) {}

// A flip is its own inverse, so toggling the property again restores the object and no old value
// has to be stored.
void CMirrorUndoRedo::Undo() { m_controller->ToggleBoolProperty(m_ids, m_propertyId); }

// Must be created before the colour changes. m_later is copied from m_old, which counts on m_old
// being declared first in the class; it makes a Redo without an earlier Undo show the old colour.
CBackgroundColorUndo::CBackgroundColorUndo(INotePageModelUndoHelper* model, INotePageControllerUndoHelper* controller)
    : CUndoRedoRecord(UNDO_BACKGROUND_COLOR),
      m_old(model->GetBackgroundColor()),
      m_later(m_old),
      m_model(model),
      m_controller(controller) {}

void CBackgroundColorUndo::Undo() {
  // The colour to return to is read at the moment of undoing, before the old one is set.
  m_later = m_model->GetBackgroundColor();
  m_controller->SetBackgroundColor(m_old);
}

void CBackgroundColorUndo::Redo() { m_controller->SetBackgroundColor(m_later); }

CPageNameUndo::CPageNameUndo(INotePageModelUndoHelper* model, INotePageControllerUndoHelper* controller)
    : CUndoRedoRecord(UNDO_RENAME_PAGE),
      m_old(model->GetPageTitle()),
      m_later(m_old),
      m_model(model),
      m_controller(controller) {}

// Works like the background colour: the present title is saved for Redo before the old one goes
// back.
void CPageNameUndo::Undo() {
  m_later = m_model->GetPageTitle();
  m_controller->SetPageTitle(m_old);
}

void CPageNameUndo::Redo() { m_controller->SetPageTitle(m_later); }

CScreenShadeUndo::CScreenShadeUndo(int kind, INotePageModelUndoHelper* model, INotePageControllerUndoHelper* controller)
    : CUndoRedoRecord(kind), m_old(Capture(model)), m_later(m_old), m_model(model), m_controller(controller) {}

// Puts the type, which the model returns, and the four edges, which it fills in, into one value
// that can be stored and applied as a whole.
CScreenShade CScreenShadeUndo::Capture(INotePageModelUndoHelper* model) {
  CScreenShade shade;
  shade.type = model->GetScreenShade(&shade.left, &shade.top, &shade.right, &shade.bottom);
  return shade;
}

void CScreenShadeUndo::Apply(const CScreenShade& shade) {
  m_controller->SetScreenShade(shade.left, shade.top, shade.right, shade.bottom, shade.type, true);
}

void CScreenShadeUndo::Undo() {
  // The shade may have been moved since the record was made, so its present place is captured here
  // for Redo.
  m_later = Capture(m_model);
  Apply(m_old);
}

void CScreenShadeUndo::Redo() { Apply(m_later); }

// Takes over both records, either of which may be null. When both name the same page, the second
// is deleted.
CDragOffPageUndo::CDragOffPageUndo(CPageStateUndoRedo* first, CPageStateUndoRedo* second)
    : CUndoRedoRecord(UNDO_DRAG_AND_DROP), m_first(first), m_second(second) {
  // Two states of one page would restore it twice: the newer one (taken off first) is kept.
  if (m_first && m_second && m_first->Model()->GetPageName() == m_second->Model()->GetPageName()) m_second.reset();
}

// By now two remaining records belong to pages with different names, so neither restores over the
// other.
void CDragOffPageUndo::Undo() {
  if (m_first) m_first->Undo();
  if (m_second) m_second->Undo();
}

void CDragOffPageUndo::Redo() {
  if (m_first) m_first->Redo();
  if (m_second) m_second->Redo();
}
