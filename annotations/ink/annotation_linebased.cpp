// Width, dash style and line ends of stroked objects, as properties and SVG attributes.
#include "annotations/ink/annotation_linebased.h"

#include <cmath>

#include "annotations/ink/path_data.h"
#include "annotations/ink/svg_point_attributes.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"

// Keeps the stroke settings of stroked objects and moves them between property values, SVG
// attributes and board ink parameters. The free helpers hide which property class carries a
// number, so the getter and setter treat long, colour, cap and dash values alike. Style numbers
// and cap objects change together in the two cap setters, which reading and property changes both
// use. Writing takes two ordered steps: the stroke attributes refer to markers by id, and the
// definitions written after them use the ids kept from that step.
bool ReadLongProp(const CAnnProp& value, LONG* number) {
  if (const auto* v = dynamic_cast<const CLongProp*>(&value))
    *number = v->Value();
  else if (const auto* c = dynamic_cast<const CColorProp*>(&value))
    *number = c->Value();
  else if (const auto* l = dynamic_cast<const CLineCapProp*>(&value))
    *number = l->Value();
  else if (const auto* d = dynamic_cast<const CDashStyleProp*>(&value))
    *number = d->Value();
  else
    return false;
  return true;
}

HRESULT FillLongProp(CAnnProp& value, LONG number) {
  if (auto* v = dynamic_cast<CLongProp*>(&value))
    v->SetValue(number);
  else if (auto* c = dynamic_cast<CColorProp*>(&value))
    c->SetValue(number);
  else if (auto* l = dynamic_cast<CLineCapProp*>(&value))
    l->SetValue(number);
  else if (auto* d = dynamic_cast<CDashStyleProp*>(&value))
    d->SetValue(number);
  else
    return E_INVALIDARG;
  return S_OK;
}

// Takes a CFloatProp and nothing else; the integer-like classes are refused, not converted.
HRESULT FillFloatProp(CAnnProp& value, float number) {
  auto* v = dynamic_cast<CFloatProp*>(&value);
  if (!v) return E_INVALIDARG;
  v->SetValue(number);
  return S_OK;
}

bool ReadFloatProp(const CAnnProp& value, float* number) {
  const auto* v = dynamic_cast<const CFloatProp*>(&value);
  if (!v) return false;
  *number = v->Value();
  return true;
}

