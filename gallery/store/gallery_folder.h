// The folder node (type 2, or 11 in a placeholder manifest): a category holding items and
// subfolders, in display order. A top-level folder has no parent; every folder knows its
// organization (a subfolder the same one as its parent).
#pragma once

#include <cstdint>

#include "gallery/store/gallery_object.h"

class CGalleryCacheReader;
class CGalleryCacheStream;
struct CGalleryItemList;
struct CGalleryFolderList;
struct CGalleryOrganization;

struct CGalleryFolder : CGalleryObject {
  CGalleryFolder* parent;              // not owned; null for a top-level folder
  CGalleryOrganization* organization;  // not owned
  CGalleryItemList* items;             // owned record (not the items)
  CGalleryFolderList* subfolders;      // owned record (not the folders)

  CGalleryFolder* GetParent() const { return parent; }
  void SetParent(CGalleryFolder* value) { parent = value; }
  CGalleryOrganization* GetOrganization() const { return organization; }
  void SetOrganization(CGalleryOrganization* value) { organization = value; }
  CGalleryManifest* GetManifest() const;
  bool IsReadOnly() const;
  CGalleryItemList* GetItems() const { return items; }
  CGalleryFolderList* GetSubfolders() const { return subfolders; }
  // Sets the organization here and, depth first, in every subfolder (a folder moving between
  // organizations).
  void SetOrganizationRecursive(CGalleryOrganization* value);
  // The My Content root folder: a folder of the My Content organization without parent.
  bool IsMyContentRoot() const;
  uint16_t GetAllowedOperations() const;

  // The 24-byte record, the metadata, the subfolder list and the item list.
  HRESULT WriteCacheRecord(CGalleryCacheStream& stream, uint32_t parentOffset, uint32_t organizationOffset) const;
  // The folder stored at offset. Its parent and organization fields must be 0 or the offsets
  // given, which become the pointers given.
  static HRESULT Relocate(CGalleryCacheReader& reader, uint32_t offset, uint32_t parentOffset, CGalleryFolder* parent,
                          uint32_t organizationOffset, CGalleryOrganization* organization, CGalleryFolder** out);

 private:
  static HRESULT RelocateRecord(CGalleryCacheReader& reader, uint32_t offset, uint32_t parentOffset,
                                CGalleryFolder* parent, uint32_t organizationOffset, CGalleryOrganization* organization,
                                CGalleryFolder** out);
};

// Type 2, no parent or organization, fresh metadata, empty item and folder lists.
HRESULT CreateGalleryFolder(CGalleryFolder** out);
// Clears parent and organization, releases the two list records (not their nodes) and the
// metadata, frees the record unless mapped.
void ReleaseGalleryFolder(CGalleryFolder** folder);
// Type 2 (or 11); deep: lists and metadata valid, and a parent in the same organization, or no
// parent and a shallow-valid organization.
bool IsValidGalleryFolder(const CGalleryFolder* folder, bool deep);
