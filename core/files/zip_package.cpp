#include "core/files/zip_package.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/files/file_system.h"

namespace {

// 1980-01-01 00:00, the earliest time a ZIP entry can hold.
constexpr zip_uint16_t kEntryDate = (1 << 5) | 1;
constexpr zip_uint16_t kEntryTime = 0;
constexpr zip_uint32_t kFileAttributes = 0100644u << 16;
constexpr zip_uint32_t kFolderAttributes = 040755u << 16;
constexpr size_t kChunk = 64 * 1024;

// The archive file as libzip sees it when it changes one: read from the file as it is, written
// through the program's save primitive, so the old archive stays whole until the new one is on
// disk. A new archive (created or truncated) is never read.
class CArchiveFile {
 public:
  CArchiveFile(const CFilePath& path, bool existing) : m_path(path), m_existing(existing) { zip_error_init(&m_error); }
  ~CArchiveFile() {
    if (m_in) std::fclose(m_in);
    zip_error_fini(&m_error);
  }
  CArchiveFile(const CArchiveFile&) = delete;
  CArchiveFile& operator=(const CArchiveFile&) = delete;

  static zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* self = static_cast<CArchiveFile*>(state);
    if (command != ZIP_SOURCE_FREE) return self->Handle(data, length, command);
    delete self;
    return 0;
  }

 private:
  zip_int64_t Fail(int zipError, int systemError = 0) {
    zip_error_set(&m_error, zipError, systemError);
    return -1;
  }

  zip_int64_t Stat(void* data, zip_uint64_t length) {
    struct stat st;
    if (!m_existing) return Fail(ZIP_ER_READ, ENOENT);
    if (::stat(m_path.FsPath().c_str(), &st) != 0) return Fail(ZIP_ER_READ, errno);
    auto* out = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &m_error);
    if (!out) return -1;
    zip_stat_init(out);
    out->size = static_cast<zip_uint64_t>(st.st_size);
    out->mtime = st.st_mtime;
    out->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
    return sizeof(zip_stat_t);
  }

  static zip_int64_t Seek(FILE* file, void* data, zip_uint64_t length, zip_error_t* error) {
    auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, error);
    if (!args || !file || fseeko(file, args->offset, args->whence) != 0) {
      zip_error_set(error, ZIP_ER_SEEK, errno);
      return -1;
    }
    return 0;
  }

  static zip_int64_t Tell(FILE* file, zip_error_t* error) {
    off_t at = file ? ftello(file) : -1;
    if (at < 0) zip_error_set(error, ZIP_ER_TELL, errno);
    return at;
  }

  zip_int64_t Handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_WRITABLE;
      case ZIP_SOURCE_STAT: return Stat(data, length);
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&m_error, data, length);
      case ZIP_SOURCE_OPEN: m_in = OpenFilePath(m_path, "rb"); return m_in ? 0 : Fail(ZIP_ER_OPEN, errno);
      case ZIP_SOURCE_READ: {
        size_t n = m_in ? std::fread(data, 1, static_cast<size_t>(length), m_in) : 0;
        return !m_in || std::ferror(m_in) ? Fail(ZIP_ER_READ, errno) : static_cast<zip_int64_t>(n);
      }
      case ZIP_SOURCE_CLOSE:
        if (m_in) std::fclose(m_in);
        m_in = nullptr;
        return 0;
      case ZIP_SOURCE_SEEK: return Seek(m_in, data, length, &m_error);
      case ZIP_SOURCE_TELL: return Tell(m_in, &m_error);
      case ZIP_SOURCE_BEGIN_WRITE: return m_out.Begin(m_path) ? 0 : Fail(ZIP_ER_OPEN, errno);
      case ZIP_SOURCE_WRITE:
        return m_out.Write(data, static_cast<size_t>(length)) ? static_cast<zip_int64_t>(length)
                                                              : Fail(ZIP_ER_WRITE, errno);
      case ZIP_SOURCE_SEEK_WRITE: return Seek(m_out.File(), data, length, &m_error);
      case ZIP_SOURCE_TELL_WRITE: return Tell(m_out.File(), &m_error);
      case ZIP_SOURCE_COMMIT_WRITE: return m_out.Commit() ? 0 : Fail(ZIP_ER_WRITE, errno);
      case ZIP_SOURCE_ROLLBACK_WRITE: m_out.Abandon(); return 0;
      case ZIP_SOURCE_REMOVE: return DeleteFileForced(m_path) ? 0 : Fail(ZIP_ER_REMOVE, errno);
      default: return Fail(ZIP_ER_OPNOTSUPP);
    }
  }

  CFilePath m_path;
  bool m_existing;
  FILE* m_in = nullptr;
  CFileReplacement m_out;
  zip_error_t m_error;
};

}  // namespace

