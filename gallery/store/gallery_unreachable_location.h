// The placeholder shown for a collection whose location cannot be reached: a manifest of node
// type 10 with one organization holding one folder of type 11, all three titled with the
// location folder's name and "Not Connected" and identified by the location's path key.
#pragma once

#include "core/files/path.h"
#include "platform/com/hresult.h"

struct CGalleryManifest;

// The display text of an unreachable location.
inline constexpr char16_t kNotConnectedText[] = u"Not Connected";

// Builds the placeholder into an empty manifest for the manifest path (or folder) of a location.
HRESULT OpenFolderIndex(CGalleryManifest* manifest, const CFilePath& locationPath);
