// CMyColorButton: the toolbar button that shows a tool's or a selection's line and fill colours
// as two overlapping swatches (the line square lower right).
//
// Rules: colours are 0x00BBGGRR; -2 (not applicable) greys a swatch, and so does -1 (no fill) for
// the fill. It never tracks the pointer: without a visual style it shows no raised edge.
// SetColors repaints only on a change. UI thread only.
#pragma once

#include "dialogs/xp_toolbar_button_od.h"

class CMyColorButton : public CXPToolbarButtonOD {
 public:
  static constexpr COLORREF kNotApplicable = static_cast<COLORREF>(-2);
  static constexpr COLORREF kNoFill = static_cast<COLORREF>(-1);

  CMyColorButton() : CXPToolbarButtonOD(false) {}

  void SetColors(COLORREF line, COLORREF fill);
  COLORREF GetLineColor() const { return m_lineColor; }
  COLORREF GetFillColor() const { return m_fillColor; }

  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  // The two swatches of an item rectangle, for a pressed item under a visual style one pixel on.
  static void SwatchRects(CRect item, CRect* fill, CRect* line);

 protected:
  // Past the tracking of the image buttons.
  void OnMouseMove(UINT flags, CPoint point) override { CXPToolbarButton::OnMouseMove(flags, point); }

 private:
  COLORREF m_lineColor = kNotApplicable;
  COLORREF m_fillColor = kNotApplicable;
};
