// The page model: drawing order, object map, page facts and the page's snap guides.
#include "document/page_model.h"

#include <algorithm>

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_pen.h"
#include "core/zd/zd_text.h"
#include "document/document_services.h"

namespace {

// Holds one page's state and answers questions about it: which object lies under a point, how tall
// the page must be, whether it is blank and which guide is nearest. RegisterAnnotation puts an
// object into m_objects, and only then does InsertAnnotationId accept its id for m_order. Queries
// walk m_order and resolve ids through Lookup, which lends a pointer without a reference, while
// the public calls that hand out objects add one for the caller to release. Edits of m_order raise
// m_orderVersion. FindSnapTarget also depends on the comment points left by the latest
// DrawObjectComments.
constexpr float kCommentSnapDistance = 50.0f;
constexpr Gdiplus::ARGB kCommentColor = 0xFF00FFFF;

IAnnotation4Base* AddRefed(IAnnotation4Base* annotation) {
  if (annotation) annotation->AddRef();
  return annotation;
}

// The new value gains its reference before the old one loses its own; otherwise assigning the
// object a slot already holds could destroy it. A null value empties the slot, which is how the
// destructor lets the pictures go.
void Assign(IAnnotation4Base*& slot, IAnnotation4Base* value) {
  if (value) value->AddRef();
  if (slot) slot->Release();
  slot = value;
}

QString StringProperty(IAnnotation4Base* annotation, LONG id) {
  CStringProp value(id);
  if (!annotation || annotation->GetProperty(value) != S_OK) return {};
  return value.Value();
}

bool BoolProperty(IAnnotation4Base* annotation, LONG id) {
  CBoolProp value(id);
  return annotation && annotation->GetProperty(value) == S_OK && value.Value();
}

// A null object or a failed read counts as unlocked. IsBlank therefore takes an id without an
// object as content, and RemoveUnlockedAnnotations drops such an id.
LONG LockFlags(IAnnotation4Base* annotation) {
  CLongProp value(ANNPROP_LOCK_FLAGS);
  if (!annotation || annotation->GetProperty(value) != S_OK) return 0;
  return value.Value();
}

float SquaredDistance(float x, float y, const Gdiplus::PointF& point) {
  return (x - point.X) * (x - point.X) + (y - point.Y) * (y - point.Y);
}

}  // namespace

// The object must not be null, as it is used unchecked. lineDirection stays 0 for other kinds and
// after a failed read.
CObjectState CaptureObjectState(IAnnotation4Base* annotation) {
  CObjectState state;
  state.id = GetAnnotationId(annotation);
  annotation->GetRect(&state.left, &state.top, &state.right, &state.bottom);
  state.rotation = annotation->GetRotation();
  if (annotation->GetKind() == ANNKIND_LINE) {
    CLongProp direction(ANNPROP_LINE_DIRECTION);
    if (annotation->GetProperty(direction) == S_OK) state.lineDirection = direction.Value();
  }
  state.mirrorV = BoolProperty(annotation, ANNPROP_MIRROR_V);
  state.mirrorH = BoolProperty(annotation, ANNPROP_MIRROR_H);
  return state;
}

CNotePageModel::CNotePageModel(IDocumentServicesForSubObjects* services, const QString& pageName,
                               const QString& pageTitle)
    : m_name(pageName), m_services(services), m_title(pageTitle) {
  UpdateThumbnail();
}

CNotePageModel::~CNotePageModel() {
  for (auto& [id, annotation] : m_objects) annotation->Release();
  Assign(m_pattern, nullptr);
  Assign(m_repeatingPattern, nullptr);
}

IAnnotation4Base* CNotePageModel::Lookup(LONG id) const {
  const auto it = m_objects.find(id);
  return it == m_objects.end() ? nullptr : it->second;
}

IAnnotation4Base* CNotePageModel::GetAnnotationAt(int index) {
  if (index < 0 || index >= GetAnnotationCount()) return nullptr;
  return AddRefed(Lookup(m_order[static_cast<size_t>(index)]));
}

IAnnotation4Base* CNotePageModel::HitTestAnnotations(LONG x, LONG y, float zoom, DWORD flags, LONG* hitCode,
                                                     const std::vector<LONG>* skip) {
  // Walks from the end of the order, so the first hit is the object drawn last. hitCode is written
  // only on a hit and otherwise keeps the caller's value.
  for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
    if (skip && std::find(skip->begin(), skip->end(), *it) != skip->end()) continue;
    IAnnotation4Base* annotation = Lookup(*it);
    if (!annotation) continue;
    const LONG code = annotation->HitTestPoint(x, y, zoom, flags, nullptr);
    if (code != HIT_NONE) {
      if (hitCode) *hitCode = code;
      return AddRefed(annotation);
    }
  }
  return nullptr;
}

