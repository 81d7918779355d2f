// The drawing of the selection frame and handles, the menu button, the hover glow, the link and
// sound icons and the link-mark animation, shared by every kind through CAnnotationBase.
//
// Rules: every operation keeps the context's transform and applies the object's rotation about
// its frame centre (never its mirroring), and restores the transform before it returns. Handles
// and the menu button keep their screen size at every zoom; the glow's pens scale with the page.
// Icons come from the shell's platform services; without them (the converter) none is drawn.
#include <algorithm>
#include <cmath>

#include "Source/Main Executable/interfaces/platform_services.h"
#include "annotations/annotation_base.h"
#include "annotations/selection_drawing.h"
#include "core/zd/zd_geometry.h"
#include "core/zd/zd_graphics.h"
#include "platform/win/clock.h"
#include "platform/win/gdi.h"

using Gdiplus::ARGB;
using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

// These colours carry no alpha and would be fully transparent by themselves; WithAlpha supplies it
// at each use.
constexpr ARGB kBlue = 0x0000FF;
constexpr ARGB kGreen = 0x008000;

// Replaces whatever alpha the colour had: kBlue with alpha 64 becomes 0x400000FF.
ARGB WithAlpha(ARGB rgb, BYTE alpha) { return (static_cast<ARGB>(alpha) << 24) | (rgb & 0xFFFFFF); }

// Keeps the transform and turns the context by the object's rotation about its frame centre.
class CRotatedDrawing {
 public:
  // m_keep takes the transform before the rotation is multiplied in and restores it when this
  // object goes out of scope. It must therefore stay a named local for as long as the drawing
  // lasts.
  CRotatedDrawing(ZDGraphicsContext* context, const CAnnotationBase& object) : m_keep(context) {
    // The cast is there only because GetRotation is not a const method.
    const float angle = const_cast<CAnnotationBase&>(object).GetRotation();
    if (angle == 0) return;
    const RectF& f = object.Frame();
    CZDMatrix rotation;
    rotation.RotateAt(angle, PointF(f.X + f.Width / 2, f.Y + f.Height / 2));
    context->MultiplyTransform(&rotation);
  }

 private:
  CSaveTransform m_keep;
};

// The diameter is in page units, so callers divide by the zoom themselves: 14 / zoom is 7 units at
// zoom 2 and still 14 pixels on the screen. The outline is divided here.
void DrawCircleHandle(ZDGraphicsContext* context, const PointF& centre, float diameter, ARGB fill, float zoom) {
  const RectF circle(centre.X - diameter / 2, centre.Y - diameter / 2, diameter, diameter);
  ZDSolidBrush brush(fill);
  context->FillEllipseRect(&brush, circle);
  ZDPen outline(0xFF000000, 1 / zoom, false);
  context->DrawEllipseRect(&outline, circle);
}

// Multiplies before dividing to keep the integer precision: a channel of 200 at 3/5 gives 120. The
// fraction must not exceed 1, or a channel would spill into its neighbour. The result is opaque.
ARGB ScaledFace(ARGB face, int numerator, int denominator) {
  const auto channel = [&](int shift) { return ((face >> shift) & 0xFF) * numerator / denominator; };
  return 0xFF000000 | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

void DrawPixelLine(ZDGraphicsContext* context, ARGB colour, float x1, float y1, float x2, float y2) {
  ZDPen pen(colour, 1, false);
  context->DrawLine(&pen, x1, y1, x2, y2);
}

// Draws the link icon of the object's kind in the rectangle.
void DrawLinkIconOfKind(IPlatformServices* services, ZDGraphicsContext* context, BYTE kind, const RectF& rect) {
  if (kind == LINKKIND_WEB)
    services->DrawWebLinkIcon(context, rect);
  else if (kind == LINKKIND_FILE)
    services->DrawAttachmentLinkIcon(context, rect);
  else
    services->DrawPageLinkIcon(context, rect);
}

// The growth of the link-mark highlight at t milliseconds: up, down, up and down again over
// two and a half seconds.
float PulseOf(DWORD t) {
  // The pieces join without a jump: the value climbs to 625 at 625 ms, falls to 0 at 1250, climbs
  // to 625 again at 1875 and is back at 0 from 2500 on.
  if (t <= 624) return static_cast<float>(t);
  if (t <= 1249) return 1250.0f - static_cast<float>(t);
  if (t <= 1874) return static_cast<float>(t) - 1250.0f;
  if (t <= 2499) return 2500.0f - static_cast<float>(t);
  return 0;
}

}  // namespace

