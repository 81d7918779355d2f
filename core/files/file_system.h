// Operations on files and folders through path values: tests, forced deletion, copying and moving,
// whole-file reads and writes, ages and checksums, and folder trees. Nothing here throws or shows a
// message; failures are the boolean or HRESULT results. Sizes are 32-bit: files of 2 GB and more
// are not supported.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <string>

#include "core/files/path.h"
#include "platform/com/hresult.h"
#include "platform/win/file_replacement.h"

// True for files and folders (and symbolic links, dangling ones included); false for an empty path.
bool FileExists(const CFilePath& path);
bool IsDirectoryPath(const CFilePath& path);
bool IsSymbolicLink(const CFilePath& path);
// True when the path does not exist, or exists and is not read-only; false when its attributes
// cannot be read.
bool IsFileWritable(const CFilePath& path);
// Not a folder, and a program: a file with an execute permission, or one with the extension of a
// Windows program (".exe", ".com", ".bat", ".cmd", ".pif", ".scr", ".scf").
bool IsExecutableFile(const CFilePath& path);
// A program (IsExecutableFile) or a script that the desktop may run when asked to open it, even
// without an execute permission (".sh", ".desktop", ".py", ".pl", ".js", ".vbs", ".jar").
bool IsProgramOrScriptFile(const CFilePath& path);
// For a file that outside data names and that is to be opened with the desktop's program: its
// canonical path when it is an existing regular file strictly below the folder (both with their
// symbolic links resolved) and no program or script; an empty path for anything else.
CFilePath OpenableFileBelow(const CFilePath& file, const CFolderPath& folder);
// True when the path, its symbolic links resolved, lies strictly below the folder (resolved too).
// A path that does not exist yet is judged by its nearest existing parent, the rest appended as
// written; false for an empty path or a missing folder.
bool IsPathBelowFolder(const CFilePath& path, const CFolderPath& folder);

// What tells a file's content apart without reading it: its size, its inode, and the times of its
// last write and of the last change of its record (nanoseconds; the second no program can set).
struct CFileStamp {
  unsigned long long size = 0, device = 0, inode = 0;
  long long modifiedNs = 0, changedNs = 0;
  bool operator==(const CFileStamp&) const = default;
};
// False when the path is no regular file or cannot be examined (a symbolic link is followed).
bool GetFileStamp(const CFilePath& path, CFileStamp* stamp);

// fopen with a narrow mode such as "rb" or "wb" (close-on-exec); null when it fails.
FILE* OpenFilePath(const CFilePath& path, const char* mode);

// True for an empty or missing path; otherwise clears read-only and deletes the file (a symbolic
// link itself, never its target).
bool DeleteFileForced(const CFilePath& path);
// Copies a file's bytes, permissions and modification time. An existing target is replaced in one
// step (never truncated first); a read-only target makes the copy fail. The writes below that take
// `sync` reach the disk before they return (CFileReplacement::Commit); a scratch file that is
// packed or thrown away later gives false and is left to the system's own writing.
bool CopyFilePath(const CFilePath& source, const CFilePath& target, bool failIfExists, bool sync = true);
// Renames a file or folder; fails when the target exists. Files move across file systems.
bool MoveFilePath(const CFilePath& source, const CFilePath& target);
bool CopyFileToFolder(const CFilePath& file, const CFolderPath& folder, bool failIfExists);

// Reads the whole file; returns the number of bytes (0 with an empty array when the file cannot
// be opened or is empty).
DWORD ReadWholeFile(const CFilePath& path, QByteArray& bytes);
// The text becomes the prefix (when given) followed by the file's bytes, cut at the first zero
// byte. E_INVALIDARG for an empty path or a file that cannot be opened; E_UNEXPECTED when fewer
// bytes than the file's size could be read.
HRESULT ReadFileToString(const CFilePath& path, std::string& text, const char* prefix);
// Writes the bytes as the file's new content (saved in one step). E_INVALIDARG for null bytes, a
// count of 0, an empty path, or a file that cannot be written.
HRESULT WriteBufferToFile(const CFilePath& path, const void* bytes, DWORD count, bool sync = true);
// The image checksum of the file's bytes (the 16-bit folded word sum plus the length, leaving out
// the checksum field of a program image), used as a quick fingerprint; 0 when there is none.
DWORD GetFileCheckSum(const CFilePath& path);
// Whole days since the last modification, truncated toward zero; 0 when it cannot be read.
int GetFileAgeDays(const CFilePath& path);
int GetFolderAgeDays(const CFolderPath& folder);

// True for an empty or relative path and for a missing folder; otherwise removes the empty folder.
bool RemoveFolder(const CFolderPath& folder);
// Creates the folder with every missing parent. True at once for an existing absolute path.
bool CreateFolderTree(const CFolderPath& folder);
bool DeleteFilesInFolder(const CFolderPath& folder, const QString& pattern);
// Deletes every file inside and every subfolder tree whose name does not begin with "."; the folder
// stays. Symbolic links are deleted as links, never followed; trees of any depth are deleted with
// one open folder at a time. True.
bool DeleteFolderContents(const CFolderPath& folder);
// DeleteFolderContents and then RemoveFolder; answers whether the folder is gone.
bool DeleteFolderTree(const CFolderPath& folder);
// Copies (or with move set, moves) every file of the source into the target, created as needed,
// and recurses into the subfolders (not through symbolic links). E_FAIL for an empty, relative or
// missing source; a failed copy or move of one file is passed over.
HRESULT CopyFolderTree(const CFolderPath& source, const CFolderPath& target, bool move, bool sync = true);

// Writes a file the way a save must, through the platform's one way of replacing a file
// (platform::CFileReplacer): an existing target keeps its content until Commit has flushed a
// temporary file beside it to disk and renamed it over the target; a new target is created at
// once and removed again when the replacement is abandoned. A symbolic link as target is written
// through, and a read-only target is refused.
class CFileReplacement {
 public:
  CFileReplacement() = default;
  ~CFileReplacement() { Abandon(); }
  CFileReplacement(const CFileReplacement&) = delete;
  CFileReplacement& operator=(const CFileReplacement&) = delete;

  // False when the path is empty, names a folder or a read-only file, or the file cannot be
  // created; with mustBeNew also when it exists.
  bool Begin(const CFilePath& target, bool mustBeNew = false);
  // The open file, readable and writable, positioned at 0.
  FILE* File() const { return m_file; }
  bool Write(const void* bytes, size_t count);
  // Fails, and puts nothing in place, when any write to the file failed before. Otherwise
  // flushes, syncs and puts the file in place (the folder is synced too, so the new name survives
  // a power loss); permissions (when given, else the target's) and the modification time in
  // milliseconds since 1970 (when not negative) are set first. A scratch file that is thrown away
  // after use need not reach the disk: sync false leaves both syncs out.
  bool Commit(int permissions = -1, LONGLONG modifiedMs = -1, bool sync = true);
  void Abandon();

 private:
  platform::CFileReplacer m_replacer;
  FILE* m_file = nullptr;  // buffered writes over the replacer's file
};
