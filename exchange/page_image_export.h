// The page image export: every page of a document saved as one picture file, for the automatic
// export when its format is a picture format.
//
// Rules: the names are "<base>_<page number><extension>" in the export folder, in page order,
// numbered from 1; the extension is used as given (it chooses the picture format). Each picture
// is the chosen width wide and page height × width / 800 high (integers, truncated), so pages keep
// their proportion. The folder must be an existing absolute path or one that can be made; an
// empty folder is refused, never joined with the names. UI thread only.
#pragma once

#include <QString>
#include <vector>

#include "core/files/path.h"
#include "platform/com/hresult.h"

struct IPagoraDocument;

// Appends one name per page to the list and sets any-exists when one of them names an existing
// file or folder (it is never set back to false). The base name is the document's display name
// when empty. E_FAIL, with the list untouched, when the folder is neither usable nor creatable.
HRESULT MakePageImageFileNames(IPagoraDocument* document, const QString& extension, const CFolderPath& folder,
                               std::vector<QString>* names, bool* anyExists, const QString& baseName);

// Saves page i of the document as the i-th name. The first failure ends the export with its code
// (the pictures saved before it remain); a page without a name is E_INVALIDARG.
HRESULT ExportPagesAsImages(IPagoraDocument* document, const std::vector<QString>& names, int width);

// The height of a page picture of that width.
int PageImageHeight(LONG pageHeight, int width);
