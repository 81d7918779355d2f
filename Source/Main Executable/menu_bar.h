// The menu bar, its accelerators and the undo action names, as data tables built in code: the
// English texts are also the translation keys, so the whole tree is translated after it is built.
//
// Rules: a row is an item (id, text, key), a separator, the start or end of a submenu, or a key
// alone (an accelerator without an item: Home, End, Esc). A key row's text ("C+S+PgUp") is both
// the accelerator and, spelled out ("Ctrl+Shift+PgUp"), the text after the item's tab. The Send
// To submenu and its separator appear only when mail is available; item cmd::kVideoFile names
// the video kind the installation can insert. The Draw menu's accelerators come before its items, and its
// tool items are recorded by position so they can be rebuilt when the menu opens. The six tool
// submenus are named and keyed here alone; whoever builds them (the frame, from its tool menus)
// hands their popups in, and the full-screen menu shows the same popups. UI thread only.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "Source/Main Executable/interfaces/command_ids.h"
#include "core/ui/menu_text.h"
#include "platform/ui/menu.h"

// The popup of a tool kind's submenu (pen, creative pen, eraser, line, shape, text), asked for in
// the menu's order. Without
// one, or when it answers none, the submenu is a new empty popup the menu owns.
using CToolSubmenuSource = std::function<HMENU(int kind)>;

// What the menus depend on.
struct CMenuBarOptions {
  bool mailAvailable = false;
  bool videoConverterInstalled = false;
  // Appends the Draw menu's tool items at the recorded position; AppendToolSubmenus with empty
  // popups when not given.
  std::function<void(HMENU draw)> appendToolItems;
};

// The built bar: its handle (owned by whoever installs it), the seven menus, the accelerators in
// the order they were registered and the Draw menu's first tool position.
struct CMenuBar {
  static constexpr size_t kDrawMenu = 5;  // the Draw menu's place in menus
  HMENU bar = nullptr;
  std::vector<HMENU> menus;  // File, Edit, View, Insert, Format, Draw, Help
  CAcceleratorList accelerators;
  int drawToolPosition = -1;
};

// The text after an item's tab for its keys as the accelerator table writes them: "C+S+PgUp"
// gives "Ctrl+Shift+PgUp".
QString KeyDisplayText(const QString& keys);
// Builds the whole tree (Zoom first, then the seven menus) and its accelerator list.
CMenuBar BuildMenuBar(const CMenuBarOptions& options);
// Appends the Draw menu's tool items (a separator and the six tool submenus) to the menu.
void AppendToolSubmenus(HMENU menu, const CToolSubmenuSource& submenuOf = nullptr);
// The full-screen toolbar's popup menu, its tool submenus from the source.
HMENU BuildFullScreenMenu(const CToolSubmenuSource& submenuOf = nullptr);

// The English name of an undo record's action code; empty for 0 and for codes above 58.
QString UndoActionName(int code);
// "Undo Writing\tCtrl+Z".
QString UndoCaption(const QString& verb, int code, const QString& keyText);
