// CDataObjectFileList: dropped files, and the virtual files it writes and deletes.
#include "exchange/data_object_file_list.h"

#include "core/files/file_system.h"
#include "exchange/data_object_formats.h"

CDataObjectFileList::~CDataObjectFileList() {
  if (m_bOwnsFiles)
    for (const CFilePath& path : m_paths) DeleteFileForced(path);
}

void CDataObjectFileList::Clear() {
  m_paths.clear();
  m_bOwnsFiles = false;
}

HRESULT CDataObjectFileList::Read(IDataObject* object) {
  std::vector<QString> paths;
  HRESULT hr = GetDroppedFiles(object, &paths);
  if (FAILED(hr)) {
    paths.clear();
    hr = SaveVirtualFiles(CFolderPath(), &paths, object);
    // Whatever was written before a failure is still ours to delete.
    m_bOwnsFiles = m_bOwnsFiles || !paths.empty();
  }
  for (const QString& path : paths) m_paths.emplace_back(path);
  return hr;
}

CFilePath CDataObjectFileList::GetAt(int index) const {
  return index >= 0 && index < GetCount() ? m_paths[static_cast<size_t>(index)] : CFilePath();
}
