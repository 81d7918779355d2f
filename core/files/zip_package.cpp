#include "core/files/zip_package.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <QStringList>
#include <cerrno>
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

// Closes (discarding any change) an archive when the scope ends, unless it was closed.
class CArchive {
 public:
  CArchive(const CFilePath& path, int flags) {
    int error = 0;
    m_zip = path.IsEmpty() ? nullptr : zip_open(path.FsPath().c_str(), flags, &error);
  }
  ~CArchive() {
    if (m_zip) zip_discard(m_zip);
  }
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;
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

class CEntryReader {
 public:
  CEntryReader(zip_t* archive, zip_uint64_t index) : m_file(zip_fopen_index(archive, index, 0)) {}
  ~CEntryReader() {
    if (m_file) zip_fclose(m_file);
  }
  CEntryReader(const CEntryReader&) = delete;
  CEntryReader& operator=(const CEntryReader&) = delete;
  explicit operator bool() const { return m_file != nullptr; }
  // Bytes read, 0 at the end, -1 on damage (a wrong checksum included).
  zip_int64_t Read(void* buffer, zip_uint64_t size) { return zip_fread(m_file, buffer, size); }

 private:
  zip_file_t* m_file;
};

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

// Adds a file under a name; replaces the entry at replaceIndex when it is not negative.
bool AddFile(zip_t* archive, const CFilePath& file, const QString& name, zip_int64_t replaceIndex = -1) {
  if (file.IsEmpty() || IsDirectoryPath(file)) return false;
  zip_source_t* source = zip_source_file_create(file.FsPath().c_str(), 0, -1, nullptr);
  if (!source) return false;
  zip_int64_t index = replaceIndex;
  if (replaceIndex >= 0) {
    if (zip_file_replace(archive, static_cast<zip_uint64_t>(replaceIndex), source, 0) != 0) index = -1;
  } else {
    index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
  }
  if (index < 0) {
    zip_source_free(source);
    return false;
  }
  return FinishEntry(archive, index, false);
}

// libzip writes no file for an archive without entries; such an archive is its end record alone.
bool CloseArchive(CArchive& archive, const CFilePath& path) {
  if (zip_get_num_entries(archive.Get(), 0) > 0) return archive.Close();
  static const char kEmptyArchive[22] = {'P', 'K', 5, 6};
  return SUCCEEDED(WriteBufferToFile(path, kEmptyArchive, sizeof kEmptyArchive));
}

// The folders and the file name of an entry that stays inside its target folder; false for an
// absolute or drive-qualified name and for one with a ".." component.
bool SafeComponents(const QString& name, std::vector<std::string>& components) {
  if (name.isEmpty() || name.startsWith(u'/') || (name.size() >= 2 && name[1] == u':' && name[0].isLetter()))
    return false;
  for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
    if (part == QStringView(u"..")) return false;
    if (part != QStringView(u".")) components.push_back(part.toStdString());
  }
  return true;
}

