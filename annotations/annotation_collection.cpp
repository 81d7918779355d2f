// CoAnnotationCollection, the group (see annotation_collection.h for its rules).
#include "annotations/annotation_collection.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "annotations/annotation_factory.h"
#include "annotations/annotation_utils.h"
#include "annotations/font_info.h"
#include "annotations/font_info_prop.h"
#include "core/xml/xml_writer.h"
#include "core/zd/zd_graphics.h"

namespace {

using Gdiplus::PointF;
using Gdiplus::RectF;

// Ids a group answers as every object does, from its own state.
bool IsOwnGetId(LONG id) {
  // This list is longer than the one for setting: ANNPROP_FLAG_14, ANNPROP_FILE_TOKEN,
  // ANNPROP_METADATA_RESOLVED, ANNPROP_CHILD_STROKE_MARGIN and ANNPROP_CHILDREN are answered by
  // the group, but setting one of them goes to the children.
  switch (id) {
    case ANNPROP_LOCK_FLAGS:
    case ANNPROP_INFINITE_CLONER:
    case ANNPROP_OBJECT_ID:
    case ANNPROP_COMMENT:
    case ANNPROP_LINK:
    case ANNPROP_LINK_AREA:
    case ANNPROP_SOUND:
    case ANNPROP_SOUND_LAUNCH:
    case ANNPROP_FLAG_14:
    case ANNPROP_FILE_TOKEN:
    case ANNPROP_MIRROR_H:
    case ANNPROP_MIRROR_V:
    case ANNPROP_METADATA_RESOLVED:
    case ANNPROP_CHILD_STROKE_MARGIN:
    case ANNPROP_CHILDREN: return true;
    default: return false;
  }
}

// Ids a group keeps for itself when they are set; every other id goes to the children.
bool IsOwnSetId(LONG id) {
  switch (id) {
    case ANNPROP_LOCK_FLAGS:
    case ANNPROP_INFINITE_CLONER:
    case ANNPROP_OBJECT_ID:
    case ANNPROP_COMMENT:
    case ANNPROP_LINK:
    case ANNPROP_LINK_AREA:
    case ANNPROP_SOUND:
    case ANNPROP_SOUND_LAUNCH:
    case ANNPROP_MIRROR_H:
    case ANNPROP_MIRROR_V: return true;
    default: return false;
  }
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

void Unite(RECT* into, const RECT& r) {
  if (IsEmpty(r)) return;
  // An empty target is replaced, not extended, so the seed point of an erase call does not widen
  // the result: {10,10,10,10} united with {50,50,60,60} gives {50,50,60,60}.
  if (IsEmpty(*into)) {
    *into = r;
    return;
  }
  into->left = std::min(into->left, r.left);
  into->top = std::min(into->top, r.top);
  into->right = std::max(into->right, r.right);
  into->bottom = std::max(into->bottom, r.bottom);
}

RectF Grown(const RectF& r, float by) { return RectF(r.X - by, r.Y - by, r.Width + 2 * by, r.Height + 2 * by); }

RectF Union(const RectF& a, const RectF& b) {
  const float l = std::min(a.X, b.X), t = std::min(a.Y, b.Y);
  return RectF(l, t, std::max(a.X + a.Width, b.X + b.Width) - l, std::max(a.Y + a.Height, b.Y + b.Height) - t);
}

PointF CentreOf(IAnnotation4Base* a) { return GetAnnotationCenter(a); }

}  // namespace

// The count starts at 1, so the caller owns the new group's first reference and must release it.
IAnnotation4Base* CreateGroupAnnotation(ITempFileManager* files) {
  return static_cast<CCompoundAnnotation*>(new CoAnnotationCollection(files));
}

HRESULT CoAnnotationCollection::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // The list interface is a second base with its own vtable pointer, so the cast has to name it;
  // passing on the other base's pointer would call the wrong methods.
  if (riid == IID_IAnnotation4List) {
    *ppv = static_cast<IAnnotation4List*>(this);
    AddRef();
    return S_OK;
  }
  return CCompoundAnnotation::QueryInterface(riid, ppv);
}

// --- The child list -----------------------------------------------------------------------------

HRESULT CoAnnotationCollection::GetAt(LONG index, IAnnotation4Base** child) {
  if (!child) return E_POINTER;
  *child = nullptr;
  // The result was nulled just before, so a refused index leaves the caller with null and no
  // reference to release.
  if (index < 0 || index >= GetCount()) return E_INVALIDARG;
  *child = Children()[static_cast<size_t>(index)];
  (*child)->AddRef();
  return S_OK;
}

