// CShapeTool (kind 7): shapes made from the SVG text of one shape element, with an outline colour,
// fill colour, width, opacity and dash style; its preview is the shape fitted into the box.
//
// Rules: the SVG text is read only through the annotation readers; a text that makes no page
// object leaves a tool that makes nothing. Taking the properties of an object also takes the
// object itself (written as SVG) as the shape's outline.
#pragma once

#include <string>

#include "page/tools/drawing_tool.h"

class CShapeTool final : public CDrawingTool {
 public:
  CShapeTool(LONG colour, LONG width, LONG fillColour, LONG opacity, std::string svgText, LONG dashStyle);
  explicit CShapeTool(IAnnotation4Base* source);

  LONG GetKind() override { return TOOLKIND_SHAPE; }
  IAnnotation4Base* CreateAnnotation(ITempFileManager* context) override;
  void TakeProperties(IAnnotation4Base* source) override;
  void DrawPreview(ZDGraphicsContext* context, int left, int top, int right, int bottom, bool framed,
                   bool highlighted) override;
  SIZE GetPreviewSize() override { return SIZE{60, 36}; }
  CDrawingTool* MakeCopy() override;

  const std::string& SvgText() const { return m_svgText; }

 private:
  std::string m_svgText;
};
