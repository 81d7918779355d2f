// The placeholder view.
#include "Source/Main Executable/placeholder_view.h"

#include "platform/win/gdi.h"

// Makes a window that needs no document and paints its whole client area white.
BOOL CPlaceholderView::CreateView(CWnd* parent, const RECT& rect, DWORD style, DWORD exStyle) {
  return CreateEx(exStyle, nullptr, u"Whiteboard", style, rect, parent, 0);
}

// The paint DC also validates the update region, without which Windows would keep sending
// WM_PAINT.
void CPlaceholderView::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(255, 255, 255));
}