LONG CoAnnotationCollection::IndexOf(IAnnotation4Base* child) {
  // Children are matched by pointer value, so an equal but separate object is not found.
  const auto it = std::find(Children().begin(), Children().end(), child);
  return it == Children().end() ? -1 : static_cast<LONG>(it - Children().begin());
}

HRESULT CoAnnotationCollection::Remove(IAnnotation4Base* child) {
  const LONG index = IndexOf(child);
  if (index < 0) return S_FALSE;
  m_flattened.erase(std::remove(m_flattened.begin(), m_flattened.end(), child), m_flattened.end());
  RemoveChildAt(static_cast<size_t>(index));
  return S_OK;
}

HRESULT CoAnnotationCollection::FindSnapHintChild(IAnnotation4Base** child) {
  if (!child) return E_POINTER;
  *child = nullptr;
  for (IAnnotation4Base* c : Children()) {
    CStringProp hint(ANNPROP_SNAP_HINT);
    // S_OK is required, not just success: a nested group whose children differ in their hint
    // answers S_FALSE with a reset value and is passed over.
    if (c->GetProperty(hint) == S_OK && !hint.Value().isEmpty()) {
      *child = c;
      c->AddRef();
      return S_OK;
    }
  }
  return S_FALSE;
}

HRESULT CoAnnotationCollection::InsertAt(IAnnotation4Base* child, LONG index) {
  if (!child) return E_INVALIDARG;
  CBoolProp pageItem(ANNPROP_FLAG_22);
  if (FAILED(child->GetProperty(pageItem)) || !pageItem.Value()) return E_INVALIDARG;
  // Every negative index appends, not only -1.
  InsertChild(child, index < 0 ? Children().size() : static_cast<size_t>(index));
  // The flat list is always extended at its end, whatever the index, so its order need not follow
  // the child order.
  AddFlattened(child);
  // The child is already in the group at this point; a failure returned from here does not take it
  // out again.
  return RecomputeFrame();
}

HRESULT CoAnnotationCollection::AppendFrom(IAnnotation4List* other) {
  if (!other) return E_INVALIDARG;
  for (LONG i = 0; i < other->GetCount(); ++i) {
    IAnnotation4Base* child = nullptr;
    if (FAILED(other->GetAt(i, &child)) || !child) continue;
    // The result is ignored on purpose of the loop: an object that InsertAt refuses is skipped and
    // the remaining ones are still tried.
    InsertAt(child, -1);
    // Balances the reference GetAt added, whether or not InsertAt accepted the child.
    child->Release();
  }
  return RecomputeFrame();
}

HRESULT CoAnnotationCollection::Clear() {
  // The flat list holds bare pointers, so it is emptied before the children are let go.
  m_flattened.clear();
  ClearChildren();
  return S_OK;
}

void CoAnnotationCollection::AddFlattened(IAnnotation4Base* child) {
  m_flattened.push_back(child);
  CLongProp width(ANNPROP_LINE_WIDTH);
  // The maximum is only ever raised here. A nested group with lines of 2 and 8 answers S_FALSE and
  // is not counted itself; the recursion below then reaches its children and raises the value to
  // 8.
  if (child->GetProperty(width) == S_OK) m_widestLine = std::max(m_widestLine, width.Value());
  if (child->GetKind() != ANNKIND_GROUP) return;
  CAnnotationArrayPtrProp children(ANNPROP_CHILDREN, nullptr);
  if (child->GetProperty(children) != S_OK || !children.Value()) return;
  for (IAnnotation4Base* grandchild : *children.Value()) AddFlattened(grandchild);
}

void CoAnnotationCollection::RebuildFlattened() {
  m_flattened.clear();
  // AddFlattened never lowers the maximum, so it must restart from zero or a width that is gone
  // would persist.
  m_widestLine = 0;
  for (IAnnotation4Base* child : Children()) AddFlattened(child);
}

// --- Properties ---------------------------------------------------------------------------------

HRESULT CoAnnotationCollection::AggregateFromChildren(CAnnProp& value) {
  bool answered = false;
  for (IAnnotation4Base* child : Children()) {
    // Each child answers into its own clone, so the value gathered so far survives for the
    // comparison.
    std::unique_ptr<CAnnProp> asked(value.Clone());
    // A child that does not know the property has no say: answers of 3, failure and 3 still give 3
    // with S_OK.
    if (FAILED(child->GetProperty(*asked))) continue;
    if (!answered) {
      value.Assign(*asked);
      answered = true;
    } else if (auto* font = dynamic_cast<CFontInfoProp*>(&value)) {
      // A font has no mixed marker: the group's font is what all its children's fonts share.
      CFontInfo merged = font->Value();
      if (const auto* other = dynamic_cast<const CFontInfoProp*>(asked.get())) merged.MergeWith(other->Value());
      font->SetValue(std::move(merged));
    } else if (!asked->Equals(value)) {
      // One differing answer settles it, so the remaining children are not asked.
      value.Reset();
      return S_FALSE;
    }
  }
  // With no answer at all, as in an empty group, the caller's value is left untouched.
  return answered ? S_OK : E_NOTIMPL;
}

