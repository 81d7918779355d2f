// Advisory locks over flock(2) on a descriptor opened for reading (folders included).
#include "platform/win/file_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

int OpenForLock(const std::string& path) {
  if (path.empty()) return -1;
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool TryExclusive(int fd) {
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

}  // namespace

bool CAdvisoryLock::Acquire(const std::string& path) {
  if (m_fd >= 0) return false;
  const int fd = OpenForLock(path);
  if (fd < 0) return false;
  if (!TryExclusive(fd)) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

void CAdvisoryLock::Release() {
  if (m_fd < 0) return;
  ::close(m_fd);
  m_fd = -1;
}

long long CAdvisoryLock::Length() const {
  struct stat info {};
  if (m_fd < 0 || ::fstat(m_fd, &info) != 0) return 0;
  return static_cast<long long>(info.st_size);
}

bool IsLockedByOtherHolder(const std::string& path) {
  const int fd = OpenForLock(path);
  if (fd < 0) return false;
  // Taking the lock for a moment is the test; it is dropped again with the descriptor.
  const bool free = TryExclusive(fd);
  ::close(fd);
  return !free;
}

}  // namespace platform
