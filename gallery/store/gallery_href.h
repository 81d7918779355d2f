// Where an item's href may lead: its file is the manifest's folder joined with the href, and an
// href comes from a collection file, a package or a download. The rule is kept here, once, for
// every operation that deletes, exports, copies or opens item files.
//
// Refused: an empty href; an absolute one ("/x", "\x", "//server"); one holding a colon anywhere
// (a drive prefix "C:", or a drive inside the path, which the path value takes as a new start);
// any ".." component (either separator); and one that, with the symbolic links of its existing
// part resolved, lies anywhere but strictly below the manifest's folder.
#pragma once

#include <string_view>

#include "core/files/path.h"

// The text alone: false for the forms above that need no file system.
bool IsConfinedGalleryHref(std::u16string_view href);
// The item's file below the folder, or an empty path when the href is refused.
CFilePath ResolveGalleryHref(const CFolderPath& folder, std::u16string_view href);
