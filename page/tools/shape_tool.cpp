/*
 * Makes shapes by parsing the stored SVG text and then laying the tool's style over the result.
 * The text supplies the geometry, while the style values replace those in the text, so a later
 * SetProperty shows in new objects without the text being rewritten. The preview draws the sample
 * built at construction.
 */
#include "page/tools/shape_tool.h"

#include <utility>

#include "annotations/annotation_factory.h"
#include "page/tools/tool_previews.h"

namespace {
constexpr DWORD kShapeIds = 1u << ANNPROP_COLOR | 1u << ANNPROP_FILL_COLOR | 1u << ANNPROP_LINE_WIDTH |
                            1u << ANNPROP_OPACITY | 1u << ANNPROP_DASH_STYLE;
}  // namespace

CShapeTool::CShapeTool(LONG colour, LONG width, LONG fillColour, LONG opacity, std::string svgText, LONG dashStyle)
    : CDrawingTool(kShapeIds, nullptr), m_svgText(std::move(svgText)) {
  m_style.colour = colour;
  m_style.width = width;
  m_style.fillColour = fillColour;
  m_style.opacity = opacity;
  m_style.dashStyle = dashStyle;
  MakeSample();
}

CShapeTool::CShapeTool(IAnnotation4Base* source) : CDrawingTool(kShapeIds, nullptr) {
  // Fills m_svgText as well as the style, and MakeSample parses that text, so the order cannot be
  // swapped.
  TakeProperties(source);
  MakeSample();
}

IAnnotation4Base* CShapeTool::CreateAnnotation(ITempFileManager* context) {
  IAnnotation4Base* object = nullptr;
  if (FAILED(ParseAnnotationFromSvgText(m_svgText, context, &object)) || !object) return nullptr;
  ApplyListed(object, {ANNPROP_COLOR, ANNPROP_LINE_WIDTH, ANNPROP_OPACITY, ANNPROP_FILL_COLOR, ANNPROP_DASH_STYLE});
  return object;
}

void CShapeTool::TakeProperties(IAnnotation4Base* source) {
  // TakeListed has its own null check; this one also keeps the SVG writer below from being called
  // with null.
  if (!source) return;
  TakeListed(source, {{ANNPROP_COLOR, kColorUnset},
                      {ANNPROP_LINE_WIDTH, 0},
                      {ANNPROP_OPACITY, 0},
                      {ANNPROP_FILL_COLOR, kColorUnset},
                      {ANNPROP_DASH_STYLE, DASH_MIXED}});
  std::string text;
  // Writing into a local first means a failed write keeps the previous outline, though the style
  // values have already changed by then.
  if (SUCCEEDED(WriteAnnotationToSvgString(source, &text, SVGMODE_DOCUMENT))) m_svgText = std::move(text);
}

void CShapeTool::DrawPreview(ZDGraphicsContext* context, int left, int top, int right, int bottom, bool framed,
                             bool highlighted) {
  DrawShapePreviewAt(context, SampleObject(), left, top, right, bottom, PreviewStyle(highlighted), !framed);
}

CDrawingTool* CShapeTool::MakeCopy() {
  return new CShapeTool(m_style.colour, m_style.width, m_style.fillColour, m_style.opacity, m_svgText,
                        m_style.dashStyle);
}
