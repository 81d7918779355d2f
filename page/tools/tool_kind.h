// ToolKind: the kinds of drawing tool, as the tool manager answers them for a contact and as the
// toolbar, the menus, the board's pen tray and the page layers compare them.
//
// Rules: the values never change (the usage log records them); 0 means a contact without a
// tool. Tables indexed by kind have kToolKindLimit entries.
#pragma once

#include "platform/win/types.h"

enum ToolKind : LONG {
  TOOLKIND_NONE = 0,
  TOOLKIND_SELECTION = 1,
  TOOLKIND_PEN = 2,
  TOOLKIND_HIGHLIGHTER = 3,
  TOOLKIND_FANCY_PEN = 4,
  TOOLKIND_TEXT = 5,
  TOOLKIND_CONNECTOR = 6,
  TOOLKIND_SHAPE = 7,
  TOOLKIND_ERASER = 8,
};
inline constexpr LONG kToolKindLimit = 9;
static_assert(TOOLKIND_ERASER + 1 == kToolKindLimit, "the eraser is the last kind");
