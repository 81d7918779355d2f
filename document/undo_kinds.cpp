// The display names of the undo action kinds, indexed by kind.
#include "document/undo_kinds.h"

#include <array>

namespace {

// Maps an undo kind to its English text by position: the row number is the code in UndoActionKind,
// so 44 gives "Add Page". A new kind needs its enum value, a higher kUndoKindCount and a row at
// the same position. A missing last row would compile and show as an empty text, while a row too
// many does not compile. Some texts repeat (4, 5 and 41 are all "Insert Link"), so a text does not
// lead back to one kind.
constexpr std::array<std::string_view, kUndoKindCount> kUndoKindNames = {
    "",                         // 0
    "Color",                    // 1
    "Fill Color",               // 2
    "Line Thickness",           // 3
    "Insert Link",              // 4
    "Insert Link",              // 5
    "Locking Change",           // 6
    "Text Change",              // 7
    "Text Italic",              // 8
    "Text Bold",                // 9
    "Text Underline",           // 10
    "Text Font Change",         // 11
    "Line Ends",                // 12
    "Flip",                     // 13
    "Clear Page",               // 14
    "Text",                     // 15
    "Paste",                    // 16
    "Erasing",                  // 17
    "Writing",                  // 18
    "Shape",                    // 19
    "Line",                     // 20
    "Clone",                    // 21
    "Background Transparency",  // 22
    "Order Change",             // 23
    "Delete",                   // 24
    "Ungroup",                  // 25
    "Group",                    // 26
    "Recognize",                // 27
    "Resize",                   // 28
    "Rotate",                   // 29
    "Move",                     // 30
    "Drag Copy",                // 31
    "Drop",                     // 32
    "Remove from Container",    // 33
    "Transparency",             // 34
    "Rename Page",              // 35
    "Drag and Drop",            // 36
    "Dash Style",               // 37
    "Background Color",         // 38
    "Property Changes",         // 39
    "Insert",                   // 40
    "Insert Link",              // 41
    "Delete Attachment",        // 42
    "Add Attachment",           // 43
    "Add Page",                 // 44
    "Clone Page",               // 45
    "Delete Page",              // 46
    "Drag Copy Page",           // 47
    "Screen Capture",           // 48
    "Screen Shade",             // 49
    "Add Template",             // 50
    "Sound",                    // 51
    "Video",                    // 52
    "Sound",                    // 53
    "Move Screen Shade",        // 54
    "Show Screen Shade",        // 55
    "Hide Screen Shade",        // 56
    "Infinite Cloner Change",   // 57
    "Cut",                      // 58
};

}  // namespace

std::string_view GetUndoKindName(int kind) {
  // Kinds arrive as plain ints, so both ends are checked: 58 still gives "Cut", while 59 and -1
  // give an empty view.
  if (kind < 0 || kind >= kUndoKindCount) return {};
  // The cast comes after the check because a negative int would turn into a huge index. The view
  // points at a string literal, so it stays valid for the whole run.
  return kUndoKindNames[static_cast<size_t>(kind)];
}