void DrawMenuHandleButton(CAnnotationBase& object, ZDGraphicsContext* context, const PointF& position, float zoom) {
  CSaveTransform keep(context);
  context->TranslateTransform(position.X, position.Y);
  // From here one unit is one screen pixel and the position is the origin, so the button spans -8
  // to 8 at every zoom and the lines of width 1 stay one pixel thick.
  context->ScaleTransform(1 / zoom, 1 / zoom);
  const float x = -8, y = -8, size = 16;
  const DWORD sys = GetSysColor(COLOR_3DFACE);
  // GetSysColor returns red in the lowest byte, while ARGB has blue there, so the two are swapped
  // and full alpha is added.
  const ARGB face = 0xFF000000 | ((sys & 0xFF) << 16) | (sys & 0xFF00) | ((sys >> 16) & 0xFF);
  ZDLinearGradientBrush gradient(RectF(x + 1, y + 1, size - 2, size - 2), face, ScaledFace(face, 3, 5),
                                 Gdiplus::LinearGradientModeVertical);
  context->FillRectangle(&gradient, x + 1, y + 1, size - 2, size - 2);
  const float r = x + size - 1, b = y + size - 1;
  // The light lines at the inner top and left and the darker ones at the right and bottom make the
  // button look raised.
  DrawPixelLine(context, ScaledFace(face, 3, 5), x, y, r, y);
  DrawPixelLine(context, ScaledFace(face, 3, 5), x, y, x, b);
  DrawPixelLine(context, 0xFFFFFFFF, x + 1, y + 1, r - 1, y + 1);
  DrawPixelLine(context, 0xFFFFFFFF, x + 1, y + 1, x + 1, b - 1);
  DrawPixelLine(context, ScaledFace(face, 1, 2), r, y, r, b);
  DrawPixelLine(context, ScaledFace(face, 1, 2), x, b, r, b);
  DrawPixelLine(context, ScaledFace(face, 1, 3), r - 1, y + 1, r - 1, b - 1);
  DrawPixelLine(context, ScaledFace(face, 1, 3), x + 1, b - 1, r - 1, b - 1);
  const bool locked = object.LockFlags() != 0;
  // An ordinary object gets a small triangle pointing down, which needs no platform services.
  // Locked objects and cloners get an icon instead, and without the services their button stays
  // blank.
  if (!locked && !object.IsCloner()) {
    const float cx = x + size / 2, cy = y + size / 2;
    const PointF triangle[3] = {PointF(cx, cy + 3), PointF(cx + 4, cy - 2), PointF(cx - 4, cy - 2)};
    ZDSolidBrush black(0xFF000000);
    context->FillPolygon(&black, triangle, 3, Gdiplus::FillModeAlternate);
    return;
  }
  IPlatformServices* services = shell::GetPlatformServices();
  if (!services) return;
  const RectF icon(x, y, size, size);
  // The cloner test comes first, so an object that is both a cloner and locked shows the cloner
  // icon.
  if (object.IsCloner())
    services->DrawClonerIcon(context, icon);
  else
    services->DrawLockIcon(context, icon);
}

