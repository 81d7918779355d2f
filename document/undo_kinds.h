// The undo action kinds and their display names: one table, shared by every record and by the
// shell's Undo and Redo commands.
//
// Rules: the codes are stable (records, the page engine and the shell pass them as plain ints);
// a code outside the table shows as an empty text. The names are the English texts; the shell
// translates them for display.
#pragma once

#include <string_view>

enum UndoActionKind : int {
  UNDO_NONE = 0,
  UNDO_COLOR = 1,
  UNDO_FILL_COLOR = 2,
  UNDO_LINE_THICKNESS = 3,
  UNDO_INSERT_LINK = 4,
  UNDO_INSERT_LINK_AREA = 5,
  UNDO_LOCKING_CHANGE = 6,
  UNDO_TEXT_CHANGE = 7,
  UNDO_TEXT_ITALIC = 8,
  UNDO_TEXT_BOLD = 9,
  UNDO_TEXT_UNDERLINE = 10,
  UNDO_TEXT_FONT_CHANGE = 11,
  UNDO_LINE_ENDS = 12,
  UNDO_FLIP = 13,
  UNDO_CLEAR_PAGE = 14,
  UNDO_TEXT = 15,
  UNDO_PASTE = 16,
  UNDO_ERASING = 17,
  UNDO_WRITING = 18,
  UNDO_SHAPE = 19,
  UNDO_LINE = 20,
  UNDO_CLONE = 21,
  UNDO_BACKGROUND_TRANSPARENCY = 22,
  UNDO_ORDER_CHANGE = 23,
  UNDO_DELETE = 24,
  UNDO_UNGROUP = 25,
  UNDO_GROUP = 26,
  UNDO_RECOGNIZE = 27,
  UNDO_RESIZE = 28,
  UNDO_ROTATE = 29,
  UNDO_MOVE = 30,
  UNDO_DRAG_COPY = 31,
  UNDO_DROP = 32,
  UNDO_REMOVE_FROM_CONTAINER = 33,
  UNDO_TRANSPARENCY = 34,
  UNDO_RENAME_PAGE = 35,
  UNDO_DRAG_AND_DROP = 36,
  UNDO_DASH_STYLE = 37,
  UNDO_BACKGROUND_COLOR = 38,
  UNDO_PROPERTY_CHANGES = 39,
  UNDO_INSERT = 40,
  UNDO_INSERT_LINK_TEXT = 41,
  UNDO_DELETE_ATTACHMENT = 42,
  UNDO_ADD_ATTACHMENT = 43,
  UNDO_ADD_PAGE = 44,
  UNDO_CLONE_PAGE = 45,
  UNDO_DELETE_PAGE = 46,
  UNDO_DRAG_COPY_PAGE = 47,
  UNDO_SCREEN_CAPTURE = 48,
  UNDO_SCREEN_SHADE = 49,
  UNDO_ADD_TEMPLATE = 50,
  UNDO_SOUND = 51,
  UNDO_VIDEO = 52,
  UNDO_SOUND_LAUNCH = 53,
  UNDO_MOVE_SCREEN_SHADE = 54,
  UNDO_SHOW_SCREEN_SHADE = 55,
  UNDO_HIDE_SCREEN_SHADE = 56,
  UNDO_INFINITE_CLONER_CHANGE = 57,
  UNDO_CUT = 58,
};

inline constexpr int kUndoKindCount = 59;

// The display name of a kind; empty for 0 and for any code outside the table.
std::string_view GetUndoKindName(int kind);
