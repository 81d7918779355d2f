/*
 * Paints a button that can stay drawn as pressed independently of the mouse. SetPushed changes the
 * flag and invalidates; DrawItem picks the look from the selection and the inherited tracking
 * flag, and DrawPushFace lets m_pushed override both the theme state and the classic look.
 */
#include "dialogs/xp_toolbar_push_button.h"

#include "core/zd/resource_pictures.h"
#include "core/zd/zd_backing_store.h"
#include "dialogs/button_drawing.h"
#include "platform/ui/resources.h"

void CXPToolbarPushButton::SetPushed(bool pushed) {
  if (m_pushed == pushed) return;
  m_pushed = pushed;
  Invalidate(TRUE);
}

void CXPToolbarPushButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC dc(dis->hDC);
  dc.SetLayout(dc.GetLayout() | LAYOUT_BITMAPORIENTATIONPRESERVED);
  if (!IsVisualStyleActive()) dc.FillRect(&dis->rcItem, GetSysColorBrush(COLOR_BTNFACE));
  if (dis->itemState & ODS_SELECTED) {
    DrawPushFace(dc, *dis, BUTTON_LOOK_SUNKEN);
    m_tracking = false;
  } else {
    DrawPushFace(dc, *dis, m_tracking ? BUTTON_LOOK_RAISED : BUTTON_LOOK_FLAT);
  }
}

namespace {

// One axis of the image's place: at the edge when it does not fit, 2 pixels in beside a text,
// else centred.
int PlaceOnAxis(int start, int extent, int size, bool hasText) {
  // On an axis of 40 from 0, a size of 16 gives 12 without text and 2 with it; a size of 50 gives
  // 0 rather than a negative start.
  if (extent < size) return start;
  return hasText ? start + 2 : start + (extent - size) / 2;
}

}  // namespace

void CXPToolbarPushButton::DrawPushFace(CDC& dc, const DRAWITEMSTRUCT& dis, int look) {
  const bool hasText = !GetWindowText().isEmpty();
  const int state = m_pushed ? TOOLBAR_STATE_PRESSED : GetThemeState(dis.itemState);
  CRect content(dis.rcItem);
  CToolbarTheme theme(m_hWnd);
  if (theme.Active()) {
    theme.DrawBackground(dc, TOOLBAR_PART_BUTTON, state, dis.rcItem);
    if (dis.itemState & ODS_SELECTED) content.OffsetRect(1, 0);
  } else {
    if (m_pushed) {
      CRect inner(dis.rcItem);
      inner.DeflateRect(1, 1);
      dc.FillRect(&inner, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
      look = BUTTON_LOOK_SUNKEN;
    }
    DrawButtonEdge(dc, dis.rcItem, look, &content);
  }

  if (m_normalImage) {
    if (ZDImage* image = GetImage(state)) {
      const SIZE units = ImageUnits(image);
      const int w = static_cast<int>(units.cx), h = static_cast<int>(units.cy);
      const int x = PlaceOnAxis(content.left, content.Width(), w, hasText);
      const int y = PlaceOnAxis(content.top, content.Height(), h, hasText);
      const CRect place(x, y, x + w, y + h);
      DrawImageOnHDC(dc, &place, image, GetSysColor(look == BUTTON_LOOK_SUNKEN ? COLOR_BTNHIGHLIGHT : COLOR_BTNFACE));
    }
    // The step is 20 whatever the image's width, even when GetImage gave none; with the 5 of
    // DrawButtonText the text starts 25 pixels in.
    content.left += 20;
  }
  // An icon set on the button itself is drawn in addition to m_normalImage, at its own size
  // because width and height are 0 without DI_DEFAULTSIZE.
  if (HICON icon = reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, IMAGE_ICON)))
    DrawIconEx(dc, content.left + 2, content.top + 2, icon, 0, 0, 0, nullptr, DI_NORMAL);
  if (hasText) DrawButtonText(dc, content);
}