// An open archive; closing it without Close discards every change.
class CZipArchive {
 public:
  // Read-only, or (with ZIP_CREATE | ZIP_TRUNCATE, or 0 for an existing archive) for changes.
  CZipArchive(const CFilePath& path, int flags) {
    if (path.IsEmpty()) return;
    zip_error_t error;
    zip_error_init(&error);
    if (flags & ZIP_RDONLY) {
      int code = 0;
      m_zip = zip_open(path.FsPath().c_str(), flags, &code);
    } else {
      auto* file = new CArchiveFile(path, !(flags & ZIP_TRUNCATE));
      zip_source_t* source = zip_source_function_create(&CArchiveFile::Callback, file, &error);
      if (!source) delete file;
      m_zip = source ? zip_open_from_source(source, flags, &error) : nullptr;
      if (source && !m_zip) zip_source_free(source);  // which frees the file too
    }
    zip_error_fini(&error);
  }
  ~CZipArchive() {
    if (m_zip) zip_discard(m_zip);
  }
  CZipArchive(const CZipArchive&) = delete;
  CZipArchive& operator=(const CZipArchive&) = delete;
  zip_t* Get() const { return m_zip; }
  explicit operator bool() const { return m_zip != nullptr; }
  bool Close() {
    bool ok = zip_close(m_zip) == 0;
    if (ok) m_zip = nullptr;
    return ok;
  }

 private:
  zip_t* m_zip = nullptr;
};

namespace {

// How reading an entry ended.
enum class EntryRead { kWhole, kStopped, kFailed };

// The most that stored bytes may inflate to (kExpansionFloor, kMaxExpansionRatio).
LONGLONG ExpansionBound(ULONGLONG stored) {
  const ULONGLONG most = static_cast<ULONGLONG>(LLONG_MAX / kMaxExpansionRatio);
  return std::max(kExpansionFloor, static_cast<LONGLONG>(std::min(stored, most)) * kMaxExpansionRatio);
}

// The bound of what an archive file inflates to in all; the floor for a file that cannot be examined.
LONGLONG ArchiveExpansionBound(const CFilePath& archive) {
  CFileStamp stamp;
  return ExpansionBound(GetFileStamp(archive, &stamp) ? stamp.size : 0);
}

// The entry's stored (compressed) size as its directory gives it; 0 when it gives none.
ULONGLONG StoredSize(zip_t* archive, zip_uint64_t index) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_COMP_SIZE)) return 0;
  return stat.comp_size;
}

// Streams an entry's bytes to the sink piece by piece until the sink answers false (stop) or the
// entry ends. The budget is what may still come out (shared by the calls that pass it on); an
// entry that would exceed it fails. Damage, a wrong checksum included, fails too.
EntryRead ReadEntry(zip_t* archive, zip_uint64_t index, LONGLONG& budget,
                    const std::function<bool(const char*, size_t)>& sink) {
  zip_file_t* file = zip_fopen_index(archive, index, 0);
  if (!file) return EntryRead::kFailed;
  std::vector<char> buffer(kChunk);
  EntryRead end = EntryRead::kWhole;
  // Beyond both its ratio and the floor an entry is a bomb, refused on its own; the stored size
  // may lie upwards, which the callers' archive-wide bound catches.
  LONGLONG entryBound = ExpansionBound(StoredSize(archive, index));
  for (;;) {
    zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
    // The stored sizes may lie: the budget counts the bytes that come out of the entry, and is
    // spent (negative) when an entry would exceed it.
    if (n > budget) budget = -1;
    if (n < 0 || budget < 0 || n > entryBound) end = EntryRead::kFailed;
    if (n <= 0 || end == EntryRead::kFailed) break;
    budget -= n;
    entryBound -= n;
    if (!sink(buffer.data(), static_cast<size_t>(n))) {
      end = EntryRead::kStopped;
      break;
    }
  }
  zip_fclose(file);
  return end;
}

