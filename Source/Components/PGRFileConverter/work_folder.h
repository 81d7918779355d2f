// The converter's work folders: a named folder of the run's temporary root, emptied when it is
// made and removed with its contents when it goes.
//
// Rules: the program gives every run a temporary root of its own (converter_main.cpp), so runs
// started at the same time never share a work folder; one name is used by one step at a time.
#pragma once

#include <QString>

#include "core/files/file_system.h"
#include "core/files/path.h"
#include "core/files/temp_files.h"

class CWorkFolder {
 public:
  explicit CWorkFolder(const QString& name) : m_folder(GetTempRootFolder()) {
    m_folder.Append(name);
    DeleteFolderTree(m_folder);
    CreateFolderTree(m_folder);
  }
  ~CWorkFolder() { DeleteFolderTree(m_folder); }
  CWorkFolder(const CWorkFolder&) = delete;
  CWorkFolder& operator=(const CWorkFolder&) = delete;
  const CFolderPath& Path() const { return m_folder; }

 private:
  CFolderPath m_folder;
};
