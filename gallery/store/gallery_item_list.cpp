// The item list: deep release and cache records.
#include "gallery/store/gallery_item_list.h"

#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_node_list_cache.h"

namespace {
constexpr uint32_t kRecordSize = 12;  // entries, count, capacity
}  // namespace

void CGalleryItemList::ReleaseAll() {
  for (uint32_t i = 0; i < count; ++i) ReleaseGalleryItem(&entries[i]);
  RemoveAll();
}

HRESULT CGalleryItemList::WriteCacheRecord(CGalleryCacheStream& stream, uint32_t folderOffset) const {
  return gallery_list_cache::Write(stream, *this, kRecordSize, [&](const CGalleryItem& item) {
    return item.WriteCacheRecord(stream, folderOffset);
  });
}

HRESULT CGalleryItemList::Relocate(CGalleryCacheReader& reader, uint32_t offset, uint32_t folderOffset,
                                   CGalleryFolder* folder, CGalleryItemList** out) {
  return gallery_list_cache::Relocate<CGalleryItemList, CGalleryItem>(
      reader, offset, kRecordSize, out, [&](uint32_t entry, CGalleryItem** item) {
        return CGalleryItem::Relocate(reader, entry, folderOffset, folder, item);
      });
}

HRESULT CreateGalleryItemList(CGalleryItemList** out) {
  if (!out || *out) return E_INVALIDARG;
  return AllocGalleryBuffer(1, out) == S_OK ? S_OK : E_OUTOFMEMORY;
}

void ReleaseGalleryItemList(CGalleryItemList** list) {
  if (!list || !*list) return;
  (*list)->RemoveAll();
  FreeGalleryBuffer(list);
}

bool IsValidGalleryItemList(const CGalleryItemList* list, bool deep) {
  if (!list || (list->count && !list->entries)) return false;
  if (!deep) return true;
  for (uint32_t i = 0; i < list->count; ++i)
    if (!IsValidGalleryItem(list->entries[i], true)) return false;
  return true;
}
