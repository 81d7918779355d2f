/*
 * Paints the sample pictures for line styles, line ends, fonts and drawing tools. The Draw
 * functions paint into a context at a given rectangle, while the Render functions run them at the
 * origin of a fresh back buffer and return a bitmap that the caller must delete. The At functions
 * and the buffered To functions join the two: render, copy to the place, delete. Tool previews
 * paint the background and check strip first and then use the annotation itself as the sample, so
 * its points or position change, and a width changed for the sample is put back afterwards.
 */
#include "dialogs/preview_images.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "annotations/annotation_props.h"
#include "annotations/font_info.h"
#include "annotations/text/text_annotation.h"
#include "core/zd/zd_backing_store.h"
#include "core/zd/zd_geometry.h"
#include "core/zd/zd_pen.h"
#include "dialogs/button_drawing.h"
#include "dialogs/right_to_left_transform_guard.h"

using Gdiplus::ARGB;
using Gdiplus::PointF;
using Gdiplus::REAL;
using Gdiplus::RectF;

namespace {

// The zoom (percent) and pressure handed to the creation of a preview stroke.
constexpr LONG kPreviewZoomPercent = 100;
constexpr LONG kPreviewPressure = 1;

// A system colour as opaque ARGB; a black menu or window fill shows white.
ARGB SystemArgb(int index) {
  const COLORREF color = GetSysColor(index);
  if ((index == COLOR_MENU || index == COLOR_WINDOW) && (color & 0xFFFFFF) == 0) return 0xFFFFFFFF;
  return ArgbOfColorRef(color);
}

// Takes edges, with right and bottom exclusive, and turns them into the width and height the fill
// call expects.
void Fill(ZDGraphicsContext* context, ARGB color, int left, int top, int right, int bottom) {
  ZDSolidBrush brush(color);
  context->FillRectangleI(&brush, left, top, right - left, bottom - top);
}

// Saves the context's smoothing mode and puts it back at the end of the scope.
class CSmoothingScope {
 public:
  CSmoothingScope(ZDGraphicsContext* context, Gdiplus::SmoothingMode mode)
      : m_context(context), m_saved(context->GetSmoothingMode()) {
    // The members are initialised before this body runs, so m_saved holds the mode from before the
    // change.
    context->SetSmoothingMode(mode);
  }
  ~CSmoothingScope() { m_context->SetSmoothingMode(m_saved); }
  CSmoothingScope(const CSmoothingScope&) = delete;
  CSmoothingScope& operator=(const CSmoothingScope&) = delete;

 private:
  ZDGraphicsContext* m_context;
  Gdiplus::SmoothingMode m_saved;
};

// The fallback serves twice: as the property's starting value and as the answer when the
// annotation does not supply it.
LONG LongValue(IAnnotation4Base* annotation, LONG id, LONG fallback) {
  CLongProp value(id, fallback);
  return SUCCEEDED(annotation->GetProperty(value)) ? value.Value() : fallback;
}

LONG ColorValue(IAnnotation4Base* annotation) {
  CColorProp value(ANNPROP_COLOR, 0);
  return SUCCEEDED(annotation->GetProperty(value)) ? value.Value() : 0;
}

void SetWidth(IAnnotation4Base* annotation, LONG width) {
  annotation->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, width));
}

// The background of a tool preview with its check strip.
void DrawCheckStrip(ZDGraphicsContext* context, const RECT& rect, int checkMode, int state) {
  DrawPreviewBackground(context, rect.left, rect.top, rect.right, rect.bottom, state, true);
  // The strip's right edge is a fixed x coordinate and is not offset by rect.left, so it fits a
  // rectangle that starts at x 0, as the Render functions pass.
  DrawMenuCheckMark(context, rect.left + 5, rect.top, kPreviewCheckStripRight, rect.bottom, checkMode);
}

int Middle(const RECT& rect) { return (rect.top + rect.bottom) / 2; }

RECT AtOrigin(const RECT& rect) { return RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top}; }

// A back buffer of the rectangle's size with the smoothing given; the caller takes the bitmap.
struct CRenderTarget {
  // The buffer is at least 1 by 1 pixel even for an empty or inverted rectangle. The origin
  // rectangle keeps the unclamped size, so the drawing code still sees the real extent.
  CRenderTarget(const RECT& rect, Gdiplus::SmoothingMode mode)
      : context(std::max<LONG>(1, rect.right - rect.left), std::max<LONG>(1, rect.bottom - rect.top), false),
        origin(AtOrigin(rect)) {
    context.SetSmoothingMode(mode);
  }
  ZDBitmap* Take() { return context.GetBackBuffer(); }
  ZDDoubleBufferingGraphicsContext context;
  RECT origin;
};

