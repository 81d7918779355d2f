// The list of a folder's items (and of any item pointers), growing by the capacity chain.
#pragma once

#include "gallery/store/gallery_node_list.h"

struct CGalleryItem;
struct CGalleryFolder;

using CGalleryItemIterator = CGalleryNodeIterator<CGalleryItem>;

struct CGalleryItemList : CGalleryPointerList<CGalleryItem, EGalleryListGrowth::kChain> {
  // Releases every item (metadata first, then the item) and empties the list.
  void ReleaseAll();
  // The 12-byte record (entries, count, capacity written as the count), the entry array, and
  // each item.
  HRESULT WriteCacheRecord(CGalleryCacheStream& stream, uint32_t folderOffset) const;
  static HRESULT Relocate(CGalleryCacheReader& reader, uint32_t offset, uint32_t folderOffset, CGalleryFolder* folder,
                          CGalleryItemList** out);
};

HRESULT CreateGalleryItemList(CGalleryItemList** out);
// Frees the array and the record unless mapped; the items are not released.
void ReleaseGalleryItemList(CGalleryItemList** list);
// Exists, entries non-null unless empty; deep: every item deep-valid.
bool IsValidGalleryItemList(const CGalleryItemList* list, bool deep);
