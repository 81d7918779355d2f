// The item node (type 1): one gallery item, a package file named by its href relative to the
// folder of the manifest file that lists it. The item's file path is resolved here, once, for
// every operation that opens, exports or deletes item files: an href that could lead outside the
// manifest's folder is refused (gallery_href.h).
#pragma once

#include <cstdint>

#include "core/files/path.h"
#include "gallery/store/gallery_object.h"

class CGalleryCacheReader;
class CGalleryCacheStream;
struct CGalleryFolder;
struct CGalleryOrganization;

// The file name an item without a usable file path gets, inside the product's temporary folder;
// it names no existing file.
inline constexpr char16_t kGalleryMissingItemFile[] = u"filenotfound.galleryitem";

struct CGalleryItem : CGalleryObject {
  CGalleryFolder* folder;  // not owned; null while detached
  const char16_t* href;    // owned; the shared empty text when unset

  CGalleryFolder* GetFolder() const { return folder; }
  void SetFolder(CGalleryFolder* value) { folder = value; }
  CGalleryOrganization* GetOrganization() const;
  CGalleryManifest* GetManifest() const;
  bool IsReadOnly() const;
  const char16_t* GetHref() const { return href; }
  HRESULT SetHref(const char16_t* text);
  // The manifest's folder joined with the href; for an item without manifest, or whose href is
  // refused, kGalleryMissingItemFile in GetProductTempFolder (a path that does not exist).
  CFilePath GetFilePath() const;
  // Whether GetFilePath names the item's own file (a manifest and an href confined to its folder).
  bool HasUsableFilePath() const;
  uint16_t GetAllowedOperations() const;

  // The 16-byte record (metadata, type, folder, href), the href and the metadata.
  HRESULT WriteCacheRecord(CGalleryCacheStream& stream, uint32_t folderOffset) const;
  // The item stored at offset; its folder field must be 0 or folderOffset, which becomes folder.
  static HRESULT Relocate(CGalleryCacheReader& reader, uint32_t offset, uint32_t folderOffset, CGalleryFolder* folder,
                          CGalleryItem** out);
};

// E_INVALIDARG unless out holds null; E_OUTOFMEMORY. A new item: type 1, no folder, href "",
// fresh metadata.
HRESULT CreateGalleryItem(CGalleryItem** out);
// Clears the folder pointer, frees the href and the metadata, frees the record unless mapped.
void ReleaseGalleryItem(CGalleryItem** item);
// Type 1; deep: a present href, deep-valid metadata and a shallow-valid folder.
bool IsValidGalleryItem(const CGalleryItem* item, bool deep);
