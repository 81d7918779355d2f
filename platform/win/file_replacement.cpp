#include "platform/win/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <vector>

#include "platform/win/errors.h"

namespace {

// As many links as the kernel follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

std::string FolderOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

// The file a path finally names, its symbolic links followed one by one (a relative link is read
// against the folder that holds it). A dangling link gives the path it names; 0 or the errno.
int FollowLinks(std::string& path) {
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    char link[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), link, sizeof link);
    if (n < 0) return errno;
    if (static_cast<size_t>(n) >= sizeof link) return ENAMETOOLONG;
    const std::string named(link, static_cast<size_t>(n));
    path = named.starts_with('/') ? named : FolderOf(path) + "/" + named;
  }
  return ELOOP;
}

// Six letters or digits for a temporary name; the random bytes make names hard to guess and
// unlikely to meet, and O_EXCL settles a meeting anyway.
std::string RandomSuffix() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local unsigned long long fallback = static_cast<unsigned long long>(::getpid()) * 0x9E3779B97F4A7C15ull;
  unsigned char bytes[6];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    fallback = fallback * 6364136223846793005ull + 1442695040888963407ull;
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(fallback >> (8 * i + 8));
  }
  std::string suffix(sizeof bytes, 'X');
  for (size_t i = 0; i < sizeof bytes; ++i) suffix[i] = kAlphabet[bytes[i] % (sizeof kAlphabet - 1)];
  return suffix;
}

// ".NAME." in front of the suffix, in the target's folder.
std::string TemporaryPrefix(const std::string& target) {
  const size_t slash = target.rfind('/');
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, name) + "." + target.substr(name) + ".";
}

