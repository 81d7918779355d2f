// The small pictures of the user interface: the previews of the drawing tools in the tool menus
// and the properties dialog, the items of the line-style, line-end and font lists, the
// backgrounds and check marks of owner-drawn menu items and grid cells, the fading frame around
// page thumbnails and text with a halo.
//
// Rules:
// - Every routine draws through the graphics wrapper; the tool previews draw a real page object
//   made by the tool, so the preview looks like what the tool makes.
// - Draw routines paint into the context and rectangle given; Render routines return a new
//   bitmap of the rectangle's size (the caller deletes it) drawn with the rectangle moved to the
//   origin; DrawAt routines render and draw the bitmap at the rectangle's top-left corner.
// - Check mode 1 draws the check mark, 2 not. Background states: 0 highlighted menu item, 1 menu
//   item, 2 highlighted list item, 3 list item.
// - Routines that change the smoothing mode restore it, except DrawCellBackground, which leaves
//   it off. A null object or image draws nothing in its place; backgrounds and check marks are
//   still drawn. No routine keeps state.
#pragma once

#include <QString>

#include "annotations/annotation.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "core/zd/zd_text.h"

class CFontInfo;
class ZDBrush;

enum : int {
  CHECK_MODE_CHECKED = 1,
  CHECK_MODE_UNCHECKED = 2,
};
enum : int {
  PREVIEW_BACKGROUND_MENU_HIGHLIGHTED = 0,
  PREVIEW_BACKGROUND_MENU = 1,
  PREVIEW_BACKGROUND_LIST_HIGHLIGHTED = 2,
  PREVIEW_BACKGROUND_LIST = 3,
};
// The right edge of the check strip of a tool preview (which starts at the origin).
inline constexpr int kPreviewCheckStripRight = 17;

// Menu, list and cell pieces.
void DrawPreviewBackground(ZDGraphicsContext* context, int left, int top, int right, int bottom, int state,
                           bool framed);
void DrawCheckMark(ZDGraphicsContext* context, int left, int top, int right, int bottom, int mode, Gdiplus::ARGB color);
void DrawMenuCheckMark(ZDGraphicsContext* context, int left, int top, int right, int bottom, int mode);
// Fills the cell and answers the text colour to use on it (a COLORREF); leaves smoothing off.
COLORREF DrawCellBackground(ZDGraphicsContext* context, int left, int top, int right, int bottom, bool menu,
                            bool buttonFace, bool highlighted, bool framed);

// The items of the line property lists.
void DrawDashStyleItem(ZDGraphicsContext* context, const RECT& rect, Gdiplus::DashStyle dashStyle, bool highlighted,
                       bool checked, bool menu, bool buttonFace);
void DrawLineEndsItem(ZDGraphicsContext* context, const RECT& rect, int startLineEnd, int endLineEnd, bool highlighted,
                      bool checked, bool menu, bool buttonFace);
ZDBitmap* RenderDashStyleItem(const RECT& rect, Gdiplus::DashStyle dashStyle, bool highlighted, bool checked, bool menu,
                              bool buttonFace);
ZDBitmap* RenderLineEndsItem(const RECT& rect, int startLineEnd, int endLineEnd, bool highlighted, bool checked,
                             bool menu, bool buttonFace);
// Rendered (buffered) or straight into the context.
void DrawDashStyleItemTo(bool buffered, ZDGraphicsContext* context, const RECT& rect, Gdiplus::DashStyle dashStyle,
                         bool highlighted, bool checked, bool menu, bool buttonFace);
void DrawLineEndsItemTo(bool buffered, ZDGraphicsContext* context, const RECT& rect, int startLineEnd, int endLineEnd,
                        bool highlighted, bool checked, bool menu, bool buttonFace);

// A font list item: the TrueType glyph (when the flags have bit 4) and the text in its face.
void DrawFontItem(ZDGraphicsContext* context, const RECT& rect, const QString& text, DWORD fontTypeFlags, bool selected,
                  ZDImage* trueTypeGlyph, const QString& faceName, float pointSize);
ZDBitmap* RenderFontItem(const RECT& rect, const QString& text, DWORD fontTypeFlags, bool selected,
                         ZDImage* trueTypeGlyph, const QString& faceName, float pointSize);

// The tool previews.
void DrawWidthDot(ZDGraphicsContext* context, const Gdiplus::RectF& rect, IAnnotation4Base* annotation);
// Builds a sine stroke of one and an eighth waves through the annotation's creation.
void AddSineWaveStroke(float left, float top, float right, float bottom, IAnnotation4Base* annotation);
void DrawPenPreview(ZDGraphicsContext* context, IAnnotation4Base* annotation, ZDImage* toolImage, const RECT& rect,
                    int checkMode, int state);
void DrawLinePreview(ZDGraphicsContext* context, IAnnotation4Base* annotation, const RECT& rect, int checkMode,
                     int state);
void DrawShapePreview(ZDGraphicsContext* context, IAnnotation4Base* annotation, const RECT& rect, int checkMode,
                      int state);
void DrawTextToolPreview(ZDGraphicsContext* context, const QString& text, const CFontInfo& font, const RECT& rect,
                         int checkMode, int state, LONG opacity);
void DrawEraserPreview(ZDGraphicsContext* context, ZDImage* eraserImage, const RECT& rect, int checkMode, int state);
ZDBitmap* RenderPenPreview(IAnnotation4Base* annotation, ZDImage* toolImage, const RECT& rect, int checkMode,
                           int state);
ZDBitmap* RenderLinePreview(IAnnotation4Base* annotation, const RECT& rect, int checkMode, int state);
ZDBitmap* RenderShapePreview(IAnnotation4Base* annotation, const RECT& rect, int checkMode, int state);
ZDBitmap* RenderTextToolPreview(const QString& text, const CFontInfo& font, const RECT& rect, int checkMode, int state,
                                LONG opacity);
ZDBitmap* RenderEraserPreview(ZDImage* eraserImage, const RECT& rect, int checkMode, int state);
void DrawPreviewImageAt(ZDGraphicsContext* context, IAnnotation4Base* annotation, ZDImage* toolImage, const RECT& rect,
                        int checkMode, int state);
void DrawLinePreviewAt(ZDGraphicsContext* context, IAnnotation4Base* annotation, const RECT& rect, int checkMode,
                       int state);
void DrawShapePreviewAt(ZDGraphicsContext* context, IAnnotation4Base* annotation, const RECT& rect, int checkMode,
                        int state);
void DrawTextToolPreviewAt(ZDGraphicsContext* context, const QString& text, const CFontInfo& font, const RECT& rect,
                           int checkMode, int state, LONG opacity);

// Other pictures.
// n rings of one pixel inside the rectangle grown by n, from transparent outside to nearly the
// alpha step inside.
void DrawFadingFrame(ZDGraphicsContext* context, const Gdiplus::RectF& rect, Gdiplus::ARGB color, float width,
                     float alphaStep);
void DrawStringForLanguage(ZDGraphicsContext* context, const QString& text, int length, const Gdiplus::RectF& layout,
                           ZDFont* font, ZDStringFormat* format, ZDBrush* brush);
void DrawHaloText(ZDGraphicsContext* context, ZDFont* font, ZDStringFormat* format, Gdiplus::ARGB haloColor,
                  Gdiplus::ARGB textColor, const QString& text, const Gdiplus::RectF& layout);
void DrawWhiteHaloText(ZDGraphicsContext* context, ZDFont* font, ZDStringFormat* format, Gdiplus::ARGB textColor,
                       const QString& text, const Gdiplus::RectF& layout);
