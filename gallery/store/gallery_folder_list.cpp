// The folder list: deep release and cache records.
#include "gallery/store/gallery_folder_list.h"

#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_node_list_cache.h"

namespace {
// Releases whole folder trees and moves folder lists to and from the cache. The list handling is
// left to shared helpers, which get a callback for the single folder; that callback enters
// CGalleryFolder, which in turn calls back here for its subfolders, so writing and relocating
// recurse through both types.
constexpr uint32_t kRecordSize = 8;  // entries, count
}  // namespace

void CGalleryFolderList::ReleaseAll() {
  for (uint32_t i = 0; i < count; ++i) {
    CGalleryFolder*& folder = entries[i];
    if (!folder) continue;
    // Contents go first: ReleaseGalleryFolder frees the list records without their nodes, and
    // afterwards the items and subfolders could no longer be reached through the folder.
    if (folder->items) folder->items->ReleaseAll();
    if (folder->subfolders) folder->subfolders->ReleaseAll();
    ReleaseGalleryFolder(&folder);
  }
  RemoveAll();
}

HRESULT CGalleryFolderList::WriteCacheRecord(CGalleryCacheStream& stream, uint32_t parentOffset,
                                             uint32_t organizationOffset) const {
  return gallery_list_cache::Write(stream, *this, kRecordSize, [&](const CGalleryFolder& folder) {
    // The same two offsets go to each folder, since the folders of one list share parent and
    // organization.
    return folder.WriteCacheRecord(stream, parentOffset, organizationOffset);
  });
}

HRESULT CGalleryFolderList::Relocate(CGalleryCacheReader& reader, uint32_t offset, uint32_t parentOffset,
                                     CGalleryFolder* parent, uint32_t organizationOffset,
                                     CGalleryOrganization* organization, CGalleryFolderList** out) {
  return gallery_list_cache::Relocate<CGalleryFolderList, CGalleryFolder>(
      reader, offset, kRecordSize, out, [&](uint32_t entry, CGalleryFolder** folder) {
        return CGalleryFolder::Relocate(reader, entry, parentOffset, parent, organizationOffset, organization, folder);
      });
}

HRESULT CreateGalleryFolderList(CGalleryFolderList** out) { return CreateGalleryPointerList(out); }

void ReleaseGalleryFolderList(CGalleryFolderList** list) { ReleaseGalleryPointerList(list); }

bool IsValidGalleryFolderList(const CGalleryFolderList* list, bool deep) {
  return IsValidGalleryPointerList(list, deep, IsValidGalleryFolder);
}
