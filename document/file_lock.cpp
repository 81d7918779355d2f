// The document file lock and the working-folder lock.
#include "document/file_lock.h"

LONGLONG CPCFileLock::GetLength() { return m_file ? m_file->Length() : 0; }

bool CPCFileLock::Lock(const QString& path, unsigned) {
  if (m_file) return false;
  // Every open is for reading with writing denied to others, whatever the flags say beyond that.
  m_file = std::make_unique<platform::CAdvisoryLock>();
  return m_file->Acquire(CFilePath(path).FsPath());
}

void CPCFileLock::Unlock() { m_file.reset(); }

IFileLock* CreateFileLock() { return new CPCFileLock; }

bool IsFileLockedByOtherInstance(const CFilePath& path) { return platform::IsLockedByOtherHolder(path.FsPath()); }

bool IsFolderLockedByLiveInstance(const CFolderPath& folder) {
  return platform::IsLockedByOtherHolder(folder.FsPath());
}
