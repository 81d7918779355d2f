// File attributes and wildcard listing in the manner of GetFileAttributes and FindFirstFile.
// Paths are native ("/"), wide text converted to UTF-8 for the file system.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/types.h"

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Attributes of a file or folder:
// - FILE_ATTRIBUTE_DIRECTORY for folders;
// - FILE_ATTRIBUTE_READONLY when the owner's write bit is clear (read from the mode bits, so it
//   holds for every user, root included);
// - FILE_ATTRIBUTE_HIDDEN for names that begin with ".";
// - FILE_ATTRIBUTE_REPARSE_POINT for symbolic links (the rest describes the link's target);
// - FILE_ATTRIBUTE_NORMAL for a file with none of these.
// INVALID_FILE_ATTRIBUTES (with the last error) when the path does not exist.
DWORD GetFileAttributesW(LPCWSTR path);
// Only FILE_ATTRIBUTE_READONLY has an effect: set, it clears every write bit; clear, it sets
// the owner's write bit. Symbolic links are not followed.
BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes);

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes = 0;
  FILETIME ftCreationTime{};
  FILETIME ftLastAccessTime{};
  FILETIME ftLastWriteTime{};
  DWORD nFileSizeHigh = 0;
  DWORD nFileSizeLow = 0;
  DWORD dwReserved0 = 0;
  DWORD dwReserved1 = 0;
  WCHAR cFileName[MAX_PATH] = {};
  WCHAR cAlternateFileName[14] = {};
};

// Lists the entries of a folder whose names match the last component of the pattern, compared
// without regard to case: "*" any run of characters, "?" one character, "*.*" everything, a
// trailing "." names without an extension. A pattern without wildcards finds that one entry.
// "." and ".." are listed when the pattern matches them. Entries come in name order (compared
// without case). Names longer than MAX_PATH - 1 units are not listed.
// Errors: ERROR_PATH_NOT_FOUND for a missing folder, ERROR_FILE_NOT_FOUND when nothing matches,
// ERROR_NO_MORE_FILES at the end of the list.
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data);
BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE find);

namespace platform {

// The UTF-8 form of a wide path, for calls into the file system.
std::string FsPath(std::u16string_view path);
std::string FsPath(LPCWSTR path);

// Wildcard match of a single name, as FindFirstFileW matches.
bool MatchesWildcard(std::u16string_view pattern, std::u16string_view name);

}  // namespace platform