int CNotePageModel::IndexOfAnnotation(LONG id) {
  const auto it = std::find(m_order.begin(), m_order.end(), id);
  return it == m_order.end() ? -1 : static_cast<int>(it - m_order.begin());
}

int CNotePageModel::IndexOfAnnotationById(IAnnotation4Base* annotation) {
  CLongProp id(ANNPROP_OBJECT_ID);
  if (!annotation || annotation->GetProperty(id) != S_OK) return -1;
  return IndexOfAnnotation(id.Value());
}

IAnnotation4Base* CNotePageModel::GetAnnotationById(LONG id) { return AddRefed(Lookup(id)); }

bool CNotePageModel::HasPageLinkTo(const QString& pageName) {
  static const QString kPrefix = QStringLiteral("page://");
  for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
    const QString link = StringProperty(Lookup(*it), ANNPROP_LINK);
    if (link.startsWith(kPrefix) && link.mid(kPrefix.size()).startsWith(pageName)) return true;
  }
  return false;
}

bool CNotePageModel::HasAttachmentLink(const std::vector<QString>& attachmentNames) {
  for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
    const QString link = StringProperty(Lookup(*it), ANNPROP_LINK);
    if (!IsAttachmentLink(link)) continue;
    // The prefix and one separator come before the name.
    const QString name = link.mid(19);
    for (const QString& candidate : attachmentNames) {
      if (name.compare(candidate, Qt::CaseInsensitive) == 0) return true;
    }
  }
  return false;
}

IAnnotation4Base* CNotePageModel::GetBackgroundPattern() { return AddRefed(m_pattern); }
IAnnotation4Base* CNotePageModel::GetRepeatingPattern() { return AddRefed(m_repeatingPattern); }

float CNotePageModel::LowestObjectBottom(float start) {
  float lowest = start;
  for (LONG id : m_order) {
    IAnnotation4Base* annotation = Lookup(id);
    float left = 0, top = 0, right = 0, bottom = 0;
    if (annotation && SUCCEEDED(annotation->GetRect(&left, &top, &right, &bottom))) lowest = std::max(lowest, bottom);
  }
  return lowest;
}

// The search starts at 600, so the answer is never smaller. A page that already holds its lowest
// object answers that bottom without a margin; otherwise 30 is added and the sum capped at 2200.
// With a bottom at 700, a page 1000 high answers 700 and a page 600 high answers 730. m_height is
// not changed.
LONG CNotePageModel::GetContentHeight() {
  const float lowest = LowestObjectBottom(static_cast<float>(kMinPageHeight));
  if (static_cast<float>(m_height) >= lowest) return static_cast<LONG>(lowest);
  const float grown = lowest + 30;
  return grown >= kMaxPageHeight ? kMaxPageHeight : static_cast<LONG>(grown);
}

LONG CNotePageModel::GetScreenShade(LONG* left, LONG* top, LONG* right, LONG* bottom) {
  if (left) *left = m_shade.left;
  if (top) *top = m_shade.top;
  if (right) *right = m_shade.right;
  if (bottom) *bottom = m_shade.bottom;
  return m_shade.type;
}

RECT CNotePageModel::GetThumbnailRect(LONG left, LONG top, LONG right) {
  const LONG x = left + (right - left - m_thumbnailWidth) / 2;
  return RECT{x, top, x + m_thumbnailWidth, top + 60};
}

// A height of 600 gives a scale of 0.1 and a width of 80; 1200 gives 0.05 and 40. GrowToFitContent
// and SetMinimumHeight do not call this, so after them the width stays as it was until the next
// call.
void CNotePageModel::UpdateThumbnail() {
  // The thumbnail is 60 pixels high; its width follows the page's proportions.
  const float scale = (600.0f / static_cast<float>(m_height)) * 0.1f;
  m_thumbnailWidth = static_cast<int>(800.0f * scale);
}

bool CNotePageModel::IsBlank(bool countLockedObjects) {
  if (m_pattern || m_repeatingPattern || m_background != kWhite) return false;
  // With the flag set, one object of either sort makes the page non-blank. Without it, locked
  // objects are ignored and a single unlocked one is enough to answer false.
  if (countLockedObjects) return m_order.empty();
  for (LONG id : m_order) {
    if (LockFlags(Lookup(id)) == 0) return false;
  }
  return true;
}

