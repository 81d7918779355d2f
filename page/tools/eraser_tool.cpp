/*
 * Shows the eraser's picture in a picker and carries a single style value, the width. No sample
 * object is made, so drawing and size both depend on the preview image, and both handle a tool
 * without one.
 */
#include "page/tools/eraser_tool.h"

#include "core/zd/zd_graphics.h"
#include "page/tools/tool_previews.h"

CEraserTool::CEraserTool(ZDImage* previewImage, LONG width) : CDrawingTool(1u << ANNPROP_LINE_WIDTH, previewImage) {
  m_style.width = width;
}

void CEraserTool::DrawPreview(ZDGraphicsContext* context, int left, int top, int right, int bottom, bool framed,
                              bool highlighted) {
  if (!context || !PreviewImage()) return;
  std::unique_ptr<ZDBitmap> bitmap =
      DrawImagePreviewAt(PreviewImage(), left, top, right, bottom, PreviewStyle(highlighted), !framed);
  // The bitmap belongs to this function and is freed on return, so it has to be drawn before then.
  if (bitmap) context->DrawImageAtI(bitmap.get(), left, top);
}

SIZE CEraserTool::GetPreviewSize() {
  ZDImage* image = PreviewImage();
  if (!image) return SIZE{1, 1};
  // Adds 20 to the width and 10 to the height: a 40 by 30 image gives 60 by 40.
  return SIZE{static_cast<LONG>(image->GetWidth()) + 20, static_cast<LONG>(image->GetHeight()) + 10};
}
