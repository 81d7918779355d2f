// The context menu of the in-place text editor: Cut, Copy, Paste and Delete with their keys.
//
// Rules: each item's text is the translated word, a tab and the translated key name. Cut, Copy
// and Delete are grayed and disabled without a selection; Paste is always enabled. The caller
// destroys the menu. UI thread only.
#pragma once

#include "platform/ui/menu.h"

constexpr UINT kEditMenuCut = 30497;
constexpr UINT kEditMenuCopy = 238;
constexpr UINT kEditMenuPaste = 30496;
constexpr UINT kEditMenuDelete = 30030;

HMENU BuildEditContextMenu(bool hasSelection);