HRESULT CAnnotationBase::DrawSelection(ZDGraphicsContext* context, float zoom, DWORD handleFlags, bool active) {
  if (!context) return E_INVALIDARG;
  CRotatedDrawing turned(context, *this);
  // A locked object or a cloner gets a faint frame; the handles keep their full colours.
  const BYTE alpha = (m_lockFlags != 0 || m_cloner) ? 64 : 255;
  ZDPen frame(WithAlpha(active ? kBlue : 0, alpha), 1 / zoom, false);
  frame.SetDashStyle(Gdiplus::DashStyleDash);
  RectF stroke = StrokeFrame(zoom);
  const float topLift = SelectionLift(HIT_BODY, false, zoom);
  // The top edge goes up by the lift and the height grows by the same amount, so the bottom edge
  // stays in place.
  stroke.Y -= topLift;
  stroke.Height += topLift;
  context->DrawRectangleRect(&frame, stroke);
  const RectF handles = HandleFrame(zoom);
  // A handle needs both the caller's flag and the absence of the matching lock.
  if (!(m_lockFlags & LOCK_NO_RESIZE) && (handleFlags & HIT_RESIZE_HANDLE)) {
    DrawCircleHandle(context, PointF(handles.X + handles.Width, handles.Y + handles.Height), 14 / zoom, 0xFFFFFFFF,
                     zoom);
  }
  if (!(m_lockFlags & LOCK_NO_ROTATE) && (handleFlags & HIT_ROTATE_HANDLE)) {
    const PointF top(stroke.X + stroke.Width / 2, stroke.Y);
    const PointF rotate(top.X, handles.Y - 16 / zoom - SelectionLift(HIT_ROTATE_HANDLE, false, zoom));
    // The line is drawn before the circle, which then covers the end of it.
    context->DrawLinePoints(&frame, rotate, top);
    DrawCircleHandle(context, rotate, 16 / zoom, active ? 0xFF008000 : 0xFFD3D3D3, zoom);
  }
  if ((handleFlags & HIT_MENU_HANDLE) && !IsSmallAtZoom(zoom)) {
    PointF position;
    GetMenuHandlePos(&position, zoom);
    // The position counts as missing only when both coordinates hold kNoMenuHandle.
    if (position.X != kNoMenuHandle || position.Y != kNoMenuHandle) {
      // The position is on the page; the context is turned with the object.
      RotatePoint(&position, true);
      // The lift is applied after the point is turned back, so it goes along the object's own
      // upward direction and not the page's.
      position.Y -= SelectionLift(HIT_MENU_HANDLE, false, zoom);
      DrawMenuHandleButton(*this, context, position, zoom);
    }
  }
  return S_OK;
}

HRESULT CAnnotationBase::DrawHoverGlow(ZDGraphicsContext* context, float) {
  if (!context) return E_INVALIDARG;
  CRotatedDrawing turned(context, *this);
  const RectF stroke = StrokeFrame(1);
  const struct {
    BYTE alpha;
    // The widest and faintest pass comes first and the narrower ones go over it, so the glow grows
    // stronger towards the outline.
    float width;
  } passes[] = {{30, 7}, {50, 3}, {70, 1}};
  for (const auto& pass : passes) {
    ZDPen pen(WithAlpha(kBlue, pass.alpha), pass.width, false);
    context->DrawRectangleRect(&pen, stroke);
  }
  return S_OK;
}

HRESULT CAnnotationBase::DrawLinkIcon(ZDGraphicsContext* context, float zoom) {
  if (!context) return E_INVALIDARG;
  IPlatformServices* services = shell::GetPlatformServices();
  // Nothing to draw is a success, not an error. A link with a non-zero m_linkArea gets no icon
  // here.
  if (!services || !HasLink() || m_linkArea != 0) return S_OK;
  CRotatedDrawing turned(context, *this);
  RectF rect;
  GetLinkIconRect(&rect, zoom);
  DrawLinkIconOfKind(services, context, m_linkKind, rect);
  return S_OK;
}

