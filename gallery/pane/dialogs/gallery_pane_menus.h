// The gallery pane's menus as data: the context menu's entries with the command-state slot each
// one follows, the options menu's entries with the condition each is shown under, the submenus
// made from repository records, and the sorting of a chosen id into the command it names.
//
// Rules: an entry's look comes from its state alone (0 plain, 1 greyed, 2 default, 3 default
// and greyed, 4 not shown); a group is followed by a separator only when it added an entry, the
// "More..." submenu not counting. The content-locations entry is offered only to a user who may
// write the machine store, whatever the command line says.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "gallery/pane/dialogs/gallery_pane_command_ids.h"
#include "gallery/tasks/gallery_command_states.h"
#include "platform/ui/menu.h"

// The states of the slots, as the command states compute them.
using CGalleryCommandSlots = std::array<int32_t, kGalleryCommandSlotCount>;
constexpr int32_t kGalleryStatePlain = 0;
constexpr int32_t kGalleryStateGreyed = 1;
constexpr int32_t kGalleryStateDefault = 2;
constexpr int32_t kGalleryStateDefaultGreyed = 3;
constexpr int32_t kGalleryStateHidden = 4;

struct CGalleryContextMenuEntry {
  int group;
  UINT id;
  const char* text;  // English, translated when shown
  int32_t slot;      // EGalleryCommandSlot
};

inline constexpr CGalleryContextMenuEntry kGalleryContextMenu[] = {
    {1, kGalleryCmdInsert, "Insert in Pagora", kGallerySlotInsert},
    {1, kGalleryCmdNewFolder, "New Folder", kGallerySlotNewFolder},
    {1, kGalleryCmdOpen, "Open", kGallerySlotOpen},
    {1, kGalleryCmdOpenContainingFolder, "Open Containing Folder", kGallerySlotOpenContainingFolder},
    {1, kGalleryCmdNewRepository, "New Repository", kGallerySlotNewRepository},
    {1, kGalleryCmdNewManifest, "New Manifest", kGallerySlotNewManifest},
    {2, kGalleryCmdCut, "Cut", kGallerySlotCut},
    {2, kGalleryCmdCopy, "Copy", kGallerySlotCopy},
    {2, kGalleryCmdPaste, "Paste", kGallerySlotPaste},
    {2, kGalleryCmdDelete, "Delete", kGallerySlotDelete},
    {2, kGalleryCmdDisconnect, "Disconnect", kGallerySlotDisconnect},
    {2, kGalleryCmdRefresh, "Refresh", kGallerySlotRefresh},
    {2, kGalleryCmdRemove, "Remove", kGallerySlotRemove},
    {3, kGalleryCmdRename, "Rename", kGallerySlotRename},
    {4, kGalleryCmdAddToMyContentChoosing, "Add to My Content...", kGallerySlotAddToMyContentAt},
    {4, kGalleryCmdAddToMyContent, "Add to My Content", kGallerySlotAddToMyContent},
    {4, kGalleryCmdExport, "Export as Collection File...", kGallerySlotExport},
    {5, kGalleryCmdProperties, "Properties...", kGallerySlotProperties},
};
// The group after which the "More..." submenu goes.
constexpr int kGalleryRepositoryMenuGroup = 4;

namespace gallery_menu_checks {
// Every slot has exactly one entry, every id lies in the context range, and groups only rise.
constexpr bool EachSlotOnce() {
  for (int slot = 0; slot < kGalleryCommandSlotCount; ++slot) {
    int n = 0;
    for (const CGalleryContextMenuEntry& e : kGalleryContextMenu) n += e.slot == slot;
    if (n != 1) return false;
  }
  return true;
}
constexpr bool IdsAndGroupsInOrder() {
  int group = 0;
  for (const CGalleryContextMenuEntry& e : kGalleryContextMenu) {
    if (e.id < kGalleryContextFirst || e.id > kGalleryContextLast || e.group < group) return false;
    group = e.group;
  }
  return true;
}
}  // namespace gallery_menu_checks
static_assert(std::size(kGalleryContextMenu) == kGalleryCommandSlotCount);
static_assert(gallery_menu_checks::EachSlotOnce());
static_assert(gallery_menu_checks::IdsAndGroupsInOrder());

// One entry by its state; false when the state shows nothing (4) or the entry could not be added.
bool AppendGalleryMenuItem(HMENU menu, int32_t state, UINT id, const QString& text);
// The context menu for the states; a non-null repositoryMenu becomes its "More..." submenu (the
// menu then owns it). The caller destroys the menu.
HMENU BuildGalleryContextMenu(const CGalleryCommandSlots& states, HMENU repositoryMenu);

// What the repository submenus need of a record of the repository settings.
struct CGalleryRepositoryMenuRecord {
  QString imsManifestXml;
  QString metadataXml;
  QString appPath;
  bool enabled = true;
};
// The entries of a category's records: record i (counting skipped ones) gets the range's first id
// + i, titled by its metadata file's title in the gallery language; null when no entry was made.
HMENU BuildRepositoryCommandMenu(const std::vector<CGalleryRepositoryMenuRecord>& records, const CGalleryIdRange& range,
                                 bool requireManifest, bool requireEnabled);

// What the options menu is built from.
struct CGalleryOptionsMenuFacts {
  bool currentPageBlank = true;
  int pageCount = 0;
  bool administrator = false;         // started with "/admin"
  bool machineStoreWritable = false;  // this user may write the machine store
  bool contentCreatorTools = false;
  HMENU toolsMenu = nullptr;    // the "ToolsMenu" records' entries, or null; owned by the menu
  HMENU updatesMenu = nullptr;  // the "TeamContent" records' entries, or null; owned by the menu
};
// Whether the content-locations entry is offered (and its command carried out).
bool IsGalleryAdministrationOffered(bool administrator, bool machineStoreWritable);
HMENU BuildGalleryOptionsMenu(const CGalleryOptionsMenuFacts& facts);

// What a chosen id names.
enum class EGalleryCommandKind { kNone, kContext, kOptions, kRepository, kUpdate, kTools };
struct CGalleryChosenCommand {
  EGalleryCommandKind kind = EGalleryCommandKind::kNone;
  UINT id = 0;
  int index = -1;  // the record's index for the record ranges
};
CGalleryChosenCommand ClassifyGalleryCommand(UINT id);