HRESULT CoAnnotationCollection::GetProperty(CAnnProp& value) {
  const LONG id = value.GetId();
  // The answer is the return code alone: S_FALSE when a direct child is a metafile, S_OK when none
  // is. The value is not written, and nested groups are not searched.
  if (id == ANNPROP_HAS_METAFILE_CHILD) {
    for (IAnnotation4Base* child : Children())
      if (child->GetKind() == ANNKIND_METAFILE) return S_FALSE;
    return S_OK;
  }
  if (IsOwnGetId(id)) return CCompoundAnnotation::GetProperty(value);
  return AggregateFromChildren(value);
}

HRESULT CoAnnotationCollection::SetProperty(const CAnnProp& value) {
  const LONG id = value.GetId();
  if (IsOwnSetId(id)) return CCompoundAnnotation::SetProperty(value);
  // Results are ignored, so children that do not support the property are passed over and the call
  // still succeeds. A nested group hands the value on to its own children in the same way.
  for (IAnnotation4Base* child : Children()) child->SetProperty(value);
  if (id == ANNPROP_COLOR || id == ANNPROP_FONT_INFO) RecomputeFrame();
  if (id == ANNPROP_LINE_WIDTH || id == ANNPROP_START_CAP || id == ANNPROP_END_CAP) ComputeChildStrokeMargin();
  // Every child was just handed this width, so it is taken as the widest without walking the flat
  // list again. The cast relies on callers passing this id as a CLongProp.
  if (id == ANNPROP_LINE_WIDTH && !m_flattened.empty()) m_widestLine = static_cast<const CLongProp&>(value).Value();
  return S_OK;
}

HRESULT CoAnnotationCollection::SetInkStyle(LONG unused1, LONG unused2, LONG colour, float thickness,
                                            LONG transparency) {
  // The style does not touch existing children: each call appends a new pen that carries it.
  IAnnotation4Base* pen = CreateAnnotationOfKind(ANNKIND_PEN, GetTempFileManager());
  if (!pen) return E_OUTOFMEMORY;
  pen->SetInkStyle(unused1, unused2, colour, thickness, transparency);
  const HRESULT hr = InsertAt(pen, -1);
  pen->Release();
  return hr;
}

// --- Geometry and erasing -----------------------------------------------------------------------

HRESULT CoAnnotationCollection::GetBounds(RECT* bounds, bool withHandles, float zoom) {
  if (m_flattened.empty()) return CCompoundAnnotation::GetBounds(bounds, withHandles, zoom);
  if (!bounds) return E_POINTER;
  RectF box = HandleFrame(zoom);
  if (withHandles) {
    // Moving the left edge out by 9/zoom must be made up in the width, which also gains 14/zoom on
    // the right; the height works alike. At zoom 2 the box grows by 4.5 left, 7 right, 16 above
    // and 7 below. Dividing by the zoom keeps these margins constant on screen.
    box.X -= 9 / zoom;
    box.Width += 9 / zoom + 14 / zoom;
    box.Y -= 32 / zoom;
    box.Height += 32 / zoom + 14 / zoom;
  }
  const RectF f = Frame();
  // Room for thick lines is added on each side of the plain frame: a widest line of 4 adds 20
  // units. The union keeps whichever box reaches further on each side.
  box = Union(box, Grown(f, 5.0f * static_cast<float>(m_widestLine)));
  // The turn is about the frame's centre, because the box with its uneven handle margins has a
  // different one. The casts below drop fractions, and the added 2 makes up for that at the right
  // and bottom: an edge at 100.7 becomes 102.
  const RectF turned = TurnedBox(box, PointF(f.X + f.Width / 2, f.Y + f.Height / 2), GetRotation());
  *bounds = RECT{static_cast<LONG>(turned.X), static_cast<LONG>(turned.Y),
                 static_cast<LONG>(turned.X + turned.Width) + 2, static_cast<LONG>(turned.Y + turned.Height) + 2};
  return S_OK;
}

