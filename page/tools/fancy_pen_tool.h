// CFancyPenTool (kind 4): the creative pen, made from the SVG text of a "fancypen" group (its ink
// layers), with a width and an opacity; its preview is a stroke beside the pen image.
//
// Rules: the SVG text is read only through the annotation readers (the guarded XML parse); a text
// that makes no page object leaves a tool that makes nothing and previews no stroke. The colour
// belongs to the ink layers: the tool keeps one for the pickers (black until it is set).
#pragma once

#include <string>

#include "page/tools/drawing_tool.h"

class CFancyPenTool final : public CDrawingTool {
 public:
  CFancyPenTool(LONG width, LONG opacity, std::string svgText, ZDImage* previewImage);

  LONG GetKind() override { return TOOLKIND_FANCY_PEN; }
  IAnnotation4Base* CreateAnnotation(ITempFileManager* context) override;
  void TakeProperties(IAnnotation4Base* source) override;
  void DrawPreview(ZDGraphicsContext* context, int left, int top, int right, int bottom, bool framed,
                   bool highlighted) override;
  SIZE GetPreviewSize() override { return SIZE{122, 41}; }
  CDrawingTool* MakeCopy() override;

  const std::string& SvgText() const { return m_svgText; }

 private:
  std::string m_svgText;
};
