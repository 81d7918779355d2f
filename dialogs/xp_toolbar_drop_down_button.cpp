/*
 * Paints a split button as two separately drawn parts and records which one a press hit.
 * OnLButtonDown compares the point with the strip width and stores the answer before the base
 * class handles the press, so DrawItem can use it while the button is down. DrawItem picks a look
 * for each part; DrawButtonPart and DrawDropDownPart use it for classic edges, while theme states
 * come from the pushed flags and the item state.
 */
#include "dialogs/xp_toolbar_drop_down_button.h"

#include "core/stats/stat_collector.h"
#include "core/zd/resource_pictures.h"
#include "core/zd/zd_backing_store.h"
#include "dialogs/button_drawing.h"

void CXPToolbarDropDownButton::SetDropDownPushed(BOOL pushed) {
  m_dropDownPushed = pushed;
  Invalidate(TRUE);
}

void CXPToolbarDropDownButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC dc(dis->hDC);
  dc.SetLayout(dc.GetLayout() | LAYOUT_BITMAPORIENTATIONPRESERVED);
  if (!IsVisualStyleActive()) dc.FillRect(&dis->rcItem, GetSysColorBrush(COLOR_BTNFACE));
  if (dis->itemState & ODS_SELECTED) {
    // A press on the strip leaves the main part raised; a press on the main part sinks both.
    DrawButtonPart(dc, m_pressedInDropDown ? BUTTON_LOOK_RAISED : BUTTON_LOOK_SUNKEN, *dis);
    DrawDropDownPart(dc, BUTTON_LOOK_SUNKEN, *dis);
    m_tracking = false;
  } else {
    const int look = m_tracking ? BUTTON_LOOK_RAISED : BUTTON_LOOK_FLAT;
    DrawButtonPart(dc, look, *dis);
    DrawDropDownPart(dc, look, *dis);
  }
}

void CXPToolbarDropDownButton::DrawButtonPart(CDC& dc, int look, const DRAWITEMSTRUCT& dis) {
  CRect part(dis.rcItem);
  part.right -= m_dropDownWidth;
  // m_pushed wins over an open drop-down, which shows the main part hot rather than pressed.
  const int state = m_pushed           ? TOOLBAR_STATE_PRESSED
                    : m_dropDownPushed ? TOOLBAR_STATE_HOT
                                       : GetThemeState(dis.itemState);
  CRect content(part);
  CToolbarTheme theme(m_hWnd);
  if (theme.Active()) {
    theme.DrawBackground(dc, TOOLBAR_PART_SPLITBUTTON, state, part);
    if (dis.itemState & ODS_SELECTED) content.OffsetRect(1, 0);
  } else {
    if (m_pushed) {
      CRect inner(part);
      inner.DeflateRect(1, 1);
      dc.FillRect(&inner, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
      // The changed look also selects the highlight colour passed to DrawImageOnHDC below,
      // matching the fill.
      look = BUTTON_LOOK_SUNKEN;
    }
    DrawButtonEdge(dc, part, look, &content);
  }
  if (m_normalImage) {
    if (ZDImage* image = GetImage(state)) {
      const SIZE units = ImageUnits(image);
      const int w = static_cast<int>(units.cx), h = static_cast<int>(units.cy);
      const int x = content.left + (content.Width() - w) / 2, y = content.top + (content.Height() - h) / 2;
      const CRect place(x, y, x + w, y + h);
      DrawImageOnHDC(dc, &place, image, GetSysColor(look == BUTTON_LOOK_SUNKEN ? COLOR_BTNHIGHLIGHT : COLOR_BTNFACE));
    }
  } else {
    DrawButtonText(dc, content);
  }
}

void CXPToolbarDropDownButton::DrawDropDownPart(CDC& dc, int look, const DRAWITEMSTRUCT& dis) {
  if (m_dropDownWidth == 0) return;
  const CRect strip(dis.rcItem.right - m_dropDownWidth, dis.rcItem.top, dis.rcItem.right, dis.rcItem.bottom);
  CToolbarTheme theme(m_hWnd);
  if (theme.Active()) {
    theme.DrawBackground(dc, TOOLBAR_PART_SPLITBUTTONDROPDOWN,
                         m_dropDownPushed ? TOOLBAR_STATE_PRESSED : GetThemeState(dis.itemState), strip);
    return;
  }
  DrawButtonEdge(dc, strip, m_dropDownPushed ? BUTTON_LOOK_SUNKEN : look);
  const int cx = strip.right - m_dropDownWidth / 2, cy = (strip.top + strip.bottom) / 2;
  // For a strip with right 100, width 12, top 0 and bottom 22, the centre is (94, 11) and the
  // points are (91, 9), (97, 9) and (94, 12): an arrow pointing down.
  const POINT arrow[] = {{cx - 3, cy - 2}, {cx + 3, cy - 2}, {cx, cy + 1}};
  HGDIOBJ previous = dc.SelectStockObject(BLACK_BRUSH);
  dc.Polygon(arrow, 3);
  dc.SelectObject(previous);
}

void CXPToolbarDropDownButton::OnLButtonDown(UINT flags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  if (m_dropDownWidth > 0 && point.x > client.Width() - m_dropDownWidth) {
    GetStatCollector()->Log(3, "si", "Drop Down Menu Selected", GetDlgCtrlID());
    // The flag outlasts the release and is set again at the next press, so the owner can still
    // read it when handling the command.
    m_pressedInDropDown = TRUE;
  } else {
    m_pressedInDropDown = FALSE;
  }
  CXPToolbarPushButton::OnLButtonDown(flags, point);
}
