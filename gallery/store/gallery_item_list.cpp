// The item list: deep release and cache records.
#include "gallery/store/gallery_item_list.h"

#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_node_list_cache.h"

namespace {
constexpr uint32_t kRecordSize = 12;  // entries, count, capacity
}  // namespace

void CGalleryItemList::ReleaseAll() {
  // The items have to go while the array still holds their pointers; RemoveAll afterwards drops
  // entries that no longer lead to anything.
  for (uint32_t i = 0; i < count; ++i) ReleaseGalleryItem(&entries[i]);
  RemoveAll();
}

// The shared list writer lays out the list record and array, and the lambda adds what it cannot
// know: the offset of the folder that every item's record refers to.
HRESULT CGalleryItemList::WriteCacheRecord(CGalleryCacheStream& stream, uint32_t folderOffset) const {
  return gallery_list_cache::Write(stream, *this, kRecordSize, [&](const CGalleryItem& item) {
    return item.WriteCacheRecord(stream, folderOffset);
  });
}

// Two forms of the same folder are passed on to each item: folderOffset to compare with the stored
// field, and folder as the live pointer to set.
HRESULT CGalleryItemList::Relocate(CGalleryCacheReader& reader, uint32_t offset, uint32_t folderOffset,
                                   CGalleryFolder* folder, CGalleryItemList** out) {
  return gallery_list_cache::Relocate<CGalleryItemList, CGalleryItem>(
      reader, offset, kRecordSize, out, [&](uint32_t entry, CGalleryItem** item) {
        return CGalleryItem::Relocate(reader, entry, folderOffset, folder, item);
      });
}

HRESULT CreateGalleryItemList(CGalleryItemList** out) { return CreateGalleryPointerList(out); }

// A list that owns its items needs ReleaseAll first; a list that merely refers to items is
// released with this call alone.
void ReleaseGalleryItemList(CGalleryItemList** list) { ReleaseGalleryPointerList(list); }

bool IsValidGalleryItemList(const CGalleryItemList* list, bool deep) {
  return IsValidGalleryPointerList(list, deep, IsValidGalleryItem);
}
