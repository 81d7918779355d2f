/*
 * Paints a toolbar button with two small colour swatches on top of the base button's own drawing.
 * A colour change only invalidates the button, and the next draw works out both swatch rectangles
 * and picks grey or real colours. The stacking order of the swatches depends on whether there is a
 * fill to show.
 */
#include "dialogs/my_color_button.h"

#include "core/zd/zd_graphics.h"
#include "core/zd/zd_pen.h"
#include "dialogs/button_drawing.h"

namespace {

constexpr double kOutlineShade = 0.75;
constexpr BYTE kOutlineAlpha = 150;

void Outline(ZDGraphicsContext& g, COLORREF color, BYTE alpha, float width, const CRect& r) {
  ZDPen pen(ArgbOfColorRef(color, alpha), width, false);
  g.DrawRectangleI(&pen, r.left, r.top, r.Width(), r.Height());
}

void DrawFillSwatch(ZDGraphicsContext& g, const CRect& r, COLORREF color, bool grey) {
  ZDSolidBrush brush(ArgbOfColorRef(grey ? GetSysColor(COLOR_BTNSHADOW) : color));
  g.FillRectangleI(&brush, r.left, r.top, r.Width(), r.Height());
  // The darker translucent edge is left out on a grey swatch.
  if (!grey) Outline(g, ScaledColorRef(color, kOutlineShade), kOutlineAlpha, 1, r);
}

void DrawLineSquare(ZDGraphicsContext& g, const CRect& r, COLORREF color, bool grey) {
  Outline(g, grey ? GetSysColor(COLOR_BTNSHADOW) : color, 255, 3, r);
  if (grey) return;
  CRect outer(r), inner(r);
  outer.InflateRect(1, 1);
  inner.DeflateRect(2, 2);
  Outline(g, ScaledColorRef(color, kOutlineShade), kOutlineAlpha, 1, outer);
  Outline(g, ScaledColorRef(color, kOutlineShade), kOutlineAlpha, 1, inner);
}

}  // namespace

void CMyColorButton::SetColors(COLORREF line, COLORREF fill) {
  if (line == m_lineColor && fill == m_fillColor) return;
  m_lineColor = line;
  m_fillColor = fill;
  Invalidate(FALSE);
}

// Both rectangles are shrunk in place and then moved to a corner. For an item of 32 by 32, r
// becomes 4 to 28, the fill lands at (7,5)-(19,19) and the line at (14,12)-(24,24), so they
// overlap.
void CMyColorButton::SwatchRects(CRect r, CRect* fill, CRect* line) {
  r.DeflateRect(4, 4);
  CRect f(r), l(r);
  f.DeflateRect(6, 5);
  f.OffsetRect(r.left + 3 - f.left, r.top + 1 - f.top);
  l.DeflateRect(7, 6);
  l.OffsetRect(r.right - 4 - l.right, r.bottom - 4 - l.bottom);
  *fill = f;
  *line = l;
}

void CMyColorButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  CXPToolbarButtonOD::DrawItem(dis);
  CRect item(dis->rcItem);
  if (IsVisualStyleActive() && (dis->itemState & ODS_SELECTED)) item.OffsetRect(1, 0);
  CRect fill, line;
  SwatchRects(item, &fill, &line);

  ZDGraphicsContext g(dis->hDC);
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  const bool disabled = dis->itemState & ODS_DISABLED;
  const bool fillGrey = disabled || m_fillColor == kNotApplicable || m_fillColor == kNoFill;
  const bool lineGrey = disabled || m_lineColor == kNotApplicable;
  // What is drawn last lies on top: a grey fill goes under the line square, a real fill colour
  // over it.
  if (fillGrey) {
    DrawFillSwatch(g, fill, m_fillColor, true);
    DrawLineSquare(g, line, m_lineColor, lineGrey);
  } else {
    DrawLineSquare(g, line, m_lineColor, lineGrey);
    DrawFillSwatch(g, fill, m_fillColor, false);
  }
}