void CNotePageModel::DrawSnapTargets(ZDGraphicsContext* context) { m_snaps.DrawAll(context); }

void CNotePageModel::DrawObjectComments(ZDGraphicsContext* context) {
  // Starting from an empty list drops the points of removed objects and keeps repeated paints from
  // piling up copies. A null context still rebuilds the list and only skips the text.
  m_commentSnaps.Clear();
  ZDFont font(QStringLiteral("Arial"), 10, Gdiplus::FontStyleRegular, Gdiplus::UnitPoint);
  ZDSolidBrush brush(kCommentColor);
  for (LONG id : m_order) {
    IAnnotation4Base* annotation = Lookup(id);
    const QString comment = StringProperty(annotation, ANNPROP_COMMENT);
    if (comment.isEmpty()) continue;
    const Gdiplus::PointF centre = GetAnnotationCenter(annotation);
    m_commentSnaps.Add(new CPointSnap(comment.toStdString(), centre.X, centre.Y, kCommentSnapDistance));
    if (context) {
      context->DrawStringAt(reinterpret_cast<LPCWSTR>(comment.utf16()), static_cast<INT>(comment.size()), &font, centre,
                            &brush);
    }
  }
}

// Each list offers its own nearest point and the closer one wins. For a query at 0, 0 with a
// stored point at 3, 4 and a comment at 0, 6, the squares are 25 and 36, so the stored point is
// taken. caught is written only on success.
bool CNotePageModel::FindSnapTarget(float x, float y, const std::string& name, Gdiplus::PointF* caught) const {
  Gdiplus::PointF stored, comment;
  const bool hasStored = m_snaps.FindNearest(x, y, name, &stored);
  const bool hasComment = m_commentSnaps.FindNearest(x, y, name, &comment);
  if (!hasStored && !hasComment) return false;
  // The stored guides come first in the order, so they win ties.
  if (hasStored && (!hasComment || SquaredDistance(x, y, stored) <= SquaredDistance(x, y, comment))) {
    *caught = stored;
  } else {
    *caught = comment;
  }
  return true;
}

void CNotePageModel::CaptureObject(IAnnotation4Base* annotation, std::vector<CObjectState>* states, bool descend) {
  states->push_back(CaptureObjectState(annotation));
  if (!descend) return;
  if (const CAnnotationArray* children = GetAnnotationChildren(annotation)) {
    for (IAnnotation4Base* child : *children) CaptureObject(child, states, true);
  }
}

// ids is replaced but states is appended to. Their lengths can differ: a line and a group of two
// childless objects, captured with descend, give two ids and four states.
int CNotePageModel::CaptureObjectStates(std::vector<LONG>* ids, std::vector<CObjectState>* states, bool descend) {
  *ids = m_order;
  for (LONG id : m_order) {
    if (IAnnotation4Base* annotation = Lookup(id)) CaptureObject(annotation, states, descend);
  }
  return static_cast<int>(m_order.size());
}

LONG CNotePageModel::RegisterAnnotation(IAnnotation4Base* annotation) {
  if (!annotation) return -1;
  // Without services the map's size serves as the id: 0 for the first object, then 1.
  const LONG id = m_services ? m_services->NextSerialNumber() : static_cast<LONG>(m_objects.size());
  annotation->SetProperty(CLongProp(ANNPROP_OBJECT_ID, id));
  annotation->AddRef();
  if (IAnnotation4Base* old = Lookup(id)) old->Release();
  m_objects[id] = annotation;
  if (annotation->GetKind() == ANNKIND_GROUP) {
    if (const CAnnotationArray* children = GetAnnotationChildren(annotation)) {
      for (IAnnotation4Base* child : *children) {
        CLongProp childId(ANNPROP_OBJECT_ID);
        // A child that already has an id keeps it, so registering a group again does not renumber
        // its children. The recursion also reaches groups nested in newly registered ones.
        if (child->GetProperty(childId) == S_OK && childId.Value() == -1) RegisterAnnotation(child);
      }
    }
  }
  return id;
}

