/*
 * Turns one XML element into a tool setting for one contact. ApplyBoardToolXml parses the text,
 * looks the root's name up in kBoardTools and calls the matching function, which reads attributes
 * through the small readers and hands them to the tool manager. The tool must be set first,
 * because the manager is then asked what kind the contact has, and the answer decides the current
 * contact. Errors return before the manager is changed.
 */
#include "page/tools/board_to_tool.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "annotations/annotation_props.h"
#include "annotations/ink/svg_point_attributes.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "page/tools/tool_manager_interface.h"

namespace {

// Each reader starts from its preset and keeps it when the attribute is missing or unreadable.
LONG Int(const TiXmlElement* element, const char* name, LONG preset) {
  int value = static_cast<int>(preset);
  GetXmlIntAttribute(element, name, value);
  return value;
}
LONG Colour(const TiXmlElement* element, const char* name, LONG preset) {
  LONG value = preset;
  GetXmlColorAttribute(element, name, value);
  return value;
}
// A missing value and NaN both give 1, fully opaque. std::clamp alone would let NaN through, and
// the cast in Opacity255 is undefined for it.
float Opacity(const TiXmlElement* element) {
  float value = 1.0f;
  GetXmlFloatAttribute(element, "opacity", value);
  // Outside 0 to 1 (or not a number) the value means the nearest end: an opacity of 255 times
  // 1e30 has no integer.
  return std::isnan(value) ? 1.0f : std::clamp(value, 0.0f, 1.0f);
}
// The cast drops the fraction: 0.5 gives 127.5 and so 127.
LONG Opacity255(float opacity) { return static_cast<LONG>(opacity * 255); }
LONG Dash(const TiXmlElement* element) {
  LONG value = DASH_SOLID;
  ReadDashStyleAttribute(element, "stroke-dasharray", value);
  return value;
}
LONG Cap(const TiXmlElement* element, const char* name) {
  LONG value = LINECAP_NO_ANCHOR;
  ReadLineEndMarkerAttribute(element, name, value);
  return value;
}

void NoTool(IToolManager& manager, LONG contact, const TiXmlElement*) {
  manager.SetSelectionTool(contact);
  // Contact 0 is set too, because ApplyBoardToolXml makes 0 the current contact when the tool is
  // the selection tool.
  manager.SetSelectionTool(0);
}

void Pen(IToolManager& manager, LONG contact, const TiXmlElement* e) {
  const float opacity = Opacity(e);
  // The board's highlighter is a half-transparent pen.
  if (std::fabs(opacity - 0.5f) < 0.0001f) {
    // The tolerance absorbs float rounding: 0.50005 still lands here, 0.51 makes an ordinary pen.
    // Dash and line ends are not read for a highlighter.
    manager.SetHilighterTool(contact, Int(e, "stroke-width", 0), Colour(e, "stroke", 0));
    return;
  }
  manager.SetPenTool(contact, Colour(e, "stroke", 0), Int(e, "stroke-width", 0), Opacity255(opacity), Dash(e),
                     Cap(e, "marker-start"), Cap(e, "marker-end"));
}

void Eraser(IToolManager& manager, LONG contact, const TiXmlElement* e) {
  manager.SetEraserTool(contact, Int(e, "stroke-width", 0));
}

void Connector(IToolManager& manager, LONG contact, const TiXmlElement* e) {
  manager.SetConnectorTool(contact, Colour(e, "stroke", 0), Int(e, "stroke-width", 0), Opacity255(Opacity(e)), Dash(e),
                           Cap(e, "marker-start"), Cap(e, "marker-end"));
}

void FancyPen(IToolManager& manager, LONG contact, const TiXmlElement* e) {
  int width = 1;
  // totalwidth is tried only when stroke-width cannot be read; if both fail, the width is 1
  // whatever the reads left in it.
  if (FAILED(GetXmlIntAttribute(e, "stroke-width", width)) && FAILED(GetXmlIntAttribute(e, "totalwidth", width))) {
    width = 1;
  }
  std::string text;
  XmlElementToString(e, text);
  manager.SetFancyPenTool(contact, width, Opacity255(Opacity(e)), text, nullptr);
}

void Shape(IToolManager& manager, LONG contact, const TiXmlElement* e) {
  // The whole element travels as text, since the attributes read below do not carry the geometry,
  // such as a path's outline.
  std::string text;
  XmlElementToString(e, text);
  manager.SetShapeTool(contact, Colour(e, "stroke", 0), Int(e, "stroke-width", 0), Colour(e, "fill", 0),
                       Opacity255(Opacity(e)), text, Dash(e));
}

// The root element's name chooses the tool; names compare with case, and any other name means
// no tool.
struct BoardTool {
  const char* name;
  void (*apply)(IToolManager& manager, LONG contact, const TiXmlElement* element);
};
constexpr BoardTool kBoardTools[] = {
    {"no_tool", NoTool}, {"polyline", Pen}, {"eraser_tool", Eraser}, {"line", Connector}, {"g", FancyPen},
    {"ellipse", Shape},  {"rect", Shape},   {"polygon", Shape},      {"path", Shape},
};

}  // namespace

HRESULT CBoardToTool::ApplyBoardToolXml(LONG contact, std::string_view text) {
  IToolManager* manager = m_manager;
  if (!manager) return E_UNEXPECTED;
  TiXmlDocument document;
  const HRESULT hr = ParseXmlString(document, text);
  if (FAILED(hr)) return hr;
  const TiXmlElement* root = GetXmlRootElement(&document);
  if (!root) return E_INVALIDARG;
  std::string name;
  GetXmlElementName(root, name);
  // NoTool stays when no name matches, so well-formed XML with an unknown root still resets the
  // contact to the selection tool.
  auto apply = NoTool;
  for (const BoardTool& tool : kBoardTools) {
    if (name == tool.name) apply = tool.apply;
  }
  apply(*manager, contact, root);
  // The kind is read back from the manager, not inferred from the element's name: contact 2
  // becomes current with a pen, but 0 does when it holds the selection tool.
  manager->SetCurrentContact(manager->GetToolKind(contact) == TOOLKIND_SELECTION ? 0 : contact);
  return S_OK;
}