HRESULT ReadFourFloats(const TiXmlElement* element, const std::array<const char*, 4>& names, float values[4]) {
  // Far beyond any page, and small enough that sums of two (an edge from a corner and a size)
  // stay finite: an infinite coordinate would be written in a form no reader takes back.
  constexpr float kMostCoordinate = 1e15f;
  for (size_t i = 0; i < names.size(); ++i) {
    // Values are stored as they are read, so after a failure the array is partly filled and must
    // not be used.
    const HRESULT hr = GetXmlFloatAttribute(element, names[i], values[i]);
    if (FAILED(hr)) return hr;
    // The test is written as a negated comparison so that NaN is refused too: any comparison with
    // NaN is false.
    if (!(std::fabs(values[i]) <= kMostCoordinate)) return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT CAnnotationLinebased::GetKindProperty(CAnnProp& value) {
  switch (value.GetId()) {
    case ANNPROP_LINE_WIDTH: return FillLongProp(value, m_lineWidth);
    case ANNPROP_START_CAP: return FillLongProp(value, m_startStyle);
    case ANNPROP_END_CAP: return FillLongProp(value, m_endStyle);
    case ANNPROP_DASH_STYLE: return FillLongProp(value, m_dashStyle);
    default: return E_NOTIMPL;
  }
}

HRESULT CAnnotationLinebased::SetKindProperty(const CAnnProp& value) {
  const LONG id = value.GetId();
  // The id is checked before the value, so a foreign id gives E_NOTIMPL whatever the value's
  // class. It also means that the default branch below can stand for the dash style alone.
  if (id != ANNPROP_LINE_WIDTH && id != ANNPROP_START_CAP && id != ANNPROP_END_CAP && id != ANNPROP_DASH_STYLE)
    return E_NOTIMPL;
  LONG number = 0;
  if (!ReadLongProp(value, &number)) return E_INVALIDARG;
  switch (id) {
    case ANNPROP_LINE_WIDTH: m_lineWidth = number; break;
    case ANNPROP_START_CAP: SetStartStyle(number); break;
    case ANNPROP_END_CAP: SetEndStyle(number); break;
    default: m_dashStyle = number; break;
  }
  return S_OK;
}

void CAnnotationLinebased::SetStartStyle(LONG style) {
  m_startStyle = style;
  // The old cap is deleted here, so a pointer taken earlier from StartCap() must not be used after
  // the style changes.
  m_startCap.reset(CreateLineCap(style));
}

void CAnnotationLinebased::SetEndStyle(LONG style) {
  m_endStyle = style;
  m_endCap.reset(CreateLineCap(style));
}

HRESULT CAnnotationLinebased::SetInkStyle(LONG, LONG, LONG colour, float thickness, LONG transparency) {
  // A thirtieth in double precision, truncated (30 gives 1).
  m_lineWidth = static_cast<LONG>(static_cast<double>(thickness) / 30.0);
  SetColorValue(colour);
  // Board ink counts the other way round: transparency 0 becomes opacity 255, and 55 becomes 200.
  SetOpacityValue(255 - transparency);
  return S_OK;
}

HRESULT CAnnotationLinebased::ReadSvg(const TiXmlElement* element) {
  // A missing width keeps the one the object has; the colour and the rest are read all the same
  // (returning before them would turn a pen's colour into none).
  int width = 0;
  const HRESULT widthRead = GetXmlIntAttribute(element, "stroke-width", width);
  if (SUCCEEDED(widthRead)) m_lineWidth = width;
  LONG colour = 0;
  if (SUCCEEDED(GetXmlColorAttribute(element, "stroke", colour))) SetColorValue(colour);
  int fixed = 0;
  if (SUCCEEDED(GetXmlIntAttribute(element, "fixedratio", fixed))) SetFixedRatio(fixed != 0);
  LONG dash = 0;
  if (SUCCEEDED(ReadDashStyleAttribute(element, "stroke-dasharray", dash))) m_dashStyle = dash;
  LONG style = 0;
  if (SUCCEEDED(ReadLineEndMarkerAttribute(element, "marker-start", style))) SetStartStyle(style);
  if (SUCCEEDED(ReadLineEndMarkerAttribute(element, "marker-end", style))) SetEndStyle(style);
  const HRESULT hr = CAnnotationBase::ReadSvg(element);
  // The width's error outranks the base's result, so a caller can get a failure although the other
  // attributes have been applied.
  return FAILED(widthRead) ? widthRead : hr;
}

HRESULT CAnnotationLinebased::WriteStrokeAttributes(int mode, IKAVRAXMLWriter* writer) {
  if (!writer) return E_INVALIDARG;
  writer->WriteColorAttribute("stroke", Color());
  writer->WriteIntAttribute("stroke-width", m_lineWidth);
  // Left out when the flag is clear; a reader that finds no attribute leaves its flag as it is.
  if (IsFixedRatio()) writer->WriteIntAttribute("fixedratio", 1);
  if (m_dashStyle != 0) WriteDashStyleAttribute(writer, "stroke-dasharray", m_dashStyle, m_lineWidth);
  if (m_startStyle != LINECAP_NO_ANCHOR) WriteMarkerReference(writer, "marker-start", m_startStyle, m_startMarkerId);
  if (m_endStyle != LINECAP_NO_ANCHOR) WriteMarkerReference(writer, "marker-end", m_endStyle, m_endMarkerId);
  return WriteCommonSvgAttributes(mode, writer);
}

HRESULT CAnnotationLinebased::WriteMarkerDefinitions(int mode, IKAVRAXMLWriter* writer) {
  if (mode != SVGMODE_HTML) return S_OK;
  // An id exists once WriteStrokeAttributes has written the reference, so that call has to come
  // first.
  if (!m_startMarkerId.empty() && m_startStyle != LINECAP_NO_ANCHOR) {
    const HRESULT hr = WriteMarkerDefinition(writer, m_startMarkerId, m_startStyle, Color());
    if (FAILED(hr)) return hr;
  }
  if (!m_endMarkerId.empty() && m_endStyle != LINECAP_NO_ANCHOR) {
    const HRESULT hr = WriteMarkerDefinition(writer, m_endMarkerId, m_endStyle, Color());
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

bool CAnnotationLinebased::SkipsDrawing(float x, float y, float width, float height, bool drawAlways) {
  if (drawAlways) return false;
  // The far edges are truncated from the sum, not from the separate parts: x 10.7 and width 5.6
  // give 10 and 16.
  const RECT visible{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + width),
                     static_cast<LONG>(y + height)};
  return IntersectsRect(visible) == RECT_OUTSIDE;
}