HRESULT CAnnotationBase::DrawSoundIcon(ZDGraphicsContext* context, float zoom) {
  if (!context) return E_INVALIDARG;
  IPlatformServices* services = shell::GetPlatformServices();
  if (!services || !ShowsSoundIcon()) return S_OK;
  CRotatedDrawing turned(context, *this);
  RectF rect;
  GetSoundIconRect(&rect, zoom);
  services->DrawSoundIcon(context, rect);
  return S_OK;
}

HRESULT CAnnotationBase::DrawDecorations(ZDGraphicsContext* context, float zoom, DWORD animationStartTick) {
  if (!context) return E_INVALIDARG;
  if (!HasLink() && !HasSound()) return S_OK;
  CRotatedDrawing turned(context, *this);
  IPlatformServices* services = shell::GetPlatformServices();
  RectF linkRect, soundRect;
  GetLinkIconRect(&linkRect, zoom);
  GetSoundIconRect(&soundRect, zoom);
  // Any link gets its icon here, also one that DrawLinkIcon leaves out because of m_linkArea.
  if (services && HasLink()) DrawLinkIconOfKind(services, context, m_linkKind, linkRect);
  if (services && ShowsSoundIcon()) services->DrawSoundIcon(context, soundRect);
  // The highlight goes around the link icon if it shows, else around the sound icon, else around
  // the whole stroke frame.
  RectF target = ShowsLinkIcon() ? linkRect : ShowsSoundIcon() ? soundRect : StrokeFrame(zoom);
  // The unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 is
  // 512 ms.
  const DWORD t = GetTickCount() - animationStartTick;
  const float n = PulseOf(t);
  // The highlight grows by up to 12.5 units a side, in whole steps across and smoothly down: at
  // 624 ms dx is 12 and dy is 12.48. After the pulse it stays at the target's own size.
  const float dx = std::trunc(n / 50), dy = n / 50;
  target = RectF(target.X - dx, target.Y - dy, target.Width + 2 * dx, target.Height + 2 * dy);
  ZDSolidBrush fill(WithAlpha(kGreen, 25));
  context->FillRectangleRect(&fill, target);
  ZDPen outline(WithAlpha(kGreen, 255), 1 / zoom, false);
  context->DrawRectangleRect(&outline, target);
  return S_OK;
}

HRESULT DrawConvergingHighlight(ZDGraphicsContext* context, ARGB colour, float zoom, DWORD startTick, float x, float y,
                                float width, float height) {
  if (!context) return E_INVALIDARG;
  const DWORD t = GetTickCount() - startTick;
  // The progress s reaches 1 after 2500 ms; the phases below change at 0.3 (750 ms) and 0.7 (1750
  // ms). From 1 on nothing is drawn and the call still succeeds.
  const float s = static_cast<float>(t) * 0.0004f;
  const float w = 1 / zoom;
  if (s < 0.3f) {
    // The gap shrinks from 20 at the start to 0 at s = 0.3, where the outline meets the rectangle
    // and the next phase takes over. This phase uses the colour with its own alpha.
    const float f = 20 - 66.666664f * s;
    ZDPen pen(colour, w, false);
    context->DrawRectangle(&pen, x - f - w, y - f - w, width + 2 * f + w, height + 2 * f + w);
  } else if (s < 1) {
    // Opaque until 0.7, then fading to 0 at 1. At s = 0.85 the outline has alpha 127 and the fill
    // a tenth of it, 12.
    const int a = s > 0.7f ? static_cast<int>((1 - s) * 3.3333333f * 255) : 255;
    ZDSolidBrush fill(WithAlpha(colour, static_cast<BYTE>(a / 10)));
    context->FillRectangle(&fill, x, y, width, height);
    ZDPen pen(WithAlpha(colour, static_cast<BYTE>(a)), w, false);
    context->DrawRectangle(&pen, x - w, y - w, width + w, height + w);
  }
  return S_OK;
}
