// The view's context menus as data: the object menu laid out from the selection's state, the
// page menu, the locking menu and the cloner menu, and the tracking of such a menu.
//
// Rules: the contents are plain tables built by functions without a window, so every layout rule
// is tested on the items; texts marked for translation go through the translator when the menu
// is made, the others stand as they are. A choice answers the entry's id, 0 for none; what the
// id does is the caller's (ObjectMenuAction). UI thread only.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "platform/win/types.h"
#include "view/interfaces/annotation_menu_state.h"

struct CViewMenuItem {
  UINT id = 0;  // 0 with no submenu: a separator
  const char* text = "";
  bool translated = false;
  const char* shortcut = "";
  bool enabled = true;
  bool checked = false;
  bool radio = false;
  std::vector<CViewMenuItem> submenu;
  bool IsSeparator() const { return id == 0 && submenu.empty() && *text == 0; }
};

using CommandStateQuery = std::function<int(int code)>;  // 0 enabled, 1 check, 2 radio, 3 disabled

std::vector<CViewMenuItem> LockingMenuItems(const CommandStateQuery& state);
std::vector<CViewMenuItem> ObjectMenuItems(const AnnotationMenuState& state, const CommandStateQuery& commands);
std::vector<CViewMenuItem> PageMenuItems(const CommandStateQuery& commands, bool showAllLinksEnabled);
std::vector<CViewMenuItem> ClonerMenuItems();

// The page's action code for an object-menu choice (22 delete, 10 and 11 flips, 30 to 36 the
// Flash entries); 0 for the entries the view carries out itself.
int ObjectMenuAction(UINT id);
// The application command an entry the view carries out runs; 0 for none.
UINT ObjectMenuCommand(UINT id);

// Shows the items at the screen point for the owner and answers the chosen id (0 for none).
UINT TrackViewMenu(const std::vector<CViewMenuItem>& items, HWND owner, POINT screen, bool rightToLeft);
