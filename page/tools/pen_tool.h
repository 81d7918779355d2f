// CPenTool (kind 2): pen ink with a colour, width, opacity, dash style and two line ends; its
// preview is a stroke beside the pen image.
#pragma once

#include "page/tools/drawing_tool.h"

class CPenTool final : public CDrawingTool {
 public:
  CPenTool(LONG colour, LONG width, LONG opacity, LONG dashStyle, LONG startCap, LONG endCap, ZDImage* previewImage);
  // The values of a pen ink object (those it lacks keep "not set" markers).
  CPenTool(IAnnotation4Base* source, ZDImage* previewImage);

  LONG GetKind() override { return TOOLKIND_PEN; }
  IAnnotation4Base* CreateAnnotation(ITempFileManager* context) override;
  void TakeProperties(IAnnotation4Base* source) override;
  void DrawPreview(ZDGraphicsContext* context, int left, int top, int right, int bottom, bool framed,
                   bool highlighted) override;
  CDrawingTool* MakeCopy() override;
  SIZE GetPreviewSize() override { return SIZE{100, 41}; }
};
