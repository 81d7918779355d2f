// Adding files to a gallery folder, as the pane and the drop importer do: item packages and
// documents are copied beside the folder's manifest and listed as items; a collection package is
// copied into the folder (a collection of My Content's kind) or merged into the data-file
// collection its identifier belongs to; the earlier version's folder index is imported into My
// Content. Files the user opens with the viewer may also be legacy collections, which go through
// the converter first.
//
// Rules: the gallery lock is held except while the observers are told; a collection changed on
// disk since it was read is refused (E_ABORT) before anything is done.
#pragma once

#include <vector>

#include "core/files/path.h"
#include "platform/com/hresult.h"

struct CGalleryFolder;

// S_OK when items were added and every file was handled, S_FALSE when nothing was added and
// nothing failed, E_FAIL when a file was not added (it is appended to notAdded), E_ABORT when the
// folder's collection changed on disk, another error when a collection or the folder index could
// not be processed. Event 1 with the added items (or the My Content root after an import) in any
// case; with notify also event 1 (copied folders) or 3 (a merged collection) for each collection.
HRESULT AddFilesToGalleryFolder(CGalleryFolder* folder, const std::vector<CFilePath>& files,
                                std::vector<CFilePath>* notAdded, bool notify);
// What the drop and paste importer hands over: a collection file it made, added to My Content's
// root folder with notification (the importer deletes the file afterwards, whatever the result).
HRESULT AddCollectionFileToMyContent(const CFilePath& collection);
// The files the user opened with the viewer, added as AddFilesToGalleryFolder adds them, but a
// legacy collection (".vqc") is first converted into a temporary collection package, and a
// collection package (".gallery") is added from a temporary copy (both removed afterwards); one
// the converter cannot read is not added (and notAdded names the file the user opened).
// Called without the gallery lock: the converter runs while the caller's events go on.
HRESULT ImportFilesToGalleryFolder(CGalleryFolder* folder, const std::vector<CFilePath>& files,
                                   std::vector<CFilePath>* notAdded, bool notify);
