// The gallery pane's command ids: the context menu's fixed commands, the options menu's, and the
// ranges of the entries made from repository records (the context menu's "More...", the options
// menu's "Check for Updates..." and tools submenus).
//
// Rules: each range of record entries is its own, apart from every fixed id and from the other
// ranges (the static_asserts below), so a chosen id names one command only: a record's entry can
// never be taken for Refresh, nor an update entry for a tools entry.
#pragma once

#include "platform/win/types.h"

// The context menu.
constexpr UINT kGalleryCmdInsert = 50001;
constexpr UINT kGalleryCmdOpen = 50002;
constexpr UINT kGalleryCmdOpenContainingFolder = 50003;
constexpr UINT kGalleryCmdNewFolder = 50004;
constexpr UINT kGalleryCmdCut = 50005;
constexpr UINT kGalleryCmdCopy = 50006;
constexpr UINT kGalleryCmdPaste = 50007;
constexpr UINT kGalleryCmdDelete = 50008;
constexpr UINT kGalleryCmdRename = 50009;
constexpr UINT kGalleryCmdAddToMyContentChoosing = 50010;
constexpr UINT kGalleryCmdAddToMyContent = 50011;
constexpr UINT kGalleryCmdExport = 50012;
constexpr UINT kGalleryCmdProperties = 50013;
constexpr UINT kGalleryCmdNewManifest = 50014;
constexpr UINT kGalleryCmdNewRepository = 50015;
constexpr UINT kGalleryCmdRemove = 50017;
constexpr UINT kGalleryCmdDisconnect = 50018;
constexpr UINT kGalleryCmdRefresh = 50020;
constexpr UINT kGalleryContextFirst = kGalleryCmdInsert;
constexpr UINT kGalleryContextLast = kGalleryCmdRefresh;

// The options menu.
constexpr UINT kGalleryOptAddCurrentPage = 30416;
constexpr UINT kGalleryOptAddCurrentFile = 30417;
constexpr UINT kGalleryOptAddOtherFiles = 30418;
constexpr UINT kGalleryOptAdministration = 30419;
constexpr UINT kGalleryOptAddRepository = 30420;
constexpr UINT kGalleryOptConnectTeamContent = 30421;
constexpr UINT kGalleryOptionsFirst = kGalleryOptAddCurrentPage;
constexpr UINT kGalleryOptionsLast = kGalleryOptConnectTeamContent;

// A run of ids for the entries made from records: record i of a category gets first + i.
struct CGalleryIdRange {
  UINT first;
  UINT count;
  constexpr UINT Last() const { return first + count - 1; }
  constexpr bool Contains(UINT id) const { return id >= first && id <= Last(); }
  constexpr int IndexOf(UINT id) const { return Contains(id) ? static_cast<int>(id - first) : -1; }
  constexpr bool Overlaps(UINT a, UINT b) const { return first <= b && a <= Last(); }
  constexpr bool Overlaps(const CGalleryIdRange& other) const { return Overlaps(other.first, other.Last()); }
};

constexpr CGalleryIdRange kGalleryRepositoryCommands{50100, 100};  // "ContextMenu" records, "More..."
constexpr CGalleryIdRange kGalleryUpdateCommands{50200, 100};      // "TeamContent" records
constexpr CGalleryIdRange kGalleryToolsCommands{50300, 100};       // "ToolsMenu" records

static_assert(!kGalleryRepositoryCommands.Overlaps(kGalleryContextFirst, kGalleryContextLast));
static_assert(!kGalleryRepositoryCommands.Overlaps(kGalleryOptionsFirst, kGalleryOptionsLast));
static_assert(!kGalleryUpdateCommands.Overlaps(kGalleryContextFirst, kGalleryContextLast));
static_assert(!kGalleryUpdateCommands.Overlaps(kGalleryOptionsFirst, kGalleryOptionsLast));
static_assert(!kGalleryToolsCommands.Overlaps(kGalleryContextFirst, kGalleryContextLast));
static_assert(!kGalleryToolsCommands.Overlaps(kGalleryOptionsFirst, kGalleryOptionsLast));
static_assert(!kGalleryRepositoryCommands.Overlaps(kGalleryUpdateCommands));
static_assert(!kGalleryRepositoryCommands.Overlaps(kGalleryToolsCommands));
static_assert(!kGalleryUpdateCommands.Overlaps(kGalleryToolsCommands));
// Menu ids are 16 bits in a WM_COMMAND.
static_assert(kGalleryToolsCommands.Last() <= 0xFFFF);
