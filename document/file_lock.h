// IFileLock (CPCFileLock): the open document's file, held so that other programs of ours do not
// write it while the document is open; and the lock of a working folder, which tells the
// crash-recovery scan that a running instance still owns that folder.
//
// Rules: holding means an advisory exclusive lock on an open read descriptor (platform/win/
// file_locks.h), standing in for opening with "deny write" sharing. A second lock object cannot
// lock a held file, in this process or another; the lock of a process that died is gone with it.
// A lock object whose open failed stays "held" (without a file) and refuses further locks until
// Unlock, as the callers expect. UI thread only.
#pragma once

#include <QString>
#include <memory>

#include "core/files/path.h"
#include "platform/win/file_locks.h"
#include "platform/win/types.h"

// Read access with writing denied to others: the flags the document locks its file with.
inline constexpr unsigned kFileLockShareDenyWrite = 0x20;
// Write access with writing denied to others: the probe of whether another program has the file.
inline constexpr unsigned kFileLockWriteShareDenyWrite = 0x21;

struct IFileLock {
  // Closes a held file.
  virtual ~IFileLock() = default;
  // The held file's length in bytes; 0 when nothing is held.
  virtual LONGLONG GetLength() = 0;
  // True while a file is held; a lock whose open failed holds none.
  virtual bool HoldsFile() = 0;
  // True when the file was opened and is now held; false at once while something is held.
  virtual bool Lock(const QString& path, unsigned openFlags) = 0;
  virtual void Unlock() = 0;
};

class CPCFileLock final : public IFileLock {
 public:
  LONGLONG GetLength() override;
  bool HoldsFile() override { return m_file && m_file->IsHeld(); }
  bool Lock(const QString& path, unsigned openFlags) override;
  void Unlock() override;

 private:
  // Null while nothing is held; held but not locked after a failed open.
  std::unique_ptr<platform::CAdvisoryLock> m_file;
};

// A new lock holding nothing; owned by the caller.
IFileLock* CreateFileLock();

// Whether another open of the file holds its lock (the probe of a document file before writing).
bool IsFileLockedByOtherInstance(const CFilePath& path);

// The lock a running instance keeps on its working folder for as long as the folder is in use.
class CWorkingFolderLock {
 public:
  // False when the folder does not open or another instance holds it.
  bool Lock(const CFolderPath& folder) { return m_lock.Acquire(folder.FsPath()); }
  void Unlock() { m_lock.Release(); }
  bool IsHeld() const { return m_lock.IsHeld(); }

 private:
  platform::CAdvisoryLock m_lock;
};

// True when a live instance (this one through another lock, or another process) holds the folder;
// the crash-recovery scan passes such folders over. A folder whose holder died is free.
bool IsFolderLockedByLiveInstance(const CFolderPath& folder);