// Takes ownership of the bitmap and deletes it even when there is no context to draw on. A null
// bitmap is accepted.
void DrawRendered(ZDGraphicsContext* context, ZDBitmap* bitmap, const RECT& rect) {
  if (context && bitmap) context->DrawImageAtI(bitmap, rect.left, rect.top);
  delete bitmap;
}

}  // namespace

// ---- Menu, list and cell pieces ----

void DrawPreviewBackground(ZDGraphicsContext* context, int left, int top, int right, int bottom, int state,
                           bool framed) {
  if (!context) return;
  const bool highlighted = state == PREVIEW_BACKGROUND_MENU_HIGHLIGHTED || state == PREVIEW_BACKGROUND_LIST_HIGHLIGHTED;
  const bool menu = state == PREVIEW_BACKGROUND_MENU_HIGHLIGHTED || state == PREVIEW_BACKGROUND_MENU;
  const ARGB inner = SystemArgb(menu ? COLOR_MENU : COLOR_WINDOW);
  CSmoothingScope smoothing(context, Gdiplus::SmoothingModeNone);
  // The highlight colour fills the whole rectangle first. With a frame, the normal colour is then
  // laid over everything but a 5-pixel border, so a 100 by 30 item keeps its highlight outside
  // (5,5)-(95,25). Without a highlight both fills have the same colour and no frame shows.
  Fill(context, highlighted ? SystemArgb(COLOR_HIGHLIGHT) : inner, left, top, right, bottom);
  if (framed) Fill(context, inner, left + 5, top + 5, right - 5, bottom - 5);
}

void DrawCheckMark(ZDGraphicsContext* context, int left, int top, int right, int bottom, int mode, ARGB color) {
  if (!context || mode != CHECK_MODE_CHECKED) return;
  const REAL cx = static_cast<REAL>((left + right) / 2), cy = static_cast<REAL>((top + bottom) / 2);
  ZDPen pen(color, 1, false);
  // The tick is drawn three times, each one pixel lower, which makes it thick in the vertical
  // direction only. In a box of 17 by 20 at the origin the centre is (8,10), and the first pass
  // runs (4,11), (6,13), (12,7). Mirroring about the centre keeps the tick in its box.
  for (int i = 0; i < 3; ++i) {
    PointF points[3] = {PointF(cx - 4, cy + 1 + i), PointF(cx - 2, cy + 3 + i), PointF(cx + 4, cy - 3 + i)};
    MirrorPointsForRightToLeft(points, 3, cx);
    context->DrawLines(&pen, points, 3);
  }
}

void DrawMenuCheckMark(ZDGraphicsContext* context, int left, int top, int right, int bottom, int mode) {
  DrawCheckMark(context, left, top, right, bottom, mode, SystemArgb(COLOR_MENUTEXT));
}

// Returns the colour in which the caller should draw on this background. The button face takes
// precedence over the menu when both are set. The smoothing mode is left switched off, so a caller
// that needs its old mode must save it before the call.
COLORREF DrawCellBackground(ZDGraphicsContext* context, int left, int top, int right, int bottom, bool menu,
                            bool buttonFace, bool highlighted, bool framed) {
  const int fill = buttonFace ? COLOR_BTNFACE : menu ? COLOR_MENU : COLOR_WINDOW;
  const int text = buttonFace ? COLOR_BTNTEXT : menu ? COLOR_MENUTEXT : COLOR_WINDOWTEXT;
  // Without a context the caller still gets a text colour, the one for a cell that is not
  // highlighted.
  if (!context) return GetSysColor(text);
  context->SetSmoothingMode(Gdiplus::SmoothingModeNone);
  if (!highlighted) {
    Fill(context, SystemArgb(fill), left, top, right, bottom);
    return GetSysColor(text);
  }
  Fill(context, SystemArgb(COLOR_HIGHLIGHT), left, top, right, bottom);
  // A fully highlighted cell needs the highlight text colour. With a frame, only a 3-pixel border
  // stays highlighted and the middle returns to the normal fill, so the normal text colour is
  // right again.
  if (!framed) return GetSysColor(COLOR_HIGHLIGHTTEXT);
  Fill(context, SystemArgb(fill), left + 3, top + 3, right - 3, bottom - 3);
  return GetSysColor(text);
}

// ---- Line property list items ----