// A replacement's temporary name: "." + the target's name + "." + six letters or digits.
bool IsTemporaryNameOf(const std::string& entry, const std::string& name) {
  const std::string prefix = "." + name + ".";
  if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

// Removes the temporary files that replacements of the target left behind when their process
// died. Every writer holds a lock on its temporary file while it lives (the kernel drops it with
// the process), so only a file of exactly our form, of our own, that nobody holds is taken away.
void RemoveStaleTemporaries(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  DIR* listing = ::opendir(FolderOf(target).c_str());
  if (!listing) return;
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(listing))
    if (IsTemporaryNameOf(entry->d_name, name)) candidates.emplace_back(entry->d_name);
  const int at = ::dirfd(listing);
  for (const std::string& candidate : candidates) {
    const int fd = ::openat(at, candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(at, candidate.c_str(), 0);
    ::close(fd);
  }
  ::closedir(listing);
}

// Locks a new temporary file for as long as this process writes it. Another replacement's
// clean-up may have taken the file between its making and the lock: false then, and the caller
// makes another. On a file system without locks the file is written unlocked (and no clean-up
// there takes anything).
bool LockTemporary(int fd, const std::string& temporary) {
  if (::flock(fd, LOCK_EX) != 0) return true;
  struct stat held, named;
  return ::fstat(fd, &held) == 0 && ::stat(temporary.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
         held.st_dev == named.st_dev;
}

// Best effort: some file systems cannot sync a folder, and the content is in place already.
void SyncFolderOf(const std::string& file) {
  const int fd = ::open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A Win32 error of our own, left as the last error.
DWORD Refuse(DWORD code) {
  SetLastError(code);
  return code;
}

// The Win32 error for an errno, left as the last error.
DWORD Fail(int err) { return Refuse(platform::Win32ErrorFromErrno(err)); }

}  // namespace

namespace platform {

DWORD CFileReplacer::Begin(const std::string& path, NewTarget newTarget, int newMode) {
  Abandon();
  if (path.empty()) return Fail(ENOENT);
  std::string target = path;
  if (int err = FollowLinks(target)) return Fail(err);
  // Twice: a new target that another process creates meanwhile is then replaced like any other.
  for (int attempt = 0; attempt < 2; ++attempt) {
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
      if (newTarget == NewTarget::kMustBeNew) return Refuse(ERROR_FILE_EXISTS);
      if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return Refuse(ERROR_ACCESS_DENIED);
      m_permissions = static_cast<int>(st.st_mode & 07777);
      return OpenBeside(target, 0600);
    }
    if (errno != ENOENT) return Fail(errno);
    if (newTarget == NewTarget::kWrittenBeside) return OpenBeside(target, newMode);
    m_fd = ::open(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(newMode));
    if (m_fd >= 0) {
      m_target = target;
      return ERROR_SUCCESS;
    }
    if (errno != EEXIST) return Fail(errno);
    if (newTarget == NewTarget::kMustBeNew) return Refuse(ERROR_FILE_EXISTS);
  }
  return Refuse(ERROR_FILE_EXISTS);
}

DWORD CFileReplacer::OpenBeside(const std::string& target, int mode) {
  RemoveStaleTemporaries(target);
  const std::string prefix = TemporaryPrefix(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = prefix + RandomSuffix();
    m_fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (m_fd >= 0 && !LockTemporary(m_fd, temporary)) {
      ::close(m_fd);  // taken by another replacement's clean-up: make another
      m_fd = -1;
      continue;
    }
    if (m_fd >= 0) {
      m_target = target;
      m_temporary = std::move(temporary);
      return ERROR_SUCCESS;
    }
    if (errno != EEXIST) break;
  }
  const int err = errno;
  m_permissions = -1;
  return Fail(err);
}

bool CFileReplacer::Write(const void* bytes, size_t count) {
  if (m_fd < 0) return false;
  const char* p = static_cast<const char*>(bytes);
  while (count > 0 && m_writeError == 0) {
    const ssize_t n = ::write(m_fd, p, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      m_writeError = n < 0 ? errno : EIO;
      break;
    }
    p += n;
    count -= static_cast<size_t>(n);
  }
  return m_writeError == 0;
}

DWORD CFileReplacer::Commit(int permissions, LONGLONG modifiedMs, bool sync) {
  if (m_fd < 0) return Fail(EBADF);
  // A write that failed on the way (a full disk) leaves a partial file that must not replace
  // the target.
  int err = m_writeError;
  if (permissions < 0) permissions = m_permissions;
  if (!err && permissions >= 0 && ::fchmod(m_fd, static_cast<mode_t>(permissions)) != 0) err = errno;
  if (!err && modifiedMs >= 0) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(modifiedMs / 1000);
    times[1].tv_nsec = static_cast<long>(modifiedMs % 1000) * 1000000;
    if (::futimens(m_fd, times) != 0) err = errno;
  }
  if (!err && sync && ::fdatasync(m_fd) != 0) err = errno;
  // The temporary file stays locked until it has its final name, so no other replacement's
  // clean-up takes it for a dead one's.
  const int lock = ::dup(m_fd);
  if (::close(m_fd) != 0 && !err) err = errno;
  m_fd = -1;
  if (!err && !m_temporary.empty() && ::rename(m_temporary.c_str(), m_target.c_str()) != 0) err = errno;
  if (lock >= 0) ::close(lock);
  if (err) {
    Abandon();
    return Fail(err);
  }
  // The folder's entry (the rename, or the new name) reaches the disk too.
  if (sync) SyncFolderOf(m_target);
  m_target.clear();
  m_temporary.clear();
  m_permissions = -1;
  return ERROR_SUCCESS;
}

void CFileReplacer::Abandon() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (!m_target.empty()) ::unlink(m_temporary.empty() ? m_target.c_str() : m_temporary.c_str());
  m_target.clear();
  m_temporary.clear();
  m_permissions = -1;
  m_writeError = 0;
}

void RemoveStaleReplacements(const std::string& target) {
  std::string followed = target;
  if (target.empty() || FollowLinks(followed) != 0) return;
  RemoveStaleTemporaries(followed);
}

DWORD ReplaceFileContent(const std::string& path, std::string_view bytes, int newMode) {
  CFileReplacer replacer;
  if (DWORD err = replacer.Begin(path, CFileReplacer::NewTarget::kWrittenBeside, newMode)) return err;
  replacer.Write(bytes.data(), bytes.size());
  return replacer.Commit();
}

}  // namespace platform
