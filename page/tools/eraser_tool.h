// CEraserTool (kind 8): the eraser with its width; its preview is its image (the tool set's
// eraser pictures). An eraser given to a board contact has no image: it previews nothing and
// answers a size of 1 by 1.
#pragma once

#include "page/tools/drawing_tool.h"

class CEraserTool final : public CDrawingTool {
 public:
  CEraserTool(ZDImage* previewImage, LONG width);

  LONG GetKind() override { return TOOLKIND_ERASER; }
  void DrawPreview(ZDGraphicsContext* context, int left, int top, int right, int bottom, bool framed,
                   bool highlighted) override;
  SIZE GetPreviewSize() override;
  CDrawingTool* MakeCopy() override { return new CEraserTool(PreviewImage(), m_style.width); }
};
