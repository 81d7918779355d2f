// Replacing a file: the one way every writer in the tree puts a new version of a file in place
// (INI files, the registry key store, and the core's saves through CFileReplacement).
//
// Rules, as a Windows program that rewrites a file meets them:
// - A symbolic link is followed to the file it finally names (a dangling link to the file it
//   would name): that file receives the content, and the link stays a link.
// - A read-only target (its owner's write bit clear: FILE_ATTRIBUTE_READONLY) is refused with
//   ERROR_ACCESS_DENIED. This is judged from the mode bits, so it holds for root too, as the
//   read-only attribute holds for an administrator. A folder or any other file that is not a
//   regular file is refused with ERROR_ACCESS_DENIED as well.
// - The content is written to a temporary file beside the target, ".NAME.XXXXXX" (six letters or
//   digits), so that the rename stays on one file system. Commit syncs it, gives it the target's
//   mode, renames it over the target and syncs the folder. Until then the target keeps its old
//   content (it is never truncated), and a write that failed, or a replacement abandoned, removes
//   the temporary file and leaves the target as it was.
// - The temporary file is locked while its writer lives. Begin removes the temporary files of
//   the same target that nobody holds (left by a process killed mid-save): only regular files
//   of our own, named exactly in that form.
// - A new target is written the same way, with the given mode less the umask, unless the caller
//   asks for the name to be taken at once (kCreatedAtOnce, kMustBeNew): then the target itself is
//   created by Begin and removed again when the replacement is abandoned or fails.
// Failures return the Win32 error (ERROR_SUCCESS on success) and leave it as the last error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/win/types.h"

namespace platform {

class CFileReplacer {
 public:
  // What happens when the target does not exist yet.
  enum class NewTarget {
    kWrittenBeside,  // written beside it like any other, and renamed into place by Commit
    kCreatedAtOnce,  // created by Begin (another process that creates it meanwhile is replaced)
    kMustBeNew,      // created by Begin, exclusively: an existing target is ERROR_FILE_EXISTS
  };

  CFileReplacer() = default;
  ~CFileReplacer() { Abandon(); }
  CFileReplacer(const CFileReplacer&) = delete;
  CFileReplacer& operator=(const CFileReplacer&) = delete;

  // Opens the file that takes the target's place, readable and writable, at offset 0. newMode
  // is the mode of a new target (the umask applies); an existing target's mode is kept.
  DWORD Begin(const std::string& path, NewTarget newTarget = NewTarget::kWrittenBeside, int newMode = 0666);
  // The open file; -1 before Begin and after Commit or Abandon.
  int Descriptor() const { return m_fd; }
  // Writes all the bytes at the current offset; false when they could not be written, and then
  // Commit fails too.
  bool Write(const void* bytes, size_t count);
  // Puts the written file in place (see above): permissions when given (else the target's, or
  // the new file's), the modification time in milliseconds since 1970 when not negative. A
  // scratch file thrown away after use need not reach the disk: sync false leaves the syncs out.
  DWORD Commit(int permissions = -1, LONGLONG modifiedMs = -1, bool sync = true);
  // Closes and removes what was written; the target stays as it was.
  void Abandon();

 private:
  DWORD OpenBeside(const std::string& target, int mode);

  int m_fd = -1;
  std::string m_target;     // the file that receives the content, links followed
  std::string m_temporary;  // the file written, when it is not the target itself
  int m_permissions = -1;   // an existing target's mode, given to the new file
  int m_writeError = 0;     // the first failed write's errno
};

// Removes the temporary files that replacements of the target left when their process died (as
// Begin does), without replacing anything: a start-up tidies beside the files it knows.
void RemoveStaleReplacements(const std::string& target);

// Replaces a file's content with the bytes in one step, as CFileReplacer does.
DWORD ReplaceFileContent(const std::string& path, std::string_view bytes, int newMode = 0666);

}  // namespace platform
