// Drawing whole pages for previews; see page_preview.h for the rules.
#include "document/page_preview.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "annotations/annotation.h"
#include "core/zd/image_files.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "core/zd/zd_pen.h"
#include "document/page_model.h"

namespace {

// Paints a page in layers: background colour, single picture, repeating picture, then the objects.
// RenderPageImage picks a bitmap size and calls DrawPageModel, which gathers objects and pictures
// from the model and releases them after drawing. DrawPageScaled sets the scale and smoothing, so
// that DrawPageContent can work in page units. Scale, smoothing and clip stay set on the context,
// so a caller that goes on drawing with it has to allow for them.
float HeightOf(IAnnotation4Base* object) {
  float left = 0, top = 0, right = 0, bottom = 0;
  object->GetRect(&left, &top, &right, &bottom);
  return bottom - top;
}

void DrawObject(ZDGraphicsContext* context, IAnnotation4Base* object, bool lowQuality, float factor) {
  object->AddRef();
  object->DrawClipped(context, nullptr, lowQuality, factor);
  object->Release();
}

// Swaps the lowest and third bytes, since a Windows colour keeps red lowest and ARGB keeps blue
// there, and sets full alpha: 0x123456 becomes 0xFF563412.
Gdiplus::ARGB Opaque(LONG colour) {
  const DWORD rgb = static_cast<DWORD>(colour);
  return 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

}  // namespace

void DrawPageBackgroundPatterns(ZDGraphicsContext* context, const RECT& page, IAnnotation4Base* nonRepeating,
                                IAnnotation4Base* repeating, bool lowQuality) {
  const float originX = static_cast<float>(page.left), originY = static_cast<float>(page.top);
  if (nonRepeating) {
    nonRepeating->Offset(originX, originY);
    DrawObject(context, nonRepeating, lowQuality, 1.0f);
  }
  if (!repeating) return;
  const float start = nonRepeating ? HeightOf(nonRepeating) : 0.0f;
  const float step = HeightOf(repeating);
  // A smaller step would advance the loop below hardly or not at all. Leaving before the first
  // Offset also means there is no move to undo.
  if (step < 1) return;
  repeating->Offset(originX, originY + start);
  const float pageHeight = static_cast<float>(page.bottom - page.top);
  // With a page height of 600, start 100 and step 200, copies are drawn at offsets 100, 300 and
  // 500 and y ends at 700. That is how far the picture has moved down from an originY of 0, so the
  // last Offset takes back exactly y.
  float y = start;
  while (y < pageHeight) {
    DrawObject(context, repeating, lowQuality, 1.0f);
    repeating->Offset(0, step);
    y += step;
  }
  repeating->Offset(0, -y);
}

void DrawPageContent(ZDGraphicsContext* context, bool lowQuality, bool flash, const CAnnotationArray& objects,
                     LONG backgroundColor, LONG height, IAnnotation4Base* nonRepeating, IAnnotation4Base* repeating) {
  ZDSolidBrush brush(Opaque(backgroundColor));
  context->FillRectangleI(&brush, 0, 0, kPageWidth, height);
  context->SetClipRect(Gdiplus::RectF(0, 0, static_cast<float>(kPageWidth), static_cast<float>(height)));
  DrawPageBackgroundPatterns(context, RECT{0, 0, kPageWidth, height}, nonRepeating, repeating, lowQuality);
  for (IAnnotation4Base* object : objects) {
    if (!object) break;
    const LONG kind = object->GetKind();
    const bool live = flash && (kind == ANNKIND_FLASH || kind == ANNKIND_FLASH_VIDEO);
    DrawObject(context, object, lowQuality, live ? -1.0f : 1.0f);
  }
}

void DrawPageScaled(ZDGraphicsContext* context, LONG left, LONG top, LONG right, LONG bottom, bool lowQuality,
                    bool flash, const CAnnotationArray& objects, LONG backgroundColor, LONG height,
                    IAnnotation4Base* nonRepeating, IAnnotation4Base* repeating) {
  // 0.00125 is 1/800, and the smaller ratio makes the whole page fit. A box of 400 by 240 and a
  // page 600 high give 0.5 and 0.4, so the page covers 320 by 240. left and top count only towards
  // the size.
  const float scale = std::min(static_cast<float>(right - left) * 0.00125f,
                               static_cast<float>(bottom - top) / static_cast<float>(std::max<LONG>(height, 1)));
  context->ScaleTransform(scale, scale);
  context->SetSmoothingMode(lowQuality ? Gdiplus::SmoothingModeNone : Gdiplus::SmoothingModeAntiAlias);
  DrawPageContent(context, lowQuality, flash, objects, backgroundColor, height, nonRepeating, repeating);
}

void DrawPageModel(ZDGraphicsContext* context, INotePageModel* page, LONG width, LONG height, bool lowQuality) {
  CAnnotationArray objects;
  // Nulls are left out because DrawPageContent stops at the first one and would lose every object
  // after it.
  for (int i = 0; i < page->GetAnnotationCount(); ++i)
    if (IAnnotation4Base* object = page->GetAnnotationAt(i)) objects.push_back(object);
  IAnnotation4Base* nonRepeating = page->GetBackgroundPattern();
  IAnnotation4Base* repeating = page->GetRepeatingPattern();
  DrawPageScaled(context, 0, 0, width, height, lowQuality, true, objects, page->GetBackgroundColor(),
                 std::max<LONG>(page->GetPageHeight(), 1), nonRepeating, repeating);
  for (IAnnotation4Base* object : objects) object->Release();
  if (nonRepeating) nonRepeating->Release();
  if (repeating) repeating->Release();
}

ZDBitmap* RenderPageImage(INotePageModel* page, int maxWidth, int maxHeight, bool lowQuality) {
  const LONG height = std::max<LONG>(page->GetPageHeight(), 1);
  // A limit of 400 by 300 and a page 1200 high give 0.5 and 0.25, so the bitmap is 200 by 300. The
  // scale may exceed 1, which enlarges the page.
  const double scale = std::min(static_cast<double>(maxWidth) / kPageWidth, static_cast<double>(maxHeight) / height);
  const int width = static_cast<int>(std::lround(scale * kPageWidth));
  const int pixelsHigh = static_cast<int>(std::lround(scale * height));
  if (width <= 0 || pixelsHigh <= 0) return nullptr;
  auto* bitmap = new ZDBitmap(width, pixelsHigh, Gdiplus::PixelFormat32bppARGB);
  {
    // The inner block ends the context's life before the bitmap is handed to the caller.
    ZDGraphicsContext context(bitmap);
    DrawPageModel(&context, page, width, pixelsHigh, lowQuality);
  }
  return bitmap;
}

HRESULT ExportPageImage(INotePageModel* page, const CFilePath& path, int maxWidth, int maxHeight, bool lowQuality) {
  std::unique_ptr<ZDBitmap> bitmap(RenderPageImage(page, maxWidth, maxHeight, lowQuality));
  if (!bitmap) return E_FAIL;
  return SaveImageFile(bitmap.get(), path, nullptr);
}
