/*
 * Makes creative pen objects by parsing the stored SVG text anew for each one, then setting the
 * tool's width on the result. The constructor parses once for the sample, which DrawPreview shows
 * with the pen image.
 */
#include "page/tools/fancy_pen_tool.h"

#include <utility>

#include "annotations/annotation_factory.h"
#include "page/tools/tool_previews.h"

namespace {
constexpr DWORD kFancyPenIds = 1u << ANNPROP_COLOR | 1u << ANNPROP_LINE_WIDTH | 1u << ANNPROP_OPACITY;
}  // namespace

CFancyPenTool::CFancyPenTool(LONG width, LONG opacity, std::string svgText, ZDImage* previewImage)
    : CDrawingTool(kFancyPenIds, previewImage), m_svgText(std::move(svgText)) {
  m_style.width = width;
  m_style.opacity = opacity;
  MakeSample();
}

IAnnotation4Base* CFancyPenTool::CreateAnnotation(ITempFileManager* context) {
  IAnnotation4Base* object = nullptr;
  if (FAILED(ParseAnnotationFromSvgText(m_svgText, context, &object)) || !object) return nullptr;
  // Width alone is applied; colour and opacity on the new object stay as the SVG text gives them,
  // whatever the tool's style says.
  ApplyListed(object, {ANNPROP_LINE_WIDTH});
  return object;
}

void CFancyPenTool::TakeProperties(IAnnotation4Base* source) {
  TakeListed(source, {{ANNPROP_COLOR, kColorUnset}, {ANNPROP_LINE_WIDTH, 3}, {ANNPROP_OPACITY, 0}});
}

void CFancyPenTool::DrawPreview(ZDGraphicsContext* context, int left, int top, int right, int bottom, bool framed,
                                bool highlighted) {
  DrawPreviewImageAt(context, SampleObject(), PreviewImage(), left, top, right, bottom, PreviewStyle(highlighted),
                     !framed);
}

CDrawingTool* CFancyPenTool::MakeCopy() {
  auto* copy = new CFancyPenTool(m_style.width, m_style.opacity, m_svgText, PreviewImage());
  // The constructor takes no colour, so it is carried over separately. The sample does not need
  // it, as CreateAnnotation never applies the colour.
  copy->m_style.colour = m_style.colour;
  return copy;
}
