/*
 * Queries, reads, writes, copies, moves and deletes files and folders, mixing Win32-style calls
 * for attributes and searches with direct POSIX ones. Whole-file writes and copies go through
 * CFileReplacement: Begin opens the replacer and a buffered stream over a duplicate of its
 * descriptor, Write fills the stream, and Commit closes it before the replacer finishes the job.
 * Deleting a folder's contents works on open descriptors and checks each parent's identity on the
 * way up. The tests for a file lying below a folder compare resolved paths.
 */
#include "core/files/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/errors.h"
#include "platform/win/files.h"

namespace {

bool StatPath(const CPath& path, struct stat* st) { return !path.IsEmpty() && ::stat(path.FsPath().c_str(), st) == 0; }

LONGLONG ModifiedMs(const struct stat& st) {
  return static_cast<LONGLONG>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

long long Nanoseconds(const struct timespec& time) {
  return static_cast<long long>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Whole days since the last write, cut off: 47 hours give 1. A path whose status cannot be read
// counts as 0 days old, like a fresh file.
int AgeDays(const CPath& path) {
  struct stat st;
  if (!StatPath(path, &st)) return 0;
  LONGLONG seconds = (platform::Clock().UnixTimeMilliseconds() - ModifiedMs(st)) / 1000;
  return static_cast<int>(seconds / 86400);
}

// The names in an open folder, "." and ".." left out.
std::vector<std::string> NamesIn(int dirFd) {
  // The names are gathered before the caller unlinks anything, so deletions do not disturb the
  // running listing.
  std::vector<std::string> names;
  // closedir also closes the descriptor given to fdopendir, so the listing gets a duplicate and
  // the caller's stays open.
  int fd = ::dup(dirFd);
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return names;
  }
  while (dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

int OpenFolderNoFollow(int parentFd, const char* name) {
  // O_NOFOLLOW makes the open fail when the name itself is a symbolic link, which keeps a deletion
  // inside its tree.
  return ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Makes a folder enterable and changeable by its owner, so its contents can be deleted.
void MakeUsable(int dirFd) {
  struct stat self;
  if (::fstat(dirFd, &self) == 0 && (self.st_mode & S_IRWXU) != S_IRWXU) ::fchmod(dirFd, self.st_mode | S_IRWXU);
}

int OpenSubfolderToDelete(int dirFd, const std::string& name, const struct stat& st) {
  int sub = OpenFolderNoFollow(dirFd, name.c_str());
  // MakeUsable needs an open descriptor, which a folder without read permission does not give. Its
  // mode is therefore widened by name, for example from 0000 to 0700, and the open tried once
  // more.
  if (sub < 0 && errno == EACCES && ::fchmodat(dirFd, name.c_str(), st.st_mode | S_IRWXU, 0) == 0)
    sub = OpenFolderNoFollow(dirFd, name.c_str());
  return sub;
}

// Unlinks the files and links of an open folder; the name of its first subfolder still to
// empty (those whose names begin with "." and those given up on are left alone), or "".
std::string UnlinkFilesAt(int dirFd, const std::vector<std::string>& givenUp) {
  std::string next;
  for (const std::string& name : NamesIn(dirFd)) {
    struct stat st;
    // Without following links, a link to a folder counts as a link and is unlinked below, not
    // entered. A name that has vanished since the listing is skipped.
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(st.st_mode)) {
      ::unlinkat(dirFd, name.c_str(), 0);
    } else if (next.empty() && name[0] != '.' && std::find(givenUp.begin(), givenUp.end(), name) == givenUp.end()) {
      // Only the first candidate is kept; the others are found when the walk comes back up and
      // lists this folder again.
      next = name;
    }
  }
  return next;
}

// One folder on the way down: its name in its parent, its identity (to check the way back up),
// and the subfolders inside it that could not be deleted.
struct CLevel {
  std::string name;
  dev_t device;
  ino_t inode;
  // Without this list, a subfolder that cannot be removed would be picked again on every return to
  // its parent, and the walk would not end.
  std::vector<std::string> givenUp;
};

// Device and inode together identify a folder whatever its current name or place.
bool SameFolder(int fd, const CLevel& level) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && st.st_dev == level.device && st.st_ino == level.inode;
}

// Opens the subfolder to empty next and records it as the deepest level; a subfolder that cannot
// be entered is given up on.
void Descend(int& fd, std::vector<CLevel>& levels, const std::string& name) {
  struct stat st;
  int down = ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? OpenSubfolderToDelete(fd, name, st) : -1;
  // The identity comes from the descriptor that was really opened, not from the earlier look by
  // name, so a folder swapped in between is recorded as what it is. fd changes only on success.
  if (down >= 0 && ::fstat(down, &st) == 0) {
    ::close(fd);
    fd = down;
    levels.push_back({name, st.st_dev, st.st_ino, {}});
    return;
  }
  if (down >= 0) ::close(down);
  // No level was pushed, so the last one is still the folder that holds this name.
  levels.back().givenUp.push_back(name);
}

// Leaves the emptied deepest level for its parent and removes it there; the parent's descriptor,
// or -1 when the way up no longer leads to the folder we came from (the tree was moved meanwhile:
// stop rather than delete elsewhere).
int Ascend(int fd, std::vector<CLevel>& levels) {
  // The name is copied because pop_back destroys the level that owns it. Afterwards the last level
  // is the parent that ".." has to lead to, so the caller must have at least two levels.
  const std::string name = levels.back().name;
  levels.pop_back();
  int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ::close(fd);
  if (up >= 0 && !SameFolder(up, levels.back())) {
    ::close(up);
    return -1;
  }
  // The removal fails while something is left inside, such as a folder whose name begins with ".";
  // the parent then notes the name so that it is not entered again.
  if (up >= 0 && ::unlinkat(up, name.c_str(), AT_REMOVEDIR) != 0) levels.back().givenUp.push_back(name);
  return up;
}

// Deletes the contents of an open folder without following any symbolic link: links and files are
// unlinked, folders (except those whose names begin with ".") emptied and removed. The tree is
// walked with one folder open at a time, so no depth runs out of descriptors or stack.
void DeleteContentsAt(int rootFd) {
  struct stat st;
  int fd = ::dup(rootFd);
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (fd >= 0) ::close(fd);
    return;
  }
  // The root level needs no name, because it is never removed here; DeleteFolderTree does that
  // afterwards.
  std::vector<CLevel> levels{{std::string(), st.st_dev, st.st_ino, {}}};
  // With a/b below the root, the walk enters a, then b, empties b, goes up and removes it, lists a
  // again, goes up and removes a. It ends when the root offers no subfolder to enter, or when the
  // way up is lost and fd is -1.
  while (fd >= 0) {
    MakeUsable(fd);
    const std::string next = UnlinkFilesAt(fd, levels.back().givenUp);
    if (!next.empty()) {
      Descend(fd, levels, next);
    } else if (levels.size() > 1) {
      fd = Ascend(fd, levels);
    } else {
      break;
    }
  }
  if (fd >= 0) ::close(fd);
}

// The pattern applies at every level, so a folder that does not match also hides the matching ones
// below it. Results are appended, one level's folders before those beneath them.
void CollectSubfolders(const CFolderPath& folder, const QString& pattern, std::vector<CFolderPath>& folders,
                       bool recursive) {
  if (!folder.IsExistingAbsolutePath()) return;
  QString search = folder.Combine(pattern).ToString();
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(platform::WStr(search), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  // Recursion waits until this search is closed, so the depth of the tree does not add up open
  // search handles.
  std::vector<CFolderPath> found;
  do {
    // The leading dot leaves out "." and ".." and, with them, folders hidden by their names.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && data.cFileName[0] != u'.') {
      CFolderPath sub(folder.Combine(platform::QStr(data.cFileName)));
      folders.push_back(sub);
      // A link may lead back up the tree: listed, never descended into.
      if (recursive && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) found.push_back(sub);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  for (const CFolderPath& sub : found) CollectSubfolders(sub, pattern, folders, true);
}

bool HasWindowsProgramExtension(const CFilePath& path) {
  static const QStringView kExtensions[] = {u".exe", u".com", u".bat", u".cmd", u".pif", u".scr", u".scf"};
  QString extension = path.GetExtension();
  for (QStringView candidate : kExtensions)
    if (extension.compare(candidate, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Adds the bytes as little-endian 16-bit words, an odd last byte counting as a low byte, and folds
// each carry back in at once, so the sum stays within 16 bits. Bytes 01 02 03 give 0x0201 + 0x0003
// = 0x0204; the words 0xFFFF and 0x0002 give 0x10001, folded to 0x0002.
WORD FoldedWordSum(const QByteArray& bytes) {
  const auto* data = reinterpret_cast<const BYTE*>(bytes.constData());
  const size_t size = static_cast<size_t>(bytes.size());
  DWORD sum = 0;
  for (size_t i = 0; i < size; i += 2) {
    sum += data[i] | (i + 1 < size ? data[i + 1] << 8 : 0);
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return static_cast<WORD>(sum);
}

// Little-endian on any machine: 78 56 34 12 reads as 0x12345678. The caller must make sure that
// four bytes exist at the offset.
DWORD ReadDword(const QByteArray& bytes, qsizetype at) {
  const auto* p = reinterpret_cast<const BYTE*>(bytes.constData()) + at;
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
}

// The checksum field of a program image, which the sum leaves out; 0 for other files.
DWORD ImageChecksumField(const QByteArray& bytes) {
  if (bytes.size() < 0x40 || !bytes.startsWith("MZ")) return 0;
  DWORD header = ReadDword(bytes, 0x3C);
  // In a PE image the signature and file header take 24 bytes, and the checksum lies 64 bytes into
  // the optional header that follows. A header at 0x80 puts the field at 0xD8.
  qsizetype field = static_cast<qsizetype>(header) + 24 + 64;
  // The header offset comes from the file's own content, so it is held against the size before
  // anything is read there.
  if (header > static_cast<DWORD>(bytes.size()) || field + 4 > bytes.size()) return 0;
  // The explicit length keeps the two zero bytes, at which a plain C string would end.
  if (bytes.mid(static_cast<qsizetype>(header), 4) != QByteArray("PE\0\0", 4)) return 0;
  return ReadDword(bytes, field);
}

// Takes a word back out of a folded sum; a borrow costs one more, mirroring the carry added by the
// folding. 0x0002 minus 0xFFFF wraps to 0x0003 and gives 0x0002, which undoes the example at
// FoldedWordSum.
WORD SubtractWithBorrow(WORD sum, WORD value) {
  return sum >= value ? static_cast<WORD>(sum - value) : static_cast<WORD>(((sum - value) & 0xFFFF) - 1);
}

}  // namespace

bool FileExists(const CFilePath& path) {
  return !path.IsEmpty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsSymbolicLink(const CFilePath& path) {
  DWORD attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool IsDirectoryPath(const CFilePath& path) {
  DWORD attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Empty and missing paths count as writable, so a caller that needs a real target checks for one
// itself, as CWritableCompressedFileStream does. For an existing file only the read-only attribute
// is asked; a lookup that fails for another reason means not writable.
bool IsFileWritable(const CFilePath& path) {
  if (path.IsEmpty()) return true;
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  return !(attributes & FILE_ATTRIBUTE_READONLY);
}

bool IsExecutableFile(const CFilePath& path) {
  struct stat st;
  if (!StatPath(path, &st) || S_ISDIR(st.st_mode)) return false;
  // A Windows program extension is enough without any execute bit; other files must be regular and
  // executable by at least one of owner, group or others.
  return HasWindowsProgramExtension(path) || (S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)));
}

bool IsProgramOrScriptFile(const CFilePath& path) {
  static constexpr const char16_t* kScriptExtensions[] = {u".sh", u".desktop", u".py", u".pl",
                                                          u".js", u".vbs",     u".jar"};
  // Scripts can be run through an interpreter without an execute bit, so for them the extension
  // alone decides.
  if (IsExecutableFile(path)) return true;
  const QString extension = path.GetExtension();
  for (const char16_t* script : kScriptExtensions)
    if (extension.compare(QString::fromUtf16(script), Qt::CaseInsensitive) == 0) return true;
  return false;
}

namespace {

// The path with every symbolic link and "." or ".." resolved; empty when it does not exist.
QString RealPath(const CPath& path) {
  if (path.IsEmpty()) return {};
  char resolved[PATH_MAX];
  if (!::realpath(path.FsPath().c_str(), resolved)) return {};
  return QString::fromLocal8Bit(resolved);
}

}  // namespace

// Returns the resolved path, not the given one, so the caller opens the name that was checked. An
// empty result means refusal: missing, outside the folder, not a regular file, or a program or
// script.
CFilePath OpenableFileBelow(const CFilePath& file, const CFolderPath& folder) {
  const QString real = RealPath(file), realFolder = RealPath(folder);
  if (real.isEmpty() || realFolder.isEmpty()) return {};
  // The closing slash makes the match end at a name boundary; otherwise /data/books would also
  // seem to contain /data/books2/a.
  const QString prefix = realFolder.endsWith(u'/') ? realFolder : realFolder + u'/';
  if (!real.startsWith(prefix) || real.size() == prefix.size()) return {};
  const CFilePath resolved(real);
  struct stat st;
  if (!StatPath(resolved, &st) || !S_ISREG(st.st_mode) || IsProgramOrScriptFile(resolved)) return {};
  return resolved;
}

bool IsPathBelowFolder(const CFilePath& path, const CFolderPath& folder) {
  const QString realFolder = RealPath(folder);
  if (realFolder.isEmpty() || path.IsEmpty()) return false;
  // The nearest part of the path that exists decides where it leads; the missing rest (a file
  // still to be written) is appended as it is written and may not climb.
  CFolderPath existing(path.ToString());
  QString rest;
  QString real = RealPath(existing);
  // Takes names off the end until something exists. For /d/new/x.txt with only /d present, rest
  // grows from x.txt to new/x.txt, and the path compared is the real form of /d followed by
  // /new/x.txt.
  while (real.isEmpty()) {
    const CFilePath asFile(existing.ToString());
    const QString name = asFile.GetName();
    // A link that resolves to nothing may still lead anywhere once its target is made.
    if (name.isEmpty() || name == u"." || name == u".." || IsSymbolicLink(asFile)) return false;
    rest = rest.isEmpty() ? name : name + u'/' + rest;
    if (!existing.GoUp() || existing.IsEmpty()) return false;
    real = RealPath(existing);
  }
  if (!rest.isEmpty()) real = (real.endsWith(u'/') ? real : real + u'/') + rest;
  const QString prefix = realFolder.endsWith(u'/') ? realFolder : realFolder + u'/';
  return real.startsWith(prefix) && real.size() > prefix.size();
}

FILE* OpenFilePath(const CFilePath& path, const char* mode) {
  if (path.IsEmpty() || !mode) return nullptr;
  // The "e" is the C library's close-on-exec flag, which keeps the file from being inherited by
  // programs started later.
  return std::fopen(path.FsPath().c_str(), (std::string(mode) + "e").c_str());
}

// Inode and change time can tell a replaced file from the old one even when size and write time
// agree. The stamp is left untouched on failure.
bool GetFileStamp(const CFilePath& path, CFileStamp* stamp) {
  struct stat st;
  if (!stamp || !StatPath(path, &st) || !S_ISREG(st.st_mode)) return false;
  stamp->size = static_cast<unsigned long long>(st.st_size);
  stamp->device = static_cast<unsigned long long>(st.st_dev);
  stamp->inode = static_cast<unsigned long long>(st.st_ino);
  stamp->modifiedNs = Nanoseconds(st.st_mtim);
  stamp->changedNs = Nanoseconds(st.st_ctim);
  return true;
}

LONG CFilePath::GetSize() const {
  // Linux lets a folder be opened for reading, so it has to be ruled out before the seek. A result
  // of -1 means no size, as opposed to 0 for an empty file.
  if (IsEmpty() || IsDirectoryPath(*this)) return -1;
  FILE* file = OpenFilePath(*this, "rb");
  if (!file) return -1;
  long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
  std::fclose(file);
  return size < 0 || size > LONG_MAX ? -1 : static_cast<LONG>(size);
}

// A file that is already gone counts as deleted. The attributes are reset first so that a
// read-only mark does not stand in the way.
bool DeleteFileForced(const CFilePath& path) {
  if (path.IsEmpty() || !FileExists(path)) return true;
  if (!SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL)) return false;
  return ::unlink(path.FsPath().c_str()) == 0;
}

bool CopyFilePath(const CFilePath& source, const CFilePath& target, bool failIfExists, bool sync) {
  int in = source.IsEmpty() ? -1 : ::open(source.FsPath().c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  CFileReplacement out;
  // The status is taken from the open descriptor, so type, permissions and time belong to the very
  // file being read.
  bool ok = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode) && out.Begin(target, failIfExists);
  char buffer[64 * 1024];
  while (ok) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Zero is the end of the file and the only good way out of the loop; a negative count is a
      // read error and prevents the commit.
      ok = n == 0;
      break;
    }
    ok = out.Write(buffer, static_cast<size_t>(n));
  }
  ::close(in);
  // The mask drops the file type bits: 0100644 is passed on as 0644.
  return ok && out.Commit(static_cast<int>(st.st_mode & 07777), ModifiedMs(st), sync);
}

bool MoveFilePath(const CFilePath& source, const CFilePath& target) {
  if (source.IsEmpty() || target.IsEmpty()) return false;
  std::string from = source.FsPath(), to = target.FsPath();
  // RENAME_NOREPLACE lets the kernel refuse an existing target in the same step as the rename. A
  // file system that does not know the flag answers EINVAL, and then a separate existence check
  // comes before the plain rename.
  int rc = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && errno == EINVAL && !FileExists(target)) rc = ::rename(from.c_str(), to.c_str());
  if (rc == 0) return true;
  // EXDEV means that the two paths lie on different file systems, where only a copy followed by a
  // delete works. Folders are not moved that way. If the source cannot be deleted, the result is
  // false although the copy exists.
  if (errno != EXDEV || IsDirectoryPath(source)) return false;
  return CopyFilePath(source, target, true) && DeleteFileForced(source);
}

bool CopyFileToFolder(const CFilePath& file, const CFolderPath& folder, bool failIfExists) {
  return CopyFilePath(file, folder.Combine(file.GetFileNamePart()), failIfExists);
}

// Returns 0 for an empty file and an unreadable one alike. The buffer is cut to what was really
// read, in case the file shrank after its size was taken.
DWORD ReadWholeFile(const CFilePath& path, QByteArray& bytes) {
  bytes.clear();
  LONG size = path.GetSize();
  if (size <= 0) return 0;
  FILE* file = OpenFilePath(path, "rb");
  if (!file) return 0;
  bytes.resize(size);
  size_t read = std::fread(bytes.data(), 1, static_cast<size_t>(size), file);
  std::fclose(file);
  bytes.resize(static_cast<qsizetype>(read));
  return static_cast<DWORD>(read);
}

HRESULT ReadFileToString(const CFilePath& path, std::string& text, const char* prefix) {
  LONG size = path.GetSize();
  FILE* file = size < 0 ? nullptr : OpenFilePath(path, "rb");
  if (!file) return E_INVALIDARG;
  text = prefix ? prefix : "";
  size_t start = text.size();
  text.resize(start + static_cast<size_t>(size));
  size_t read = std::fread(text.data() + start, 1, static_cast<size_t>(size), file);
  std::fclose(file);
  text.resize(start + read);
  // The text ends at its first zero byte, so a file holding "ab", a zero and "cd" yields "ab". The
  // result below compares the bytes read, not this shortened length.
  text.resize(std::strlen(text.c_str()));
  return read < static_cast<size_t>(size) ? E_UNEXPECTED : S_OK;
}

// A count of zero is refused, so this cannot be used to empty a file.
HRESULT WriteBufferToFile(const CFilePath& path, const void* bytes, DWORD count, bool sync) {
  if (!bytes || count == 0 || path.IsEmpty()) return E_INVALIDARG;
  CFileReplacement out;
  return out.Begin(path) && out.Write(bytes, count) && out.Commit(-1, -1, sync) ? S_OK : E_INVALIDARG;
}

// The sum covers the whole file with the image's own checksum field taken out, plus the file size.
// Bytes 01 02 03 have no such field and give 0x0204 + 3 = 0x0207. An empty or unreadable file
// gives 0.
DWORD GetFileCheckSum(const CFilePath& path) {
  QByteArray bytes;
  if (ReadWholeFile(path, bytes) == 0) return 0;
  WORD sum = FoldedWordSum(bytes);
  DWORD field = ImageChecksumField(bytes);
  sum = SubtractWithBorrow(SubtractWithBorrow(sum, LOWORD(field)), HIWORD(field));
  return sum + static_cast<DWORD>(bytes.size());
}

int GetFileAgeDays(const CFilePath& path) { return AgeDays(path); }

int GetFolderAgeDays(const CFolderPath& folder) { return AgeDays(folder); }

// An empty, relative or missing path counts as done. rmdir takes only an empty folder, so the
// contents have to go first.
bool RemoveFolder(const CFolderPath& folder) {
  if (folder.IsEmpty() || !folder.ToString().startsWith(kPathSeparator) || !FileExists(folder)) return true;
  return ::rmdir(folder.FsPath().c_str()) == 0;
}

bool CreateFolderTree(const CFolderPath& folder) {
  if (folder.IsExistingAbsolutePath()) return true;
  qsizetype sep = folder.ToString().lastIndexOf(kPathSeparator);
  // Makes missing parents from the top down; a separator at position 0 is the root and ends the
  // recursion. The parent's result is not needed, since mkdir fails without a parent.
  if (sep > 0) CreateFolderTree(CFolderPath(folder.ToString().left(sep)));
  return !folder.IsEmpty() && ::mkdir(folder.FsPath().c_str(), 0777) == 0;
}

void CFolderPath::ListFiles(const QString& pattern, std::vector<CFilePath>& files) const {
  if (!IsExistingAbsolutePath()) return;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(platform::WStr(Combine(pattern).ToString()), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(Combine(platform::QStr(data.cFileName)));
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

void CFolderPath::ListSubfolders(const QString& pattern, std::vector<CFolderPath>& folders, bool recursive) const {
  CollectSubfolders(*this, pattern, folders, recursive);
  // The sort covers the whole vector, including entries the caller had in it before; names that
  // compare equal keep their order.
  std::stable_sort(folders.begin(), folders.end(),
                   [](const CFolderPath& a, const CFolderPath& b) { return CompareFileNamesNoCase(a, b) < 0; });
}

bool DeleteFilesInFolder(const CFolderPath& folder, const QString& pattern) {
  std::vector<CFilePath> files;
  folder.ListFiles(pattern, files);
  for (const CFilePath& file : files) DeleteFileForced(file);
  return true;
}

bool DeleteFolderContents(const CFolderPath& folder) {
  if (!folder.IsExistingAbsolutePath()) return true;
  // A folder that is itself a symbolic link is not opened, so the contents of its target stay. The
  // result is true even then; DeleteFolderTree learns about leftovers from its removal step.
  int fd = OpenFolderNoFollow(AT_FDCWD, folder.FsPath().c_str());
  if (fd < 0) return true;
  DeleteContentsAt(fd);
  ::close(fd);
  return true;
}

bool DeleteFolderTree(const CFolderPath& folder) {
  DeleteFolderContents(folder);
  return RemoveFolder(folder);
}

// Fails only for a source that is not an existing absolute folder, here or further down; the
// outcome of single files is not reported. When moving, the source folders themselves stay behind.
HRESULT CopyFolderTree(const CFolderPath& source, const CFolderPath& target, bool move, bool sync) {
  if (!source.IsExistingAbsolutePath()) return E_FAIL;
  CreateFolderTree(target);
  std::vector<CFilePath> files;
  source.ListFiles(QStringLiteral("*"), files);
  for (const CFilePath& file : files) {
    CFilePath to = target.Combine(file.GetFileNamePart());
    // The two modes treat an existing target file differently: a move leaves it and keeps the
    // source file, a copy replaces it.
    if (move) {
      MoveFilePath(file, to);
    } else {
      CopyFilePath(file, to, false, sync);
    }
  }
  std::vector<CFolderPath> subfolders;
  source.ListSubfolders(QStringLiteral("*"), subfolders, false);
  for (const CFolderPath& sub : subfolders) {
    // A linked folder may lead back up the tree, and following it could recurse without end.
    if (IsSymbolicLink(sub)) continue;
    CFolderPath to = target.Combine(CFilePath(sub).GetFileNamePart());
    CreateFolderTree(to);
    HRESULT hr = CopyFolderTree(sub, to, move, sync);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

bool CFileReplacement::Begin(const CFilePath& target, bool mustBeNew) {
  // An object used a second time first drops whatever replacement was still pending.
  Abandon();
  using NewTarget = platform::CFileReplacer::NewTarget;
  if (target.IsEmpty() ||
      m_replacer.Begin(target.FsPath(), mustBeNew ? NewTarget::kMustBeNew : NewTarget::kCreatedAtOnce) != ERROR_SUCCESS)
    return false;
  // The stream has a descriptor of its own, so closing it leaves the replacer's open for Commit.
  const int fd = ::fcntl(m_replacer.Descriptor(), F_DUPFD_CLOEXEC, 0);
  m_file = fd < 0 ? nullptr : ::fdopen(fd, "w+b");
  if (m_file) return true;
  if (fd >= 0) ::close(fd);
  m_replacer.Abandon();
  return false;
}

bool CFileReplacement::Write(const void* bytes, size_t count) {
  // A count of zero succeeds without touching bytes, but only between Begin and Commit or Abandon,
  // while the stream is open.
  return m_file && (count == 0 || std::fwrite(bytes, 1, count, m_file) == count);
}

bool CFileReplacement::Commit(int permissions, LONGLONG modifiedMs, bool sync) {
  if (!m_file) return false;
  // A write that failed on the way (a full disk) leaves a partial file that must not replace the
  // target, even when what was still buffered flushes.
  bool ok = std::fflush(m_file) == 0 && !std::ferror(m_file);
  // fclose stands before "&& ok" so that the stream is closed even when the flush failed.
  ok = std::fclose(m_file) == 0 && ok;
  m_file = nullptr;
  if (!ok) {
    m_replacer.Abandon();
    return false;
  }
  return m_replacer.Commit(permissions, modifiedMs, sync) == ERROR_SUCCESS;
}

// Can be called in any state, even twice, since the stream pointer is cleared; Begin relies on
// this.
void CFileReplacement::Abandon() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
  m_replacer.Abandon();
}
