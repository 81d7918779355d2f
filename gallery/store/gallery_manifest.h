// The manifest node (type 4, or 10 for the placeholder of an unreachable collection): one
// content collection. This store holds the record with the parts the node operations need (its
// path, organizations and mask); opening, saving and the cache come with the manifest's reader.
#pragma once

#include <cstdint>

#include "gallery/store/gallery_organization.h"

struct CGalleryMappedFile;
struct CGalleryMultilingualString;
struct CGalleryFileTime;

struct CGalleryManifest : CGalleryObject {
  const char16_t* path;         // the manifest file's full path
  const char16_t* cacheSource;  // the binary cache it was loaded from; empty otherwise
  uint8_t modified;
  uint8_t unpacked;
  CGalleryMappedFile* cacheMapping;
  CGalleryMultilingualString* stringVersions;
  CGalleryOrganizationList* organizations;
  CGalleryFileTime* fileTime;

  const char16_t* GetPath() const { return path; }
  HRESULT SetPath(const char16_t* text);
  CGalleryOrganizationList* GetOrganizations() const { return organizations; }
  // 0x1040 when any organization is read-only, else 0x5048.
  uint16_t GetAllowedOperations() const;
};

// Type 4 with fresh metadata, an empty organization list and an empty path.
HRESULT CreateGalleryManifest(CGalleryManifest** out);
// Releases the organization list record (not its organizations), the texts and the metadata.
void ReleaseGalleryManifest(CGalleryManifest** manifest);
