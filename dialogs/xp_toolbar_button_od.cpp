/*
 * Paints an image toolbar button and tracks whether the pointer is over it. OnMouseMove sets
 * m_tracking, takes the mouse capture and invalidates; the repaint reaches DrawItem, which turns
 * the flag into a raised or flat look and hands it to DrawFace. DrawItem also clears the flag when
 * the button is pressed or disabled, so painting changes state that mouse moves read.
 */
#include "dialogs/xp_toolbar_button_od.h"

#include "core/zd/resource_pictures.h"
#include "core/zd/zd_backing_store.h"
#include "dialogs/button_drawing.h"

CXPToolbarButtonOD::~CXPToolbarButtonOD() = default;

void CXPToolbarButtonOD::SetImages(ZDImage* normal, ZDImage* disabled, ZDImage* hot) {
  // reset deletes the image held before, so the three pointers must be distinct and not already
  // owned by this button.
  m_normalImage.reset(normal);
  m_disabledImage.reset(disabled);
  m_hotImage.reset(hot);
}

void CXPToolbarButtonOD::SetIcons(HICON normal, HICON disabled, HICON hot) {
  auto image = [](HICON icon) -> ZDImage* { return icon ? new ZDBitmap(icon) : nullptr; };
  SetImages(image(normal), image(disabled), image(hot));
}

ZDImage* CXPToolbarButtonOD::GetImage(int themeState) {
  if ((themeState == 2 || themeState == 3) && m_hotImage) return m_hotImage.get();
  if (themeState == 4 && m_disabledImage) return m_disabledImage.get();
  return m_normalImage.get();
}

void CXPToolbarButtonOD::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC dc(dis->hDC);
  dc.SetLayout(dc.GetLayout() | LAYOUT_BITMAPORIENTATIONPRESERVED);
  if (dis->itemState & ODS_DISABLED) m_tracking = false;
  if (!IsVisualStyleActive()) dc.FillRect(&dis->rcItem, GetSysColorBrush(COLOR_BTNFACE));
  if (dis->itemState & ODS_SELECTED) {
    DrawFace(dc, *dis, BUTTON_LOOK_SUNKEN);
    // After a press the button paints flat until a move with the left button up finds the pointer
    // inside and starts tracking again.
    m_tracking = false;
  } else {
    DrawFace(dc, *dis, m_tracking ? BUTTON_LOOK_RAISED : BUTTON_LOOK_FLAT);
  }
}

void CXPToolbarButtonOD::DrawFace(CDC& dc, const DRAWITEMSTRUCT& dis, int look) {
  const int state = GetThemeState(dis.itemState);
  CRect content(dis.rcItem);
  CToolbarTheme theme(m_hWnd);
  if (theme.Active())
    theme.DrawBackground(dc, TOOLBAR_PART_BUTTON, state, dis.rcItem);
  else
    DrawButtonEdge(dc, dis.rcItem, look, &content);
  if (theme.Active() && (dis.itemState & ODS_SELECTED)) content.OffsetRect(1, 0);

  const bool hasText = !GetWindowText().isEmpty();
  if (m_normalImage) {
    if (ZDImage* image = GetImage(state)) {
      const SIZE units = ImageUnits(image);
      const int w = static_cast<int>(units.cx), h = static_cast<int>(units.cy);
      const int x = hasText && m_showText ? content.left + 5 : content.left + (content.Width() - w) / 2;
      const int y = content.top + (content.Height() - h) / 2;
      const CRect place(x, y, x + w, y + h);
      DrawImageOnHDC(dc, &place, image, GetSysColor(COLOR_BTNFACE));
      if (hasText) {
        if (!m_showText) return;
        // With content.left at 0, an image 16 pixels wide covers 5 to 21; left becomes 19 and
        // DrawButtonText adds 5, so the text starts at 24.
        content.left += w + 3;
      }
    }
  }
  if (!m_showText) return;
  DrawButtonText(dc, content);
}

void CXPToolbarButtonOD::DrawButtonText(CDC& dc, CRect content) {
  dc.SetBkMode(TRANSPARENT);
  HGDIOBJ previous = dc.SelectObject(WindowFontOrDefault(m_hWnd));
  content.left += 5;
  dc.DrawText(GetWindowText(), &content, DT_VCENTER | DT_SINGLELINE);
  dc.SelectObject(previous);
}

void CXPToolbarButtonOD::OnMouseMove(UINT flags, CPoint point) {
  if (!(flags & MK_LBUTTON)) {
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point)) {
      m_tracking = false;
      Invalidate(FALSE);
      if (::GetCapture() == m_hWnd) ReleaseCapture();
    } else if (!m_tracking) {
      m_tracking = true;
      // The capture keeps moves coming after the pointer leaves the client area, which is how the
      // branch above notices the exit.
      SetCapture();
      Invalidate(FALSE);
    }
  }
  CXPToolbarButton::OnMouseMove(flags, point);
}
