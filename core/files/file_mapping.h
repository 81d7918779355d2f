// Read-only mappings of whole files and the last-write times of files, for readers that work in
// place on a file's bytes (the gallery's parser and its binary cache) and for change detection.
// Failures set the last error (SetLastErrorFromErrno) so that callers can turn it into an HRESULT.
#pragma once

#include "core/files/path.h"
#include "platform/win/types.h"

// One read-only, private mapping of a whole regular file. Move-only; the mapping ends with the
// object. A file that changes while it is mapped may show the change; one that shrinks may make
// the bytes past its new end unreadable, so the gallery maps only its own files.
class CReadOnlyFileMapping {
 public:
  CReadOnlyFileMapping() = default;
  ~CReadOnlyFileMapping();
  CReadOnlyFileMapping(CReadOnlyFileMapping&& other) noexcept;
  CReadOnlyFileMapping& operator=(CReadOnlyFileMapping&& other) noexcept;
  CReadOnlyFileMapping(const CReadOnlyFileMapping&) = delete;
  CReadOnlyFileMapping& operator=(const CReadOnlyFileMapping&) = delete;

  // False for a missing or unreadable path, a folder and an empty file (ERROR_INVALID_DATA for
  // the last); a symbolic link is followed.
  bool Open(const CFilePath& path);
  void Close();
  const BYTE* GetData() const { return m_data; }
  size_t GetSize() const { return m_size; }

 private:
  const BYTE* m_data = nullptr;
  size_t m_size = 0;
};

// The last-write time of a file (following symbolic links); false with ERROR_FILE_NOT_FOUND or
// ERROR_PATH_NOT_FOUND for a missing file.
bool GetFileLastWriteTime(const CFilePath& path, FILETIME* time);
// Sets the last-write time of an existing file, keeping its access time.
bool SetFileLastWriteTime(const CFilePath& path, const FILETIME& time);
