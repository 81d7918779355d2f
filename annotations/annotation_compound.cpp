// CCompoundAnnotation (see annotation_compound.h for its rules).
#include "annotations/annotation_compound.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "annotations/annotation_factory.h"
#include "annotations/annotation_utils.h"
#include "annotations/transform_routines.h"
#include "core/zd/zd_graphics.h"

namespace {

// The box around the child's frame turned by its own rotation about its own centre, merged in.
void AddTurnedCorners(IAnnotation4Base* child, float& minX, float& minY, float& maxX, float& maxY) {
  float l = 0, t = 0, r = 0, b = 0;
  child->GetRect(&l, &t, &r, &b);
  const Gdiplus::RectF box =
      TurnedBox(Gdiplus::RectF(l, t, r - l, b - t), Gdiplus::PointF((l + r) / 2, (t + b) / 2), child->GetRotation());
  // The caller starts the minimums at the largest float and the maximums at the lowest, so the
  // first child merged in replaces all four.
  minX = std::min(minX, box.X);
  minY = std::min(minY, box.Y);
  maxX = std::max(maxX, box.X + box.Width);
  maxY = std::max(maxY, box.Y + box.Height);
}

// A child's answer for a float or long property, or the fallback.
float ChildFloat(IAnnotation4Base* child, LONG id, float fallback) {
  CFloatProp value(id);
  return SUCCEEDED(child->GetProperty(value)) ? value.Value() : fallback;
}

float ChildLineWidth(IAnnotation4Base* child, float fallback) {
  // Only S_OK counts as an answer here, while ChildFloat accepts any success code; every other
  // result gives the fallback.
  CLongProp value(ANNPROP_LINE_WIDTH);
  return child->GetProperty(value) == S_OK ? static_cast<float>(value.Value()) : fallback;
}

}  // namespace

// The box around the rectangle's corners turned by the angle about the centre.
Gdiplus::RectF TurnedBox(const Gdiplus::RectF& r, const Gdiplus::PointF& centre, float degrees) {
  // The sums run in double and are narrowed per corner. A 10 by 4 rectangle at the origin turned
  // 90 degrees about (5, 2) sends (0, 0) to (7, -3) and (10, 4) to (3, 7), which gives the box (3,
  // -3) with width 4 and height 10.
  const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool first = true;
  for (const Gdiplus::PointF& p :
       {Gdiplus::PointF(r.X, r.Y), Gdiplus::PointF(r.X + r.Width, r.Y), Gdiplus::PointF(r.X + r.Width, r.Y + r.Height),
        Gdiplus::PointF(r.X, r.Y + r.Height)}) {
    const float x = static_cast<float>(centre.X + (p.X - centre.X) * c - (p.Y - centre.Y) * s);
    const float y = static_cast<float>(centre.Y + (p.X - centre.X) * s + (p.Y - centre.Y) * c);
    // The first corner seeds all four limits; starting from the zeros above would pull the origin
    // into every box.
    minX = first ? x : std::min(minX, x);
    minY = first ? y : std::min(minY, y);
    maxX = first ? x : std::max(maxX, x);
    maxY = first ? y : std::max(maxY, y);
    first = false;
  }
  return Gdiplus::RectF(minX, minY, maxX - minX, maxY - minY);
}

CCompoundAnnotation::CCompoundAnnotation(ITempFileManager* files) : CAnnotationBase(files) {
  SetFixedRatio(true);
  SetStrokeMargin(10.0f);
  SetFrame(Gdiplus::RectF(0, 0, 0, 0));
}

CCompoundAnnotation::~CCompoundAnnotation() { ClearChildren(); }

// An index past the end is cut to the list size, so index 9 in a list of three appends. The frame
// is left as it is; RecomputeFrame has to follow when it should enclose the new child.
void CCompoundAnnotation::InsertChild(IAnnotation4Base* child, size_t index) {
  child->AddRef();
  m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_children.size())), child);
}

// The index must be valid, as it is not limited here the way InsertChild does it. The child leaves
// the list before its reference is dropped, so the list never holds a pointer to a child that the
// release may have destroyed.
void CCompoundAnnotation::RemoveChildAt(size_t index) {
  IAnnotation4Base* child = m_children[index];
  m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
  child->Release();
}

// The list is emptied by the swap before the first release, so code that runs during a release
// already sees a compound without children.
void CCompoundAnnotation::ClearChildren() {
  CAnnotationArray children;
  children.swap(m_children);
  for (IAnnotation4Base* child : children) child->Release();
}

