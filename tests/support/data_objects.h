// What the tests of data objects share: the files a data object offers as CF_HDROP.
#pragma once

#include <QString>
#include <vector>

#include "platform/com/data_object.h"

namespace testing_support {

// The paths of the object's CF_HDROP; none when it offers no list or the list cannot be read.
inline std::vector<QString> DroppedFiles(IDataObject* object) {
  std::vector<QString> files;
  FORMATETC etc;
  etc.cfFormat = CF_HDROP;
  STGMEDIUM medium;
  if (!object || FAILED(object->GetData(&etc, &medium))) return files;
  if (!ReadDropFilesBlock(medium.hGlobal, &files)) files.clear();
  ReleaseStgMedium(&medium);
  return files;
}

}  // namespace testing_support
