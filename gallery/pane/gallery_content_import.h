// Content dropped or pasted on a gallery folder, added to it: the content importer turns the data
// (files, pages, page objects) into files in a numbered "Temporary Gallery Files" folder beside
// the folder's collection, packages them as gallery items and the gallery adds the packages.
//
// Rules: UI thread; the importer's folder is gone when a call returns. A copy of many items asks
// first (its refusal is S_FALSE); files that could not be added are reported; a failure with
// nothing reported beeps.
#pragma once

#include <QString>
#include <vector>

#include "exchange/interfaces/drop_import.h"
#include "platform/ui/winuser.h"

struct CGalleryFolder;
struct IDataObject;

// The folder beside the folder's collection file that an import works in (not made yet); empty
// for a folder without a collection on disk.
CFolderPath GalleryImportFolderFor(CGalleryFolder* folder);

// The data imported into the folder; notify as AddFilesToGalleryFolder takes it.
HRESULT ImportDataIntoGalleryFolder(IDataObject* data, CGalleryFolder* folder, const CDropImportSetup& setup,
                                    HWND owner, bool notify = true);
// The same for a list of files (they stay where they are: the import works on copies).
HRESULT ImportFilesIntoGalleryFolder(const std::vector<QString>& files, CGalleryFolder* folder,
                                     const CDropImportSetup& setup, HWND owner, bool notify = true);
