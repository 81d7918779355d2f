// The cursor table.
#include "Source/Main Executable/cursor_table.h"

#include <iterator>

namespace {

// These are system cursor numbers and belong in rows of kind System; rows of kind Resource carry
// ids of the program's artwork.
constexpr WORD kArrow = 32512;
constexpr WORD kNo = 32648;
constexpr WORD kSizeNwse = 32642;

// The order of the ids is fixed by CursorForType: index 0 is for more than 16 bits per pixel, 1
// for 5 to 16, 2 for fewer than 5.
struct CCursorRow {
  CCursorChoice::Kind kind;
  WORD ids[3];  // one id, or the three of a depth-chosen cursor
};

constexpr CCursorRow kNormal{CCursorChoice::Resource, {155, 1206, 168}};
constexpr CCursorRow kType10{CCursorChoice::Resource, {152, 1205, 170}};
constexpr CCursorRow kType8{CCursorChoice::Resource, {151, 1207, 169}};

// Repeats one id in all three places, so the lookup needs no special case for cursors that ignore
// the depth.
constexpr CCursorRow Fixed(CCursorChoice::Kind kind, WORD id) { return {kind, {id, id, id}}; }

// The position in the table is the cursor type, so rows must not be reordered. A missing row would
// still compile and be filled with zeros, which reads as a System cursor with id 0.
constexpr CCursorRow kCursors[18] = {
    Fixed(CCursorChoice::System, kArrow),     // 0
    Fixed(CCursorChoice::Resource, 775),      // 1
    Fixed(CCursorChoice::Resource, 154),      // 2
    Fixed(CCursorChoice::System, kNo),        // 3
    Fixed(CCursorChoice::Resource, 154),      // 4
    Fixed(CCursorChoice::Resource, 774),      // 5
    Fixed(CCursorChoice::Resource, 776),      // 6
    Fixed(CCursorChoice::Resource, 159),      // 7
    kType8,                                   // 8
    kNormal,                                  // 9
    kType10,                                  // 10
    kNormal,                                  // 11
    Fixed(CCursorChoice::Resource, 156),      // 12
    Fixed(CCursorChoice::Resource, 160),      // 13
    Fixed(CCursorChoice::Resource, 153),      // 14
    Fixed(CCursorChoice::System, kSizeNwse),  // 15
    Fixed(CCursorChoice::Resource, 158),      // 16
    Fixed(CCursorChoice::NoCursor, 0),        // 17
};

}  // namespace

// The choice must not be null, and it is left untouched when the answer is false. Type 17 answers
// true, because having no cursor is a valid choice.
bool CursorForType(int type, int bitsPerPixel, CCursorChoice* choice) {
  if (type < 0 || type >= static_cast<int>(std::size(kCursors))) return false;
  const CCursorRow& row = kCursors[type];
  // For type 9, 32 bits give id 155, 16 bits give 1206 and 4 bits give 168.
  const int index = bitsPerPixel > 16 ? 0 : bitsPerPixel < 5 ? 2 : 1;
  *choice = {row.kind, row.ids[index]};
  return true;
}
