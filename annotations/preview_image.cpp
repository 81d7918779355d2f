/*
 * Draws one annotation into an off-screen store and saves the result as a PNG. The box around the
 * turned object decides scale and offset, and both go into the context's transform, so the
 * annotation draws itself in its own coordinates. The scale is capped at 1, so a small object is
 * centred at its own size.
 */
#include "annotations/preview_image.h"

#include <algorithm>
#include <cmath>

#include "core/zd/zd_backing_store.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "platform/win/gdi.h"

using Gdiplus::PointF;
using Gdiplus::REAL;

namespace {

// The object's rectangle, or the box around its corners turned by its rotation.
void TurnedRect(IAnnotation4Base* annotation, REAL* left, REAL* top, REAL* right, REAL* bottom) {
  annotation->GetRect(left, top, right, bottom);
  const float degrees = annotation->GetRotation();
  if (degrees == 0) return;
  const double radians = degrees * 3.14159265358979323846 / 180.0;
  const double c = std::cos(radians), s = std::sin(radians);
  // The turn is about the box's centre: (0, 0, 100, 20) at 90 degrees becomes left 40, top -40,
  // right 60, bottom 60.
  const double cx = (*left + *right) / 2.0, cy = (*top + *bottom) / 2.0;
  const PointF corners[4] = {{*left, *top}, {*right, *top}, {*right, *bottom}, {*left, *bottom}};
  double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
  for (const PointF& p : corners) {
    const double x = cx + (p.X - cx) * c - (p.Y - cy) * s;
    const double y = cy + (p.X - cx) * s + (p.Y - cy) * c;
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  *left = static_cast<REAL>(minX), *top = static_cast<REAL>(minY);
  *right = static_cast<REAL>(maxX), *bottom = static_cast<REAL>(maxY);
}

// GetSysColor answers 0x00BBGGRR and ARGB has red above blue, so the outer bytes swap: 0x00112233
// becomes 0xFF332211.
Gdiplus::ARGB OpaqueSystemColor(int index) {
  const DWORD bgr = GetSysColor(index);
  return 0xFF000000u | ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

}  // namespace

HRESULT RenderAnnotationPreview(IAnnotation4Base* annotation, const CFilePath& path, int width, int height) {
  if (!annotation || width < 1 || height < 1) return E_INVALIDARG;
  ZDBackingStore store(width, height, true);
  ZDGraphicsContext* context = store.GetContext();
  if (!context) return E_FAIL;
  store.FillRect(OpaqueSystemColor(COLOR_WINDOW));
  REAL left = 0, top = 0, right = 0, bottom = 0;
  TurnedRect(annotation, &left, &top, &right, &bottom);
  // The extra 2 keeps the divisor above zero for a flat object. A 198 by 98 object in a 104 by 104
  // picture gets scale 0.5 and offsets 2 and 27.
  const REAL spanX = right - left + 2, spanY = bottom - top + 2;
  const REAL innerX = static_cast<REAL>(width - 4), innerY = static_cast<REAL>(height - 4);
  const REAL scale = std::min({innerX / spanX, innerY / spanY, REAL(1)});
  const REAL offsetX = (innerX - spanX * scale) / 2 + 2;
  const REAL offsetY = (innerY - spanY * scale) / 2 + 2;
  // The shift is in picture pixels, already multiplied by the scale, so this must come before
  // ScaleTransform: left then lands on offsetX.
  context->TranslateTransform(offsetX - scale * left, offsetY - scale * top);
  context->ScaleTransform(scale, scale);
  context->SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  // Movies have no drawing of their own here yet; they draw through Draw like every kind.
  annotation->Draw(context, 0, 0, 10000, 10000, true, 1.0f);
  ZDBitmap* bitmap = store.GetBitmap();
  CLSID png{};
  if (!bitmap || GetEncoderClsid(QStringLiteral("image/png"), &png) < 0) return E_FAIL;
  return SUCCEEDED(bitmap->SaveToFile(path, png)) ? S_OK : E_FAIL;
}
