// Which of the pane's gallery commands are shown and enabled for a selection: one state per
// command slot, computed from the context (no view, the item view of a folder or of search
// results, the folder tree), the target node, the selection and whether the clipboard holds
// gallery content.
#pragma once

#include <array>
#include <cstdint>

#include "gallery/store/gallery_model.h"

struct CGalleryFolder;

enum EGalleryCommandState : int32_t {
  kGalleryCommandEnabled = 0,
  kGalleryCommandDisabled = 1,
  kGalleryCommandDefault = 2,
  kGalleryCommandDefaultDisabled = 3,
  kGalleryCommandHidden = 4,
};

enum EGalleryCommandContext : int32_t {
  kGalleryContextNone = 0,
  kGalleryContextFolderView = 1,
  kGalleryContextSearchView = 2,
  kGalleryContextTree = 3,
};

enum EGalleryCommandSlot : int32_t {
  kGallerySlotOpen,
  kGallerySlotInsert,
  kGallerySlotOpenContainingFolder,
  kGallerySlotNewFolder,
  kGallerySlotCopy,
  kGallerySlotCut,
  kGallerySlotPaste,
  kGallerySlotDelete,
  kGallerySlotDisconnect,
  kGallerySlotRefresh,
  kGallerySlotRemove,
  kGallerySlotRename,
  kGallerySlotAddToMyContent,
  kGallerySlotAddToMyContentAt,
  kGallerySlotExport,
  kGallerySlotProperties,
  kGallerySlotNewRepository,
  kGallerySlotNewManifest,
  kGalleryCommandSlotCount,
};

// The pane's command of each slot: its identifier and menu text.
struct CGalleryCommandSpec {
  int32_t slot;
  uint32_t id;
  const char* menuText;
};
inline constexpr std::array<CGalleryCommandSpec, kGalleryCommandSlotCount> kGalleryCommands = {{
    {kGallerySlotOpen, 50002, "Open"},
    {kGallerySlotInsert, 50001, "Insert in Pagora"},
    {kGallerySlotOpenContainingFolder, 50003, "Open Containing Folder"},
    {kGallerySlotNewFolder, 50004, "New Folder"},
    {kGallerySlotCopy, 50006, "Copy"},
    {kGallerySlotCut, 50005, "Cut"},
    {kGallerySlotPaste, 50007, "Paste"},
    {kGallerySlotDelete, 50008, "Delete"},
    {kGallerySlotDisconnect, 50018, "Disconnect"},
    {kGallerySlotRefresh, 50020, "Refresh"},
    {kGallerySlotRemove, 50017, "Remove"},
    {kGallerySlotRename, 50009, "Rename"},
    {kGallerySlotAddToMyContent, 50011, "Add to My Content"},
    {kGallerySlotAddToMyContentAt, 50010, "Add to My Content..."},
    {kGallerySlotExport, 50012, "Export as Collection File..."},
    {kGallerySlotProperties, 50013, "Properties..."},
    {kGallerySlotNewRepository, 50015, "New Repository"},
    {kGallerySlotNewManifest, 50014, "New Manifest"},
}};

static_assert(
    [] {
      for (size_t i = 0; i < kGalleryCommands.size(); ++i)
        if (kGalleryCommands[i].slot != int32_t(i)) return false;
      return true;
    }(),
    "one command per slot, in slot order");

// True for the enabled states (0 and 2).
bool IsGalleryCommandEnabled(int32_t state);

struct CGalleryCommandStates {
  std::array<int32_t, kGalleryCommandSlotCount> states{};
  CGalleryFolder* commonParent = nullptr;  // not owned
  CGalleryObject* target = nullptr;        // not owned
  CGalleryNodeList selection;
  int32_t context = kGalleryContextNone;

  void Compute(int32_t context, CGalleryObject* target, const CGalleryNodeList& selection, bool clipboardHasGallery);
  int32_t operator[](int32_t slot) const { return states[size_t(slot)]; }
};
