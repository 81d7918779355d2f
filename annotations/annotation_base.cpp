// CAnnotationBase: reference counting, the common properties, the frame and rotation, and the
// default answers. The geometry is in annotation_geometry.cpp, the common SVG attributes in
// svg_attributes.cpp.
#include "annotations/annotation_base.h"

#include <algorithm>

#include "annotations/annotation_utils.h"
#include "document/interfaces/temp_file_manager.h"

// The texts that most objects never set, kept apart so an object stays small.
struct CAnnotationBase::Texts {
  // Allocated by MutableTexts on the first write that needs it. Until then m_texts is null and the
  // readers answer an empty text.
  QString onclick, onmouseup, onmousemove, onmousedown;
  std::string snapHint;
  QString comment;
  QString link;
  QString sound;
  QString foreignData;
  QString metadata;
};

namespace {

// The getters return references, so the empty answer needs an object that outlives the call.
const QString& EmptyText() {
  static const QString empty;
  return empty;
}

void EmptyRect(RECT* rect) {
  if (rect) *rect = RECT{};
}

// Gives null when the value is of another class, which the callers turn into E_INVALIDARG or use
// to try the next class.
template <class Value>
const Value* As(const CAnnProp& value) {
  return dynamic_cast<const Value*>(&value);
}
template <class Value>
Value* As(CAnnProp& value) {
  return dynamic_cast<Value*>(&value);
}

}  // namespace

CAnnotationBase::CAnnotationBase(ITempFileManager* files) : m_files(files) {}

CAnnotationBase::~CAnnotationBase() = default;