HRESULT CCompoundAnnotation::ReadSvg(const TiXmlElement* element) {
  HRESULT hr = CAnnotationBase::ReadSvg(element);
  if (FAILED(hr)) return hr;
  float angle = 0;
  bool mirrorX = false, mirrorY = false;
  // The rotation and mirroring are stored only when the parse answers exactly S_OK; any other
  // result leaves them as the base class read them.
  if (ParseTransformAttribute(element, "vqk_transform", &angle, &mirrorX, &mirrorY) == S_OK) {
    StoreRotation(angle);
    SetMirrored(mirrorX, mirrorY);
  }
  // The objects arrive with their creation reference, which becomes the one the list holds, so no
  // AddRef is needed. They are appended after children already present.
  return ReadAnnotationElement(m_children, element, GetTempFileManager());
}

// The id decides the cast, so the caller must pass a property object of the class that belongs to
// the id. ANNPROP_CHILDREN hands out a pointer to the live list, not a copy: it sees later changes
// and is valid only as long as the compound.
HRESULT CCompoundAnnotation::GetKindProperty(CAnnProp& value) {
  switch (value.GetId()) {
    case ANNPROP_CHILD_STROKE_MARGIN: static_cast<CFloatProp&>(value).SetValue(ComputeChildStrokeMargin()); return S_OK;
    case ANNPROP_CHILDREN: static_cast<CAnnotationArrayPtrProp&>(value).SetValue(&m_children); return S_OK;
    default: return E_NOTIMPL;
  }
}

// Takes the largest room that any single child needs, not the sum, and keeps it in
// m_childStrokeMargin. InflateByStroke and DeflateByStroke read that stored value and do not
// compute it again, so it has to be refreshed after children change. A text beside a shape with
// line width 20 gives max(8, 10) = 10.
float CCompoundAnnotation::ComputeChildStrokeMargin() {
  float margin = 0;
  for (IAnnotation4Base* child : m_children) {
    float room = 0;
    switch (child->GetKind()) {
      case ANNKIND_TEXT: room = 8; break;
      // A stroke lies half outside its outline, so half the line width is enough; without an
      // answer the fallback 6 gives 3.
      case ANNKIND_SHAPE: room = ChildLineWidth(child, 6) / 2; break;
      // A nested group answers with its own child margin, so deeper levels are counted through it.
      case ANNKIND_GROUP: room = ChildFloat(child, ANNPROP_CHILD_STROKE_MARGIN, 1); break;
      case ANNKIND_PEN:
      case ANNKIND_LINE:
      case ANNKIND_HIGHLIGHTER:
      case ANNKIND_FANCY_PEN: room = ChildFloat(child, ANNPROP_STROKE_MARGIN, 1); break;
      default: break;
    }
    margin = std::max(margin, room);
  }
  m_childStrokeMargin = margin;
  return margin;
}

// Only the frame is changed; the children stay where they are. The margin is refreshed first, also
// for an empty list, where it becomes 0.
HRESULT CCompoundAnnotation::RecomputeFrame() {
  ComputeChildStrokeMargin();
  if (m_children.empty()) {
    SetFrame(Gdiplus::RectF(0, 0, 0, 0));
    return S_OK;
  }
  float minX = std::numeric_limits<float>::max(), minY = minX;
  float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
  for (IAnnotation4Base* child : m_children) AddTurnedCorners(child, minX, minY, maxX, maxY);
  SetFrame(Gdiplus::RectF(minX, minY, maxX - minX, maxY - minY));
  return S_OK;
}

// The children and the frame move by the same amounts, which keeps the frame around them without a
// recompute.
HRESULT CCompoundAnnotation::Offset(float dx, float dy) {
  for (IAnnotation4Base* child : m_children) child->Offset(dx, dy);
  return CAnnotationBase::Offset(dx, dy);
}

