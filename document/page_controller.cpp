// The page controller: placing, changing and erasing objects with undo, ink grouping, pasting,
// snapping, and repaint batching.
#include "document/page_controller.h"

#include <algorithm>

#include "annotations/annotation.h"
#include "annotations/annotation_factory.h"
#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "annotations/ink/annotation_inkbased.h"
#include "annotations/media/flash_annotation.h"
#include "core/xml/xml_writer.h"
#include "document/document_services.h"
#include "document/ink_group.h"
#include "document/page_undo_records.h"
#include "document/undo_kinds.h"
#include "platform/com/com_ptr.h"
#include "platform/win/clock.h"

namespace {

// Measured from the start of a step, not from the last stroke: strokes at 0, 700 and 1400 ms stay
// in one undo step, and one at 1600 ms opens the next.
constexpr DWORD kInkStepMilliseconds = 1500;

// Inverted rectangles count as empty too, which is what lets Intersection return one for inputs
// that do not meet.
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// An empty operand is ignored rather than merged. Otherwise a zero-initialised RECT would stretch
// each union to the page origin.
RECT Union(const RECT& a, const RECT& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// The casts cut the fraction off towards zero, so the result can differ from the object's real
// edges by just under one unit.
RECT RectOf(IAnnotation4Base* annotation) {
  float left = 0, top = 0, right = 0, bottom = 0;
  annotation->GetRect(&left, &top, &right, &bottom);
  return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right), static_cast<LONG>(bottom)};
}

// The cast on the width makes the multiplication 64-bit, so large rectangles do not overflow LONG.
LONGLONG Area(const RECT& r) {
  if (IsEmpty(r)) return 0;
  return static_cast<LONGLONG>(r.right - r.left) * (r.bottom - r.top);
}

// Rectangles that do not overlap give right <= left or bottom <= top; Area turns that into 0, so
// callers need no separate test.
RECT Intersection(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// A null annotation, or any result other than exactly S_OK, reads as an empty string.
// SnapAnnotations relies on this to skip ids that no longer resolve.
QString StringProperty(IAnnotation4Base* annotation, LONG id) {
  CStringProp value(id);
  if (!annotation || annotation->GetProperty(value) != S_OK) return {};
  return value.Value();
}

// On text, and on groups holding text, these properties are not set in place:
// SetAnnotationProperties swaps in a changed copy instead.
bool RecreatesText(LONG id) { return id == ANNPROP_COLOR || id == ANNPROP_TEXT_PROPERTIES || id == ANNPROP_FONT_INFO; }

// Activates the movie's player (player command 7) once its object's geometry was put back.
void SendFlashRestoreCommand(IAnnotation4Base* annotation) {
  IFlashAnnotation* flash = nullptr;
  if (FAILED(annotation->QueryInterface(IFlashAnnotation::kIID, reinterpret_cast<void**>(&flash))) || !flash) return;
  flash->ExecutePlayerCommand(7);
  // A successful QueryInterface hands back its own reference, which has to be given up here.
  flash->Release();
}

// Copies the value of one property, when the source answers it.
void CopyProperty(IAnnotation4Base* from, IAnnotation4Base* to, LONG id) {
  std::unique_ptr<CAnnProp> value(NewPropertyValue(id));
  if (value && from->GetProperty(*value) == S_OK) to->SetProperty(*value);
}

}  // namespace