HRESULT CAnnotationBase::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IUnknown::kIID || riid == IAnnotation4Base::kIID) {
    *ppv = static_cast<IAnnotation4Base*>(this);
    // The caller receives a counted reference and has to release it.
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG CAnnotationBase::AddRef() { return ++m_refs; }

ULONG CAnnotationBase::Release() {
  if (--m_refs == 0) {
    // The object is gone after this, so the answer is a constant and not a read of m_refs.
    delete this;
    return 0;
  }
  return m_refs;
}

// For writers only: it allocates the block when there is none. Code that merely reads goes through
// the getters, which leave a null m_texts as it is.
CAnnotationBase::Texts& CAnnotationBase::MutableTexts() {
  if (!m_texts) m_texts = std::make_unique<Texts>();
  return *m_texts;
}

const QString& CAnnotationBase::Link() const { return m_texts ? m_texts->link : EmptyText(); }
const QString& CAnnotationBase::SoundToken() const { return m_texts ? m_texts->sound : EmptyText(); }
const QString& CAnnotationBase::Comment() const { return m_texts ? m_texts->comment : EmptyText(); }
const QString& CAnnotationBase::MetadataToken() const { return m_texts ? m_texts->metadata : EmptyText(); }
const QString& CAnnotationBase::ForeignData() const { return m_texts ? m_texts->foreignData : EmptyText(); }
const std::string& CAnnotationBase::SnapHint() const {
  static const std::string empty;
  return m_texts ? m_texts->snapHint : empty;
}

const QString& CAnnotationBase::Script(LONG id) const {
  if (!m_texts) return EmptyText();
  switch (id) {
    case ANNPROP_ONCLICK: return m_texts->onclick;
    case ANNPROP_ONMOUSEDOWN: return m_texts->onmousedown;
    case ANNPROP_ONMOUSEMOVE: return m_texts->onmousemove;
    case ANNPROP_ONMOUSEUP: return m_texts->onmouseup;
    default: return EmptyText();
  }
}

void CAnnotationBase::SetScript(LONG id, const QString& script) {
  // Clearing a script that was never set needs no block, so none is allocated.
  if (script.isEmpty() && !m_texts) return;
  Texts& texts = MutableTexts();
  switch (id) {
    case ANNPROP_ONCLICK: texts.onclick = script; break;
    case ANNPROP_ONMOUSEDOWN: texts.onmousedown = script; break;
    case ANNPROP_ONMOUSEMOVE: texts.onmousemove = script; break;
    case ANNPROP_ONMOUSEUP: texts.onmouseup = script; break;
    default: break;
  }
}

bool CAnnotationBase::HasLink() const { return !Link().isEmpty(); }
bool CAnnotationBase::HasSound() const { return !SoundToken().isEmpty(); }

// --- Properties -----------------------------------------------------------------------------

HRESULT CAnnotationBase::GetProperty(CAnnProp& value) {
  // A property passes three stages: the table of what the kind supports, the kind's own handling,
  // then the common fields. The last argument is false for reading and true for writing, so a kind
  // can allow one without the other.
  if (!KindSupportsProperty(GetKind(), value.GetId(), false)) return E_NOTIMPL;
  const HRESULT hr = GetKindProperty(value);
  // E_NOTIMPL from the kind means "not mine" and hands the id on to the common fields. Another
  // result, a failure included, is final.
  if (hr != E_NOTIMPL) return hr;
  return GetBaseProperty(value);
}

// Takes the same path as GetProperty, so a kind that handles an id itself must answer something
// other than E_NOTIMPL, or the common field is written as well.
HRESULT CAnnotationBase::SetProperty(const CAnnProp& value) {
  if (!KindSupportsProperty(GetKind(), value.GetId(), true)) return E_NOTIMPL;
  const HRESULT hr = SetKindProperty(value);
  if (hr != E_NOTIMPL) return hr;
  return SetBaseProperty(value);
}

namespace {

// Fills a value of the expected class; E_INVALIDARG when the caller paired the id with another
// class.
template <class Value, class T>
HRESULT Fill(CAnnProp& value, const T& content) {
  Value* typed = As<Value>(value);
  // On a class mismatch the caller's value stays unchanged.
  if (!typed) return E_INVALIDARG;
  typed->SetValue(content);
  return S_OK;
}

// For texts whose absence is reported as E_NOTIMPL, with the caller's value unchanged. Properties
// that use plain Fill, such as the link and the sound, answer S_OK with an empty text instead.
template <class Value>
HRESULT FillUnlessEmpty(CAnnProp& value, const QString& content) {
  if (content.isEmpty()) return E_NOTIMPL;
  return Fill<Value>(value, content);
}

}  // namespace

HRESULT CAnnotationBase::GetBaseProperty(CAnnProp& value) {
  switch (value.GetId()) {
    case ANNPROP_COLOR: return Fill<CColorProp>(value, m_color);
    case ANNPROP_OPACITY: return Fill<CLongProp>(value, m_opacity);
    case ANNPROP_LOCK_FLAGS: return Fill<CLongProp>(value, m_lockFlags);
    case ANNPROP_INFINITE_CLONER: return Fill<CBoolProp>(value, m_cloner);
    case ANNPROP_OBJECT_ID: return Fill<CLongProp>(value, m_objectId);
    case ANNPROP_COMMENT: return FillUnlessEmpty<CStringProp>(value, Comment());
    case ANNPROP_LINK: return Fill<CStringProp>(value, Link());
    // No link answers E_NOTIMPL, and a link that is not an attachment is returned as stored. Only
    // an attachment link needs the file manager, and without one the answer is E_INVALIDARG.
    case ANNPROP_LINK_RESOLVED: {
      if (!HasLink()) return E_NOTIMPL;
      if (!IsAttachmentLink(Link())) return Fill<CStringProp>(value, Link());
      if (!m_files) return E_INVALIDARG;
      return Fill<CStringProp>(value, m_files->ResolveFileLink(Link()).ToString());
    }
    case ANNPROP_LINK_AREA: return Fill<CLongProp>(value, LONG{m_linkArea});
    case ANNPROP_SOUND: return Fill<CStringProp>(value, SoundToken());
    case ANNPROP_SOUND_LAUNCH: return Fill<CLongProp>(value, LONG{m_soundLaunch});
    // Unlike the resolved link, a sound without a file manager still succeeds, because
    // ResolvedSoundPath falls back to the stored token.
    case ANNPROP_SOUND_RESOLVED:
      if (!HasSound()) return E_NOTIMPL;
      return Fill<CStringProp>(value, ResolvedSoundPath());
    case ANNPROP_FLAG_14: return Fill<CBoolProp>(value, m_fixedRatio);
    case ANNPROP_SNAP_HINT:
      if (SnapHint().empty()) return E_NOTIMPL;
      return Fill<CStringProp>(value, QString::fromStdString(SnapHint()));
    case ANNPROP_FLAG_22: return Fill<CBoolProp>(value, m_pageItem);
    case ANNPROP_BOARDMERE_DATA: return Fill<CStringProp>(value, ForeignData());
    case ANNPROP_MIRROR_H: return Fill<CBoolProp>(value, m_mirrorH);
    case ANNPROP_MIRROR_V: return Fill<CBoolProp>(value, m_mirrorV);
    case ANNPROP_ONCLICK:
    case ANNPROP_ONMOUSEDOWN:
    case ANNPROP_ONMOUSEMOVE:
    case ANNPROP_ONMOUSEUP: return FillUnlessEmpty<CStringProp>(value, Script(value.GetId()));
    case ANNPROP_METADATA_TOKEN: return Fill<CStringProp>(value, MetadataToken());
    // A missing token and a missing file manager give the same answer here, so a caller can't tell
    // them apart.
    case ANNPROP_METADATA_RESOLVED:
      if (MetadataToken().isEmpty() || !m_files) return E_NOTIMPL;
      return Fill<CStringProp>(value, m_files->ResolveFileLink(MetadataToken()).ToString());
    default: return E_NOTIMPL;
  }
}

QString CAnnotationBase::ResolvedSoundPath() const {
  if (!m_files) return SoundToken();
  return m_files->ResolveFileLink(SoundToken()).ToString();
}

// Groups the ids by the class of value they take, checks that class, and then stores the content.
// A mismatch answers E_INVALIDARG before a field is changed.
HRESULT CAnnotationBase::SetBaseProperty(const CAnnProp& value) {
  const LONG id = value.GetId();
  switch (id) {
    case ANNPROP_COLOR:
    case ANNPROP_OPACITY:
    case ANNPROP_LOCK_FLAGS:
    case ANNPROP_OBJECT_ID:
    case ANNPROP_LINK_AREA:
    case ANNPROP_SOUND_LAUNCH: {
      LONG number = 0;
      // Either number class is accepted for each id of this group, so a colour may arrive as a
      // CLongProp. Reading is stricter: GetBaseProperty fills the colour only into a CColorProp.
      if (const auto* color = As<CColorProp>(value)) {
        number = color->Value();
      } else if (const auto* integer = As<CLongProp>(value)) {
        number = integer->Value();
      } else {
        return E_INVALIDARG;
      }
      return SetBaseNumber(id, number);
    }
    case ANNPROP_INFINITE_CLONER:
    case ANNPROP_MIRROR_H:
    case ANNPROP_MIRROR_V: {
      const auto* flag = As<CBoolProp>(value);
      if (!flag) return E_INVALIDARG;
      if (id == ANNPROP_INFINITE_CLONER) m_cloner = flag->Value();
      if (id == ANNPROP_MIRROR_H) m_mirrorH = flag->Value();
      if (id == ANNPROP_MIRROR_V) m_mirrorV = flag->Value();
      return S_OK;
    }
    case ANNPROP_COMMENT:
    case ANNPROP_LINK:
    case ANNPROP_SOUND:
    case ANNPROP_SNAP_HINT:
    case ANNPROP_BOARDMERE_DATA:
    case ANNPROP_METADATA_TOKEN: {
      const auto* text = As<CStringProp>(value);
      if (!text) return E_INVALIDARG;
      return SetBaseText(id, text->Value());
    }
    // Some ids that GetBaseProperty answers end here, among them the four scripts, the two
    // numbered flags and the resolved paths. The scripts are written through SetScript.
    default: return E_NOTIMPL;
  }
}

HRESULT CAnnotationBase::SetBaseNumber(LONG id, LONG number) {
  switch (id) {
    case ANNPROP_COLOR: m_color = number; break;
    // Values outside the range are pulled to its ends: 300 becomes 255 and -5 becomes 0.
    case ANNPROP_OPACITY: m_opacity = std::clamp<LONG>(number, 0, 255); break;
    case ANNPROP_LOCK_FLAGS: m_lockFlags = number; break;
    case ANNPROP_OBJECT_ID: m_objectId = number; break;
    // Stored as 0 or 1 only: a number such as 2 counts as 0. A Flash video keeps 0 whatever is
    // asked, and the caller still gets S_OK.
    case ANNPROP_LINK_AREA: m_linkArea = (number == 1 && GetKind() != ANNKIND_FLASH_VIDEO) ? 1 : 0; break;
    case ANNPROP_SOUND_LAUNCH:
      // The same rule as for the link area, but here both Flash kinds are held at 0.
      m_soundLaunch = (number == 1 && GetKind() != ANNKIND_FLASH && GetKind() != ANNKIND_FLASH_VIDEO) ? 1 : 0;
      break;
    default: return E_NOTIMPL;
  }
  return S_OK;
}

HRESULT CAnnotationBase::SetBaseText(LONG id, const QString& text) {
  // An empty text on an object without a text block is already the current state, so it succeeds
  // without allocating one.
  if (text.isEmpty() && !m_texts) return S_OK;
  Texts& texts = MutableTexts();
  switch (id) {
    case ANNPROP_COMMENT: texts.comment = text; break;
    case ANNPROP_LINK: {
      // A text of no recognised form is no link at all.
      BYTE kind = m_linkKind;
      // A result other than zero means the form was not recognised. The kind goes through a local
      // variable, so m_linkKind changes only together with an accepted link. A rejected text
      // removes the previous link, yet the caller still gets S_OK.
      if (ClassifyLinkTarget(text, &kind)) {
        texts.link.clear();
      } else {
        texts.link = text;
        m_linkKind = kind;
      }
      break;
    }
    case ANNPROP_SOUND: texts.sound = text; break;
    // Kept as UTF-8; GetBaseProperty converts it back with fromStdString.
    case ANNPROP_SNAP_HINT: texts.snapHint = text.toStdString(); break;
    case ANNPROP_BOARDMERE_DATA: texts.foreignData = text; break;
    case ANNPROP_METADATA_TOKEN: texts.metadata = text; break;
    default: return E_NOTIMPL;
  }
  return S_OK;
}

// --- Simple operations ----------------------------------------------------------------------

HRESULT CAnnotationBase::SetInkStyle(LONG, LONG, LONG, float, LONG) { return E_NOTIMPL; }

HRESULT CAnnotationBase::EraseAtPoint(float, float, float, RECT* changed) {
  // The out rectangle is emptied even though nothing is erased, so a caller that repaints by it
  // doesn't read an old value.
  EmptyRect(changed);
  return E_NOTIMPL;
}

HRESULT CAnnotationBase::EraseInRegion(const ZDRegion&, RECT* changed) {
  EmptyRect(changed);
  return E_NOTIMPL;
}

HRESULT CAnnotationBase::EraseInPolygon(const Gdiplus::PointF*, RECT* changed) {
  EmptyRect(changed);
  return E_NOTIMPL;
}

// Turns the clip's edges into a corner and a size for the kind's own Draw: a clip of 10, 20, 110,
// 70 becomes 10, 20 with width 100 and height 50. Without a clip the area is 10000 by 10000 units
// from the page origin, far wider than a page of 800 units.
HRESULT CAnnotationBase::DrawClipped(ZDGraphicsContext* context, const RECT* clip, bool drawAlways, float zoom) {
  if (!clip) return Draw(context, 0, 0, 10000, 10000, drawAlways, zoom);
  return Draw(context, static_cast<float>(clip->left), static_cast<float>(clip->top),
              static_cast<float>(clip->right - clip->left), static_cast<float>(clip->bottom - clip->top), drawAlways,
              zoom);
}

HRESULT CAnnotationBase::GetPoints(LONG, std::vector<Gdiplus::PointF>* points, LONG) {
  // A vector that the caller reuses must not keep the points of the object asked before.
  if (points) points->clear();
  return E_NOTIMPL;
}

HRESULT CAnnotationBase::SetPoints(const std::vector<Gdiplus::PointF>&) { return E_NOTIMPL; }

HRESULT CAnnotationBase::BeginCreate(ZDGraphicsContext*, float, float, LONG, LONG) { return E_NOTIMPL; }

HRESULT CAnnotationBase::ContinueCreate(ZDGraphicsContext*, float, float, LONG, LONG, RECT* repaint) {
  EmptyRect(repaint);
  return E_NOTIMPL;
}

HRESULT CAnnotationBase::EndCreate(ZDGraphicsContext*, float, float, LONG) { return E_NOTIMPL; }

HRESULT CAnnotationBase::SplitStrokes(bool* split, LONG) {
  if (split) *split = false;
  return E_NOTIMPL;
}

HRESULT CAnnotationBase::Reserved24(LONG, LONG) { return E_NOTIMPL; }
HRESULT CAnnotationBase::Reserved25(LONG) { return E_NOTIMPL; }
// Answers 0, which is S_OK, where the two other reserved calls answer E_NOTIMPL; a caller sees
// this one succeed.
HRESULT CAnnotationBase::Reserved43(LONG, LONG, LONG) { return 0; }

// The edges are those of the unrotated frame; m_rotation plays no part. A caller may pass null for
// an edge it doesn't need.
HRESULT CAnnotationBase::GetRect(float* left, float* top, float* right, float* bottom) {
  if (left) *left = m_frame.X;
  if (top) *top = m_frame.Y;
  if (right) *right = m_frame.X + m_frame.Width;
  if (bottom) *bottom = m_frame.Y + m_frame.Height;
  return S_OK;
}

HRESULT CAnnotationBase::SetRect(float left, float top, float right, float bottom) {
  // The frame holds a corner and a size, so the edges are converted: 10, 20, 110, 70 gives width
  // 100 and height 50. The edges are not put in order, so a right edge left of the left one gives
  // a negative width.
  m_frame = Gdiplus::RectF(left, top, right - left, bottom - top);
  return S_OK;
}

// Moves the corner only; size, rotation and mirror flags stay, and the centre moves along with the
// frame.
HRESULT CAnnotationBase::Offset(float dx, float dy) {
  m_frame.X += dx;
  m_frame.Y += dy;
  return S_OK;
}

HRESULT CAnnotationBase::SetRotation(float degrees) {
  // kKeepRotation is a marker and not an angle: it leaves the rotation as it is and still answers
  // S_OK. Other values are stored as given, without reduction to one turn, so 370 stays 370.
  if (degrees != kKeepRotation) m_rotation = degrees;
  return S_OK;
}

LONG CAnnotationBase::ToggleOnClick(float, float) { return 1; }

// The default lower limit for kinds that set none of their own; it is above zero in both
// directions.
HRESULT CAnnotationBase::GetMinimumSize(float* width, float* height) {
  if (width) *width = 0.1f;
  if (height) *height = 0.1f;
  return S_OK;
}
