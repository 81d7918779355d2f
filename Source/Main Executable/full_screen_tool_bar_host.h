// IFullScreenToolBarHost: what the floating toolbar of full screen asks of the main window. Kept
// apart from the toolbar so that the window that answers it need not see the toolbar's buttons.
//
// Rules: the host outlives the toolbar it answers. UI thread only.
#pragma once

#include "platform/win/types.h"

struct NMHDR;

struct IFullScreenToolBarHost {
  virtual ~IFullScreenToolBarHost() = default;
  // The whiteboard's state of an internal command: 0 enabled, 1 checked, 2 radio, 3 disabled.
  virtual int GetCommandState(int code) = 0;
  // Shows the full-screen menu with its corner at the screen point.
  virtual void ShowFullScreenMenu(POINT screenPoint) = 0;
  // Answers a tooltip's text request (TTN_NEEDTEXTW) for one of the buttons; FALSE when it has none.
  virtual BOOL OnToolTipText(NMHDR* header, LRESULT* result) = 0;
};
