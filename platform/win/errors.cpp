/*
 * Keeps one error code per thread in the manner of Win32 and turns errors of the POSIX calls
 * beneath into such codes. A failing call leaves its errno, which is mapped to a Win32 code,
 * stored for the thread and handed back; the same code can later be looked up in a fixed table of
 * English texts. The number is the only link between the two halves, so a code the mapping can
 * produce needs a table entry of its own to be shown with words.
 */
#include "platform/win/errors.h"

#include <cerrno>

namespace {

// One copy per thread, starting at success, so a failure in one thread cannot overwrite the code
// another is about to read.
thread_local DWORD t_lastError = ERROR_SUCCESS;

// The text points at a string literal, which lives as long as the program, so the table can be
// constexpr and owns nothing.
struct MessageEntry {
  DWORD code;
  const char16_t* text;
};

// English system texts of the codes the program meets.
constexpr MessageEntry kMessages[] = {
    {0, u"The operation completed successfully."},
    {1, u"Incorrect function."},
    {2, u"The system cannot find the file specified."},
    {3, u"The system cannot find the path specified."},
    {4, u"The system cannot open the file."},
    {5, u"Access is denied."},
    {6, u"The handle is invalid."},
    {8, u"Not enough memory resources are available to process this command."},
    {13, u"The data is invalid."},
    {14, u"Not enough memory resources are available to complete this operation."},
    {18, u"There are no more files."},
    {29, u"The system cannot write to the specified device."},
    {30, u"The system cannot read from the specified device."},
    {32, u"The process cannot access the file because it is being used by another process."},
    {33, u"The process cannot access the file because another process has locked a portion of the file."},
    {38, u"Reached the end of the file."},
    {50, u"The request is not supported."},
    {80, u"The file exists."},
    {87, u"The parameter is incorrect."},
    {109, u"The pipe has been ended."},
    {112, u"There is not enough space on the disk."},
    {122, u"The data area passed to a system call is too small."},
    {123, u"The filename, directory name, or volume label syntax is incorrect."},
    {126, u"The specified module could not be found."},
    {127, u"The specified procedure could not be found."},
    {145, u"The directory is not empty."},
    {161, u"The specified path is invalid."},
    {183, u"Cannot create a file when that file already exists."},
    {193, u"%1 is not a valid Win32 application."},
    {206, u"The filename or extension is too long."},
    {234, u"More data is available."},
    {258, u"The wait operation timed out."},
    {259, u"No more data is available."},
    {267, u"The directory name is invalid."},
    {1009, u"The configuration registry database is corrupt."},
    {1010, u"The configuration registry key is invalid."},
    {1011, u"The configuration registry key could not be opened."},
    {1012, u"The configuration registry key could not be read."},
    {1013, u"The configuration registry key could not be written."},
    {1015, u"The registry is corrupted."},
    {1018, u"Illegal operation attempted on a registry key that has been marked for deletion."},
    {1113, u"No mapping for the Unicode character exists in the target multi-byte code page."},
    {1223, u"The operation was canceled by the user."},
    {1400, u"Invalid window handle."},
    {1460, u"This operation returned because the timeout period expired."},
    // HRESULTs that are not wrapped Win32 codes.
    {0x00000001, u"Incorrect function."},
    {0x80004001, u"Not implemented"},
    {0x80004002, u"No such interface supported"},
    {0x80004003, u"Invalid pointer"},
    {0x80004004, u"Operation aborted"},
    {0x80004005, u"Unspecified error"},
    {0x8000000A, u"The data necessary to complete this operation is not yet available."},
    {0x8000FFFF, u"Catastrophic failure"},
    {0x80040110, u"Class does not support aggregation (or class object is remote)"},
    {0x80040111, u"ClassFactory cannot supply requested class"},
    {0x80040154, u"Class not registered"},
    {0x80030001, u"Unable to perform requested operation."},
    {0x80030002, u"%1 could not be found."},
    {0x80030003, u"The path %1 could not be found."},
    {0x80030005, u"Access Denied."},
    {0x80030008, u"There is insufficient memory available to complete operation."},
    {0x8003001D, u"A disk error occurred during a write operation."},
    {0x8003001E, u"A disk error occurred during a read operation."},
    {0x80030050, u"%1 already exists."},
    {0x80030057, u"Invalid parameter error."},
    {0x80030070, u"There is insufficient disk space to complete operation."},
    {0x800300FB, u"The file %1 is not a valid compound file."},
    {0x80030104, u"The compound file %1 was produced with an incompatible version of storage."},
    {0x80030201, u"The operation could not be completed."},
};

}  // namespace

// Reading does not reset the code. CFileReplacer, for one, returns ERROR_SUCCESS without storing
// it, so an older failure may still stand here after a success.
DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }

namespace platform {

// Several errno values share one code, so the mapping cannot be reversed: EACCES, EPERM and EROFS
// all become 5.
DWORD Win32ErrorFromErrno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    // errno does not tell a missing file from a missing folder on the way to it, so both give 2
    // rather than 3.
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    // Gives 183, not ERROR_FILE_EXISTS (80); CFileReplacer sets 80 itself where it refuses an
    // existing target.
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ELOOP: return ERROR_BAD_PATHNAME;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case ENOSYS:
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    case EIO: return ERROR_READ_FAULT;
    // An unlisted errno still gives a nonzero code, so callers that test the result for zero see a
    // failure.
    default: return ERROR_INVALID_FUNCTION;
  }
}

// Call it straight after the failing call, since a clean-up call in between may change errno. With
// errno 0 it stores ERROR_SUCCESS.
DWORD SetLastErrorFromErrno() {
  DWORD code = Win32ErrorFromErrno(errno);
  ::SetLastError(code);
  return code;
}

// For example 0x80070005 is cut to 5 and gives "Access is denied.", while 0x80004005 is of another
// facility, stays whole and finds its own entry, "Unspecified error".
std::u16string SystemMessageText(DWORD code) {
  // HRESULTs of the Win32 facility carry a Win32 code and share its text.
  if ((code & 0xFFFF0000u) == 0x80070000u) code &= 0xFFFFu;
  // The first entry with the code wins. A %1 in a text is returned as it stands, for the caller to
  // fill in.
  for (const MessageEntry& e : kMessages)
    if (e.code == code) return e.text;
  return {};
}

}  // namespace platform
