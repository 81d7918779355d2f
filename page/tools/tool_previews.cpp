#include "page/tools/tool_previews.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "annotations/annotation_factory.h"
#include "annotations/ink/annotation_line.h"
#include "annotations/text/font_info.h"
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
  int strokeLeft = kMargin;
  if (image && image->GetWidth() > 0) {
    ZDGraphicsContext pictures(bitmap.get());
    const int imageTop = (height - static_cast<int>(image->GetHeight())) / 2;
    pictures.DrawImageRectI(image, kMargin, imageTop, static_cast<INT>(image->GetWidth()),
                            static_cast<INT>(image->GetHeight()));
    strokeLeft += static_cast<int>(image->GetWidth()) + kMargin;
  }
  if (IAnnotation4Base* copy = CopyOf(ink)) {
    const REAL amplitude = std::max<REAL>(0, height / 2.0f - 2 * kMargin);
    copy->SetPoints(WavyStroke(static_cast<REAL>(strokeLeft + kMargin), static_cast<REAL>(width - 2 * kMargin),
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
    // Room for the line ends at both sides.
    const REAL middle = (bottom - top) / 2.0f;
    if (auto* straight = dynamic_cast<CoAnnotationStraightLine*>(copy)) {
      straight->SetPoints(PointF(3.0f * kMargin, middle),
                          PointF(static_cast<REAL>(right - left - 3 * kMargin), middle));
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
    const REAL y = (static_cast<REAL>(bottom - top) - box.Height) / 2;
    text.DrawStringAt(units, static_cast<INT>(caption.size()), &face, PointF(kMargin, std::max<REAL>(0, y)), &brush);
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
