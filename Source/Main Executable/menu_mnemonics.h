// Mnemonics chosen again for a menu level that gained items after the menu bar was translated
// (the Draw menu's tool items, rebuilt each time the menu opens).
//
// Rules: the level's own marks are taken out and the level is given its mnemonics afresh, so an
// added item takes no letter another item holds; its submenus keep theirs. UI thread only.
#pragma once

#include "platform/ui/menu.h"

void ChooseMenuMnemonicsAgain(HMENU menu);