bool CopyEntryTo(CEntryReader& reader, int fd) {
  std::vector<char> buffer(kChunk);
  for (;;) {
    zip_int64_t n = reader.Read(buffer.data(), buffer.size());
    if (n <= 0) return n == 0;
    for (zip_int64_t done = 0; done < n;) {
      ssize_t put = ::write(fd, buffer.data() + done, static_cast<size_t>(n - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += put;
    }
  }
}

// Extracts one entry below the open folder, never through a symbolic link.
bool ExtractEntryBelow(zip_t* archive, zip_uint64_t index, int rootFd) {
  const QString name = EntryName(archive, index);
  std::vector<std::string> components;
  if (IsSymbolicLinkEntry(archive, index) || !SafeComponents(name, components)) return false;
  const bool folder = name.endsWith(u'/');
  if (components.empty()) return folder;
  const size_t folders = folder ? components.size() : components.size() - 1;
  int fd = ::dup(rootFd);
  for (size_t i = 0; i < folders && fd >= 0; ++i) {
    ::mkdirat(fd, components[i].c_str(), 0777);
    int sub = ::openat(fd, components[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(fd);
    fd = sub;
  }
  if (fd < 0) return false;
  bool ok = folder;
  if (!folder) {
    const char* file = components.back().c_str();
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
    int out = ::openat(fd, file, flags, 0666);
    if (out < 0 && errno == ELOOP && ::unlinkat(fd, file, 0) == 0) out = ::openat(fd, file, flags, 0666);
    CEntryReader reader(archive, index);
    ok = out >= 0 && reader && CopyEntryTo(reader, out);
    if (out >= 0) ok = ::close(out) == 0 && ok;
  }
  ::close(fd);
  return ok;
}

bool ExtractEntryToFile(zip_t* archive, zip_int64_t index, const CFilePath& target, LONGLONG maxBytes = -1,
                        bool sync = true) {
  if (index < 0 || EntryName(archive, static_cast<zip_uint64_t>(index)).endsWith(u'/')) return false;
  CreateFolderTree(target.GetFolder());
  CEntryReader reader(archive, static_cast<zip_uint64_t>(index));
  CFileReplacement file;
  if (!reader || !file.Begin(target)) return false;
  std::vector<char> buffer(kChunk);
  // The stored sizes may lie: the limit counts the bytes that come out of the entry.
  for (LONGLONG total = 0;;) {
    zip_int64_t n = reader.Read(buffer.data(), buffer.size());
    total += n;
    if (n < 0 || (maxBytes >= 0 && total > maxBytes)) return false;
    if (n > 0 && !file.Write(buffer.data(), static_cast<size_t>(n))) return false;
    if (n == 0) return file.Commit(-1, -1, sync) && FileExists(target);
  }
}

}  // namespace

bool AddFolderToZip(zip* archive, const CFolderPath& root, const CFolderPath& folder) {
  QString relative = folder.ToString().mid(root.ToString().size());
  if (relative.startsWith(kPathSeparator)) relative.remove(0, 1);
  const QString prefix = relative.isEmpty() ? QString() : relative + kPathSeparator;
  if (!relative.isEmpty()) {
    zip_int64_t index = zip_dir_add(archive, relative.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
    if (index < 0 || !FinishEntry(archive, index, true)) return false;
  }
  std::vector<CFilePath> files;
  folder.ListFiles(QStringLiteral("*"), files);
  for (const CFilePath& file : files)
    if (!AddFile(archive, file, prefix + file.GetFileNamePart())) return false;
  std::vector<CFolderPath> subfolders;
  folder.ListSubfolders(QStringLiteral("*"), subfolders, false);
  for (const CFolderPath& sub : subfolders)
    if (!IsSymbolicLink(sub) && !AddFolderToZip(archive, root, sub)) return false;
  return true;
}

bool ZipFolder(const CFolderPath& folder, const CFilePath& archive) {
  if (!folder.IsExistingAbsolutePath()) return false;
  CArchive zip(archive, ZIP_CREATE | ZIP_TRUNCATE);
  return zip && AddFolderToZip(zip.Get(), folder, folder) && CloseArchive(zip, archive);
}

bool ZipSingleFile(const CFilePath& file, const CFilePath& archive) {
  CArchive zip(archive, ZIP_CREATE | ZIP_TRUNCATE);
  return zip && AddFile(zip.Get(), file, file.GetFileNamePart()) && zip.Close();
}

bool AddFileToZip(const CFilePath& archive, const QString& entryName, const CFilePath& file) {
  CArchive zip(archive, 0);
  if (!zip) return false;
  QString name = entryName;
  name.replace(u'\\', u'/');
  return AddFile(zip.Get(), file, name, FindEntry(zip.Get(), name)) && zip.Close();
}

bool UnzipAll(const CFilePath& archive, const CFolderPath& folder) {
  CArchive zip(archive, ZIP_RDONLY);
  if (!zip || !CreateFolderTree(folder)) return false;
  zip_int64_t count = zip_get_num_entries(zip.Get(), 0);
  if (count < 0) return false;
  int rootFd = ::open(folder.FsPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootFd < 0) return false;
  bool whole = true;
  for (zip_int64_t i = 0; i < count; ++i)
    if (!ExtractEntryBelow(zip.Get(), static_cast<zip_uint64_t>(i), rootFd)) whole = false;
  ::close(rootFd);
  return whole;
}

bool ExtractZipEntryToFile(const CFilePath& archive, const QString& entryName, const CFilePath& target,
                           LONGLONG maxBytes, bool sync) {
  CArchive zip(archive, ZIP_RDONLY);
  return zip && ExtractEntryToFile(zip.Get(), FindEntry(zip.Get(), entryName), target, maxBytes, sync);
}

bool ExtractFirstSoundEntry(const CFilePath& archive, const CFilePath& target) {
  CArchive zip(archive, ZIP_RDONLY);
  if (!zip) return false;
  zip_int64_t count = zip_get_num_entries(zip.Get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(zip.Get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    std::string_view name = raw ? raw : "";
    bool sound = name.size() > 7 && (name.starts_with("sounds\\") || name.starts_with("sounds/"));
    if (sound && ExtractEntryToFile(zip.Get(), i, target)) return true;
  }
  return false;
}

bool ReadZipEntry(const CFilePath& archive, const QString& entryName, QByteArray& bytes) {
  bytes.clear();
  CArchive zip(archive, ZIP_RDONLY);
  zip_int64_t index = zip ? FindEntry(zip.Get(), entryName) : -1;
  if (index < 0) return false;
  CEntryReader reader(zip.Get(), static_cast<zip_uint64_t>(index));
  if (!reader) return false;
  std::vector<char> buffer(kChunk);
  for (zip_int64_t n; (n = reader.Read(buffer.data(), buffer.size())) != 0;) {
    if (n < 0) {
      bytes.clear();
      return false;
    }
    bytes.append(buffer.data(), static_cast<qsizetype>(n));
  }
  return true;
}

bool ExtractZipEntryToMemory(const CFilePath& archive, const QString& entryName, void* buffer, DWORD size) {
  CArchive zip(archive, ZIP_RDONLY);
  zip_int64_t index = zip ? FindEntry(zip.Get(), entryName) : -1;
  if (index < 0 || !buffer || size == 0) return false;
  CEntryReader reader(zip.Get(), static_cast<zip_uint64_t>(index));
  zip_uint64_t copied = 0;
  while (reader && copied < size) {
    zip_int64_t n = reader.Read(static_cast<char*>(buffer) + copied, size - copied);
    if (n <= 0) break;
    copied += static_cast<zip_uint64_t>(n);
  }
  return copied > 0;
}