HRESULT CNotePageModel::InsertAnnotationId(LONG id, int index) {
  IAnnotation4Base* annotation = id == -1 ? nullptr : Lookup(id);
  if (!annotation) return E_INVALIDARG;
  if (index < 0 || index > GetAnnotationCount()) index = GetAnnotationCount();
  // No earlier entry is looked for, so moving an object takes a RemoveAnnotationId first;
  // otherwise its id would stand in the order twice.
  m_order.insert(m_order.begin() + index, id);
  ++m_orderVersion;
  if (IsInfiniteCloner(annotation)) {
    annotation->SetProperty(CBoolProp(ANNPROP_INFINITE_CLONER, false));
    annotation->SetProperty(CLongProp(ANNPROP_LOCK_FLAGS, 0));
  }
  return S_OK;
}

void CNotePageModel::RemoveAnnotationId(LONG id) {
  const auto it = std::find(m_order.begin(), m_order.end(), id);
  if (it == m_order.end()) return;
  m_order.erase(it);
  ++m_orderVersion;
}

void CNotePageModel::RemoveUnlockedAnnotations() {
  std::erase_if(m_order, [this](LONG id) { return LockFlags(Lookup(id)) == 0; });
  ++m_orderVersion;
}

bool CNotePageModel::GrowToFitContent() {
  const float lowest = LowestObjectBottom(static_cast<float>(m_height));
  if (lowest <= static_cast<float>(m_height)) return false;
  const float grown = lowest + 30;
  const LONG height = grown >= kMaxPageHeight ? kMaxPageHeight : static_cast<LONG>(grown);
  // A page at the cap ends here: at height 2200 with a bottom of 2300 the capped height is still
  // 2200, so nothing grows and the answer is false.
  if (height <= m_height) return false;
  m_height = height;
  return true;
}

void CNotePageModel::SetMinimumHeight(LONG height) {
  // Going back to 600 first lets the page shrink too. A page 1500 high whose lowest bottom is 700
  // becomes 730; a requested height of 900 then gives 900, while 650 leaves 730.
  m_height = kMinPageHeight;
  GrowToFitContent();
  m_height = std::max(m_height, height);
}

void CNotePageModel::SetScreenShade(LONG left, LONG top, LONG right, LONG bottom, LONG type, bool final) {
  m_shade = CScreenShade{left, top, right, bottom, type};
  if (!final) return;
  // Each type tests one edge: 2 the top, 1 the bottom, 8 the left and 4 the right. Type 4 with
  // right at 790 becomes 800 and type 15, while right at exactly 785 stays. The bottom is measured
  // against the current m_height, so a height change belongs before this call.
  if (type == 2 && top < 15) {
    m_shade.top = 0;
    m_shade.type = 15;
  } else if (type == 1 && bottom > m_height - 15) {
    m_shade.bottom = m_height;
    m_shade.type = 15;
  } else if (type == 8 && left < 15) {
    m_shade.left = 0;
    m_shade.type = 15;
  } else if (type == 4 && right > 785) {
    m_shade.right = kPageWidth;
    m_shade.type = 15;
  }
}

void CNotePageModel::SetBackgroundPattern(IAnnotation4Base* picture) { Assign(m_pattern, picture); }
void CNotePageModel::SetRepeatingPattern(IAnnotation4Base* picture) { Assign(m_repeatingPattern, picture); }

// The children take the group's place: with the order 4, 7, 9 and group 7 holding 11 and 12, index
// is 1 and the result is 4, 11, 12, 9. The index must be read before the group leaves the order.
// The reference in m_objects keeps the group alive through the loop.
HRESULT CNotePageModel::UngroupById(LONG groupId, std::vector<LONG>* childIds) {
  const int index = IndexOfAnnotation(groupId);
  IAnnotation4Base* group = Lookup(groupId);
  const CAnnotationArray* children = GetAnnotationChildren(group);
  if (index < 0 || !children || group->GetKind() != ANNKIND_GROUP) return E_INVALIDARG;
  RemoveAnnotationId(groupId);
  int position = 0;
  for (IAnnotation4Base* child : *children) {
    ApplyReferenceTransform(group, child);
    const LONG childId = GetAnnotationId(child);
    if (childIds) childIds->push_back(childId);
    m_order.insert(m_order.begin() + std::min(index + position, GetAnnotationCount()), childId);
    ++m_orderVersion;
    ++position;
  }
  return S_OK;
}

void CNotePageModel::CollectAnnotations(std::vector<IAnnotation4Base*>* annotations) {
  // Ids without an object are skipped, so no null is added and the list can be shorter than the
  // order.
  for (LONG id : m_order) {
    if (IAnnotation4Base* annotation = Lookup(id)) annotations->push_back(AddRefed(annotation));
  }
}
