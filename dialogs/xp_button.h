// CXPButton: the root of the viewer's toolbar-button family, a push button that tracks whether
// the pointer is over it (hot), reports a click as WM_COMMAND posted to its parent only when the
// release lies inside it, and can paint an icon itself over the system's drawing.
//
// Rules:
// - A press captures the mouse until the release; a release outside sends nothing.
// - Hot follows WM_SETCURSOR and the leave notification; it drives the visual style's hot state.
// - The icon is not owned. UI thread only.
#pragma once

#include "platform/ui/controls/button.h"

class CXPButton : public CButton {
 public:
  CXPButton() = default;

  // Stores the draw flags; an owner-drawn button (or a system before XP) gets the icon as its
  // image, any other paints it itself, centred, after the system's painting.
  void SetIcon(HICON icon, UINT drawFlags);
  // The visual style's state of an owner-draw item state: 4 disabled, 2 hot (3 pressed), else 1.
  int GetThemeState(UINT itemState) const;
  BOOL IsHot() const { return m_hot; }

  // Public so that owners and tests can have an item drawn into any device context.
  void DrawItem(LPDRAWITEMSTRUCT dis) override { CButton::DrawItem(dis); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
  void OnMouseLeave() override;

  BOOL m_hot = FALSE;
  HICON m_icon = nullptr;
  UINT m_iconDrawFlags = 15;  // DI_NORMAL | DI_COMPAT | DI_DEFAULTSIZE
  bool m_paintsIcon = false;  // the icon is painted after every WM_PAINT

 private:
  void PaintIcon();
};
