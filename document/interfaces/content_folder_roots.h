// IContentFolderRoots: the folders besides a document's own whose files page content may name
// (the gallery's content folders), as the page engine asks for them.
//
// Rules: the folders are answered as they stand now (the gallery may add and remove collections);
// a caller resolves links before it compares a file with them and takes only files below one.
#pragma once

#include <vector>

#include "core/files/path.h"

struct IContentFolderRoots {
  virtual std::vector<CFolderPath> GetContentFolders() = 0;

 protected:
  ~IContentFolderRoots() = default;
};
