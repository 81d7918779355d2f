// The data of gallery items dragged out of the gallery's pane: their package files as a file
// drop, marked with this process's id, so that this program's page takes them as its own content
// while other programs (and other running viewers) see only the files.
//
// Rules: the caller holds the one reference; the files stay where they are (nothing is copied or
// deleted with the object).
#pragma once

#include <QString>
#include <vector>

#include "platform/com/hresult.h"

struct IDataObject;

// E_INVALIDARG for no paths, E_OUTOFMEMORY when a block cannot be made; null on failure.
HRESULT CreateGalleryItemDragData(IDataObject** object, const std::vector<QString>& paths);
