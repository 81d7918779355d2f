// CSelectionTool (kind 1): the tool that selects; it makes no objects, carries no properties and
// has no preview (1 by 1 pixels, nothing drawn).
#pragma once

#include "page/tools/drawing_tool.h"

class CSelectionTool final : public CDrawingTool {
 public:
  CSelectionTool() : CDrawingTool(0, nullptr) {}
  LONG GetKind() override { return TOOLKIND_SELECTION; }
  CDrawingTool* MakeCopy() override { return new CSelectionTool; }
};
