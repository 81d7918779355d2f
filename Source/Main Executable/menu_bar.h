// The menu bar, its accelerators and the undo action names, as data tables built in code: the
// English texts are also the translation keys, so the whole tree is translated after it is built.
//
// Rules: a row is an item (id, text, key), a separator, the start or end of a submenu, or a key
// alone (an accelerator without an item: Home, End, Esc). A key row's text ("C+S+PgUp") is both
// the accelerator and, spelled out ("Ctrl+Shift+PgUp"), the text after the item's tab. The Send
// To submenu and its separator appear only when mail is available; item 30491 names the video
// kind the installation can insert. The Draw menu's accelerators come before its items, and its
// tool items are recorded by position so they can be rebuilt when the menu opens. The six tool
// submenus are named and keyed here alone; whoever builds them (the frame, from its tool menus)
// hands their popups in, and the full-screen menu shows the same popups. UI thread only.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "core/ui/menu_text.h"
#include "platform/ui/menu.h"

// The command ids the frame itself needs by name.
namespace cmd {
constexpr UINT kFileNew = 57600;
constexpr UINT kFileOpen = 57601;
constexpr UINT kFileSave = 57603;
constexpr UINT kFileSaveAs = 30082;
constexpr UINT kFilePrint = 57607;
constexpr UINT kFileImport = 570;
constexpr UINT kMailRecipient = 30375;
constexpr UINT kSubmitFeatureRequest = 30544;
constexpr UINT kTimedSaves = 569;
constexpr UINT kExportImageFiles = 568;
constexpr UINT kExportWebPage = 567;
constexpr UINT kExportPdf = 565;
constexpr UINT kExportPowerPoint = 566;
constexpr UINT kSavePageAsGalleryItem = 562;
constexpr UINT kExit = 30008;
constexpr UINT kUndo = 57643;
constexpr UINT kRedo = 57644;
constexpr UINT kUndoAlternate = 30362;
constexpr UINT kRedoAlternate = 30361;
constexpr UINT kClone = 30503;
constexpr UINT kCut = 57635;
constexpr UINT kCopy = 57634;
constexpr UINT kPaste = 57637;
constexpr UINT kDelete = 30030;
constexpr UINT kSelectAll = 30031;
constexpr UINT kPageSorter = 563;
constexpr UINT kGallery = 30445;
constexpr UINT kAttachments = 30111;
constexpr UINT kAutoHide = 30459;
constexpr UINT kFullScreen = 30120;
constexpr UINT kFullScreenToggle = 500;
constexpr UINT kMoveToolbar = 30294;
constexpr UINT kShowAllLinks = 30546;
constexpr UINT kShowLinksOnOpen = 30547;
constexpr UINT kLeaveFullScreen = 108;
constexpr UINT kSelectTool = 30042;
constexpr UINT kHelpContents = 57667;
constexpr UINT kAbout = 30029;
constexpr UINT kFeedbackOn = 30542;
constexpr UINT kFeedbackOff = 30545;
constexpr UINT kRecentFirst = 57616;
constexpr UINT kRecentLast = 57619;
constexpr UINT kRecentPlaceholder = 30079;
constexpr UINT kVideoFile = 30491;
constexpr UINT kToolMenuFirst = 3000;
constexpr UINT kToolCustomize = 3100;
}  // namespace cmd

// The popup of a tool kind's submenu (2, 4, 8, 6, 7, 5), asked for in the menu's order. Without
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
