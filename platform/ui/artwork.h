// The program's own artwork: every picture, icon, cursor and bitmap the viewer loads by number,
// drawn here in code at the sizes its windows use, and registered as resources of the program.
//
// Rules: one table (artwork.cpp) names each id, its kind, its size and what it shows; nothing is
// taken from elsewhere. PNG pictures are "PNG" resources, icons RT_GROUP_ICON resources with one
// entry per size, cursors RT_GROUP_CURSOR resources with their hot spots, bitmaps RT_BITMAP
// resources holding a packed 32-bit DIB. The toolbars' pictures come in threes (normal, disabled,
// hot): the disabled one is the normal one in grey, the hot one has a highlight behind it.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <vector>

#include "platform/win/types.h"

namespace platform::ui {

enum class CArtworkKind { Png, Icon, Cursor, Bitmap };
enum class CArtworkLook { Normal, Disabled, Hot };

// What a picture shows.
enum class CGlyph {
  PreviousPage,
  NextPage,
  BlankPage,
  Open,
  Undo,
  Redo,
  Delete,
  ScreenShade,
  FullScreen,
  ExitFullScreen,
  Select,
  Pen,
  Highlighter,
  CreativePen,
  Eraser,
  Line,
  Shape,
  Text,
  MoveToBottom,
  MoveToTop,
  MoreOptions,
  Globe,
  PageLink,
  PaperClip,
  Speaker,
  CloseBox,
  Pin,
  AttachmentsNone,
  AttachmentsFew,
  AttachmentsMany,
  PageSorter,
  Gallery,
  DockLeft,
  DockRight,
  Bold,
  Italic,
  Underline,
  AlignLeft,
  AlignCenter,
  AlignRight,
  Bullets,
  Subscript,
  Superscript,
  Symbols,
  SymbolGroup,
  Lock,
  Cloner,
  Notes,
  Program,
  FlashPlaceholder,
  MissingPlugin,
  TrueType,
  Splash,
  Customize,
  CursorHand,
  CursorSizeNS,
  CursorSizeWE,
  CursorMove,
  CursorSelect,
  CursorPen,
  CursorHighlighter,
  CursorEraser,
  CursorText,
  CursorCross,
  CursorRotate,
  CursorClone,
  CursorPicker,
  PrintLayout,  // a sheet with its pages; variant: pages per sheet, plus 100 for landscape
};

struct CArtworkEntry {
  WORD id = 0;
  CArtworkKind kind = CArtworkKind::Png;
  CGlyph glyph = CGlyph::Program;
  CArtworkLook look = CArtworkLook::Normal;
  QSize size;             // a picture's, bitmap's or cursor's size; an icon's largest entry
  std::vector<int> icon;  // an icon's square entries, smallest first
  QPoint hotSpot;         // a cursor's
  int variant = 0;        // which of a family (a symbol group, a pen colour)
};

// Every entry, by id.
const std::vector<CArtworkEntry>& ArtworkTable();
const CArtworkEntry* FindArtwork(WORD id, CArtworkKind kind);
// The entry drawn at a size (an icon entry's, or the entry's own).
QImage DrawArtwork(const CArtworkEntry& entry, QSize size);
// Registers the whole table as resources of the module (the program's: GetModuleHandleW(nullptr)).
void RegisterArtwork(HMODULE module);

}  // namespace platform::ui