// Each child's distance from the old frame's corner and its size are multiplied by the factors.
// With the old corner at 10, a new left of 0 and factor 2, a child from 30 to 50 lands at 40 to
// 80. The old frame is read from Frame(), so callers must set the new frame only afterwards.
void CCompoundAnnotation::ScaleChildren(float left, float top, float sx, float sy, bool keepLineDirection) {
  const Gdiplus::RectF old = Frame();
  for (IAnnotation4Base* child : m_children) {
    float l = 0, t = 0, r = 0, b = 0;
    child->GetRect(&l, &t, &r, &b);
    CLongProp direction(ANNPROP_LINE_DIRECTION);
    // The direction is read before SetRect and written back after it, so the line ends up with the
    // direction it had before the scaling.
    const bool hasDirection = keepLineDirection && child->GetProperty(direction) == S_OK;
    const float nl = left + (l - old.X) * sx, nt = top + (t - old.Y) * sy;
    child->SetRect(nl, nt, nl + (r - l) * sx, nt + (b - t) * sy);
    if (hasDirection) child->SetProperty(direction);
  }
}

HRESULT CCompoundAnnotation::SetRect(float left, float top, float right, float bottom) {
  const Gdiplus::RectF old = Frame();
  const Gdiplus::RectF wanted(left, top, right - left, bottom - top);
  if (wanted == old) return S_OK;
  // A side below 0.001 gives no usable ratio. The factor 0 avoids the division and puts every
  // child at the new edge with no extent on that axis.
  const float sx = old.Width < 0.001f ? 0 : (right - left) / old.Width;
  const float sy = old.Height < 0.001f ? 0 : (bottom - top) / old.Height;
  ScaleChildren(left, top, sx, sy, true);
  SetFrame(wanted);
  return S_OK;
}

// Unlike SetRect, this does not return early for an unchanged frame and does not put line
// directions back after scaling.
void CCompoundAnnotation::MapChildrenTo(float x, float y, float width, float height) {
  const Gdiplus::RectF old = Frame();
  const float sx = old.Width < 0.001f ? 0 : width / old.Width;
  const float sy = old.Height < 0.001f ? 0 : height / old.Height;
  ScaleChildren(x, y, sx, sy, false);
  SetFrame(Gdiplus::RectF(x, y, width, height));
}

HRESULT CCompoundAnnotation::Draw(ZDGraphicsContext* context, float clipX, float clipY, float clipWidth,
                                  float clipHeight, bool drawAlways, float zoom) {
  if (!context) return E_INVALIDARG;
  // The guard puts the context's transform back on return, so the compound's rotation and
  // mirroring do not reach objects drawn later.
  CSaveTransform keep(context);
  Gdiplus::RectF clip(clipX, clipY, clipWidth, clipHeight);
  // The clip goes in by address, and the culling and the children below use the values left in it
  // by this call.
  PrepareDrawTransform(context, &clip);
  const LONG cl = static_cast<LONG>(clip.X), ct = static_cast<LONG>(clip.Y);
  const LONG cr = static_cast<LONG>(clip.X + clip.Width), cb = static_cast<LONG>(clip.Y + clip.Height);
  // The loop runs over a copy of the list and holds a reference on the child being drawn, so a
  // change to the list during a child's Draw does not upset the iteration.
  for (IAnnotation4Base* child : CAnnotationArray(m_children)) {
    child->AddRef();
    RECT bounds{};
    child->GetBounds(&bounds, false, zoom);
    // The comparisons are strict: a child whose bounds only touch the clip edge is skipped.
    if (bounds.left < cr && cl < bounds.right && bounds.top < cb && ct < bounds.bottom)
      child->Draw(context, clip.X, clip.Y, clip.Width, clip.Height, drawAlways, zoom);
    child->Release();
  }
  return S_OK;
}

HRESULT CCompoundAnnotation::WriteChildren(int mode, IKAVRAXMLWriter* writer) {
  const bool turn = GetKind() != ANNKIND_METAFILE && GetRotation() != 0;
  const Gdiplus::RectF f = Frame();
  const Gdiplus::PointF centre(f.X + f.Width / 2, f.Y + f.Height / 2);
  for (IAnnotation4Base* child : m_children) {
    // Children are stored unrotated, so each is turned to where it shows on the page, written, and
    // turned back by the opposite angle. The result of WriteSvg is not looked at, so the turn back
    // also follows a failed write. Metafiles write their children unturned.
    if (turn) RotateAnnotationAboutPoint(child, centre, GetRotation());
    child->WriteSvg(mode, writer, 0);
    if (turn) RotateAnnotationAboutPoint(child, centre, -GetRotation());
  }
  return S_OK;
}

