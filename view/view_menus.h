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

// The object menu's handwriting entries: the recognition of the selection, and the alternatives
// for one ink object (the page's choices 23 and 12 to 15).
constexpr UINT kRecognizeCommand = 30017;
constexpr UINT kRecognitionAlternativeFirst = 20030;
constexpr size_t kRecognitionAlternatives = 4;

struct CViewMenuItem {
  UINT id = 0;  // 0 with no submenu: a separator
  const char* text = "";
  QString literal;  // shown as it is in place of the text (a recognised word)
  bool translated = false;
  const char* shortcut = "";
  bool enabled = true;
  bool checked = false;
  bool radio = false;
  std::vector<CViewMenuItem> submenu;
  bool IsSeparator() const { return id == 0 && submenu.empty() && *text == 0 && literal.isEmpty(); }
};

using CommandStateQuery = std::function<int(int code)>;  // 0 enabled, 1 check, 2 radio, 3 disabled

std::vector<CViewMenuItem> LockingMenuItems(const CommandStateQuery& state);
std::vector<CViewMenuItem> ObjectMenuItems(const AnnotationMenuState& state, const CommandStateQuery& commands);
std::vector<CViewMenuItem> PageMenuItems(const CommandStateQuery& commands, bool showAllLinksEnabled);
std::vector<CViewMenuItem> ClonerMenuItems();

// The page's action code for an object-menu choice (22 delete, 10 and 11 flips, 30 to 36 the
// Flash entries, 23 and 12 to 15 handwriting recognition); 0 for the entries the view carries
// out itself.
int ObjectMenuAction(UINT id);
// The application command an entry the view carries out runs; 0 for none.
UINT ObjectMenuCommand(UINT id);

// Shows the items at the screen point for the owner and answers the chosen id (0 for none).
UINT TrackViewMenu(const std::vector<CViewMenuItem>& items, HWND owner, POINT screen, bool rightToLeft);
