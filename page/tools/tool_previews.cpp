#include "page/tools/tool_previews.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "annotations/annotation_factory.h"
#include "annotations/annotation_props.h"
#include "annotations/font_info.h"
#include "annotations/ink/annotation_line.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_pen.h"
#include "core/zd/zd_text.h"

using Gdiplus::PointF;
using Gdiplus::REAL;

namespace {

// The picker's colours: the hot entry's tint and frame, and the plain entry's ground and frame.
constexpr Gdiplus::ARGB kHotGround = 0xFFCCE4F7;
constexpr Gdiplus::ARGB kHotFrame = 0xFF3399FF;
constexpr Gdiplus::ARGB kNormalGround = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kNormalFrame = 0xFFC0C0C0;
// The space kept free around what a preview shows.
constexpr int kMargin = 4;
// The strip at the left where a menu draws the check mark of the current tool.
constexpr int kCheckStripRight = 17;
// The width dot's column at the right of pen and line previews: it starts this far from the
// right edge and is this wide; pens and lines draw their stroke 3 pixels wide beside it.
constexpr int kDotColumnFromRight = 38;
constexpr int kDotColumnWidth = 28;
constexpr LONG kStrokeWidthBesideDot = 3;

// A bitmap of the box's size with the ground that the style and the plain flag give.
std::unique_ptr<ZDBitmap> NewPreviewBitmap(int width, int height, int style, bool plain) {
  if (width <= 0 || height <= 0) return nullptr;
  auto bitmap = std::make_unique<ZDBitmap>(width, height);
  if (!plain) {
    ZDGraphicsContext context(bitmap.get());
    const bool hot = style == PREVIEW_STYLE_HOT;
    ZDSolidBrush ground(hot ? kHotGround : kNormalGround);
    context.FillRectangleI(&ground, 0, 0, width, height);
    ZDPen frame(hot ? kHotFrame : kNormalFrame, 1, false);
    context.DrawRectangleI(&frame, 0, 0, width - 1, height - 1);
  }
  return bitmap;
}

void DrawBitmapAt(ZDGraphicsContext* context, ZDBitmap* bitmap, int left, int top) {
  if (context && bitmap) context->DrawImageAtI(bitmap, left, top);
}

// A copy to draw; an empty ink object (no points yet) copies too.
IAnnotation4Base* CopyOf(IAnnotation4Base* object) { return object ? CloneAnnotation(object, nullptr) : nullptr; }

void DrawObject(ZDBitmap* bitmap, IAnnotation4Base* object) {
  ZDGraphicsContext context(bitmap);
  context.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  object->Draw(&context, 0, 0, static_cast<REAL>(bitmap->GetWidth()), static_cast<REAL>(bitmap->GetHeight()), true,
               1.0f);
}

LONG WidthOf(IAnnotation4Base* object) {
  CLongProp width(ANNPROP_LINE_WIDTH, 3);
  return SUCCEEDED(object->GetProperty(width)) ? width.Value() : 3;
}

// A dot as wide as the object's line, in its colour, centred in the column at the box's right.
void DrawWidthDot(ZDBitmap* bitmap, IAnnotation4Base* object) {
  const REAL width = static_cast<REAL>(WidthOf(object));
  CColorProp color(ANNPROP_COLOR, 0);
  if (FAILED(object->GetProperty(color))) return;
  const REAL columnLeft = static_cast<REAL>(static_cast<int>(bitmap->GetWidth()) - kDotColumnFromRight);
  const REAL height = static_cast<REAL>(bitmap->GetHeight());
  ZDGraphicsContext context(bitmap);
  context.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  ZDSolidBrush brush(MakeArgbFromColorRef(255, static_cast<COLORREF>(color.Value())));
  context.FillEllipseRect(
      &brush, Gdiplus::RectF(columnLeft + (kDotColumnWidth - width) / 2, (height - width) / 2, width, width));
}

// One and a half waves from x0 to x1 about the middle line.
std::vector<PointF> WavyStroke(REAL x0, REAL x1, REAL middle, REAL amplitude) {
  constexpr int kPoints = 24;
  std::vector<PointF> points;
  for (int i = 0; i <= kPoints; ++i) {
    const REAL f = static_cast<REAL>(i) / kPoints;
    points.push_back(PointF(x0 + (x1 - x0) * f, middle - amplitude * std::sin(f * 3 * 3.14159265f)));
  }
  return points;
}

}  // namespace

void DrawPreviewImageAt(ZDGraphicsContext* context, IAnnotation4Base* ink, ZDImage* image, int left, int top, int right,
                        int bottom, int style, bool plain) {
  std::unique_ptr<ZDBitmap> bitmap = NewPreviewBitmap(right - left, bottom - top, style, plain);
  if (!bitmap) return;
  const int width = right - left, height = bottom - top;
  // Pens and highlighters show their width as a dot and draw the stroke thin beside it; creative
  // pens show their own stroke.
  const bool dot = ink && ink->GetKind() != ANNKIND_FANCY_PEN;
  int strokeRight = width - (dot ? kDotColumnFromRight : 2 * kMargin);
  if (dot) DrawWidthDot(bitmap.get(), ink);
  int strokeLeft = kCheckStripRight + kMargin;
  if (image && image->GetWidth() > 0) {
    ZDGraphicsContext pictures(bitmap.get());
    const int imageTop = (height - static_cast<int>(image->GetHeight())) / 2;
    pictures.DrawImageRectI(image, strokeLeft, imageTop, static_cast<INT>(image->GetWidth()),
                            static_cast<INT>(image->GetHeight()));
    strokeLeft += static_cast<int>(image->GetWidth()) + kMargin;
  }
  if (IAnnotation4Base* copy = CopyOf(ink)) {
    if (dot) copy->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, kStrokeWidthBesideDot));
    const REAL amplitude = std::max<REAL>(0, height / 2.0f - 2 * kMargin);
    copy->SetPoints(WavyStroke(static_cast<REAL>(strokeLeft + kMargin), static_cast<REAL>(strokeRight - kMargin),
                               height / 2.0f, std::min<REAL>(amplitude, 8)));
    DrawObject(bitmap.get(), copy);
    copy->Release();
  }
  DrawBitmapAt(context, bitmap.get(), left, top);
}

