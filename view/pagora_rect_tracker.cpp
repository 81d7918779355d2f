// The editor's frame: hatched bands and round handles.
#include "view/pagora_rect_tracker.h"

#include "core/zd/zd_graphics.h"
#include "core/zd/zd_pen.h"

namespace {

constexpr Gdiplus::ARGB kOpaqueBlack = 0xFF000000;
constexpr Gdiplus::ARGB kOpaqueWhite = 0xFFFFFFFF;

}  // namespace

CPagoraRectTracker::CPagoraRectTracker() {
  m_nStyle = hatchedBorder | resizeOutside;
  m_nHandleSize = kHandleSize;
  m_rect = CRect(0, 0, 0, 0);
}

CPagoraRectTracker::~CPagoraRectTracker() = default;

// kLeftAndRight is 0xA0, which is 0x20 | 0x80: the right and left edge middles in DrawFrame's
// walk. Otherwise the base class decides which bits are set.
UINT CPagoraRectTracker::GetHandleMask() const {
  return m_leftAndRightHandlesOnly ? kLeftAndRight : CRectTracker::GetHandleMask();
}

void CPagoraRectTracker::DrawFrame(ZDGraphicsContext* context) const {
  if (!context) return;
  const int h = m_nHandleSize;
  const int l = m_rect.left, t = m_rect.top, r = m_rect.right, b = m_rect.bottom;
  ZDHatchBrush hatch(Gdiplus::HatchStyleForwardDiagonal, kOpaqueBlack, kOpaqueWhite);
  // The top and bottom bands run h past both sides and so fill the corners; the side bands span
  // only t to b and overlap nothing. With m_rect 100..200 by 50..80 and h = 10, the top band
  // starts at (90, 40) and is 120 by 10.
  context->FillRectangleI(&hatch, l - h, t - h, r - l + 2 * h, h);
  context->FillRectangleI(&hatch, l - h, b, r - l + 2 * h, h);
  context->FillRectangleI(&hatch, l - h, t, h, b - t);
  context->FillRectangleI(&hatch, r, t, h, b - t);

  // The handles walk round the frame clockwise from the top-left corner.
  const int stepX = (r - l) / 2 + h / 2, stepY = (b - t) / 2 + h / 2;
  struct Step {
    UINT bit;
    int dx, dy;  // from the handle before
  };
  const Step walk[] = {{0x01, 0, 0},     {0x10, stepX, 0},  {0x02, stepX, 0},  {0x20, 0, stepY},
                       {0x04, 0, stepY}, {0x40, -stepX, 0}, {0x08, -stepX, 0}, {0x80, 0, -stepY}};
  const UINT mask = GetHandleMask();
  ZDSolidBrush white(kOpaqueWhite);
  ZDPen outline(kOpaqueBlack, 1.0f, false);
  int x = l - h, y = t - h;
  for (const Step& step : walk) {
    // The position moves before the mask is tested, because each step counts from the handle
    // before it; skipping the move for a hidden handle would shift all later ones.
    x += step.dx;
    y += step.dy;
    if (!(mask & step.bit)) continue;
    context->FillEllipseI(&white, x, y, h, h);
    context->DrawEllipseI(&outline, x, y, h, h);
  }
}
