// CHilighterTool (kind 3): highlighter ink with a colour and a width; its preview is a stroke
// beside the highlighter image.
#pragma once

#include "page/tools/drawing_tool.h"

class CHilighterTool final : public CDrawingTool {
 public:
  CHilighterTool(LONG colour, LONG width, ZDImage* previewImage);
  CHilighterTool(IAnnotation4Base* source, ZDImage* previewImage);

  LONG GetKind() override { return TOOLKIND_HIGHLIGHTER; }
  IAnnotation4Base* CreateAnnotation(ITempFileManager* context) override;
  void TakeProperties(IAnnotation4Base* source) override;
  void DrawPreview(ZDGraphicsContext* context, int left, int top, int right, int bottom, bool framed,
                   bool highlighted) override;
  CDrawingTool* MakeCopy() override;
  SIZE GetPreviewSize() override { return SIZE{100, 41}; }
};
