#include "dialogs/xp_button.h"

#include <algorithm>

#include "core/stats/stat_collector.h"
#include "core/win/system_facts.h"
#include "platform/ui/resources.h"

void CXPButton::SetIcon(HICON icon, UINT drawFlags) {
  m_iconDrawFlags = drawFlags;
  if (!IsWindowsXPOrLater() || (GetStyle() & 0x0B) != 0) {
    SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    return;
  }
  m_icon = icon;
  SetWindowText(QString());
  m_paintsIcon = true;
  Invalidate();
}

int CXPButton::GetThemeState(UINT itemState) const {
  if (itemState & ODS_DISABLED) return 4;
  if (m_hot) return (itemState & ODS_SELECTED) ? 3 : 2;
  return 1;
}

LRESULT CXPButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CButton::WindowProc(message, wParam, lParam);
  if (message == WM_PAINT && m_paintsIcon && m_icon) PaintIcon();
  return result;
}

void CXPButton::PaintIcon() {
  const QImage* image = platform::IconImage(m_icon);
  if (!image) return;
  CRect client;
  GetClientRect(&client);
  const int x = std::max(0, (client.Width() - image->width()) / 2);
  const int y = std::max(0, (client.Height() - image->height()) / 2);
  HDC dc = ::GetDC(m_hWnd);
  if (!dc) return;
  DrawIconEx(dc, x, y, m_icon, 0, 0, 0, nullptr, m_iconDrawFlags & ~DI_DEFAULTSIZE);
  ::ReleaseDC(m_hWnd, dc);
}

void CXPButton::OnLButtonDown(UINT, CPoint) {
  SendMessage(BM_SETSTATE, TRUE);
  SetCapture();
}

void CXPButton::OnLButtonDblClk(UINT, CPoint) {
  SendMessage(BM_SETSTATE, TRUE);
  SetCapture();
}

void CXPButton::OnLButtonUp(UINT, CPoint point) {
  if (::GetCapture() == m_hWnd) ReleaseCapture();
  CRect client;
  GetClientRect(&client);
  const HWND parent = ::GetParent(m_hWnd);
  if (client.PtInRect(point) && parent) {
    const int id = GetDlgCtrlID();
    GetStatCollector()->Log(3, "i", id);
    ::PostMessageW(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
  }
  SendMessage(BM_SETSTATE, FALSE);
}

BOOL CXPButton::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = m_hWnd;
  TrackMouseEvent(&track);
  if (!m_hot) {
    m_hot = TRUE;
    Invalidate(TRUE);
  }
  return CButton::OnSetCursor(window, hitTest, message);
}

void CXPButton::OnMouseLeave() {
  m_hot = FALSE;
  Invalidate(TRUE);
  CButton::OnMouseLeave();
}
