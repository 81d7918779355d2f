// CXPToolbarPushButton: a toolbar button that its owner can keep drawn pressed (pushed, a toggle)
// and that carries a tag for its owner (the main toolbar keeps the tool kind a button stands for).
//
// Rules: SetPushed repaints only on a change. UI thread only.
#pragma once

#include "dialogs/xp_toolbar_button_od.h"

class CXPToolbarPushButton : public CXPToolbarButtonOD {
 public:
  CXPToolbarPushButton() = default;

  void SetPushed(bool pushed);
  bool IsPushed() const { return m_pushed; }
  void SetTag(int tag) { m_tag = tag; }
  int GetTag() const { return m_tag; }

  void DrawItem(LPDRAWITEMSTRUCT dis) override;

 protected:
  void DrawPushFace(CDC& dc, const DRAWITEMSTRUCT& dis, int look);

  bool m_pushed = false;
  int m_tag = 0;
};
