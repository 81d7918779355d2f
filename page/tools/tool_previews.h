// The preview pictures of the drawing tools in the tool pickers: an ink stroke (with the tool's
// image beside it), a shape fitted into the box, a straight line across it, a caption in a font,
// and an image centred. Pens, highlighters and lines show their width as a dot in their colour
// at the right, and draw their stroke thin beside it; the strip at the left stays free for the
// menu's check mark; a caption too large for the box is drawn smaller.
//
// Rules: each preview is drawn into a bitmap of the rectangle's size first and that bitmap is drawn
// with its top-left corner at (left, top), so nothing spills out of the rectangle and the caller's
// transform and clip are left as they were. Style 1 is the hot or chosen entry, style 2 a plain
// one; a framed preview (plain false) gets a background and a frame, a plain one only its content
// on a transparent ground. The objects handed in are never changed: previews draw copies, with
// draw-always set (no screen-only halo or mask pen in a bitmap). Rectangles of no area draw nothing.
#pragma once

#include <QString>
#include <memory>

#include "annotations/annotation.h"
#include "core/zd/zd_image.h"

class CFontInfo;
class ZDGraphicsContext;

enum : int {
  PREVIEW_STYLE_HOT = 1,
  PREVIEW_STYLE_NORMAL = 2,
};

// An ink object drawn as a wavy stroke across the box, with the image (when given) at its left.
void DrawPreviewImageAt(ZDGraphicsContext* context, IAnnotation4Base* ink, ZDImage* image, int left, int top, int right,
                        int bottom, int style, bool plain);
// A shape scaled (keeping its aspect) into the box.
void DrawShapePreviewAt(ZDGraphicsContext* context, IAnnotation4Base* shape, int left, int top, int right, int bottom,
                        int style, bool plain);
// A straight line drawn from the box's left to its right edge, with its line ends.
void DrawLinePreviewAt(ZDGraphicsContext* context, IAnnotation4Base* line, int left, int top, int right, int bottom,
                       int style, bool plain);
// The caption in the font (its face, size, styles and colour) at the opacity (0 to 255).
void DrawTextPreviewAt(ZDGraphicsContext* context, const CFontInfo& font, int left, int top, int right, int bottom,
                       int style, bool plain, const QString& caption, LONG opacity);
// The image centred in a new bitmap of the box's size; null for a box of no area.
std::unique_ptr<ZDBitmap> DrawImagePreviewAt(ZDImage* image, int left, int top, int right, int bottom, int style,
                                             bool plain);
