// CConnectorTool (kind 6): straight lines with a colour, width, opacity, dash style and two line
// ends; its preview is a line across the box.
#pragma once

#include "page/tools/drawing_tool.h"

class CConnectorTool final : public CDrawingTool {
 public:
  CConnectorTool(LONG colour, LONG width, LONG opacity, LONG dashStyle, LONG startCap, LONG endCap);
  explicit CConnectorTool(IAnnotation4Base* source);

  LONG GetKind() override { return TOOLKIND_CONNECTOR; }
  IAnnotation4Base* CreateAnnotation(ITempFileManager* context) override;
  void TakeProperties(IAnnotation4Base* source) override;
  void DrawPreview(ZDGraphicsContext* context, int left, int top, int right, int bottom, bool framed,
                   bool highlighted) override;
  CDrawingTool* MakeCopy() override;
  SIZE GetPreviewSize() override { return SIZE{100, 41}; }
};
