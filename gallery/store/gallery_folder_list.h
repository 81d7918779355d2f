// The list of folders (an organization's top folders, a folder's subfolders), one slot per
// insertion.
#pragma once

#include "gallery/store/gallery_node_list.h"

struct CGalleryFolder;
struct CGalleryOrganization;

using CGalleryFolderIterator = CGalleryNodeIterator<CGalleryFolder>;

struct CGalleryFolderList : CGalleryPointerList<CGalleryFolder, EGalleryListGrowth::kExact> {
  // Releases every folder deeply (metadata, items, subfolders, then the folder) and empties the
  // list.
  void ReleaseAll();
  // The 8-byte record (entries, count), the entry array, and each folder.
  HRESULT WriteCacheRecord(CGalleryCacheStream& stream, uint32_t parentOffset, uint32_t organizationOffset) const;
  static HRESULT Relocate(CGalleryCacheReader& reader, uint32_t offset, uint32_t parentOffset, CGalleryFolder* parent,
                          uint32_t organizationOffset, CGalleryOrganization* organization, CGalleryFolderList** out);
};

HRESULT CreateGalleryFolderList(CGalleryFolderList** out);
void ReleaseGalleryFolderList(CGalleryFolderList** list);
bool IsValidGalleryFolderList(const CGalleryFolderList* list, bool deep);
