// CTextColorButton: the rich-text toolbar's push button that shows the text colour as a swatch
// with a one-pixel black border.
//
// Rules: SetColor only stores the colour; the owner repaints the button. UI thread only.
#pragma once

#include "dialogs/xp_toolbar_push_button.h"

class CTextColorButton : public CXPToolbarPushButton {
 public:
  void SetColor(COLORREF color) { m_color = color; }
  COLORREF GetColor() const { return m_color; }

  void DrawItem(LPDRAWITEMSTRUCT dis) override;

 private:
  COLORREF m_color = 0;
};
