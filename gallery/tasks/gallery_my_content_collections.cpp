// CGalleryMyContentCollections: the importer's collection files added to My Content.
#include "gallery/tasks/gallery_my_content_collections.h"

#include "gallery/tasks/gallery_add_files.h"

HRESULT CGalleryMyContentCollections::AddCollectionFile(const CFilePath& collection) {
  return AddCollectionFileToMyContent(collection);
}
