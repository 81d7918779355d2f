// The dialogs' last-used folders over the working-folder helper.
#include "Source/Main Executable/working_dir_folders.h"

#include "Source/Main Executable/working_dir_helper.h"
#include "core/files/file_system.h"
#include "core/files/path.h"

QString CWorkingDirFolders::LastFolder(const QString& key) {
  if (!m_helper) return QString();
  const QString folder = m_helper->GetFolder(key);
  return !folder.isEmpty() && IsDirectoryPath(CFilePath(folder)) ? folder : QString();
}

void CWorkingDirFolders::StoreFolder(const QString& key, const QString& folder) {
  if (!m_helper || folder.isEmpty()) return;
  // The helper keeps the folder of a path: a separator after the folder leaves the folder itself.
  m_helper->SetFolderFromPath(key, folder + u'/');
}