RECT CoAnnotationCollection::ToPage(RECT rect) {
  // Mirror first, then rotate: the reverse of the order in which the erase methods bring page
  // points into the frame. The result is an upright box, so a 100 by 20 rectangle in a group
  // turned by 90 degrees comes out 20 by 100.
  MirrorRect(&rect);
  const RectF f = Frame();
  const RectF r(static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.right - rect.left),
                static_cast<float>(rect.bottom - rect.top));
  const RectF turned = TurnedBox(r, PointF(f.X + f.Width / 2, f.Y + f.Height / 2), GetRotation());
  return RECT{static_cast<LONG>(turned.X), static_cast<LONG>(turned.Y), static_cast<LONG>(turned.X + turned.Width),
              static_cast<LONG>(turned.Y + turned.Height)};
}

HRESULT CoAnnotationCollection::EraseAtPoint(float x, float y, float radius, RECT* changed) {
  PointF p(x, y);
  // Children know only the group's unrotated, unmirrored frame, so the eraser's page position is
  // turned back and then mirrored before they see it.
  RotatePoint(&p, true);
  MirrorPoint(&p);
  // When nothing is erased, the caller gets this empty rectangle at the eraser's position.
  RECT total{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x), static_cast<LONG>(y)};
  // The loop runs over a copy, so a change to the child list during a call cannot invalidate the
  // iteration.
  for (IAnnotation4Base* child : CAnnotationArray(Children())) {
    RECT r{};
    child->EraseAtPoint(std::trunc(p.X), std::trunc(p.Y), radius, &r);
    if (!IsEmpty(r)) Unite(&total, ToPage(r));
  }
  if (changed) *changed = total;
  return S_OK;
}

HRESULT CoAnnotationCollection::EraseInPolygon(const PointF corners[4], RECT* changed) {
  if (!corners) return E_INVALIDARG;
  PointF inFrame[4];
  for (int i = 0; i < 4; ++i) {
    inFrame[i] = corners[i];
    RotatePoint(&inFrame[i], true);
    MirrorPoint(&inFrame[i]);
  }
  RECT total{static_cast<LONG>(corners[0].X), static_cast<LONG>(corners[0].Y), static_cast<LONG>(corners[0].X),
             static_cast<LONG>(corners[0].Y)};
  for (IAnnotation4Base* child : CAnnotationArray(Children())) {
    RECT r{};
    child->EraseInPolygon(inFrame, &r);
    if (!IsEmpty(r)) Unite(&total, ToPage(r));
  }
  if (changed) *changed = total;
  return S_OK;
}

HRESULT CoAnnotationCollection::EraseInRegion(const ZDRegion& region, RECT* changed) {
  RECT total{};
  const CAnnotationArray children = Children();
  // Children are visited from last to first, again over a copy of the list.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    RECT r{};
    (*it)->EraseInRegion(region, &r);
    Unite(&total, r);
  }
  if (changed) *changed = total;
  return S_OK;
}

HRESULT CoAnnotationCollection::GetPoints(LONG selector, std::vector<PointF>* points, LONG option) {
  if (!points) return E_POINTER;
  for (IAnnotation4Base* child : Children()) {
    std::vector<PointF> own;
    // Points are appended to what the caller passed in, which is not cleared. The separate vector
    // keeps partial output of a failing child out of the result.
    if (SUCCEEDED(child->GetPoints(selector, &own, option))) points->insert(points->end(), own.begin(), own.end());
  }
  return S_OK;
}

// The flag is not written, so a caller must initialise it before the call.
HRESULT CoAnnotationCollection::SplitStrokes(bool*, LONG) { return S_OK; }

// --- Decorations --------------------------------------------------------------------------------

template <class DrawChild>
void CoAnnotationCollection::DrawInChildren(ZDGraphicsContext* context, DrawChild draw) {
  if (Children().empty()) return;
  // Restores the context's transform when the function ends, which PrepareDrawTransform leaves to
  // its caller.
  CSaveTransform keep(context);
  PrepareDrawTransform(context, nullptr);
  for (IAnnotation4Base* child : CAnnotationArray(Children())) draw(child);
}

HRESULT CoAnnotationCollection::DrawLinkIcon(ZDGraphicsContext* context, float zoom) {
  if (!context) return E_INVALIDARG;
  DrawInChildren(context, [&](IAnnotation4Base* child) { child->DrawLinkIcon(context, zoom); });
  // The children's transform has been undone by now, so the group's own icon starts from the
  // caller's transform.
  return CCompoundAnnotation::DrawLinkIcon(context, zoom);
}

