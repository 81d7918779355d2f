// Building a collection package (".gallery") from item packages that lie in one folder: one
// organization holding one folder that lists the items in the given order, with the collection
// named after the package file. The converter uses it for legacy collections; it takes no gallery
// lock and touches only the nodes it makes.
#pragma once

#include <QString>
#include <vector>

#include "core/files/path.h"
#include "platform/com/hresult.h"

struct CGalleryManifest;

// Every item's href is its package's bare file name, so the packages must lie in itemFolder.
// The first item whose package cannot be listed ends the build with that error, and nothing is
// written; otherwise the manifest's WriteFile result.
HRESULT BuildGalleryCollection(const CFolderPath& itemFolder, const std::vector<CFilePath>& items,
                               const CFilePath& collection);
// A manifest, one organization and one top folder sharing fresh metadata (identifier of the
// given kinds, version the date text, creation time now, the title in "en" and, when it differs,
// in the gallery language), the path set to "imsmanifest.xml" in folder.
HRESULT MakeGalleryCollectionSkeleton(const CFolderPath& folder, const QString& title, CGalleryManifest** out);
