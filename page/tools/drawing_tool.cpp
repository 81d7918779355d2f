/*
 * Holds the style values the tool kinds share and moves them between tools, property values and
 * page objects. Slot is the gate on these paths: it turns an id into a pointer to its style field,
 * or null when the kind lacks that id, and the callers skip a null slot. The functions in the
 * unnamed namespace pair each id with its value class. A derived constructor fills the style
 * before it calls MakeSample, which builds the sample through the virtual CreateAnnotation.
 */
#include "page/tools/drawing_tool.h"

namespace {

// The plain value classes whose value is a LONG; a tool's ids all take one of them.
template <class Value>
bool ReadAs(const CAnnProp& value, LONG* out) {
  // On a class mismatch *out stays untouched, and the false result is what stops SetProperty from
  // storing its placeholder 0.
  const auto* typed = dynamic_cast<const Value*>(&value);
  if (typed) *out = typed->Value();
  return typed != nullptr;
}

template <class Value>
bool WriteAs(CAnnProp& value, LONG in) {
  auto* typed = dynamic_cast<Value*>(&value);
  if (typed) typed->SetValue(in);
  return typed != nullptr;
}

// Only a value of the class its id expects is read or filled.
bool ReadLongValue(const CAnnProp& value, LONG* out) {
  switch (value.GetId()) {
    case ANNPROP_COLOR:
    case ANNPROP_FILL_COLOR: return ReadAs<CColorProp>(value, out);
    case ANNPROP_START_CAP:
    case ANNPROP_END_CAP: return ReadAs<CLineCapProp>(value, out);
    case ANNPROP_DASH_STYLE: return ReadAs<CDashStyleProp>(value, out);
    default: return ReadAs<CLongProp>(value, out);
  }
}

bool WriteLongValue(CAnnProp& value, LONG in) {
  switch (value.GetId()) {
    case ANNPROP_COLOR:
    case ANNPROP_FILL_COLOR: return WriteAs<CColorProp>(value, in);
    case ANNPROP_START_CAP:
    case ANNPROP_END_CAP: return WriteAs<CLineCapProp>(value, in);
    case ANNPROP_DASH_STYLE: return WriteAs<CDashStyleProp>(value, in);
    default: return WriteAs<CLongProp>(value, in);
  }
}

// A value of the class the id expects, holding the number.
void SetOnObject(IAnnotation4Base* object, LONG id, LONG number) {
  switch (id) {
    case ANNPROP_COLOR:
    case ANNPROP_FILL_COLOR: object->SetProperty(CColorProp(id, number)); break;
    case ANNPROP_START_CAP:
    case ANNPROP_END_CAP: object->SetProperty(CLineCapProp(id, number)); break;
    case ANNPROP_DASH_STYLE: object->SetProperty(CDashStyleProp(id, number)); break;
    default: object->SetProperty(CLongProp(id, number)); break;
  }
}

// The value object starts out holding the preset and GetProperty overwrites it; the number read
// back counts only if that call succeeded.
LONG ReadFromObject(IAnnotation4Base* object, LONG id, LONG preset) {
  LONG number = preset;
  HRESULT hr = E_NOTIMPL;
  switch (id) {
    case ANNPROP_COLOR:
    case ANNPROP_FILL_COLOR: {
      CColorProp value(id, preset);
      hr = object->GetProperty(value);
      number = value.Value();
      break;
    }
    case ANNPROP_START_CAP:
    case ANNPROP_END_CAP: {
      CLineCapProp value(id, preset);
      hr = object->GetProperty(value);
      number = value.Value();
      break;
    }
    case ANNPROP_DASH_STYLE: {
      CDashStyleProp value(id, preset);
      hr = object->GetProperty(value);
      number = value.Value();
      break;
    }
    default: {
      CLongProp value(id, preset);
      hr = object->GetProperty(value);
      number = value.Value();
      break;
    }
  }
  // An object that lacks the value may have emptied it: the preset stands.
  return SUCCEEDED(hr) ? number : preset;
}

}  // namespace

CDrawingTool::CDrawingTool(DWORD propertyIds, ZDImage* previewImage)
    : m_propertyIds(propertyIds), m_previewImage(previewImage) {}

CDrawingTool::~CDrawingTool() {
  if (m_sample) m_sample->Release();
}

