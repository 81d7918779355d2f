// The content-location node (type 8): a folder on disk scanned for collections. A folder that
// holds an "imsmanifest.xml" is one collection; any other folder is searched one level down, and
// each subfolder without a manifest of its own becomes a child location, scanned the same way.
// A location owns its manifest list and its child list, and (through Clear) their contents.
// Locations are never written to the binary cache.
#pragma once

#include <cstdint>

#include "core/files/path.h"
#include "gallery/store/gallery_object.h"

struct CGalleryManifestList;
struct CGalleryContentLocationList;

struct CGalleryContentLocation : CGalleryObject {
  const char16_t* path;                   // the folder, absolute and cleaned
  CGalleryManifestList* manifests;        // the collections found, owned
  CGalleryContentLocationList* children;  // child locations, owned
  CGalleryContentLocation* parent;        // the location whose scan made this one; null at the top

  const char16_t* GetPath() const { return path; }
  CGalleryManifestList* GetManifests() const { return manifests; }
  CGalleryContentLocationList* GetChildren() const { return children; }
  CGalleryContentLocation* GetParentLocation() const { return parent; }
  // Releases every child location (recursively) and every manifest found, then empties the lists.
  void Clear();

 private:
  HRESULT Scan(const CFolderPath& folder);
  HRESULT AddManifest(const CFilePath& file);

  friend HRESULT CreateGalleryContentLocation(const CFolderPath& folder, CGalleryContentLocation** out);
};

// Makes the location and scans the folder; a failure of the scan releases what it found and
// returns the error. E_INVALIDARG for a null or occupied out pointer.
HRESULT CreateGalleryContentLocation(const CFolderPath& folder, CGalleryContentLocation** out);
// Releases the two list records (not their contents) and the record; stores null.
void ReleaseGalleryContentLocation(CGalleryContentLocation** location);
// Type 8; deep: the child list valid, and a parent, if any, valid shallowly.
bool IsValidGalleryContentLocation(const CGalleryContentLocation* location, bool deep);
