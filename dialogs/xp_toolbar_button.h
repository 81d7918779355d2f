// CXPToolbarButton: a CXPButton drawn as a toolbar button of the visual style (background only),
// or flat with a thin edge when pressed or hot.
//
// Rules: owner drawn (BS_OWNERDRAW); the derived buttons replace DrawItem. UI thread only.
#pragma once

#include "dialogs/xp_button.h"

class CXPToolbarButton : public CXPButton {
 public:
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
};
