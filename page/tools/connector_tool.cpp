/*
 * Makes straight line objects in the tool's line style and previews that style with a sample line.
 * Both constructors settle the style values first and build the sample last, because the sample is
 * itself an object made from those values. DrawPreview then draws the sample, not the current
 * values.
 */
#include "page/tools/connector_tool.h"

#include "annotations/annotation_factory.h"
#include "page/tools/tool_previews.h"

CConnectorTool::CConnectorTool(LONG colour, LONG width, LONG opacity, LONG dashStyle, LONG startCap, LONG endCap)
    : CDrawingTool(kLineStyleIds, nullptr) {
  SetLineStyle(colour, width, opacity, dashStyle, startCap, endCap);
  MakeSample();
}

CConnectorTool::CConnectorTool(IAnnotation4Base* source) : CDrawingTool(kLineStyleIds, nullptr) {
  TakeProperties(source);
  MakeSample();
}

IAnnotation4Base* CConnectorTool::CreateAnnotation(ITempFileManager* context) {
  IAnnotation4Base* object = CreateAnnotationOfKind(ANNKIND_LINE, context);
  ApplyLineStyle(object);
  return object;
}

void CConnectorTool::TakeProperties(IAnnotation4Base* source) { TakeLineStyle(source); }

void CConnectorTool::DrawPreview(ZDGraphicsContext* context, int left, int top, int right, int bottom, bool framed,
                                 bool highlighted) {
  DrawLinePreviewAt(context, SampleObject(), left, top, right, bottom, PreviewStyle(highlighted), !framed);
}

// Goes through the constructor that takes values, so the copy's sample shows the current style
// even where this tool's own sample predates a SetProperty.
CDrawingTool* CConnectorTool::MakeCopy() {
  return new CConnectorTool(m_style.colour, m_style.width, m_style.opacity, m_style.dashStyle, m_style.startCap,
                            m_style.endCap);
}
