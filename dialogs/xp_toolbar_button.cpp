/*
 * Paints in a single pass from the item state alone: it draws no image or text and remembers
 * nothing between paints.
 */
#include "dialogs/xp_toolbar_button.h"

#include "dialogs/button_drawing.h"

void CXPToolbarButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC dc(dis->hDC);
  dc.SetLayout(dc.GetLayout() | LAYOUT_BITMAPORIENTATIONPRESERVED);
  const CRect rect(dis->rcItem);
  CToolbarTheme theme(m_hWnd);
  if (theme.Active()) {
    int state = GetThemeState(dis->itemState);
    // A selected item that GetThemeState reports as hot stays hot; any other state becomes
    // pressed.
    if ((dis->itemState & ODS_SELECTED) && state != TOOLBAR_STATE_HOT) state = TOOLBAR_STATE_PRESSED;
    theme.DrawBackground(dc, TOOLBAR_PART_BUTTON, state, rect);
  } else {
    dc.FillRect(&rect, GetSysColorBrush(COLOR_BTNFACE));
    if (dis->itemState & ODS_SELECTED)
      DrawButtonEdge(dc, rect, BUTTON_LOOK_SUNKEN);
    else if (dis->itemState & ODS_HOTLIGHT)
      DrawButtonEdge(dc, rect, BUTTON_LOOK_RAISED);
  }
}
