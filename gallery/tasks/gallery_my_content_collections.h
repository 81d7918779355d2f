// CGalleryMyContentCollections: the gallery's side of the importer's hand-over — each collection
// file the drop and paste importer made is added to My Content's root folder, with notification.
//
// Rules: holds no state; before the gallery has its My Content nothing is added (S_FALSE). The
// file stays the caller's (the packages are copied beside My Content's manifest).
#pragma once

#include "exchange/interfaces/my_content_collections.h"

class CGalleryMyContentCollections final : public IMyContentCollections {
 public:
  HRESULT AddCollectionFile(const CFilePath& collection) override;
};