namespace {

// The cell, the line through its middle drawn by the pen set-up, and the check strip.
template <class PenSetup>
void DrawLineItem(ZDGraphicsContext* context, const RECT& r, bool highlighted, bool checked, bool menu, bool buttonFace,
                  REAL width, int margin, PenSetup setup) {
  if (!context) return;
  // Saved before the background is drawn, because DrawCellBackground changes the mode and does not
  // restore it.
  const Gdiplus::SmoothingMode saved = context->GetSmoothingMode();
  const COLORREF text =
      DrawCellBackground(context, r.left, r.top, r.right, r.bottom, menu, buttonFace, highlighted, buttonFace);
  context->SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  ZDPen pen(ArgbOfColorRef(text), width, false);
  // The caller's set-up adds the dash style or the caps after the pen has its colour and width and
  // before the line is drawn.
  setup(pen);
  // The sum is converted before halving, so an odd height keeps its half pixel: edges 0 and 21
  // give 10.5.
  const REAL middle = static_cast<REAL>(r.top + r.bottom) / 2;
  context->DrawLine(&pen, static_cast<REAL>(r.left + margin), middle, static_cast<REAL>(r.right - margin), middle);
  // The tick is centred in the first 17 pixels. For a cell at x 0 it spans 4 to 12 and ends before
  // a line that starts at margin 15.
  DrawCheckMark(context, r.left, r.top, r.left + 17, r.bottom, checked ? CHECK_MODE_CHECKED : CHECK_MODE_UNCHECKED,
                ArgbOfColorRef(text));
  context->SetSmoothingMode(saved);
}

}  // namespace

void DrawDashStyleItem(ZDGraphicsContext* context, const RECT& rect, Gdiplus::DashStyle dashStyle, bool highlighted,
                       bool checked, bool menu, bool buttonFace) {
  // Menu and button-face items use the wider margin. In an item 75 pixels wide the line runs from
  // 15 to 60 there, and from 8 to 67 in a plain list.
  DrawLineItem(context, rect, highlighted, checked, menu, buttonFace, 2, menu || buttonFace ? 15 : 8,
               [dashStyle](ZDPen& pen) { pen.SetDashStyle(dashStyle); });
}

void DrawLineEndsItem(ZDGraphicsContext* context, const RECT& rect, int startLineEnd, int endLineEnd, bool highlighted,
                      bool checked, bool menu, bool buttonFace) {
  // The caps are held here, outside the set-up function, so they live until DrawLineItem has
  // finished with the pen. A null cap leaves that end of the pen unchanged.
  std::unique_ptr<ZDCustomLineCap> start(CreateLineCap(startLineEnd));
  std::unique_ptr<ZDCustomLineCap> end(CreateLineCap(endLineEnd));
  DrawLineItem(context, rect, highlighted, checked, menu, buttonFace, 3, 15, [&](ZDPen& pen) {
    if (start) pen.SetCustomStartCap(start.get());
    if (end) pen.SetCustomEndCap(end.get());
  });
}

ZDBitmap* RenderDashStyleItem(const RECT& rect, Gdiplus::DashStyle dashStyle, bool highlighted, bool checked, bool menu,
                              bool buttonFace) {
  // Draws at the origin because the buffer is only as large as the item; the position in rect
  // matters again when the bitmap is placed.
  CRenderTarget target(rect, Gdiplus::SmoothingModeHighQuality);
  DrawDashStyleItem(&target.context, target.origin, dashStyle, highlighted, checked, menu, buttonFace);
  return target.Take();
}

ZDBitmap* RenderLineEndsItem(const RECT& rect, int startLineEnd, int endLineEnd, bool highlighted, bool checked,
                             bool menu, bool buttonFace) {
  CRenderTarget target(rect, Gdiplus::SmoothingModeHighQuality);
  DrawLineEndsItem(&target.context, target.origin, startLineEnd, endLineEnd, highlighted, checked, menu, buttonFace);
  return target.Take();
}

// Both paths end with the item at rect. The buffered one composes it off screen first, so the
// background and the line reach the context in a single copy.
void DrawDashStyleItemTo(bool buffered, ZDGraphicsContext* context, const RECT& rect, Gdiplus::DashStyle dashStyle,
                         bool highlighted, bool checked, bool menu, bool buttonFace) {
  if (buffered)
    DrawRendered(context, RenderDashStyleItem(rect, dashStyle, highlighted, checked, menu, buttonFace), rect);
  else
    DrawDashStyleItem(context, rect, dashStyle, highlighted, checked, menu, buttonFace);
}

