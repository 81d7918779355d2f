// The organization node (type 3): the root of one folder tree inside a manifest. This store holds
// its record, accessors, mask and checks; its list, cache record and the manifest's handling of
// it come with the manifest.
#pragma once

#include <cstdint>

#include "gallery/store/gallery_node_list.h"
#include "gallery/store/gallery_object.h"

struct CGalleryStringList;
struct CGalleryFolderList;

struct CGalleryOrganization : CGalleryObject {
  CGalleryStringList* strings;  // created empty and kept empty; stored in the cache
  uint8_t readOnly;             // from the manifest's kavragallery:readonly="true"
  CGalleryManifest* manifest;   // not owned
  CGalleryFolderList* folders;  // owned record: the top-level folders

  bool IsReadOnly() const { return readOnly != 0; }
  void SetReadOnly(bool value) { readOnly = value ? 1 : 0; }
  CGalleryFolderList* GetFolders() const { return folders; }
  CGalleryManifest* GetManifest() const { return manifest; }
  void SetManifest(CGalleryManifest* value) { manifest = value; }
  // 0x3444 for My Content, else 0x1040 when read-only, else 0x754E.
  uint16_t GetAllowedOperations() const;
};

using CGalleryOrganizationList = CGalleryPointerList<CGalleryOrganization, EGalleryListGrowth::kExact>;

// Type 3, new empty folder and string lists, new metadata, writable, no manifest.
HRESULT CreateGalleryOrganization(CGalleryOrganization** out);
// Releases the string list, the folder list record (not its folders) and the metadata.
void ReleaseGalleryOrganization(CGalleryOrganization** organization);
// Type 3; deep: folder list and metadata valid.
bool IsValidGalleryOrganization(const CGalleryOrganization* organization, bool deep);
