// Importing a folder of earlier-version content described by "galleryindex.xml" into a gallery
// folder: each listed file is converted into an item package beside the folder's manifest, and
// each subfolder becomes a gallery folder walked the same way.
//
// Rules: a record's file is taken only when it lies below the source root (no absolute paths or
// ".." out of it) and exists; a record whose conversion or metadata fails leaves no item and the
// walk goes on. Items and folders get consecutive creation times in the walk's order.
#pragma once

#include "core/files/path.h"
#include "platform/com/hresult.h"

struct CGalleryFolder;

inline constexpr char16_t kGalleryIndexFileName[] = u"galleryindex.xml";

// S_OK, or the failure of loading an index or of walking a subfolder.
HRESULT ImportGalleryIndexFolder(CGalleryFolder* folder, const CFilePath& indexPath, const CFolderPath& sourceRoot);
