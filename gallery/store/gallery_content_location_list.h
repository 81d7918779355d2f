// The list of content locations (a location's children, the repositories), growing by the
// capacity chain. It owns its array, not the locations.
#pragma once

#include "core/files/path.h"
#include "gallery/store/gallery_node_list.h"

struct CGalleryContentLocation;

using CGalleryContentLocationIterator = CGalleryNodeIterator<CGalleryContentLocation>;

struct CGalleryContentLocationList : CGalleryPointerList<CGalleryContentLocation, EGalleryListGrowth::kChain> {
  // The first location whose path equals the folder, both in the canonical compare form; -1.
  int IndexOfPath(const CFolderPath& folder) const;
  bool ContainsPath(const CFolderPath& folder) const { return IndexOfPath(folder) >= 0; }
  CGalleryContentLocation* FindByPath(const CFolderPath& folder) const {
    const int index = IndexOfPath(folder);
    return index < 0 ? nullptr : entries[index];
  }
};

HRESULT CreateGalleryContentLocationList(CGalleryContentLocationList** out);
void ReleaseGalleryContentLocationList(CGalleryContentLocationList** list);
// Storage present unless empty; deep: every location deep-valid.
bool IsValidGalleryContentLocationList(const CGalleryContentLocationList* list, bool deep);
