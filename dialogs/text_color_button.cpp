/*
 * Draws the base button, then lays the bordered swatch over it, shifted one pixel while pressed.
 */
#include "dialogs/text_color_button.h"

void CTextColorButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  CXPToolbarPushButton::DrawItem(dis);
  CDC dc(dis->hDC);
  CRect r(dis->rcItem);
  if (dis->itemState & ODS_SELECTED) r.OffsetRect(1, 1);
  r.DeflateRect(4, 4);
  dc.FillSolidRect(&r, RGB(0, 0, 0));
  r.DeflateRect(1, 1);
  dc.FillSolidRect(&r, m_color);
}