LONGLONG Unbounded() { return LLONG_MAX; }

// The stored name as the program sees it: UTF-8 decoded, "\" taken as "/".
QString EntryName(zip_t* archive, zip_uint64_t index) {
  const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
  QString name = raw ? QString::fromUtf8(raw) : QString();
  name.replace(u'\\', u'/');
  return name;
}

zip_int64_t FindEntry(zip_t* archive, QString wanted) {
  wanted.replace(u'\\', u'/');
  zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i)
    if (EntryName(archive, static_cast<zip_uint64_t>(i)).compare(wanted, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

bool IsSymbolicLinkEntry(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return true;
  return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

bool FinishEntry(zip_t* archive, zip_int64_t index, bool folder) {
  auto i = static_cast<zip_uint64_t>(index);
  return (folder || zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, 6) == 0) &&
         zip_file_set_dostime(archive, i, kEntryTime, kEntryDate, 0) == 0 &&
         zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, folder ? kFolderAttributes : kFileAttributes) == 0;
}

// UTF-8 names are marked so; other bytes are stored as they are.
zip_flags_t NameEncoding(const std::string& name) {
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toUtf8() ==
                 QByteArray::fromRawData(name.data(), static_cast<qsizetype>(name.size()))
             ? ZIP_FL_ENC_UTF_8
             : ZIP_FL_ENC_RAW;
}

// Adds a file (by its path on disk) under a name; replaces the entry at replaceIndex when it is
// not negative.
bool AddFile(zip_t* archive, const std::string& fsPath, const std::string& name, zip_int64_t replaceIndex = -1) {
  struct stat st;
  if (fsPath.empty() || ::stat(fsPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  zip_source_t* source = zip_source_file_create(fsPath.c_str(), 0, -1, nullptr);
  if (!source) return false;
  zip_int64_t index = replaceIndex;
  if (replaceIndex >= 0) {
    if (zip_file_replace(archive, static_cast<zip_uint64_t>(replaceIndex), source, 0) != 0) index = -1;
  } else {
    index = zip_file_add(archive, name.c_str(), source, NameEncoding(name));
  }
  if (index < 0) {
    zip_source_free(source);
    return false;
  }
  return FinishEntry(archive, index, false);
}

// libzip writes no file for an archive without entries; such an archive is its end record alone.
bool CloseArchive(CZipArchive& archive, const CFilePath& path) {
  if (zip_get_num_entries(archive.Get(), 0) > 0) return archive.Close();
  static const char kEmptyArchive[22] = {'P', 'K', 5, 6};
  return SUCCEEDED(WriteBufferToFile(path, kEmptyArchive, sizeof kEmptyArchive));
}

// A folder's entries by their bytes on disk, so names that are not UTF-8 are packed as well:
// regular files in listing order, then subfolders in name order (names compared without case).
// Subfolders whose names begin with "." and links to folders are left out, as is what cannot be
// read.
void ListForPacking(const std::string& folder, std::vector<std::string>& files, std::vector<std::string>& folders) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st, own;
    const std::string path = folder + '/' + name;
    if (::stat(path.c_str(), &st) != 0 || ::lstat(path.c_str(), &own) != 0) continue;
    if (S_ISREG(st.st_mode)) files.push_back(name);
    if (S_ISDIR(st.st_mode) && !S_ISLNK(own.st_mode) && name[0] != '.') folders.push_back(name);
  }
  ::closedir(dir);
  auto byName = [](const std::string& a, const std::string& b) {
    int c = QString::fromUtf8(a.c_str()).compare(QString::fromUtf8(b.c_str()), Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  };
  std::sort(files.begin(), files.end(), byName);
  std::sort(folders.begin(), folders.end(), byName);
}

// Adds the folder at fsFolder under the entry prefix relative ("" for the root).
bool AddFolderBytes(zip_t* archive, const std::string& fsFolder, const std::string& relative) {
  const std::string prefix = relative.empty() ? std::string() : relative + '/';
  if (!relative.empty()) {
    zip_int64_t index = zip_dir_add(archive, relative.c_str(), NameEncoding(relative));
    if (index < 0 || !FinishEntry(archive, index, true)) return false;
  }
  std::vector<std::string> files, folders;
  ListForPacking(fsFolder, files, folders);
  for (const std::string& file : files)
    if (!AddFile(archive, fsFolder + '/' + file, prefix + file)) return false;
  for (const std::string& sub : folders)
    if (!AddFolderBytes(archive, fsFolder + '/' + sub, prefix + sub)) return false;
  return true;
}

// The folders and the file name of an entry, by its stored bytes, when it stays inside its target
// folder; false for an absolute or drive-qualified name, a ".." component, a name longer than
// kMaxZipEntryNameBytes and one nested deeper than kMaxZipEntryFolders.
bool SafeComponents(std::string_view name, std::vector<std::string>& components) {
  if (name.empty() || name.size() > kMaxZipEntryNameBytes || name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':' && QChar::isLetter(static_cast<unsigned char>(name[0]))) return false;
  for (size_t start = 0; start <= name.size();) {
    size_t end = std::min(name.find_first_of("/\\", start), name.size());
    std::string_view part = name.substr(start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") components.emplace_back(part);
    start = end + 1;
  }
  return components.size() <= kMaxZipEntryFolders + 1;
}

bool WriteAll(int fd, const char* bytes, size_t count) {
  for (size_t done = 0; done < count;) {
    ssize_t put = ::write(fd, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// Opens (making it first when needed) the folders of an entry below the open root, never through
// a symbolic link; -1 when one cannot be.
int OpenEntryFolder(int rootFd, const std::vector<std::string>& components, size_t folders) {
  int fd = ::dup(rootFd);
  for (size_t i = 0; i < folders && fd >= 0; ++i) {
    ::mkdirat(fd, components[i].c_str(), 0777);
    int sub = ::openat(fd, components[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(fd);
    fd = sub;
  }
  return fd;
}

// Extracts one entry below the open folder, never through a symbolic link; a file that cannot be
// written whole is removed again.
bool ExtractEntryBelow(zip_t* archive, zip_uint64_t index, int rootFd, LONGLONG& budget) {
  const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
  const std::string_view name = raw ? raw : "";
  std::vector<std::string> components;
  if (IsSymbolicLinkEntry(archive, index) || !SafeComponents(name, components)) return false;
  const bool folder = name.back() == '/' || name.back() == '\\';
  if (components.empty()) return folder;
  // Folders named with a leading dot are never saved and outlive every deletion of the tree
  // (DeleteFolderContents keeps them), so what a package holds in one is passed over.
  const size_t folders = folder ? components.size() : components.size() - 1;
  for (size_t i = 0; i < folders; ++i)
    if (components[i][0] == '.') return true;
  int fd = OpenEntryFolder(rootFd, components, folders);
  if (fd < 0) return false;
  bool ok = folder;
  if (!folder) {
    const char* file = components.back().c_str();
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
    int out = ::openat(fd, file, flags, 0666);
    if (out < 0 && errno == ELOOP && ::unlinkat(fd, file, 0) == 0) out = ::openat(fd, file, flags, 0666);
    ok = out >= 0 && ReadEntry(archive, index, budget, [out](const char* bytes, size_t n) {
                       return WriteAll(out, bytes, n);
                     }) == EntryRead::kWhole;
    if (out >= 0) ok = ::close(out) == 0 && ok;
    if (!ok && out >= 0) ::unlinkat(fd, file, 0);
  }
  ::close(fd);
  return ok;
}

bool ExtractEntryToFile(zip_t* archive, zip_int64_t index, const CFilePath& target, LONGLONG maxBytes = -1,
                        bool sync = true) {
  if (index < 0 || EntryName(archive, static_cast<zip_uint64_t>(index)).endsWith(u'/')) return false;
  CreateFolderTree(target.GetFolder());
  CFileReplacement file;
  if (!file.Begin(target)) return false;
  LONGLONG budget = maxBytes >= 0 ? maxBytes : Unbounded();
  EntryRead end = ReadEntry(archive, static_cast<zip_uint64_t>(index), budget,
                            [&file](const char* bytes, size_t n) { return file.Write(bytes, n); });
  return end == EntryRead::kWhole && file.Commit(-1, -1, sync) && FileExists(target);
}

// ---- Where each entry's header and data lie in the archive file, read from its central
// directory, so entries that share their bytes with another (one stream behind many names) can
// be refused.

struct CEntrySpan {
  ULONGLONG start = 0, end = 0;
};

ULONGLONG Little(const std::vector<BYTE>& bytes, size_t at, int size) {
  ULONGLONG value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<size_t>(i)];
  return value;
}

bool ReadAt(FILE* file, ULONGLONG offset, size_t count, std::vector<BYTE>& bytes) {
  bytes.resize(count);
  return offset <= static_cast<ULONGLONG>(LLONG_MAX) && fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
         std::fread(bytes.data(), 1, count, file) == count;
}

bool HasSignature(const std::vector<BYTE>& bytes, size_t at, BYTE third, BYTE fourth) {
  return at + 4 <= bytes.size() && bytes[at] == 'P' && bytes[at + 1] == 'K' && bytes[at + 2] == third &&
         bytes[at + 3] == fourth;
}

// The central directory's entry count, offset and size (the 64-bit record when there is one).
bool FindCentralDirectory(FILE* file, ULONGLONG fileSize, ULONGLONG& entries, ULONGLONG& offset, ULONGLONG& size) {
  const size_t tailSize = static_cast<size_t>(std::min<ULONGLONG>(fileSize, 22 + 65535 + 20));
  std::vector<BYTE> tail;
  if (tailSize < 22 || !ReadAt(file, fileSize - tailSize, tailSize, tail)) return false;
  size_t end = tailSize - 22;
  while (!HasSignature(tail, end, 5, 6)) {
    if (end == 0) return false;
    --end;
  }
  entries = Little(tail, end + 10, 2);
  size = Little(tail, end + 12, 4);
  offset = Little(tail, end + 16, 4);
  if (end < 20 || !HasSignature(tail, end - 20, 6, 7)) return true;
  std::vector<BYTE> record;
  if (!ReadAt(file, Little(tail, end - 20 + 8, 8), 56, record) || !HasSignature(record, 0, 6, 6)) return false;
  entries = Little(record, 32, 8);
  size = Little(record, 40, 8);
  offset = Little(record, 48, 8);
  return true;
}

// The 64-bit compressed size and header offset from an entry's extra fields where its 32-bit
// fields are full.
void ApplyZip64Extra(const std::vector<BYTE>& directory, size_t at, size_t length, bool originalFull, bool sizeFull,
                     ULONGLONG& compressed, bool offsetFull, ULONGLONG& header) {
  for (size_t field = at; field + 4 <= at + length;) {
    const size_t id = Little(directory, field, 2), fieldSize = Little(directory, field + 2, 2);
    if (field + 4 + fieldSize > at + length) return;
    if (id == 1) {
      size_t value = field + 4;
      if (originalFull) value += 8;  // the original size comes first
      if (sizeFull && value + 8 <= field + 4 + fieldSize) {
        compressed = Little(directory, value, 8);
        value += 8;
      }
      if (offsetFull && value + 8 <= field + 4 + fieldSize) header = Little(directory, value, 8);
      return;
    }
    field += 4 + fieldSize;
  }
}

bool ReadEntrySpans(const CFilePath& path, std::vector<CEntrySpan>& spans) {
  FILE* file = OpenFilePath(path, "rb");
  if (!file) return false;
  struct stat st;
  ULONGLONG entries = 0, offset = 0, size = 0;
  std::vector<BYTE> directory, local;
  bool ok = ::fstat(::fileno(file), &st) == 0 &&
            FindCentralDirectory(file, static_cast<ULONGLONG>(st.st_size), entries, offset, size) &&
            size <= static_cast<ULONGLONG>(st.st_size) && ReadAt(file, offset, static_cast<size_t>(size), directory);
  for (size_t at = 0; ok && spans.size() < entries;) {
    ok = at + 46 <= directory.size() && HasSignature(directory, at, 1, 2);
    if (!ok) break;
    const size_t nameLength = Little(directory, at + 28, 2), extraLength = Little(directory, at + 30, 2);
    const size_t commentLength = Little(directory, at + 32, 2);
    ULONGLONG compressed = Little(directory, at + 20, 4), header = Little(directory, at + 42, 4);
    ok = at + 46 + nameLength + extraLength + commentLength <= directory.size();
    if (!ok) break;
    ApplyZip64Extra(directory, at + 46 + nameLength, extraLength, Little(directory, at + 24, 4) == 0xFFFFFFFF,
                    compressed == 0xFFFFFFFF, compressed, header == 0xFFFFFFFF, header);
    ok = ReadAt(file, header, 30, local) && HasSignature(local, 0, 3, 4);
    const ULONGLONG start = header, length = 30 + Little(local, 26, 2) + Little(local, 28, 2);
    if (ok) spans.push_back({start, start + length + std::min<ULONGLONG>(compressed, ULLONG_MAX / 2)});
    at += 46 + nameLength + extraLength + commentLength;
  }
  std::fclose(file);
  return ok;
}

// Marks every entry whose bytes overlap another entry's.
std::vector<bool> OverlappingEntries(const std::vector<CEntrySpan>& spans) {
  std::vector<size_t> order(spans.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return spans[a].start < spans[b].start; });
  std::vector<bool> overlapping(spans.size(), false);
  size_t reach = 0;  // the entry whose bytes reach furthest so far
  for (size_t k = 0; k < order.size(); ++k) {
    const size_t i = order[k];
    if (k > 0 && spans[i].start < spans[reach].end) overlapping[i] = overlapping[reach] = true;
    if (k == 0 || spans[i].end > spans[reach].end) reach = i;
  }
  return overlapping;
}

}  // namespace

bool AddFolderToZip(CZipArchive& archive, const CFolderPath& root, const CFolderPath& folder) {
  QString relative = folder.ToString().mid(root.ToString().size());
  if (relative.startsWith(kPathSeparator)) relative.remove(0, 1);
  return archive && AddFolderBytes(archive.Get(), folder.FsPath(), relative.toStdString());
}

bool ZipFolder(const CFolderPath& folder, const CFilePath& archive) {
  if (!folder.IsExistingAbsolutePath()) return false;
  CZipArchive zip(archive, ZIP_CREATE | ZIP_TRUNCATE);
  return zip && AddFolderToZip(zip, folder, folder) && CloseArchive(zip, archive);
}

bool ZipSingleFile(const CFilePath& file, const CFilePath& archive) {
  CZipArchive zip(archive, ZIP_CREATE | ZIP_TRUNCATE);
  return zip && AddFile(zip.Get(), file.FsPath(), file.GetFileNamePart().toStdString()) && zip.Close();
}

bool ZipEntriesFromMemory(const CFilePath& archive, const std::vector<std::pair<QString, QByteArray>>& entries) {
  CZipArchive zip(archive, ZIP_CREATE | ZIP_TRUNCATE);
  if (!zip) return false;
  for (const auto& [entryName, bytes] : entries) {
    const std::string name = entryName.toStdString();
    // The bytes stay alive in the caller's list until the archive is closed below.
    zip_source_t* source = zip_source_buffer(zip.Get(), bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
    if (!source) return false;
    const zip_int64_t index = zip_file_add(zip.Get(), name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      return false;
    }
    if (!FinishEntry(zip.Get(), index, false)) return false;
  }
  return CloseArchive(zip, archive);
}

bool AddFileToZip(const CFilePath& archive, const QString& entryName, const CFilePath& file) {
  CZipArchive zip(archive, 0);
  if (!zip) return false;
  QString name = entryName;
  name.replace(u'\\', u'/');
  return AddFile(zip.Get(), file.FsPath(), name.toStdString(), FindEntry(zip.Get(), name)) && zip.Close();
}

bool UnzipAllExcept(const CFilePath& archive, const CFolderPath& folder,
                    const std::function<bool(const QString& name)>& leave, LONGLONG maxBytes) {
  CZipArchive zip(archive, ZIP_RDONLY);
  if (!zip || !CreateFolderTree(folder)) return false;
  zip_int64_t count = zip_get_num_entries(zip.Get(), 0);
  std::vector<CEntrySpan> spans;
  if (count < 0 || !ReadEntrySpans(archive, spans) || spans.size() != static_cast<size_t>(count)) return false;
  const std::vector<bool> overlapping = OverlappingEntries(spans);
  int rootFd = ::open(folder.FsPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootFd < 0) return false;
  bool whole = true;
  LONGLONG budget = std::clamp<LONGLONG>(maxBytes, 0, ArchiveExpansionBound(archive));
  // An entry cut off by the bound ends the extraction: nothing more may be written.
  for (zip_int64_t i = 0; i < count && budget >= 0; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    bool extracted = false;
    if (overlapping[static_cast<size_t>(i)]) {
      extracted = false;
    } else if (leave && leave(EntryName(zip.Get(), index))) {
      const char* raw = zip_get_name(zip.Get(), index, ZIP_FL_ENC_RAW);
      std::vector<std::string> components;
      extracted = !IsSymbolicLinkEntry(zip.Get(), index) && SafeComponents(raw ? raw : "", components);
    } else {
      extracted = ExtractEntryBelow(zip.Get(), index, rootFd, budget);
    }
    whole = whole && extracted;
  }
  ::close(rootFd);
  return whole;
}

bool UnzipAll(const CFilePath& archive, const CFolderPath& folder, LONGLONG maxBytes) {
  return UnzipAllExcept(archive, folder, nullptr, maxBytes);
}

bool ExtractZipEntryToFile(const CFilePath& archive, const QString& entryName, const CFilePath& target,
                           LONGLONG maxBytes, bool sync) {
  CZipArchive zip(archive, ZIP_RDONLY);
  const LONGLONG bound = ArchiveExpansionBound(archive);
  return zip && ExtractEntryToFile(zip.Get(), FindEntry(zip.Get(), entryName), target,
                                   maxBytes >= 0 ? std::min(maxBytes, bound) : bound, sync);
}

bool ExtractFirstSoundEntry(const CFilePath& archive, const CFilePath& target, LONGLONG maxBytes) {
  CZipArchive zip(archive, ZIP_RDONLY);
  if (!zip) return false;
  zip_int64_t count = zip_get_num_entries(zip.Get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(zip.Get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    std::string_view name = raw ? raw : "";
    bool sound = name.size() > 7 && (name.starts_with("sounds\\") || name.starts_with("sounds/"));
    if (sound &&
        ExtractEntryToFile(zip.Get(), i, target, std::clamp<LONGLONG>(maxBytes, 0, ArchiveExpansionBound(archive))))
      return true;
  }
  return false;
}

bool ReadZipEntry(const CFilePath& archive, const QString& entryName, QByteArray& bytes, LONGLONG maxBytes) {
  bytes.clear();
  CZipArchive zip(archive, ZIP_RDONLY);
  zip_int64_t index = zip ? FindEntry(zip.Get(), entryName) : -1;
  if (index < 0) return false;
  LONGLONG budget = std::clamp<LONGLONG>(maxBytes, 0, ArchiveExpansionBound(archive));
  EntryRead end = ReadEntry(zip.Get(), static_cast<zip_uint64_t>(index), budget, [&bytes](const char* data, size_t n) {
    bytes.append(data, static_cast<qsizetype>(n));
    return true;
  });
  if (end != EntryRead::kWhole) bytes.clear();
  return end == EntryRead::kWhole;
}

bool ExtractZipEntryToMemory(const CFilePath& archive, const QString& entryName, void* buffer, DWORD size) {
  CZipArchive zip(archive, ZIP_RDONLY);
  zip_int64_t index = zip ? FindEntry(zip.Get(), entryName) : -1;
  if (index < 0 || !buffer || size == 0) return false;
  size_t copied = 0;
  LONGLONG budget = Unbounded();
  ReadEntry(zip.Get(), static_cast<zip_uint64_t>(index), budget, [&](const char* data, size_t n) {
    const size_t take = std::min<size_t>(n, size - copied);
    std::memcpy(static_cast<char*>(buffer) + copied, data, take);
    copied += take;
    return copied < size;
  });
  return copied > 0;
}