// The child handed out is borrowed: no reference is added for the caller. The text is set only for
// an icon hit, and the point loses its fraction, so 3.9 is tested as 3.
void CCompoundAnnotation::HitChildren(float x, float y, float zoom, DWORD flags, LONG* hit, IAnnotation4Base** child,
                                      QString* text) {
  IAnnotation4Base* interior = nullptr;
  for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
    QString found;
    const LONG code = (*it)->HitTestPoint(static_cast<LONG>(x), static_cast<LONG>(y), zoom, flags, &found);
    if (code == HIT_BODY || code == HIT_LINK_ICON || code == HIT_SOUND_ICON) {
      *hit = code;
      if (child) *child = *it;
      if (text && code != HIT_BODY) *text = found;
      return;
    }
    // The search goes on after an interior hit, and a lower child overwrites the one found before
    // it. If the bottom and the top child both answer HIT_INTERIOR, the bottom one is kept.
    if (code == HIT_INTERIOR) interior = *it;
  }
  const bool useInterior = interior && (flags & HIT_INTERIOR);
  *hit = useInterior ? HIT_INTERIOR : HIT_NONE;
  if (child) *child = useInterior ? interior : nullptr;
}

void CCompoundAnnotation::HitChildrenAtPagePoint(LONG x, LONG y, float zoom, DWORD flags, LONG* hit,
                                                 IAnnotation4Base** child) {
  Gdiplus::PointF point(static_cast<float>(x), static_cast<float>(y));
  RotatePoint(&point, true);
  QString unused;
  HitChildren(point.X, point.Y, zoom, flags, hit, child, &unused);
}

// Any child found counts as the compound's body, even if its icon or interior was hit. Without a
// child the base class decides.
LONG CCompoundAnnotation::HitTestBody(float x, float y, float zoom, DWORD requestFlags) {
  LONG hit = HIT_NONE;
  IAnnotation4Base* child = nullptr;
  HitChildren(x, y, zoom, requestFlags, &hit, &child, nullptr);
  if (!child) return CAnnotationBase::HitTestBody(x, y, zoom, requestFlags);
  return HIT_BODY;
}

LONG CCompoundAnnotation::HitChildIcon(LONG code, DWORD flags, float x, float y, float zoom, QString* text) {
  // The children are drawn inside the compound's mirroring, so their icons are found at the
  // mirrored point.
  Gdiplus::PointF point(x, y);
  MirrorPoint(&point);
  LONG hit = HIT_NONE;
  IAnnotation4Base* child = nullptr;
  QString found;
  HitChildren(point.X, point.Y, zoom, flags, &hit, &child, &found);
  // The topmost answering child settles the result: a body lying over another child's icon hides
  // that icon. The text is left untouched on a miss.
  if (hit != code) return HIT_NONE;
  if (text) *text = found;
  return code;
}

LONG CCompoundAnnotation::HitTestLinkIcon(DWORD flags, float x, float y, float zoom, QString* text) {
  if (HitChildIcon(HIT_LINK_ICON, flags, x, y, zoom, text) == HIT_LINK_ICON) return HIT_LINK_ICON;
  return CAnnotationBase::HitTestLinkIcon(flags, x, y, zoom, text);
}

LONG CCompoundAnnotation::HitTestSoundIcon(DWORD flags, float x, float y, float zoom, QString* text) {
  if (HitChildIcon(HIT_SOUND_ICON, flags, x, y, zoom, text) == HIT_SOUND_ICON) return HIT_SOUND_ICON;
  return CAnnotationBase::HitTestSoundIcon(flags, x, y, zoom, text);
}

HRESULT CCompoundAnnotation::DragHandle(LONG hitCode, float zoom, float x, float y, bool keepAspect, float* distance) {
  // Refreshes the stored margin that the inflating and deflating methods read, so that changes to
  // the children since the last computation count in this drag.
  ComputeChildStrokeMargin();
  if (hitCode == HIT_RESIZE_HANDLE) {
    const Gdiplus::RectF f = Frame();
    if (std::fabs(f.Width) < 0.0001f || std::fabs(f.Height) < 0.0001f) {
      if (distance) *distance = 0;
      return S_OK;
    }
  }
  const HRESULT hr = CAnnotationBase::DragHandle(hitCode, zoom, x, y, keepAspect, distance);
  if (hitCode == HIT_RESIZE_HANDLE && SUCCEEDED(hr)) {
    const Gdiplus::RectF f = Frame();
    MapChildrenTo(f.X, f.Y, f.Width, f.Height);
  }
  return hr;
}