void DrawShapePreviewAt(ZDGraphicsContext* context, IAnnotation4Base* shape, int left, int top, int right, int bottom,
                        int style, bool plain) {
  std::unique_ptr<ZDBitmap> bitmap = NewPreviewBitmap(right - left, bottom - top, style, plain);
  if (!bitmap) return;
  if (IAnnotation4Base* copy = CopyOf(shape)) {
    REAL l = 0, t = 0, r = 0, b = 0;
    copy->GetRect(&l, &t, &r, &b);
    const REAL boxWidth = static_cast<REAL>(right - left - 2 * kMargin);
    const REAL boxHeight = static_cast<REAL>(bottom - top - 2 * kMargin);
    if (r > l && b > t && boxWidth > 0 && boxHeight > 0) {
      const REAL scale = std::min(boxWidth / (r - l), boxHeight / (b - t));
      const REAL w = (r - l) * scale, h = (b - t) * scale;
      const REAL x = kMargin + (boxWidth - w) / 2, y = kMargin + (boxHeight - h) / 2;
      copy->SetRect(x, y, x + w, y + h);
      DrawObject(bitmap.get(), copy);
    }
    copy->Release();
  }
  DrawBitmapAt(context, bitmap.get(), left, top);
}

void DrawLinePreviewAt(ZDGraphicsContext* context, IAnnotation4Base* line, int left, int top, int right, int bottom,
                       int style, bool plain) {
  std::unique_ptr<ZDBitmap> bitmap = NewPreviewBitmap(right - left, bottom - top, style, plain);
  if (!bitmap) return;
  if (IAnnotation4Base* copy = CopyOf(line)) {
    // The line's width shows as the dot at the right; the line itself is thin, with room for its
    // ends at both sides.
    DrawWidthDot(bitmap.get(), line);
    copy->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, kStrokeWidthBesideDot));
    const REAL middle = (bottom - top) / 2.0f;
    if (auto* straight = dynamic_cast<CoAnnotationStraightLine*>(copy)) {
      straight->SetPoints(PointF(static_cast<REAL>(kCheckStripRight + 2 * kMargin), middle),
                          PointF(static_cast<REAL>(right - left - kDotColumnFromRight - 2 * kMargin), middle));
      DrawObject(bitmap.get(), copy);
    }
    copy->Release();
  }
  DrawBitmapAt(context, bitmap.get(), left, top);
}

void DrawTextPreviewAt(ZDGraphicsContext* context, const CFontInfo& font, int left, int top, int right, int bottom,
                       int style, bool plain, const QString& caption, LONG opacity) {
  std::unique_ptr<ZDBitmap> bitmap = NewPreviewBitmap(right - left, bottom - top, style, plain);
  if (!bitmap) return;
  if (!caption.isEmpty() && font.size > 0) {
    INT fontStyle = Gdiplus::FontStyleRegular;
    if (font.bold) fontStyle |= Gdiplus::FontStyleBold;
    if (font.italic) fontStyle |= Gdiplus::FontStyleItalic;
    if (font.underline) fontStyle |= Gdiplus::FontStyleUnderline;
    ZDFont face(font.faceName, font.size, fontStyle, Gdiplus::UnitPoint);
    const BYTE alpha = static_cast<BYTE>(std::clamp<LONG>(opacity, 0, 255));
    ZDSolidBrush brush(MakeArgbFromColorRef(alpha, font.color));
    ZDGraphicsContext text(bitmap.get());
    text.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    const auto* units = reinterpret_cast<LPCWSTR>(caption.utf16());
    Gdiplus::RectF box;
    text.MeasureString(units, static_cast<INT>(caption.size()), &face, PointF(0, 0), &box);
    // A caption too large for the box (a big font, a long face name) is drawn smaller, whole.
    const REAL areaLeft = static_cast<REAL>(kCheckStripRight + kMargin);
    const REAL areaWidth = static_cast<REAL>(right - left) - areaLeft - kMargin;
    const REAL areaHeight = static_cast<REAL>(bottom - top) - 2 * kMargin;
    REAL scale = 1;
    if (box.Width > 0 && box.Height > 0) scale = std::min({areaWidth / box.Width, areaHeight / box.Height, REAL(1)});
    const REAL y = (static_cast<REAL>(bottom - top) - box.Height * scale) / 2;
    text.TranslateTransform(areaLeft, std::max<REAL>(0, y));
    text.ScaleTransform(scale, scale);
    text.DrawStringAt(units, static_cast<INT>(caption.size()), &face, PointF(0, 0), &brush);
  }
  DrawBitmapAt(context, bitmap.get(), left, top);
}

std::unique_ptr<ZDBitmap> DrawImagePreviewAt(ZDImage* image, int left, int top, int right, int bottom, int style,
                                             bool plain) {
  std::unique_ptr<ZDBitmap> bitmap = NewPreviewBitmap(right - left, bottom - top, style, plain);
  if (!bitmap || !image) return bitmap;
  ZDGraphicsContext context(bitmap.get());
  const INT w = static_cast<INT>(image->GetWidth()), h = static_cast<INT>(image->GetHeight());
  context.DrawImageRectI(image, (right - left - w) / 2, (bottom - top - h) / 2, w, h);
  return bitmap;
}
