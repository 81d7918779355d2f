// IMyContentCollections: where the content importer hands the collection files (".gallery") it
// made, so that dropped and pasted content reaches the gallery's My Content folder.
//
// Rules: the gallery implements it (gallery/tasks/gallery_my_content_collections.h) and the
// program hands it down to the import destinations; without one (null) a collection goes nowhere.
// The importer deletes the file afterwards whatever the answer, so the callee copies what it keeps.
// UI thread only.
#pragma once

#include "platform/com/hresult.h"

class CFilePath;

struct IMyContentCollections {
  virtual ~IMyContentCollections() = default;
  // The gallery's answer for adding the collection to My Content (S_FALSE: nothing was added).
  virtual HRESULT AddCollectionFile(const CFilePath& collection) = 0;
};
