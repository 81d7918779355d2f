// Read-only file mappings and last-write times over mmap and the stat family.
#include "core/files/file_mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/win/clock.h"
#include "platform/win/errors.h"

namespace {
constexpr DWORD kErrorInvalidData = 13;  // ERROR_INVALID_DATA: an empty file maps to nothing
constexpr LONGLONG kFileTimeTicksPerSecond = 10'000'000;
// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr LONGLONG kFileTimeUnixEpoch = 116'444'736'000'000'000LL;

// The last error of a failed call on path: "not found" for an empty path, else errno's.
bool FailFor(const CFilePath& path) {
  // An empty path never reached a system call, so errno would be left over from something else.
  if (path.IsEmpty())
    SetLastError(ERROR_FILE_NOT_FOUND);
  else
    platform::SetLastErrorFromErrno();
  return false;
}
}  // namespace

CReadOnlyFileMapping::~CReadOnlyFileMapping() { Close(); }

// The source is left null and zero, so its destructor unmaps nothing and the mapping keeps a
// single owner.
CReadOnlyFileMapping::CReadOnlyFileMapping(CReadOnlyFileMapping&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

CReadOnlyFileMapping& CReadOnlyFileMapping::operator=(CReadOnlyFileMapping&& other) noexcept {
  if (this != &other) {
    Close();
    m_data = std::exchange(other.m_data, nullptr);
    m_size = std::exchange(other.m_size, 0);
  }
  return *this;
}

bool CReadOnlyFileMapping::Open(const CFilePath& path) {
  // The old mapping goes first, so after a failed Open the object is empty rather than still
  // showing the previous file.
  Close();
  if (path.IsEmpty()) return FailFor(path);
  const int fd = ::open(path.FsPath().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    platform::SetLastErrorFromErrno();
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    // errno is turned into the last error here, before the close below can change it.
    platform::SetLastErrorFromErrno();
  } else if (!S_ISREG(st.st_mode) || st.st_size <= 0) {
    SetLastError(kErrorInvalidData);
    ok = false;
  } else {
    // mmap fails for a length of zero, hence the size check above. The mapping outlives its
    // descriptor, which is closed below.
    void* data = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED) {
      platform::SetLastErrorFromErrno();
      ok = false;
    } else {
      m_data = static_cast<const BYTE*>(data);
      m_size = static_cast<size_t>(st.st_size);
    }
  }
  ::close(fd);
  return ok;
}

void CReadOnlyFileMapping::Close() {
  if (m_data) ::munmap(const_cast<BYTE*>(m_data), m_size);
  m_data = nullptr;
  m_size = 0;
}

bool GetFileLastWriteTime(const CFilePath& path, FILETIME* time) {
  struct stat st {};
  if (path.IsEmpty() || ::stat(path.FsPath().c_str(), &st) != 0) return FailFor(path);
  *time = platform::FileTimeFromUnixTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  return true;
}

bool SetFileLastWriteTime(const CFilePath& path, const FILETIME& time) {
  // The two halves form one 64-bit count of 100-ns ticks, moved to the Unix epoch; times before
  // 1970 come out negative.
  const LONGLONG ticks =
      static_cast<LONGLONG>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime) -
      kFileTimeUnixEpoch;
  LONGLONG seconds = ticks / kFileTimeTicksPerSecond;
  LONGLONG rest = ticks % kFileTimeTicksPerSecond;
  // Division truncates toward zero, but tv_nsec must not be negative. One tick before 1970 gives
  // seconds 0 and rest -1, which becomes second -1 and rest 9,999,999, or 999,999,900 ns.
  if (rest < 0) {
    rest += kFileTimeTicksPerSecond;
    --seconds;
  }
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_nsec = static_cast<long>(rest * 100);
  if (path.IsEmpty() || ::utimensat(AT_FDCWD, path.FsPath().c_str(), times, 0) != 0) return FailFor(path);
  return true;
}