void DrawLineEndsItemTo(bool buffered, ZDGraphicsContext* context, const RECT& rect, int startLineEnd, int endLineEnd,
                        bool highlighted, bool checked, bool menu, bool buttonFace) {
  if (buffered)
    DrawRendered(context, RenderLineEndsItem(rect, startLineEnd, endLineEnd, highlighted, checked, menu, buttonFace),
                 rect);
  else
    DrawLineEndsItem(context, rect, startLineEnd, endLineEnd, highlighted, checked, menu, buttonFace);
}

// ---- Font list item ----

void DrawFontItem(ZDGraphicsContext* context, const RECT& rect, const QString& text, DWORD fontTypeFlags, bool selected,
                  ZDImage* trueTypeGlyph, const QString& faceName, float pointSize) {
  if (!context) return;
  DrawPreviewBackground(context, rect.left, rect.top, rect.right, rect.bottom,
                        selected ? PREVIEW_BACKGROUND_LIST_HIGHLIGHTED : PREVIEW_BACKGROUND_LIST, false);
  const Gdiplus::SmoothingMode saved = context->GetSmoothingMode();
  context->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  context->SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  REAL textLeft = static_cast<REAL>(rect.left);
  constexpr DWORD kTrueTypeFont = 4;
  // The glyph needs both the picture and the TrueType bit in the flags. Without either one the
  // text starts at the left edge.
  if (trueTypeGlyph && (fontTypeFlags & kTrueTypeFont)) {
    RectF glyph(static_cast<REAL>(rect.left + 5), static_cast<REAL>(rect.top + 4), 11, 11);
    MirrorRectForRightToLeft(&glyph, rect);
    ZDImageAttributes whiteIsClear;
    // Key range from white to white: exactly white pixels of the glyph become transparent, so the
    // row's background or highlight shows through.
    whiteIsClear.SetColorKey(0xFFFFFFFF, 0xFFFFFFFF, Gdiplus::ColorAdjustTypeDefault);
    context->DrawImageRectRect(trueTypeGlyph, glyph, 0, 0, static_cast<REAL>(trueTypeGlyph->GetWidth()),
                               static_cast<REAL>(trueTypeGlyph->GetHeight()), Gdiplus::UnitPixel, &whiteIsClear);
    // Past the glyph's 5-pixel offset and its 11-pixel width, with 4 pixels of gap.
    textLeft += 20;
  }
  ZDFont font(faceName, pointSize, Gdiplus::FontStyleRegular, Gdiplus::UnitPoint);
  const auto* units = reinterpret_cast<LPCWSTR>(text.utf16());
  RectF box;
  // The text is measured first because its height is needed to centre it: 14 pixels of text in a
  // row of 20 start 3 pixels below the top.
  context->MeasureString(units, static_cast<INT>(text.size()), &font, PointF(0, 0), &box);
  PointF origin(textLeft, static_cast<REAL>(rect.top) + (static_cast<REAL>(rect.bottom - rect.top) - box.Height) / 2);
  // For right-to-left text the origin marks the right end, so the point is mirrored about the
  // row's middle: in a row from 0 to 200, x 20 becomes 180. The format flag set below must go with
  // this.
  MirrorPointsForRightToLeft(&origin, 1, static_cast<REAL>(rect.left + rect.right) / 2);
  ZDSolidBrush brush(SystemArgb(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  ZDStringFormat format(IsZDRightToLeft() ? Gdiplus::StringFormatFlagsDirectionRightToLeft : 0);
  context->DrawStringAtWithFormat(units, static_cast<INT>(text.size()), &font, origin, &format, &brush);
  context->SetSmoothingMode(saved);
}

ZDBitmap* RenderFontItem(const RECT& rect, const QString& text, DWORD fontTypeFlags, bool selected,
                         ZDImage* trueTypeGlyph, const QString& faceName, float pointSize) {
  CRenderTarget target(rect, Gdiplus::SmoothingModeAntiAlias);
  DrawFontItem(&target.context, target.origin, text, fontTypeFlags, selected, trueTypeGlyph, faceName, pointSize);
  return target.Take();
}

// ---- Tool previews ----

void DrawWidthDot(ZDGraphicsContext* context, const RectF& rect, IAnnotation4Base* annotation) {
  // Shows the line width as a dot of that diameter in the middle of the rectangle. A width of 10
  // in a box 28 wide leaves 9 pixels on each side; a width larger than the box is not clipped here
  // and reaches beyond it. Kinds not named below draw nothing.
  if (!context || !annotation) return;
  const LONG kind = annotation->GetKind();
  const REAL width = static_cast<REAL>(LongValue(annotation, ANNPROP_LINE_WIDTH, 3));
  const RectF dot(rect.X + (rect.Width - width) / 2, rect.Y + (rect.Height - width) / 2, width, width);
  const ARGB color = ArgbOfColorRef(static_cast<COLORREF>(ColorValue(annotation)));
  if (kind == ANNKIND_PEN || kind == ANNKIND_SHAPE || kind == ANNKIND_LINE || kind == ANNKIND_HIGHLIGHTER) {
    ZDSolidBrush brush(color);
    context->FillEllipseRect(&brush, dot);
  } else if (kind == ANNKIND_FANCY_PEN) {
    // This kind gets only a thin outline, where the others get a filled dot.
    ZDPen pen(color, 1, false);
    context->DrawEllipseRect(&pen, dot);
  }
}

// Feeds the annotation a wave as if it were being drawn by hand. The phase starts at a quarter
// turn, so the stroke begins at the bottom edge, and it covers 9/8 of a period. A width of zero or
// less adds no points at all.
void AddSineWaveStroke(float left, float top, float right, float bottom, IAnnotation4Base* annotation) {
  if (!annotation) return;
  constexpr double kPhasePerWidth = 7.0685834705770345;  // 9 pi / 4
  const float width = right - left;
  const float half = (bottom - top) / 2;
  RECT repaint{};
  // Samples lie 4 pixels apart, and the last one below the width ends the stroke instead of
  // continuing it. A width of 10 gives begin at 0, continue at 4 and end at 8. At a width of 4 or
  // less the single sample both begins and ends the stroke, so a stroke that was begun is also
  // ended.
  for (int x = 0; x < width; x += 4) {
    const float X = left + static_cast<float>(x);
    const float Y = top + half + half * static_cast<float>(std::sin(x * kPhasePerWidth / width + M_PI / 2));
    if (x == 0)
      annotation->BeginCreate(nullptr, X, Y, kPreviewPressure, kPreviewZoomPercent);
    else if (x + 4 < width)
      annotation->ContinueCreate(nullptr, X, Y, kPreviewPressure, kPreviewZoomPercent, &repaint);
    if (x + 4 >= width) annotation->EndCreate(nullptr, X, Y, kPreviewZoomPercent);
  }
}

namespace {

void DrawObject(ZDGraphicsContext* context, IAnnotation4Base* annotation, const RECT& rect) {
  annotation->DrawClipped(context, &rect, true, 1.0f);
}

}  // namespace

void DrawPenPreview(ZDGraphicsContext* context, IAnnotation4Base* annotation, ZDImage* toolImage, const RECT& rect,
                    int checkMode, int state) {
  if (!context) return;
  DrawCheckStrip(context, rect, checkMode, state);
  if (!annotation) return;
  const LONG kind = annotation->GetKind();
  const bool creative = kind == ANNKIND_FANCY_PEN;
  const int middle = Middle(rect);
  // The right limit for what is still to be placed. It moves left as the dot and the tool image
  // take their room. For a rectangle from 0 to 200 with the dot and an image 24 wide, it goes from
  // 190 to 162 and then to 133, and the image is drawn at 133.
  int limit = rect.right - 10;
  if (!creative) {
    // Must come before the width is set for the stroke below, since the dot reads the width from
    // the annotation.
    DrawWidthDot(context,
                 RectF(static_cast<REAL>(rect.right - 38), static_cast<REAL>(rect.top), 28,
                       static_cast<REAL>(rect.bottom - rect.top)),
                 annotation);
    limit = rect.right - 38;
  }
  if (toolImage) {
    const int w = static_cast<int>(toolImage->GetWidth());
    // The image starts 14 pixels above the middle, but not above the top of a low rectangle.
    context->DrawImageAtI(toolImage, limit - w - 5, std::max<int>(middle - 14, rect.top));
    limit -= w + 5;
  }
  // Other kinds are drawn at width 3, so a very thick pen still fits the row while its dot shows
  // the real width. The value read here is written back after the drawing.
  const LONG ownWidth = LongValue(annotation, ANNPROP_LINE_WIDTH, 3);
  const int drawWidth = creative ? ownWidth : 3;
  if (!creative) SetWidth(annotation, drawWidth);
  const int x0 = kPreviewCheckStripRight + 4 + drawWidth / 2;
  const int x1 = limit - drawWidth / 2 - 5;
  // The wave's height is limited by its length and by the row. In a row of 40 at width 3, the
  // second limit is 20 - 1 - 5 = 14, which keeps half the stroke and 5 pixels free above and
  // below.
  const int amplitude = std::min((x1 - x0) / 6, (rect.bottom - rect.top) / 2 - drawWidth / 2 - 5);
  AddSineWaveStroke(static_cast<float>(x0), static_cast<float>(middle - amplitude), static_cast<float>(x1),
                    static_cast<float>(middle + amplitude), annotation);
  DrawObject(context, annotation, rect);
  if (!creative) SetWidth(annotation, ownWidth);
}

void DrawLinePreview(ZDGraphicsContext* context, IAnnotation4Base* annotation, const RECT& rect, int checkMode,
                     int state) {
  if (!context) return;
  DrawCheckStrip(context, rect, checkMode, state);
  if (!annotation) return;
  DrawWidthDot(context,
               RectF(static_cast<REAL>(rect.right - 38), static_cast<REAL>(rect.top), 28,
                     static_cast<REAL>(rect.bottom - rect.top)),
               annotation);
  // The preview line is 3 pixels wide; the tool's own width comes back afterwards, so the next
  // preview's dot shows it again.
  const LONG ownWidth = LongValue(annotation, ANNPROP_LINE_WIDTH, 3);
  SetWidth(annotation, 3);
  const REAL middle = static_cast<REAL>(Middle(rect));
  annotation->BeginCreate(nullptr, static_cast<REAL>(kPreviewCheckStripRight + 6), middle, kPreviewPressure,
                          kPreviewZoomPercent);
  // Ends 10 pixels before the dot's box: in a rectangle 200 wide the line stops at 152 and the box
  // starts at 162.
  annotation->EndCreate(nullptr, static_cast<REAL>(rect.right - 48), middle, kPreviewZoomPercent);
  DrawObject(context, annotation, rect);
  SetWidth(annotation, ownWidth);
}

void DrawShapePreview(ZDGraphicsContext* context, IAnnotation4Base* annotation, const RECT& rect, int checkMode,
                      int state) {
  if (!context) return;
  DrawCheckStrip(context, rect, checkMode, state);
  if (!annotation) return;
  const RECT area{rect.left + 5, rect.top + 5, rect.right - 22 - 5, rect.bottom - 5};
  float l = 0, t = 0, r = 0, b = 0;
  annotation->GetRect(&l, &t, &r, &b);
  // Moves the shape's corner to the origin, so the transform below can place it without knowing
  // where it was. The shape is not moved back afterwards.
  annotation->Offset(-l, -t);
  const REAL bw = r - l, bh = b - t;
  const REAL side = static_cast<REAL>(std::min(area.right - area.left, area.bottom - area.top));
  // Rules out an area with no room and divisors of zero or less in the scale.
  if (side <= 0 || bw + 2 <= 0 || bh + 2 <= 0) return;
  // The 2 extra units leave room around the shape's box. For a box of 78 by 38 in an area of 100
  // by 40, side is 40 and the scale is min(40/80, 40/40) = 0.5. The shape then covers 39 by 19 and
  // starts 30.5 right of and 10.5 below the area's corner.
  const REAL scale = std::min(side / (bw + 2), side / (bh + 2));
  CZDMatrix saved;
  context->GetTransform(&saved);
  context->TranslateTransform(area.left + (area.right - area.left - bw * scale) / 2,
                              area.top + (area.bottom - area.top - bh * scale) / 2);
  context->ScaleTransform(scale, scale);
  const bool mirrored = IsZDRightToLeft();
  // Exchanging left and right flips the shape for this one drawing; the second SetRect puts the
  // edges back in order.
  if (mirrored) annotation->SetRect(bw, 0, 0, bh);
  annotation->Draw(context, 0, 0, bw + 2, bh + 2, true, 1.0f);
  if (mirrored) annotation->SetRect(0, 0, bw, bh);
  context->SetTransform(&saved);
}

void DrawTextToolPreview(ZDGraphicsContext* context, const QString& text, const CFontInfo& font, const RECT& rect,
                         int checkMode, int state, LONG opacity) {
  if (!context) return;
  // The guard is set up here, before the background is drawn, and covers the whole function.
  CRightToLeftTransformGuard mirror(rect, context);
  DrawCheckStrip(context, rect, checkMode, state);
  const RECT area{kPreviewCheckStripRight + 5 + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
  // The caption exists only for this picture and is released at the end. If it cannot be created,
  // the background and check strip remain as the result.
  IAnnotation4Base* caption = CreateTextAnnotation(text, font, nullptr, 800, 400, false);
  if (!caption) return;
  caption->SetProperty(CLongProp(ANNPROP_OPACITY, opacity));
  float l = 0, t = 0, r = 0, b = 0;
  caption->GetRect(&l, &t, &r, &b);
  const REAL w = r - l, h = b - t;
  if (w > 0 && h > 0) {
    const REAL areaWidth = static_cast<REAL>(area.right - area.left),
               areaHeight = static_cast<REAL>(area.bottom - area.top);
    // Long captions shrink to fit, short ones are not enlarged because of the limit of 1. A
    // caption of 400 by 50 in an area of 100 by 36 gives min(100/400, 30/50, 1) = 0.25.
    const REAL scale = std::min({areaWidth / w, (areaHeight - 6) / h, 1.0f});
    CZDMatrix saved;
    context->GetTransform(&saved);
    context->TranslateTransform(static_cast<REAL>(area.left), area.top + (areaHeight - h * scale) / 2 + 3);
    context->ScaleTransform(scale, scale);
    // Of these transforms the last one acts first on the drawing: the caption's corner goes to the
    // origin, then it is scaled, then moved into the area. In another order the caption's own
    // offset would not be cancelled exactly.
    context->TranslateTransform(-l, -t);
    caption->Draw(context, l, t, w, h, true, 1.0f);
    context->SetTransform(&saved);
  }
  caption->Release();
}

void DrawEraserPreview(ZDGraphicsContext* context, ZDImage* eraserImage, const RECT& rect, int checkMode, int state) {
  if (!context) return;
  DrawCheckStrip(context, rect, checkMode, state);
  if (!eraserImage) return;
  // Centres the image on the row: a height of 16 in a row of 40 puts its top at 12.
  context->DrawImageAtI(eraserImage, rect.left + 20, Middle(rect) - static_cast<int>(eraserImage->GetHeight()) / 2);
}

namespace {

// The Render form of a tool preview: the right-to-left guard over the whole drawing.
template <class Draw>
ZDBitmap* RenderMirrored(const RECT& rect, Draw draw) {
  CRenderTarget target(rect, Gdiplus::SmoothingModeHighQuality);
  {
    // The inner block ends the guard's life before the bitmap is taken from the target.
    CRightToLeftTransformGuard mirror(target.origin, &target.context);
    draw(&target.context, target.origin);
  }
  return target.Take();
}

}  // namespace

ZDBitmap* RenderPenPreview(IAnnotation4Base* annotation, ZDImage* toolImage, const RECT& rect, int checkMode,
                           int state) {
  return RenderMirrored(rect, [&](ZDGraphicsContext* context, const RECT& origin) {
    if (annotation && annotation->GetKind() == ANNKIND_HIGHLIGHTER) {
      // Highlighter ink is drawn in the GDI pen mode, through the buffer's device context.
      HDC dc = context->GetHDC();
      {
        // The second context lives in its own block, so it is destroyed before its device context
        // is released. The buffer's own context is not used between GetHDC and ReleaseHDC.
        ZDGraphicsContext gdi(dc);
        DrawPenPreview(&gdi, annotation, toolImage, origin, checkMode, state);
      }
      context->ReleaseHDC(dc);
      return;
    }
    DrawPenPreview(context, annotation, toolImage, origin, checkMode, state);
  });
}

ZDBitmap* RenderLinePreview(IAnnotation4Base* annotation, const RECT& rect, int checkMode, int state) {
  return RenderMirrored(rect, [&](ZDGraphicsContext* context, const RECT& origin) {
    DrawLinePreview(context, annotation, origin, checkMode, state);
  });
}

ZDBitmap* RenderShapePreview(IAnnotation4Base* annotation, const RECT& rect, int checkMode, int state) {
  return RenderMirrored(rect, [&](ZDGraphicsContext* context, const RECT& origin) {
    DrawShapePreview(context, annotation, origin, checkMode, state);
  });
}

ZDBitmap* RenderTextToolPreview(const QString& text, const CFontInfo& font, const RECT& rect, int checkMode, int state,
                                LONG opacity) {
  // Does not go through RenderMirrored, because DrawTextToolPreview sets up its own guard and the
  // drawing would be mirrored twice.
  CRenderTarget target(rect, Gdiplus::SmoothingModeHighQuality);
  DrawTextToolPreview(&target.context, text, font, target.origin, checkMode, state, opacity);
  return target.Take();
}

ZDBitmap* RenderEraserPreview(ZDImage* eraserImage, const RECT& rect, int checkMode, int state) {
  return RenderMirrored(rect, [&](ZDGraphicsContext* context, const RECT& origin) {
    DrawEraserPreview(context, eraserImage, origin, checkMode, state);
  });
}

void DrawPreviewImageAt(ZDGraphicsContext* context, IAnnotation4Base* annotation, ZDImage* toolImage, const RECT& rect,
                        int checkMode, int state) {
  // The preview is rendered at the origin and only then placed at rect's corner, which suits the
  // fixed position of the check strip.
  DrawRendered(context, RenderPenPreview(annotation, toolImage, rect, checkMode, state), rect);
}

void DrawLinePreviewAt(ZDGraphicsContext* context, IAnnotation4Base* annotation, const RECT& rect, int checkMode,
                       int state) {
  DrawRendered(context, RenderLinePreview(annotation, rect, checkMode, state), rect);
}

void DrawShapePreviewAt(ZDGraphicsContext* context, IAnnotation4Base* annotation, const RECT& rect, int checkMode,
                        int state) {
  DrawRendered(context, RenderShapePreview(annotation, rect, checkMode, state), rect);
}

void DrawTextToolPreviewAt(ZDGraphicsContext* context, const QString& text, const CFontInfo& font, const RECT& rect,
                           int checkMode, int state, LONG opacity) {
  DrawRendered(context, RenderTextToolPreview(text, font, rect, checkMode, state, opacity), rect);
}

// ---- Other pictures ----

void DrawFadingFrame(ZDGraphicsContext* context, const RectF& rect, ARGB color, float width, float alphaStep) {
  // The fraction is dropped: a width of 3.9 gives 3 rings, and one below 1 draws nothing.
  const int rings = static_cast<int>(width);
  if (!context || rings < 1) return;
  // The first ring lies the full width outside the rectangle, and each later one is a pixel
  // further in. The last ring is one pixel outside rect.
  RectF ring(rect.X - rings, rect.Y - rings, rect.Width + 2 * rings, rect.Height + 2 * rings);
  for (int k = 0; k < rings; ++k) {
    // The rings grow more opaque inwards, starting from fully transparent. With 4 rings and an
    // alphaStep of 200 the values are 0, 50, 100 and 150. Clamping keeps large or negative steps
    // within a byte.
    const BYTE alpha = static_cast<BYTE>(std::clamp(k * alphaStep / rings, 0.0f, 255.0f));
    // The alpha in color is ignored and replaced by the ring's own.
    ZDPen pen((static_cast<ARGB>(alpha) << 24) | (color & 0x00FFFFFF), 1, false);
    context->DrawRectangleRect(&pen, ring);
    ring = RectF(ring.X + 1, ring.Y + 1, ring.Width - 2, ring.Height - 2);
  }
}

void DrawStringForLanguage(ZDGraphicsContext* context, const QString& text, int length, const RectF& layout,
                           ZDFont* font, ZDStringFormat* format, ZDBrush* brush) {
  if (!context) return;
  // Adds the flag to the caller's format object, where it remains after the call. With a null
  // format the text is drawn without it.
  if (IsZDRightToLeft() && format)
    format->SetFormatFlags(format->GetFormatFlags() | Gdiplus::StringFormatFlagsDirectionRightToLeft);
  context->DrawStringInRect(reinterpret_cast<LPCWSTR>(text.utf16()), length, font, layout, format, brush);
}

void DrawHaloText(ZDGraphicsContext* context, ZDFont* font, ZDStringFormat* format, ARGB haloColor, ARGB textColor,
                  const QString& text, const RectF& layout) {
  if (!context) return;
  const auto* units = reinterpret_cast<LPCWSTR>(text.utf16());
  const INT length = static_cast<INT>(text.size());
  ZDSolidBrush halo(haloColor);
  // The halo is the text drawn at its eight neighbouring positions. The centre is skipped because
  // the real text goes there, and it must be drawn last so the halo does not cover it.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx || dy)
        context->DrawStringInRect(units, length, font, RectF(layout.X + dx, layout.Y + dy, layout.Width, layout.Height),
                                  format, &halo);
  ZDSolidBrush ink(textColor);
  context->DrawStringInRect(units, length, font, layout, format, &ink);
}

void DrawWhiteHaloText(ZDGraphicsContext* context, ZDFont* font, ZDStringFormat* format, ARGB textColor,
                       const QString& text, const RectF& layout) {
  DrawHaloText(context, font, format, 0xFFFFFFFF, textColor, text, layout);
}