// One reference on an object of the page for the length of a scope.
struct CNotePageController::Ref {
  IAnnotation4Base* p = nullptr;
  Ref() = default;
  // Adopts a reference the caller already holds; there is no AddRef here, so wrapping a borrowed
  // pointer would release it once too often.
  explicit Ref(IAnnotation4Base* annotation) : p(annotation) {}
  // The source is left null, so just one of the two destructors releases the object.
  Ref(Ref&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
  Ref& operator=(Ref&&) = delete;
  ~Ref() {
    if (p) p->Release();
  }
  IAnnotation4Base* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

CNotePageController::CNotePageController(IDocumentServicesForSubObjects* services, CNotePageModel* model)
    : m_model(model), m_services(services) {}

CNotePageController::~CNotePageController() = default;

// The result is empty when there is no model or the id does not resolve, so test it before using
// the arrow operator, which does not check.
CNotePageController::Ref CNotePageController::Object(LONG id) const {
  return Ref(m_model ? m_model->GetAnnotationById(id) : nullptr);
}

// A null annotation yields an all-zero rectangle, which Union then ignores.
RECT CNotePageController::BoundsOf(IAnnotation4Base* annotation, float zoom) const {
  RECT bounds{};
  if (annotation) annotation->GetBounds(&bounds, false, zoom);
  return bounds;
}

// --- repaints ---

void CNotePageController::RequestRedraw(const RECT& rect, bool noThumbnail) {
  // Every change repaints through here, so here the indexes learn that objects moved. Erasing
  // only takes ink away: the bounds they hold still cover what is left.
  if (!m_erasing) NoteGeometryChanged();
  // Without services nothing is repainted, but the geometry change above has already been noted.
  if (!m_services) return;
  // Inside a batch only the union is kept. The noThumbnail wish is not stored with it:
  // EndRedrawBatch flushes with false.
  if (m_batchDepth > 0) {
    m_dirty = IsEmpty(m_dirty) ? rect : Union(m_dirty, rect);
    return;
  }
  m_services->NotifyParent(rect.left, rect.top, rect.right, rect.bottom);
  // While changes are held the thumbnail is left stale; ReleaseChanges brings it up to date when
  // the last hold ends.
  if (m_holdCount <= 0 && !noThumbnail) RefreshThumbnail();
}

// Drops the cached erase bounds and moves the version on, so that anything comparing
// m_geometryVersion can tell its data is old.
void CNotePageController::NoteGeometryChanged() {
  m_eraseIndex.Invalidate();
  ++m_geometryVersion;
}

// Covers only where the object is now. Code that moves or reshapes an object must also repaint the
// bounds it had before, by a call on each side of the change or by a union.
void CNotePageController::InvalidateAnnotation(LONG id, bool noThumbnail) {
  Ref annotation = Object(id);
  if (annotation) RequestRedraw(BoundsOf(annotation.p, 1.0f), noThumbnail);
}

void CNotePageController::RedrawPage() { RequestRedraw(RECT{0, 0, kPageWidth, m_model->GetPageHeight()}, false); }

// Batches nest, and only the outermost end repaints. A call without a matching begin is ignored,
// so the depth cannot go below zero here. With flush false the collected area is discarded.
void CNotePageController::EndRedrawBatch(bool flush) {
  if (m_batchDepth <= 0) return;
  if (--m_batchDepth > 0) return;
  // Copied and cleared before the repaint, so the next batch starts empty. The depth is already 0
  // at this point, so RequestRedraw goes straight to the parent instead of collecting again.
  const RECT dirty = m_dirty;
  m_dirty = RECT{};
  if (flush && !IsEmpty(dirty)) RequestRedraw(dirty, false);
}

void CNotePageController::ReleaseChanges() {
  // Counts of 1 and below both end at 0, so a surplus release cannot drive the counter negative;
  // it merely refreshes the thumbnail once more.
  if (m_holdCount <= 1) {
    m_holdCount = 0;
    RefreshThumbnail();
  } else {
    --m_holdCount;
  }
}

void CNotePageController::RefreshThumbnail() {
  // The model renders first, because the notification tells listeners that the new thumbnail can
  // be fetched.
  m_model->UpdateThumbnail();
  if (m_services) m_services->OnPageThumbnailChanged(m_model->GetPageName());
}

void CNotePageController::GrowAndNotify() {
  if (m_model->GrowToFitContent() && m_services) m_services->OnPageHeightChanged();
}

// --- placing and ordering ---

LONG CNotePageController::RegisterAnnotation(IAnnotation4Base* annotation) {
  return m_model->RegisterAnnotation(annotation);
}

// Inserts first, since the repaint and the growth check concern the page with the object on it. In
// this class 0 is passed for the back of the order and -1 for the front. A failed insert changes
// and repaints nothing.
HRESULT CNotePageController::AddAnnotation(LONG id, int index) {
  const HRESULT hr = m_model->InsertAnnotationId(id, index);
  if (FAILED(hr)) return hr;
  InvalidateAnnotation(id, false);
  GrowAndNotify();
  return S_OK;
}

void CNotePageController::RemoveAnnotation(LONG id) {
  m_model->RemoveAnnotationId(id);
  if (m_services) m_services->ForwardToView(id);
  // Asks for the bounds after the id has left the order, so the area is repainted only because
  // Object looks ids up in the model and not in the page order.
  InvalidateAnnotation(id, false);
}

HRESULT CNotePageController::MoveAnnotationsToBack(const std::vector<LONG>& ids) {
  for (LONG id : ids) {
    // Skips the object already at the very back as well as ids that are not on the page.
    if (m_model->IndexOfAnnotation(id) <= 0) continue;
    m_model->RemoveAnnotationId(id);
    // Each id goes in at 0, beneath the one before it: with order 1, 2, 3, 4 and ids {3, 4}, the
    // result is 4, 3, 1, 2.
    m_model->InsertAnnotationId(id, 0);
    InvalidateAnnotation(id, false);
  }
  return S_OK;
}

HRESULT CNotePageController::MoveAnnotationsToFront(const std::vector<LONG>& ids) {
  // Walks the list backwards, so the first id is placed last and ends up frontmost: order 1, 2, 3
  // with ids {1, 2} becomes 3, 2, 1.
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
    if (!m_model->ContainsAnnotation(*it)) continue;
    m_model->RemoveAnnotationId(*it);
    m_model->InsertAnnotationId(*it, -1);
    InvalidateAnnotation(*it, false);
  }
  return S_OK;
}

void CNotePageController::ClearPage() {
  m_model->RemoveUnlockedAnnotations();
  // The whole page is repainted, as the bounds of the removed objects were not collected.
  RedrawPage();
}

// --- ink grouping ---

void CNotePageController::EndInkGroup() {
  // Only the controller's hold on the group ends; what stands on the page stays. The next stroke
  // then opens a new group and a new undo step.
  m_inkGroup.reset();
  m_inkGroupId = -1;
}

// Adds a stroke that is already registered. The first stroke of a group is placed on the page by
// itself while m_inkGroup merely remembers it; the second puts the group object in its place;
// later ones are inserted into that group. Distance ends a group, whereas elapsed time only starts
// a new undo step within it.
HRESULT CNotePageController::AddInkStroke(LONG id) {
  if (!m_model) return E_FAIL;
  Ref stroke = Object(id);
  if (!stroke) return E_INVALIDARG;
  // The tick count wraps after about 49.7 days; the unsigned subtraction below still gives the
  // right elapsed time across the wrap.
  const DWORD now = GetTickCount();

  // A group standing on the page that the page no longer knows is over.
  if (m_inkGroup && m_inkGroup->GetCount() != 1 && !Object(m_inkGroupId)) EndInkGroup();

  if (m_inkGroup) {
    const RECT group = RectOf(m_inkGroup->Annotation());
    RECT grown = RectOf(stroke.p);
    // The margin is wide sideways and narrow vertically, so strokes further along the same line of
    // writing join while those on a line well below do not.
    grown.left -= 300;
    grown.right += 300;
    grown.top -= 30;
    grown.bottom += 30;
    // Multiplying by 4 tests for more than a quarter without dividing. With a group at 0..100 by
    // 0..50 and a stroke at 150..200 by 10..40, the stroke grows to -150..500 by -20..70. The
    // intersection is 100 * 50 = 5000, and 4 * 5000 exceeds the group area of 5000, so the stroke
    // joins.
    const LONGLONG overlap = 4 * Area(Intersection(group, grown));
    float left = 0, top = 0, right = 0, bottom = 0;
    m_inkGroup->Annotation()->GetRect(&left, &top, &right, &bottom);
    const LONGLONG groupArea = static_cast<LONGLONG>(right - left) * static_cast<LONGLONG>(bottom - top);
    // Covering over a quarter of either rectangle is enough, so a small stroke can join a large
    // group and a large stroke a small group.
    if (!(overlap > Area(grown) || overlap > groupArea)) {
      EndInkGroup();
      m_inkStepStart = now;
    }
  }

  if (!m_inkGroup) {
    // Recorded before the page is touched, so undoing returns to the page without this stroke.
    RecordPageState(UNDO_WRITING, false);
    m_inkStepStart = now;
  } else if (now - m_inkStepStart > kInkStepMilliseconds && m_inkGroup->GetCount() >= 2) {
    // A new step: the group object on the page is replaced by a copy, so the earlier step keeps
    // the old group as it was.
    RecordPageState(UNDO_WRITING, false);
    m_model->RemoveAnnotationId(m_inkGroupId);
    std::unique_ptr<IInkGroup> copy = CreateInkGroup(m_services ? m_services->GetTempFileManager() : nullptr);
    if (copy) {
      // At least two strokes are copied here, so the copy goes on the page as a group at once and
      // the single-stroke case further down is not entered for it.
      copy->AppendFrom(m_inkGroup.get());
      m_inkGroup = std::move(copy);
      m_inkGroupId = RegisterAnnotation(m_inkGroup->Annotation());
      AddAnnotation(m_inkGroupId, -1);
    } else {
      EndInkGroup();
    }
    m_inkStepStart = now;
  }

  if (!m_inkGroup) {
    m_inkGroup = CreateInkGroup(m_services ? m_services->GetTempFileManager() : nullptr);
    // The stroke itself is placed, not the group, so a lone stroke remains an ordinary object on
    // the page.
    AddAnnotation(id, -1);
  } else if (m_inkGroup->GetCount() == 1) {
    // The first stroke stood on its own; the group takes its place.
    if (const CAnnotationArray* children = GetAnnotationChildren(m_inkGroup->Annotation())) {
      // The first stroke is about to be drawn as part of the group; left in the order it would be
      // drawn twice.
      if (!children->empty()) m_model->RemoveAnnotationId(GetAnnotationId(children->front()));
    }
    m_inkGroupId = RegisterAnnotation(m_inkGroup->Annotation());
    AddAnnotation(m_inkGroupId, -1);
  }

  // Comes after the count test above, which therefore sees the number of strokes before this one.
  // If no group could be created, the stroke simply stays on the page by itself.
  if (m_inkGroup) {
    m_inkGroup->InsertAt(stroke.p, -1);
    InvalidateAnnotation(id, false);
  }
  return S_OK;
}

// --- erasing ---

template <class Erase>
HRESULT CNotePageController::EraseWith(const Gdiplus::RectF* box, Erase erase) {
  // Shared by the erase variants: box narrows the objects to try, and erase does the exact work on
  // each one. The ids are gathered into a separate list before any object is changed. The result
  // is S_OK even if nothing was hit.
  std::vector<LONG> ids;
  if (box) {
    m_eraseIndex.Candidates(
        m_model->GetOrder(), m_model->GetOrderVersion(),
        [this](LONG id, RECT* bounds) {
          Ref annotation = Object(id);
          // Returning false tells the index that this id has no bounds to offer.
          if (!annotation) return false;
          *bounds = BoundsOf(annotation.p, 1.0f);
          return true;
        },
        *box, &ids);
  } else {
    // Without a box there is nothing to narrow by, so each object in the page order is tried.
    ids = m_model->GetOrder();
  }
  // Erasing only takes ink away, so the index stays good through the repaints it asks for.
  m_erasing = true;
  RECT changed{};
  for (LONG id : ids) {
    Ref annotation = Object(id);
    if (!annotation || HasLockFlags(annotation.p, ~0L)) continue;
    RECT rect{};
    // Only successful erases add their area, so a pass that hits nothing requests no repaint.
    if (SUCCEEDED(erase(annotation.p, &rect))) changed = Union(changed, rect);
  }
  // Must run while m_erasing is still set; otherwise RequestRedraw would invalidate the erase
  // index, and it would have to be rebuilt for the next eraser move.
  if (!IsEmpty(changed)) RequestRedraw(changed, false);
  m_erasing = false;
  return S_OK;
}

HRESULT CNotePageController::EraseAtPoint(float x, float y, float size) {
  // size is a half-width: at x = 100, y = 50 with size 5, the box starts at 95, 45 and measures 10
  // by 10.
  const Gdiplus::RectF box(x - size, y - size, 2 * size, 2 * size);
  return EraseWith(&box, [&](IAnnotation4Base* a, RECT* r) { return a->EraseAtPoint(x, y, size, r); });
}

HRESULT CNotePageController::EraseInPolygon(const Gdiplus::PointF corners[4]) {
  // The corners may come in any order and rotation. Their upright bounding box only preselects
  // candidates; the objects are given the real corners.
  float left = corners[0].X, top = corners[0].Y, right = left, bottom = top;
  for (int k = 1; k < 4; ++k) {
    left = std::min(left, corners[k].X), right = std::max(right, corners[k].X);
    top = std::min(top, corners[k].Y), bottom = std::max(bottom, corners[k].Y);
  }
  const Gdiplus::RectF box(left, top, right - left, bottom - top);
  return EraseWith(&box, [&](IAnnotation4Base* a, RECT* r) { return a->EraseInPolygon(corners, r); });
}

HRESULT CNotePageController::EraseInRegion(const ZDRegion& region) {
  return EraseWith(nullptr, [&](IAnnotation4Base* a, RECT* r) { return a->EraseInRegion(region, r); });
}

// The pieces of an erased ink object (one reference each). True whenever the object was split:
// the pieces are only the runs that remain, so one piece or none still replaces the object.
bool CNotePageController::SplitInto(IAnnotation4Base* annotation, std::vector<IAnnotation4Base*>* pieces) {
  bool split = false;
  if (FAILED(SplitAnnotationStrokes(annotation, 0, &split)) || !split) return false;
  // The references held by the pieces pass to the caller, which has to release each one, as
  // AddPieces and SplitGroup do.
  if (auto* ink = dynamic_cast<CAnnotationInkbased*>(annotation)) *pieces = ink->TakeSplitPieces();
  return true;
}

// Places the pieces and gives up the references they came with. Each piece is handed the same
// index, so the caller must step past all of them.
void CNotePageController::AddPieces(std::vector<IAnnotation4Base*>& pieces, int index) {
  for (IAnnotation4Base* piece : pieces) {
    const LONG pieceId = RegisterAnnotation(piece);
    m_model->InsertAnnotationId(pieceId, index);
    InvalidateAnnotation(pieceId, false);
    // Released last, because the registration and the repaint still need the object alive. The
    // list is then cleared so that the dead pointers cannot be reused.
    piece->Release();
  }
  pieces.clear();
}

std::unique_ptr<IInkGroup> CNotePageController::SplitGroup(IAnnotation4Base* group, bool* changed) {
  *changed = false;
  // Splits the children, recursing into nested groups. A new group is built only once some child
  // has really changed; otherwise the result is null, changed stays false and the old group
  // remains in use.
  const CAnnotationArray* children = GetAnnotationChildren(group);
  if (!children) return nullptr;
  const CAnnotationArray kept = *children;  // the rebuilt group must not read a list it changes
  std::unique_ptr<IInkGroup> rebuilt;
  ITempFileManager* files = m_services ? m_services->GetTempFileManager() : nullptr;
  // Carries the old group's transform over to the child before it moves into the new group. Call
  // this only once rebuilt exists.
  auto place = [&](IAnnotation4Base* child) {
    ApplyReferenceTransform(group, child);
    rebuilt->InsertAt(child, -1);
  };
  for (size_t i = 0; i < kept.size(); ++i) {
    IAnnotation4Base* child = kept[i];
    std::vector<IAnnotation4Base*> pieces;
    bool childChanged = false;
    std::unique_ptr<IInkGroup> childGroup;
    if (IsGroupAnnotation(child)) {
      // A nested group reports its own change; its rebuilt version then takes its slot in this
      // one.
      childGroup = SplitGroup(child, &childChanged);
    } else {
      childChanged = SplitInto(child, &pieces);
    }
    if (childChanged && !rebuilt) {
      rebuilt = CreateInkGroup(files);
      if (!rebuilt) {
        // This early return skips the loop that normally releases the pieces, so they are released
        // here.
        for (IAnnotation4Base* piece : pieces) piece->Release();
        return nullptr;  // no group kind to rebuild with: the group stays as it is
      }
      // Catches up on the unchanged children passed over so far. For A, B, C where B splits into
      // B1 and B2, the group is created at B, A goes in first, and the result is A, B1, B2, C.
      for (size_t j = 0; j < i; ++j) place(kept[j]);
    }
    if (!rebuilt) continue;
    if (!childChanged) {
      place(child);
    } else if (childGroup) {
      // A nested group with nothing left in it is dropped rather than kept as an empty shell.
      if (childGroup->GetCount() > 0) place(childGroup->Annotation());
    } else {
      for (IAnnotation4Base* piece : pieces) {
        place(piece);
        piece->Release();
      }
    }
  }
  *changed = rebuilt != nullptr;
  // May be a group without children when everything was erased; SplitErasedStrokes then just
  // removes the old one.
  return rebuilt;
}

HRESULT CNotePageController::SplitErasedStrokes() {
  BeginRedrawBatch();
  // The size is read afresh on each turn because the loop removes and inserts entries as it goes.
  // The index moves on only past slots that have been dealt with.
  for (size_t index = 0; index < m_model->GetOrder().size();) {
    const LONG id = m_model->GetOrder()[index];
    Ref annotation = Object(id);
    if (!annotation) {
      ++index;
      continue;
    }
    const int at = static_cast<int>(index);
    if (IsGroupAnnotation(annotation.p)) {
      bool changed = false;
      std::unique_ptr<IInkGroup> rebuilt = SplitGroup(annotation.p, &changed);
      if (!changed) {
        ++index;
        continue;
      }
      // Repaints the old extent while the id is still on the page.
      InvalidateAnnotation(id, false);
      m_model->RemoveAnnotationId(id);
      const CAnnotationArray* children = GetAnnotationChildren(rebuilt->Annotation());
      const size_t count = children ? children->size() : 0;
      // A group of one is dissolved: its single child takes the slot directly, and is registered
      // only if its id does not already resolve.
      if (count == 1) {
        IAnnotation4Base* only = children->front();
        LONG onlyId = GetAnnotationId(only);
        if (!Object(onlyId)) onlyId = RegisterAnnotation(only);
        m_model->InsertAnnotationId(onlyId, at);
        InvalidateAnnotation(onlyId, false);
        index += 1;
      } else if (count > 1) {
        const LONG groupId = RegisterAnnotation(rebuilt->Annotation());
        m_model->InsertAnnotationId(groupId, at);
        InvalidateAnnotation(groupId, false);
        index += 1;
      }
      // With no children left the index stays put, as the next object has slid into the emptied
      // slot.
      continue;
    }
    std::vector<IAnnotation4Base*> pieces;
    if (!SplitInto(annotation.p, &pieces)) {
      ++index;
      continue;
    }
    InvalidateAnnotation(id, false);
    m_model->RemoveAnnotationId(id);
    const size_t count = pieces.size();
    AddPieces(pieces, at);
    // Steps over the new pieces so they are not split again: from index 2 with three pieces the
    // loop goes on at 5, and with none it stays at 2.
    index += count;
  }
  EndRedrawBatch(true);
  return S_OK;
}

// --- properties and geometry ---

HRESULT CNotePageController::SetAnnotationProperty(LONG id, const CAnnProp& value, LONG* newId) {
  return SetAnnotationProperties(id, {&value}, newId);
}

HRESULT CNotePageController::RecreateWithProperties(LONG id, IAnnotation4Base* annotation,
                                                    const std::vector<const CAnnProp*>& values, LONG* newId) {
  // Prepares a complete changed copy first and swaps it in at the end, so each failure on the way
  // leaves the page as it was.
  ITempFileManager* files = m_services ? m_services->GetTempFileManager() : nullptr;
  IAnnotation4Base* copy = nullptr;
  std::unique_ptr<IInkGroup> group;
  if (IsGroupAnnotation(annotation)) {
    group = CreateInkGroup(files);
    if (!group) return E_NOTIMPL;
    for (IAnnotation4Base* child : *GetAnnotationChildren(annotation)) {
      // Only children that are or contain text are cloned, since the new values must not reach the
      // old group's text. The others are put into the new group as they are.
      if (IsTextAnnotation(child) || GroupContainsText(child)) {
        Ref clone(CloneAnnotation(child, files));
        if (!clone) return E_FAIL;
        RegisterAnnotation(clone.p);
        group->InsertAt(clone.p, -1);
      } else {
        group->InsertAt(child, -1);
      }
    }
    copy = group->Annotation();
    // CreateInkGroup's object owns its annotation, whereas a clone arrives with its own reference.
    // The AddRef evens this out, so the Ref below can release either.
    copy->AddRef();
    CopyCommonProperties(annotation, copy);
  } else {
    copy = CloneAnnotation(annotation, files);
    if (!copy) return E_FAIL;
  }
  Ref held(copy);
  for (const CAnnProp* value : values) {
    const HRESULT hr = copy->SetProperty(*value);
    if (FAILED(hr)) return hr;  // the old object stays on the page
  }
  // Read before the insertion shifts the order. The old object is then removed by id, so its
  // changed position does not matter.
  const int index = m_model->IndexOfAnnotation(id);
  const LONG replacement = RegisterAnnotation(copy);
  AddAnnotation(replacement, index);
  RemoveAnnotation(id);
  if (newId) *newId = replacement;
  return S_OK;
}

std::unique_ptr<IInkGroup> CNotePageController::RebuildGroupWith(IAnnotation4Base* group, LONG childId,
                                                                 const CAnnProp& value, LONG* newChildId, HRESULT* hr) {
  ITempFileManager* files = m_services ? m_services->GetTempFileManager() : nullptr;
  std::unique_ptr<IInkGroup> rebuilt = CreateInkGroup(files);
  if (!rebuilt) {
    *hr = E_NOTIMPL;
    return nullptr;
  }
  // Ensures that only the first match is replaced. Once it is set, the remaining children are
  // passed on untouched.
  bool replaced = false;
  for (IAnnotation4Base* child : *GetAnnotationChildren(group)) {
    const LONG id = GetAnnotationId(child);
    if (!replaced && id == childId) {
      // The value goes to a clone, so the old group, which undo may bring back, keeps its child as
      // it was.
      Ref copy(CloneAnnotation(child, files));
      if (!copy) *hr = E_FAIL;
      if (copy) *hr = copy->SetProperty(value);
      if (FAILED(*hr)) return nullptr;
      *newChildId = RegisterAnnotation(copy.p);
      rebuilt->InsertAt(copy.p, -1);
      replaced = true;
    } else if (!replaced && IsGroupAnnotation(child) && IsInGroup(id, childId)) {
      // Rebuilds each level on the way to the child. If group G holds H and H holds the child, H
      // is remade around the changed clone and G around the new H, while their other children are
      // reused. A failure inside has already set hr.
      std::unique_ptr<IInkGroup> inner = RebuildGroupWith(child, childId, value, newChildId, hr);
      if (!inner) return nullptr;
      rebuilt->InsertAt(inner->Annotation(), -1);
      replaced = true;
    } else {
      rebuilt->InsertAt(child, -1);
    }
  }
  CopyProperty(group, rebuilt->Annotation(), ANNPROP_LINK);
  *hr = S_OK;
  return rebuilt;
}

HRESULT CNotePageController::SetGroupChildProperty(LONG groupId, LONG childId, const CAnnProp& value, LONG* newGroupId,
                                                   LONG* newChildId) {
  // Both outputs are preset to -1, so a caller can tell from them that no replacement was made.
  if (newGroupId) *newGroupId = -1;
  if (newChildId) *newChildId = -1;
  Ref group = Object(groupId);
  if (!group || !IsGroupAnnotation(group.p) || !IsInGroup(groupId, childId)) return E_UNEXPECTED;
  HRESULT hr = S_OK;
  LONG child = -1;
  std::unique_ptr<IInkGroup> rebuilt = RebuildGroupWith(group.p, childId, value, &child, &hr);
  if (!rebuilt) return hr;  // nothing was placed: the old group stays as it was
  const LONG replacement = RegisterAnnotation(rebuilt->Annotation());
  const int index = m_model->IndexOfAnnotation(groupId);
  // A group that resolves but is not in the page order still gets its replacement registered and
  // returned; only the swap on the page is left out.
  if (index >= 0) {
    BeginRedrawBatch();
    AddAnnotation(replacement, index);
    RemoveAnnotation(groupId);
    EndRedrawBatch(true);
  }
  if (newGroupId) *newGroupId = replacement;
  if (newChildId) *newChildId = child;
  return S_OK;
}

HRESULT CNotePageController::SetAnnotationProperties(LONG id, const std::vector<const CAnnProp*>& values, LONG* newId) {
  // Stays -1 when the values are set in place; a real id means the object was replaced and the old
  // id is no longer on the page.
  if (newId) *newId = -1;
  Ref annotation = Object(id);
  if (!annotation) return E_INVALIDARG;
  // A single such property sends the whole list through the copy, so all the values land on the
  // same new object.
  const bool recreate =
      std::any_of(values.begin(), values.end(), [](const CAnnProp* v) { return RecreatesText(v->GetId()); }) &&
      (IsTextAnnotation(annotation.p) || GroupContainsText(annotation.p));
  if (recreate) return RecreateWithProperties(id, annotation.p, values, newId);
  BeginRedrawBatch();
  for (const CAnnProp* value : values) {
    // Taken before each change because a property can alter the extent, and both the old and the
    // new area need repainting. Unlike the copy path, a refused value is skipped and the rest
    // still apply.
    const RECT before = BoundsOf(annotation.p, 1.0f);
    if (SUCCEEDED(annotation->SetProperty(*value))) RequestRedraw(Union(before, BoundsOf(annotation.p, 1.0f)), false);
  }
  EndRedrawBatch(true);
  return S_OK;
}

HRESULT CNotePageController::ToggleBoolProperty(const std::vector<LONG>& ids, LONG propertyId) {
  for (LONG id : ids) {
    Ref annotation = Object(id);
    if (!annotation) continue;
    CBoolProp value(propertyId);
    if (annotation->GetProperty(value) != S_OK) continue;
    // Each object flips its own value, so a mixed selection stays mixed, only reversed.
    annotation->SetProperty(CBoolProp(propertyId, !value.Value()));
    InvalidateAnnotation(id, false);
  }
  return S_OK;
}

float CNotePageController::ResizeAnnotation(LONG id, float x, float y, bool keepAspect, float zoom) {
  Ref annotation = Object(id);
  if (!annotation) return 0;
  const RECT before = BoundsOf(annotation.p, zoom);
  float distance = 0;
  // Returns what the drag reports through distance; it was preset to 0, which is also the answer
  // for an unknown id.
  annotation->DragHandle(HIT_RESIZE_HANDLE, zoom, x, y, keepAspect, &distance);
  RequestRedraw(Union(before, BoundsOf(annotation.p, zoom)), false);
  return distance;
}

float CNotePageController::RotateAnnotation(LONG id, float x, float y, float zoom) {
  Ref annotation = Object(id);
  if (!annotation) return 0;
  const RECT before = BoundsOf(annotation.p, zoom);
  const float old = annotation->GetRotation();
  float distance = 0;
  annotation->DragHandle(HIT_ROTATE_HANDLE, zoom, x, y, false, &distance);
  RequestRedraw(Union(before, BoundsOf(annotation.p, zoom)), false);
  // Reports the turn that really took effect, which is why the old angle is read before the drag.
  return annotation->GetRotation() - old;
}

void CNotePageController::RotateAnnotationBy(LONG id, float degrees) {
  Ref annotation = Object(id);
  if (!annotation) return;
  // Both the old and the new extent are repainted, without redrawing the thumbnail for either.
  InvalidateAnnotation(id, true);
  annotation->SetRotation(annotation->GetRotation() + degrees);
  InvalidateAnnotation(id, true);
}

void CNotePageController::OffsetAnnotation(LONG id, float dx, float dy, float zoom) {
  Ref annotation = Object(id);
  if (!annotation) return;
  const RECT before = BoundsOf(annotation.p, zoom);
  annotation->Offset(dx, dy);
  RequestRedraw(Union(before, BoundsOf(annotation.p, zoom)), false);
}

void CNotePageController::RestoreObjectGeometry(LONG id, float rotation, float left, float top, float right,
                                                float bottom) {
  Ref annotation = Object(id);
  if (!annotation) return;
  InvalidateAnnotation(id, false);
  annotation->SetRect(left, top, right, bottom);
  annotation->SetRotation(rotation);
  InvalidateAnnotation(id, false);
}

void CNotePageController::RestoreObjectStates(const std::vector<LONG>& ids, const std::vector<CObjectState>& states) {
  // An open ink group may not belong to the order being restored, so later strokes must not be
  // added to it.
  EndInkGroup();
  BeginRedrawBatch();
  m_model->SetOrder(ids);
  for (const CObjectState& state : states) {
    RestoreObjectGeometry(state.id, state.rotation, state.left, state.top, state.right, state.bottom);
    Ref annotation = Object(state.id);
    // A recorded state whose object no longer resolves is passed over; the others are still
    // restored.
    if (!annotation) continue;
    if (annotation->GetKind() == ANNKIND_LINE) {
      annotation->SetProperty(CLongProp(ANNPROP_LINE_DIRECTION, state.lineDirection));
    }
    if (annotation->GetKind() == ANNKIND_FLASH) SendFlashRestoreCommand(annotation.p);
    annotation->SetProperty(CBoolProp(ANNPROP_MIRROR_V, state.mirrorV));
    annotation->SetProperty(CBoolProp(ANNPROP_MIRROR_H, state.mirrorH));
  }
  // Objects that dropped out of the order have no state in the list, so only a full repaint is
  // sure to clear them. The batch merges it with the single repaints above.
  RedrawPage();
  EndRedrawBatch(true);
}

// A property that the source does not answer is left as it is on the target; the rotation is
// copied unconditionally.
void CNotePageController::CopyCommonProperties(IAnnotation4Base* from, IAnnotation4Base* to) {
  if (!from || !to) return;
  CopyProperty(from, to, ANNPROP_LINK);
  CopyProperty(from, to, ANNPROP_OPACITY);
  to->SetRotation(from->GetRotation());
  CopyProperty(from, to, ANNPROP_SOUND);
  CopyProperty(from, to, ANNPROP_SOUND_LAUNCH);
  CopyProperty(from, to, ANNPROP_MIRROR_H);
  CopyProperty(from, to, ANNPROP_MIRROR_V);
}

bool CNotePageController::IsInGroup(LONG groupId, LONG id) {
  Ref group = Object(groupId);
  // An explicit stack searches nested groups to any depth. Its pointers are borrowed and stay
  // valid through the reference on the outer group. The group itself is not tested, only what lies
  // inside it.
  std::vector<IAnnotation4Base*> pending;
  if (const CAnnotationArray* children = GetAnnotationChildren(group.p)) pending = *children;
  while (!pending.empty()) {
    IAnnotation4Base* child = pending.back();
    pending.pop_back();
    if (GetAnnotationId(child) == id) return true;
    if (const CAnnotationArray* inner = GetAnnotationChildren(child)) {
      pending.insert(pending.end(), inner->begin(), inner->end());
    }
  }
  return false;
}

// Makes the new picture by writing an SVG image element with the old rectangle and parsing it,
// then swaps it in at the old place. Each failure returns -1 before the page is touched.
LONG CNotePageController::ReplacePictureFile(LONG id, const CFilePath& file) {
  Ref old = Object(id);
  if (!old) return -1;
  float left = 0, top = 0, right = 0, bottom = 0;
  old->GetRect(&left, &top, &right, &bottom);
  // Written through the XML writer, so a path holding quotes, "<" or "&" stays one attribute.
  IKAVRAXMLWriter* writer = nullptr;
  if (FAILED(CreateXmlStringWriter(&writer)) || !writer) return -1;
  writer->StartElement("image");
  writer->WriteFloatAttribute("x", left);
  writer->WriteFloatAttribute("y", top);
  writer->WriteFloatAttribute("width", right - left);
  writer->WriteFloatAttribute("height", bottom - top);
  writer->WriteAttributeW("xlink:href", file.ToString());
  writer->EndElement("image");
  // The text is copied out before the writer that produced it is released.
  const std::string text = writer->GetString();
  writer->Release();

  IAnnotation4Base* made = nullptr;
  ITempFileManager* files = m_services ? m_services->GetTempFileManager() : nullptr;
  if (FAILED(ParseAnnotationFromSvgText(text, files, &made)) || !made) return -1;
  Ref picture(made);
  const LONG newId = RegisterAnnotation(picture.p);
  CopyCommonProperties(old.p, picture.p);
  CopyProperty(old.p, picture.p, ANNPROP_OPACITY);
  AddAnnotation(newId, m_model->IndexOfAnnotation(id));
  RemoveAnnotation(id);
  return newId;
}

// --- pasting, grouping, snapping ---

HRESULT CNotePageController::PasteAnnotations(const std::vector<IAnnotation4Base*>& objects, Gdiplus::PointF* point,
                                              bool lockAndSendBack, bool cascade, LONG, LONG, bool centre,
                                              std::vector<LONG>* ids) {
  EndInkGroup();
  BeginRedrawBatch();
  // All objects shift by the distance from this common box to the target point, so they keep their
  // positions relative to each other.
  const RECT box = GetAnnotationArrayBounds(objects);
  const float x0 = static_cast<float>(box.left), y0 = static_cast<float>(box.top);
  if (centre) {
    // Clamped so the paste does not begin off the page: a 300-wide box centred on x = 100 would
    // start at -50 and is moved to 0.
    point->X = std::max(0.0f, point->X - static_cast<float>(box.right - box.left) / 2);
    point->Y = std::max(0.0f, point->Y - static_cast<float>(box.bottom - box.top) / 2);
  }
  float cx = 0, cy = 0;
  std::vector<LONG> pasted;
  for (IAnnotation4Base* object : objects) {
    object->Offset(point->X - x0 + cx, point->Y - y0 + cy);
    if (cascade) {
      // Each copy steps down and right; rows wrap at 400 across, columns at 1500 down.
      cx = cx > 400 ? 0 : cx + 30;
      // The first object gets no extra offset. After it cx runs 30, 60 and so on to 420, then
      // returns to 0; cy reaches 1530 after 51 objects and starts again at 0 with cx at 200.
      cy += 30;
      if (cy > 1500) {
        cy = 0;
        cx = 200;
      }
    }
    const LONG id = RegisterAnnotation(object);
    m_model->InsertAnnotationId(id, -1);
    pasted.push_back(id);
    if (ids) ids->push_back(id);
    InvalidateAnnotation(id, false);
    if (lockAndSendBack) {
      object->SetProperty(CLongProp(ANNPROP_LOCK_FLAGS, LOCK_ALL));
      MoveAnnotationsToBack(pasted);
    }
  }
  // On return point holds an offset instead of a position: the one the next object in the cascade
  // would have been given.
  point->X = point->X - x0 + cx;
  point->Y = point->Y - y0 + cy;
  GrowAndNotify();
  EndRedrawBatch(true);
  return S_OK;
}

HRESULT CNotePageController::UngroupAnnotation(LONG groupId, std::vector<LONG>* childIds) {
  // The page is repainted whatever the result, which is still passed back to the caller.
  const HRESULT hr = m_model->UngroupById(groupId, childIds);
  RedrawPage();
  return hr;
}

bool CNotePageController::SnapAnnotations(LONG, LONG, const std::vector<LONG>& ids) {
  BeginRedrawBatch();
  for (LONG id : ids) {
    Ref annotation = Object(id);
    const QString hint = StringProperty(annotation.p, ANNPROP_SNAP_HINT);
    // Also catches ids without an object, since these yield an empty hint; the code below can rely
    // on annotation being set.
    if (hint.isEmpty()) continue;
    IAnnotation4Base* anchorObject = annotation.p;
    if (const CAnnotationArray* children = GetAnnotationChildren(annotation.p)) {
      // A group snaps by its first child that carries a hint.
      for (IAnnotation4Base* child : *children) {
        if (!StringProperty(child, ANNPROP_SNAP_HINT).isEmpty()) {
          anchorObject = child;
          break;
        }
      }
    }
    const Gdiplus::PointF anchor = GetAnnotationCenter(anchorObject);
    Gdiplus::PointF target;
    // Without a matching target the object stays where it is.
    if (!m_model->FindSnapTarget(anchor.X, anchor.Y, hint.toStdString(), &target)) continue;
    InvalidateAnnotation(id, false);
    // Moves the whole object so that its anchor lands on the target: from (100, 80) to (110, 75)
    // is an offset of (10, -5). For a group the anchor is the child's centre, but the entire group
    // moves.
    annotation->Offset(target.X - anchor.X, target.Y - anchor.Y);
    InvalidateAnnotation(id, false);
  }
  // Returns whether the page grew, not whether anything snapped, which is why GrowAndNotify, which
  // returns nothing, is not used here.
  const bool grew = m_model->GrowToFitContent();
  if (grew && m_services) m_services->OnPageHeightChanged();
  EndRedrawBatch(true);
  return grew;
}

// --- page facts ---

void CNotePageController::SetBackgroundColor(LONG colour) {
  m_model->SetBackgroundColor(colour);
  RedrawPage();
}

void CNotePageController::SetBackgroundPattern(IAnnotation4Base* picture) {
  m_model->SetBackgroundPattern(picture);
  RedrawPage();
}

void CNotePageController::SetRepeatingPattern(IAnnotation4Base* picture) {
  m_model->SetRepeatingPattern(picture);
  RedrawPage();
}

void CNotePageController::SetPageTitle(const QString& title) {
  m_model->SetPageTitle(title);
  // The page itself is not repainted, only its thumbnail and the listeners that show it.
  RefreshThumbnail();
}

void CNotePageController::SetScreenShade(LONG left, LONG top, LONG right, LONG bottom, LONG type, bool final) {
  m_model->SetScreenShade(left, top, right, bottom, type, final);
  RefreshThumbnail();
  RedrawPage();
}

void CNotePageController::SetPageHeight(LONG height) {
  // An unchanged height returns early, which spares a repaint of the full page.
  if (height == m_model->GetPageHeight()) return;
  m_model->SetMinimumHeight(height);
  RedrawPage();
}

// --- recording ---

HRESULT CNotePageController::RecordPageState(int kind, bool keepSeparate) {
  // Without services there is no undo list to record into. This check precedes the allocation in
  // each of the recording methods, so no record is created that nobody takes.
  if (!m_services) return E_UNEXPECTED;
  m_services->AddUndoRecord(new CPageStateUndoRedo(kind, m_model, this, keepSeparate));
  return S_OK;
}

HRESULT CNotePageController::RecordSingleItemProperty(const std::vector<LONG>& ids, const CAnnProp& value) {
  return RecordItemProperty(ids, {&value});
}

HRESULT CNotePageController::RecordItemProperty(const std::vector<LONG>& ids,
                                                const std::vector<const CAnnProp*>& values) {
  if (!m_services) return E_UNEXPECTED;
  auto* record = new CItemPropertyUndoRedo(ids, values, m_model, this);
  // The page state travels inside the property record, so both are undone in one step rather than
  // two.
  if (record->NeedsPageState()) record->AttachPageState(new CPageStateUndoRedo(UNDO_NONE, m_model, this, false));
  m_services->AddUndoRecord(record);
  return S_OK;
}

HRESULT CNotePageController::RecordMirror(const std::vector<LONG>& ids, LONG propertyId) {
  if (!m_services) return E_UNEXPECTED;
  m_services->AddUndoRecord(new CMirrorUndoRedo(ids, propertyId, this));
  return S_OK;
}

HRESULT CNotePageController::RecordBackgroundColor() {
  if (!m_services) return E_UNEXPECTED;
  m_services->AddUndoRecord(new CBackgroundColorUndo(m_model, this));
  return S_OK;
}

HRESULT CNotePageController::RecordPageName() {
  if (!m_services) return E_UNEXPECTED;
  m_services->AddUndoRecord(new CPageNameUndo(m_model, this));
  return S_OK;
}

HRESULT CNotePageController::RecordScreenShade(int kind) {
  if (!m_services) return E_UNEXPECTED;
  m_services->AddUndoRecord(new CScreenShadeUndo(kind, m_model, this));
  return S_OK;
}

HRESULT CNotePageController::RecordScreenShadeChange() { return RecordScreenShade(UNDO_SCREEN_SHADE); }

void CNotePageController::DropLastUndo() {
  // Dropping a record only takes it off the list; deleting it is up to the caller. A null result
  // is harmless, as deleting null does nothing.
  if (m_services) delete m_services->DropTopUndo();
}

void CNotePageController::DropUndoRecord(int index) {
  if (m_services) delete m_services->RemoveUndoAt(index);
}

// Merges the two topmost page states, the upper from another page's controller and the one beneath
// it, into a single undo step. If the pair does not fit, the list is put back as it was.
void CNotePageController::RecordDragOffPage() {
  if (!m_services) return;
  CUndoRedoRecord* top = m_services->DropTopUndo();
  if (!top) return;
  auto* dropped = dynamic_cast<CPageStateUndoRedo*>(top);
  // Only the other page's state is merged; anything else goes back where it was.
  if (!dropped || dropped->KeepsSeparate() || dropped->Controller() == this) {
    m_services->AddUndoRecord(top);
    return;
  }
  CUndoRedoRecord* next = m_services->DropTopUndo();
  auto* own = dynamic_cast<CPageStateUndoRedo*>(next);
  if (!own) {
    // The records go back in reverse order of their removal, so the former top is on top again.
    if (next) m_services->AddUndoRecord(next);
    m_services->AddUndoRecord(top);
    return;
  }
  // Both records are off the list by now, so the merged record is the only one still holding them.
  m_services->AddUndoRecord(new CDragOffPageUndo(dropped, own));
}

// Gives 0 when there are no services to open a compound with.
int CNotePageController::BeginUndoCompound(int kind) { return m_services ? m_services->BeginUndoCompound(kind) : 0; }

void CNotePageController::EndUndoCompound() {
  if (m_services) m_services->EndUndoCompound();
}