void CCompoundAnnotation::NotifyChildren(LONG value1, LONG value2, LONG value3) {
  for (IAnnotation4Base* child : m_children) child->NotifyChildren(value1, value2, value3);
}

// Asks from the top down and stops at the first shape that answers 2, so one click toggles at most
// one of them. Children of other kinds are not asked.
LONG CCompoundAnnotation::ToggleOnClick(float x, float y) {
  for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
    if ((*it)->GetKind() == ANNKIND_SHAPE && (*it)->ToggleOnClick(x, y) == 2) return 2;
  return 1;
}

HRESULT CCompoundAnnotation::GetMinimumSize(float* width, float* height) {
  if (!width || !height) return E_POINTER;
  *width = 5;
  *height = 5;
  return S_OK;
}

// Both margins are added on each side: a child margin of 4 and a stroke margin of 10 move each
// edge out by 14 and widen the rectangle by 28. DeflateByStroke undoes this exactly only while
// both margins stay the same.
void CCompoundAnnotation::InflateByStroke(Gdiplus::RectF* rect, float) {
  if (!rect) return;
  const float m = m_childStrokeMargin + StrokeMargin();
  *rect = Gdiplus::RectF(rect->X - m, rect->Y - m, rect->Width + 2 * m, rect->Height + 2 * m);
}

void CCompoundAnnotation::DeflateByStroke(Gdiplus::RectF* rect, float) {
  if (!rect) return;
  const float m = m_childStrokeMargin + StrokeMargin();
  *rect = Gdiplus::RectF(rect->X + m, rect->Y + m, rect->Width - 2 * m, rect->Height - 2 * m);
}

HRESULT CCompoundAnnotation::Reserved24(LONG, LONG) { return E_NOTIMPL; }

// The content starts with its longer side at 20 and its proportions kept: a 200 by 50 frame
// becomes 20 by 5 at the pressed point. An empty frame becomes 20 by 20.
HRESULT CCompoundAnnotation::BeginCreate(ZDGraphicsContext*, float x, float y, LONG, LONG) {
  m_createStart = Gdiplus::PointF(x, y);
  m_createCurrent = Gdiplus::PointF(x + 1, y + 1);
  MarkCreationStart();
  const Gdiplus::RectF f = Frame();
  if (f.Width > f.Height)
    MapChildrenTo(x, y, 20, f.Width > 0 ? 20 * f.Height / f.Width : 20);
  else
    MapChildrenTo(x, y, f.Height > 0 ? 20 * f.Width / f.Height : 20, 20);
  return S_OK;
}

HRESULT CCompoundAnnotation::ContinueCreate(ZDGraphicsContext*, float x, float y, LONG, LONG, RECT* repaint) {
  const Gdiplus::PointF previous = m_createCurrent;
  m_createCurrent = Gdiplus::PointF(x, y);
  // The smaller coordinate is the corner, so the drag may go in any direction: from (50, 50) to
  // (20, 70) gives the corner (20, 50) and the size 30 by 20.
  const float left = std::min(m_createStart.X, x), top = std::min(m_createStart.Y, y);
  float width = std::fabs(x - m_createStart.X), height = std::fabs(y - m_createStart.Y);
  // A side without extent becomes 1, so the next step still has a ratio to scale by. With no
  // movement on either axis the frame stays as it was.
  if (width > 0 || height > 0) MapChildrenTo(left, top, width > 0 ? width : 1, height > 0 ? height : 1);
  if (repaint) {
    const Gdiplus::RectF f = Frame();
    // The start point lies in both the old and the new frame, so adding the previous pointer
    // position to the new frame also covers what the last step drew.
    const float l = std::min(f.X, previous.X), t = std::min(f.Y, previous.Y);
    const float r = std::max(f.X + f.Width, previous.X), b = std::max(f.Y + f.Height, previous.Y);
    *repaint = RECT{static_cast<LONG>(l) - 15, static_cast<LONG>(t) - 15, static_cast<LONG>(r) + 15,
                    static_cast<LONG>(b) + 15};
  }
  return S_OK;
}

HRESULT CCompoundAnnotation::EndCreate(ZDGraphicsContext*, float x, float y, LONG) {
  m_createCurrent = Gdiplus::PointF(x, y);
  // The end point is passed as a copy, so m_createCurrent keeps the real pointer position whatever
  // the call does to it.
  Gdiplus::PointF end = m_createCurrent;
  EndCreateDefaultSize(m_createStart, &end, 20);
  return S_OK;
}
