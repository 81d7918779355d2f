// The content-location node (type 8): a folder on disk scanned for collections. This store holds
// the record the node operations read; scanning and its lists come with the repositories.
#pragma once

#include <cstdint>

#include "gallery/store/gallery_object.h"

struct CGalleryManifestList;
struct CGalleryContentLocationList;

struct CGalleryContentLocation : CGalleryObject {
  const char16_t* path;                   // the folder, normalised
  CGalleryManifestList* manifests;        // the collections found, owned
  CGalleryContentLocationList* children;  // child locations, owned
  CGalleryContentLocation* parent;

  const char16_t* GetPath() const { return path; }
};
