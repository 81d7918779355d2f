// Advisory locks on files and folders, standing in for opening a file with "deny write" sharing.
//
// Rules: a lock belongs to one open file description (flock semantics): a second open of the same
// file, in this process or in another, cannot take it while the first is held, and the kernel
// drops it when its holder closes the file or dies, so the lock of a dead process never blocks.
// The lock is advisory: only our own programs (the viewer and the converter) test it before they
// write. Readers need not take it. No call blocks; every one answers at once. A probe takes the
// lock for a moment, so a holder racing it may see one refusal: callers that must hold a file
// take the lock itself instead of probing first.
#pragma once

#include <string>

namespace platform {

class CAdvisoryLock {
 public:
  CAdvisoryLock() = default;
  ~CAdvisoryLock() { Release(); }
  CAdvisoryLock(const CAdvisoryLock&) = delete;
  CAdvisoryLock& operator=(const CAdvisoryLock&) = delete;

  // Opens the file (or folder) for reading and takes the exclusive lock. False when it does not
  // open, when another holder has the lock, or when this object holds one already.
  bool Acquire(const std::string& path);
  // Closes the file, which drops the lock; nothing when none is held.
  void Release();
  bool IsHeld() const { return m_fd >= 0; }
  // The held file's length in bytes; 0 when nothing is held or it cannot be read.
  long long Length() const;

 private:
  int m_fd = -1;
};

// True when the file or folder exists and another open of it holds the lock (a live holder).
bool IsLockedByOtherHolder(const std::string& path);

}  // namespace platform
