// CDataObjectFileList: the files a data object offers, as paths on disk.
//
// Rules: a CF_HDROP list is taken as it is (the files belong to their source); virtual files
// are written to the temporary root first, and those the list wrote itself it deletes with
// itself. Clear forgets the paths without deleting anything.
#pragma once

#include <vector>

#include "core/files/path.h"
#include "platform/com/data_object.h"

class CDataObjectFileList {
 public:
  CDataObjectFileList() = default;
  ~CDataObjectFileList();
  CDataObjectFileList(const CDataObjectFileList&) = delete;
  CDataObjectFileList& operator=(const CDataObjectFileList&) = delete;

  void Clear();
  // CF_HDROP, else the virtual files; the failure of both.
  HRESULT Read(IDataObject* object);
  int GetCount() const { return static_cast<int>(m_paths.size()); }
  // An empty path past the end.
  CFilePath GetAt(int index) const;
  bool OwnsFiles() const { return m_bOwnsFiles; }

 private:
  bool m_bOwnsFiles = false;
  std::vector<CFilePath> m_paths;
};
