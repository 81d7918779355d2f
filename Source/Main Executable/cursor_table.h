// The mouse cursors the page engine and the annotation library ask for by number (0 to 17),
// as one table: a system cursor, a cursor of the program's artwork, one of three chosen by the
// screen's colour depth, or none at all.
//
// Rules: a type above 17 names no cursor. A cursor chosen by depth takes its first id above 16
// bits per pixel, its third below 5, else its second.
#pragma once

#include "platform/win/types.h"

struct CCursorChoice {
  enum Kind { System, Resource, NoCursor } kind = System;
  WORD id = 0;  // a system cursor's IDC_ number or the artwork's id
};

// The cursor of a type at a screen depth; nothing for a type above 17.
bool CursorForType(int type, int bitsPerPixel, CCursorChoice* choice);
