// Recorded file times.
#include "gallery/store/gallery_file_time.h"

#include <cmath>

#include "core/files/file_mapping.h"
#include "gallery/store/gallery_buffer.h"
#include "platform/win/clock.h"
#include "platform/win/errors.h"

namespace {
// Keeps a file's last-write time as a 64-bit count of 100-ns ticks, split into the two halves of a
// FILETIME, and reads, compares, shifts and applies it. A record and its time are two separate
// buffers, created and released together. The file calls clear the last error first, so that an
// old code is not taken for theirs.
constexpr double kTicksPerSecond = 10'000'000.0;
constexpr DWORD kErrorPathNotFound = 3;

ULONGLONG Ticks(const FILETIME& time) { return (ULONGLONG{time.dwHighDateTime} << 32) | time.dwLowDateTime; }

FILETIME FromTicks(ULONGLONG ticks) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return time;
}

HRESULT LastErrorResult() {
  const DWORD error = GetLastError();
  // HRESULT_FROM_WIN32(0) is S_OK, so a failure that left no error code has to be turned into
  // E_FAIL.
  return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}
}  // namespace

HRESULT CGalleryFileTime::Read(const CFilePath& path) {
  if (!time) return E_POINTER;
  SetLastError(0);
  if (GetFileLastWriteTime(path, time)) return S_OK;
  const DWORD error = GetLastError();
  if (path.IsEmpty() || error == ERROR_FILE_NOT_FOUND || error == kErrorPathNotFound) {
    *time = FILETIME{};
    return S_FALSE;
  }
  return LastErrorResult();
}

LONG CGalleryFileTime::Compare(const CGalleryFileTime* other) const {
  if (!other || !other->time || !time) return -1;
  return CompareFileTime(time, other->time);
}

void CGalleryFileTime::AddSeconds(double seconds) {
  if (!time) return;
  // Adding -2 seconds takes off 20,000,000 ticks. A result below zero becomes 0, since the
  // unsigned count would wrap to a far future time; 0 is also what Read stores for a missing file.
  const double ticks = static_cast<double>(Ticks(*time)) + seconds * kTicksPerSecond;
  *time = FromTicks(ticks <= 0 ? 0 : static_cast<ULONGLONG>(std::llround(ticks)));
}

HRESULT CGalleryFileTime::ApplyToFile(const CFilePath& path) const {
  if (!time) return E_POINTER;
  SetLastError(0);
  return SetFileLastWriteTime(path, *time) ? S_OK : LastErrorResult();
}

HRESULT CGalleryFileTime::Clone(CGalleryFileTime** out) const {
  const HRESULT hr = CreateGalleryFileTime(out);
  if (SUCCEEDED(hr) && time) *(*out)->time = *time;
  return hr;
}

HRESULT CreateGalleryFileTime(CGalleryFileTime** out) {
  if (!out || *out) return E_INVALIDARG;
  CGalleryFileTime* record = nullptr;
  HRESULT hr = AllocGalleryBuffer(1, &record);
  if (SUCCEEDED(hr)) hr = AllocGalleryBuffer(1, &record->time);
  if (FAILED(hr)) {
    ReleaseGalleryFileTime(&record);
    return hr;
  }
  GetSystemTimeAsFileTime(record->time);
  *out = record;
  return S_OK;
}

void ReleaseGalleryFileTime(CGalleryFileTime** fileTime) {
  if (!fileTime || !*fileTime) return;
  // The time is reached through the record, so it has to go first.
  FreeGalleryBuffer(&(*fileTime)->time);
  FreeGalleryBuffer(fileTime);
}
