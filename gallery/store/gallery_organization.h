// The organization node (type 3): the root of one folder tree inside a manifest, with its list
// (one slot per append) and its binary cache records. The manifest owns its organization list and
// the organizations in it; releasing an organization releases its folder list record, not the
// folders (the manifest's Close releases whole trees).
#pragma once

#include <cstdint>

#include "gallery/store/gallery_node_list.h"
#include "gallery/store/gallery_object.h"

class CGalleryCacheReader;
class CGalleryCacheStream;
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

  // The 24-byte record (metadata, type, string list, read-only byte, manifest, folders), then the
  // string list, the folder list and the metadata.
  HRESULT WriteCacheRecord(CGalleryCacheStream& stream, uint32_t manifestOffset) const;
  // The organization stored at offset; its manifest field must be 0 or manifestOffset. The
  // manifest pointer is left null: the manifest that loads the cache sets it.
  static HRESULT Relocate(CGalleryCacheReader& reader, uint32_t offset, uint32_t manifestOffset,
                          CGalleryOrganization** out);
};

using CGalleryOrganizationIterator = CGalleryNodeIterator<CGalleryOrganization>;

struct CGalleryOrganizationList : CGalleryPointerList<CGalleryOrganization, EGalleryListGrowth::kExact> {
  // Appends every organization of the other list: E_INVALIDARG for null, S_FALSE when it is empty.
  HRESULT AddAll(const CGalleryOrganizationList* other);
  // The 8-byte record (entries, count), the entry array, and each organization.
  HRESULT WriteCacheRecord(CGalleryCacheStream& stream, uint32_t manifestOffset) const;
  static HRESULT Relocate(CGalleryCacheReader& reader, uint32_t offset, uint32_t manifestOffset,
                          CGalleryOrganizationList** out);
};

HRESULT CreateGalleryOrganizationList(CGalleryOrganizationList** out);
// Frees the array and the record (mapped memory excepted); the organizations are not released.
void ReleaseGalleryOrganizationList(CGalleryOrganizationList** list);
// Storage present unless empty; deep: every organization deep-valid.
bool IsValidGalleryOrganizationList(const CGalleryOrganizationList* list, bool deep);

// Type 3, new empty folder and string lists, new metadata, writable, no manifest.
HRESULT CreateGalleryOrganization(CGalleryOrganization** out);
// Releases the string list, the folder list record (not its folders) and the metadata.
void ReleaseGalleryOrganization(CGalleryOrganization** organization);
// Type 3; deep: folder list, manifest (when set, shallowly) and metadata valid.
bool IsValidGalleryOrganization(const CGalleryOrganization* organization, bool deep);
