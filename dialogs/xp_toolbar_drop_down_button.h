// CXPToolbarDropDownButton: a split toolbar button whose right-hand strip (the drop-down width)
// opens its owner's menu. A click on either part posts the same command; the owner reads
// PressedInDropDownPart to tell them apart and sets drop-down pushed while its menu is open.
//
// Rules: a drop-down width of 0 makes a plain push button that never sets pressed in drop-down
// part. UI thread only.
#pragma once

#include "dialogs/xp_toolbar_push_button.h"

class CXPToolbarDropDownButton : public CXPToolbarPushButton {
 public:
  explicit CXPToolbarDropDownButton(int dropDownWidth) : m_dropDownWidth(dropDownWidth) {}

  // Always repaints.
  void SetDropDownPushed(BOOL pushed);
  BOOL IsDropDownPushed() const { return m_dropDownPushed; }
  BOOL PressedInDropDownPart() const { return m_pressedInDropDown; }
  int GetDropDownWidth() const { return m_dropDownWidth; }

  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  virtual void DrawButtonPart(CDC& dc, int look, const DRAWITEMSTRUCT& dis);
  virtual void DrawDropDownPart(CDC& dc, int look, const DRAWITEMSTRUCT& dis);

 protected:
  void OnLButtonDown(UINT flags, CPoint point) override;

  int m_dropDownWidth;
  BOOL m_dropDownPushed = FALSE;
  BOOL m_pressedInDropDown = FALSE;
};