HRESULT CoAnnotationCollection::DrawSoundIcon(ZDGraphicsContext* context, float zoom) {
  if (!context) return E_INVALIDARG;
  DrawInChildren(context, [&](IAnnotation4Base* child) { child->DrawSoundIcon(context, zoom); });
  return CCompoundAnnotation::DrawSoundIcon(context, zoom);
}

HRESULT CoAnnotationCollection::DrawDecorations(ZDGraphicsContext* context, float zoom, DWORD animationStartTick) {
  if (!context) return E_INVALIDARG;
  DrawInChildren(context, [&](IAnnotation4Base* child) { child->DrawDecorations(context, zoom, animationStartTick); });
  return CCompoundAnnotation::DrawDecorations(context, zoom, animationStartTick);
}

// --- Writing and reading ------------------------------------------------------------------------

bool CoAnnotationCollection::MustWriteAsPicture(int mode) {
  if (mode == SVGMODE_LEGACY_2 && !Children().empty()) {
    // In this mode a group is kept as elements only if all direct children share exactly the first
    // one's angle; angles of 0 and 90 make the whole group a picture.
    const float first = Children().front()->GetRotation();
    for (IAnnotation4Base* child : Children())
      if (child->GetRotation() != first) return true;
  }
  return CCompoundAnnotation::MustWriteAsPicture(mode);
}

HRESULT CoAnnotationCollection::WriteSvg(int mode, IKAVRAXMLWriter* writer, int page) {
  if (!writer) return E_INVALIDARG;
  // The picture replaces the entire element, so none of the attributes, links or children below
  // are written in that case.
  if (MustWriteAsPicture(mode)) return WriteAsPicture(writer);
  WriteHtmlLinkStart(mode, writer, page);
  writer->StartElement("g");
  writer->WriteAttribute("class", "group");
  if (HasLink()) {
    writer->WriteAttributeW("shortcut", Link());
    writer->WriteIntAttribute("shortcutArea", LinkArea());
  }
  if (LockFlags() != 0) writer->WriteIntAttribute("locked", LockFlags());
  if (IsCloner()) writer->WriteAttribute("cloner", "1");
  if (HasSound() && mode != SVGMODE_LEGACY_1 && mode != SVGMODE_LEGACY_2) {
    writer->WriteAttributeW("soundtoken", SoundToken());
    writer->WriteIntAttribute("soundlaunch", SoundLaunch());
  }
  if (!Comment().isEmpty()) writer->WriteAttributeW("comment", Comment());
  // The children are written at their page positions and rotations already, so a standard
  // transform attribute would make an SVG viewer turn them twice. The private name only keeps the
  // group's angle for reading back.
  if (mode != SVGMODE_HTML) WriteTransformAttribute("vqk_transform", writer);
  WriteChildren(mode, writer);
  writer->EndElement("g");
  return WriteHtmlLinkEnd(mode, writer, page);
}

HRESULT CoAnnotationCollection::ReadSvg(const TiXmlElement* element) {
  const HRESULT hr = CCompoundAnnotation::ReadSvg(element);
  if (FAILED(hr)) return hr;
  // A group none of whose children could be read is no object: it would write a "g" with no
  // children, which the element factory refuses, so the file would not read back the same.
  if (Children().empty()) return E_FAIL;
  // The flat list is built from the children just read, and the widest line with it.
  RebuildFlattened();
  const float r = GetRotation();
  if (r != 0 && !Children().empty()) {
    const PointF c0 = CentreOf(Children().front());
    // The children stand at page positions, so they are turned back by the group's angle. The
    // pivot is arbitrary, since the shift below corrects the position.
    for (IAnnotation4Base* child : Children()) RotateAnnotationAboutPoint(child, PointF(0, 0), -r);
    // The next step needs the centre of the frame around the turned children.
    RecomputeFrame();
    PointF first = CentreOf(Children().front());
    const RectF f = Frame();
    // Finds where the first child's centre would appear once the group's rotation is applied; its
    // distance from c0 is the shift for all. Example with 90 degrees taking (x,y) to (-y,x), and
    // equal children centred at (100,0) and (100,100): turned back they are at (0,-100) and
    // (100,-100), the frame centre is (50,-100), and the first would appear at (50,-150). The
    // shift (50,150) brings it back to (100,0), and the second to (100,100).
    RotatePointAbout(&first, PointF(f.X + f.Width / 2, f.Y + f.Height / 2), false);
    for (IAnnotation4Base* child : Children()) child->Offset(c0.X - first.X, c0.Y - first.Y);
  }
  // The shift moved the children, so the frame has to follow.
  return RecomputeFrame();
}
