/*
 * Makes pen ink in the shared line style, which the base class stores, reads from objects and
 * applies to new ones. The constructors fill that style and then build the sample that DrawPreview
 * shows with the pen image.
 */
#include "page/tools/pen_tool.h"

#include "annotations/annotation_factory.h"
#include "page/tools/tool_previews.h"

CPenTool::CPenTool(LONG colour, LONG width, LONG opacity, LONG dashStyle, LONG startCap, LONG endCap,
                   ZDImage* previewImage)
    : CDrawingTool(kLineStyleIds, previewImage) {
  SetLineStyle(colour, width, opacity, dashStyle, startCap, endCap);
  MakeSample();
}

CPenTool::CPenTool(IAnnotation4Base* source, ZDImage* previewImage) : CDrawingTool(kLineStyleIds, previewImage) {
  // Must run before MakeSample; otherwise the sample would show the default style instead of the
  // source's.
  TakeProperties(source);
  MakeSample();
}

IAnnotation4Base* CPenTool::CreateAnnotation(ITempFileManager* context) {
  IAnnotation4Base* object = CreateAnnotationOfKind(ANNKIND_PEN, context);
  ApplyLineStyle(object);
  return object;
}

void CPenTool::TakeProperties(IAnnotation4Base* source) { TakeLineStyle(source); }

void CPenTool::DrawPreview(ZDGraphicsContext* context, int left, int top, int right, int bottom, bool framed,
                           bool highlighted) {
  DrawPreviewImageAt(context, SampleObject(), PreviewImage(), left, top, right, bottom, PreviewStyle(highlighted),
                     !framed);
}

// The copy shares the image pointer without owning it, but builds a sample of its own from the
// current values.
CDrawingTool* CPenTool::MakeCopy() {
  return new CPenTool(m_style.colour, m_style.width, m_style.opacity, m_style.dashStyle, m_style.startCap,
                      m_style.endCap, PreviewImage());
}
