// The converter's work folders: a named folder of the run's temporary root (or a folder inside
// it), emptied when it is made and removed with its contents when it goes.
//
// Rules: the program gives every run a temporary root of its own (converter_main.cpp), so runs
// started at the same time never share a work folder; one name is used by one step at a time.
#pragma once

#include <QString>

#include "core/files/file_system.h"
#include "core/files/path.h"
#include "core/files/temp_files.h"

// Whether the converter's own files reach the disk as each is written: they do not. Everything a
// conversion writes before its result (page files, media, converted texts, the preview's copy of
// the package) is packed and deleted, or thrown away; only the finished package (or the result
// folder moved in place) must survive a power loss, and it is synced as it is written. Syncing
// every scratch file made half of a conversion's wall time.
inline constexpr bool kSyncScratchFiles = false;

class CWorkFolder {
 public:
  explicit CWorkFolder(const QString& name) : CWorkFolder(SubfolderOfRoot(name)) {}
  explicit CWorkFolder(const CFolderPath& folder) : m_folder(folder) {
    DeleteFolderTree(m_folder);
    CreateFolderTree(m_folder);
  }
  ~CWorkFolder() { DeleteFolderTree(m_folder); }
  CWorkFolder(const CWorkFolder&) = delete;
  CWorkFolder& operator=(const CWorkFolder&) = delete;
  const CFolderPath& Path() const { return m_folder; }

 private:
  static CFolderPath SubfolderOfRoot(const QString& name) {
    CFolderPath folder = GetTempRootFolder();
    folder.Append(name);
    return folder;
  }

  CFolderPath m_folder;
};