ULONG CDrawingTool::Release() {
  // The count goes into a local because m_refs no longer exists after the delete; the last release
  // therefore still returns 0.
  const ULONG left = --m_refs;
  if (left == 0) delete this;
  return left;
}

LONG* CDrawingTool::Slot(LONG id) {
  // The id mask decides before the switch does. A highlighter's mask is 1 | 4 = 5, so id 2 (width)
  // reaches its field, while id 3 (opacity) yields null although m_style has an opacity.
  if (!Carries(id)) return nullptr;
  switch (id) {
    case ANNPROP_COLOR: return &m_style.colour;
    case ANNPROP_FILL_COLOR: return &m_style.fillColour;
    case ANNPROP_LINE_WIDTH: return &m_style.width;
    case ANNPROP_OPACITY: return &m_style.opacity;
    case ANNPROP_START_CAP: return &m_style.startCap;
    case ANNPROP_END_CAP: return &m_style.endCap;
    case ANNPROP_DASH_STYLE: return &m_style.dashStyle;
    default: return nullptr;
  }
}

HRESULT CDrawingTool::GetProperty(CAnnProp& value) {
  const LONG* slot = Slot(value.GetId());
  // The slot test must stay first, since *slot is read to the right of it. A value of the wrong
  // class is refused without being changed.
  if (!slot || !WriteLongValue(value, *slot)) return E_NOTIMPL;
  return S_OK;
}

void CDrawingTool::SetProperty(const CAnnProp& value) {
  LONG* slot = Slot(value.GetId());
  LONG number = 0;
  if (slot && ReadLongValue(value, &number)) *slot = number;
}

IAnnotation4Base* CDrawingTool::CreateAnnotation(ITempFileManager*) { return nullptr; }

void CDrawingTool::TakeProperties(IAnnotation4Base*) {}

void CDrawingTool::DrawPreview(ZDGraphicsContext*, int, int, int, int, bool, bool) {}

SIZE CDrawingTool::GetPreviewSize() { return SIZE{1, 1}; }

// Call this from the constructor of the class that overrides CreateAnnotation: during the base
// constructor the virtual call would reach the base version and give null. The reference that
// CreateAnnotation returns passes to m_sample, and the destructor releases it.
void CDrawingTool::MakeSample() {
  if (m_sample) m_sample->Release();
  m_sample = CreateAnnotation(nullptr);
}

void CDrawingTool::TakeListed(IAnnotation4Base* source, std::initializer_list<CToolPropertyPreset> presets) {
  if (!source) return;
  for (const CToolPropertyPreset& preset : presets) {
    // A value the object lacks is replaced by the preset, not left at what the tool held before.
    // Ids outside the kind's mask are skipped.
    if (LONG* slot = Slot(preset.id)) *slot = ReadFromObject(source, preset.id, preset.value);
  }
}

void CDrawingTool::ApplyListed(IAnnotation4Base* object, std::initializer_list<LONG> ids) const {
  // Accepting null here lets the CreateAnnotation overrides pass on a failed creation without a
  // check of their own.
  if (!object) return;
  for (LONG id : ids) {
    if (const LONG* slot = Slot(id)) SetOnObject(object, id, *slot);
  }
}

void CDrawingTool::SetLineStyle(LONG colour, LONG width, LONG opacity, LONG dashStyle, LONG startCap, LONG endCap) {
  m_style.colour = colour;
  m_style.width = width;
  m_style.opacity = opacity;
  m_style.dashStyle = dashStyle;
  m_style.startCap = startCap;
  m_style.endCap = endCap;
}

// A pen object without an opacity, for example, leaves the tool with opacity 1, whatever it had
// before. With a null source the whole style stays as it was.
void CDrawingTool::TakeLineStyle(IAnnotation4Base* source) {
  TakeListed(source, {{ANNPROP_COLOR, kColorUnset},
                      {ANNPROP_LINE_WIDTH, 0},
                      {ANNPROP_OPACITY, 1},
                      {ANNPROP_DASH_STYLE, DASH_MIXED},
                      {ANNPROP_END_CAP, LINECAP_MIXED},
                      {ANNPROP_START_CAP, LINECAP_MIXED}});
}

void CDrawingTool::ApplyLineStyle(IAnnotation4Base* object) const {
  ApplyListed(object, {ANNPROP_COLOR, ANNPROP_LINE_WIDTH, ANNPROP_OPACITY, ANNPROP_DASH_STYLE, ANNPROP_END_CAP,
                       ANNPROP_START_CAP});
}
