// The package writer: entry list, parallel compression, the classic ZIP layout, atomic placing.
#include "document/package_writer.h"

#include <libdeflate.h>
#include <zip.h>

#include <QFileInfo>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "core/files/file_system.h"
#include "document/ordered_work.h"
#include "platform/win/clock.h"

namespace {

// 1980-01-01 00:00 and the permissions every archive of the program carries.
constexpr uint16_t kEntryDate = (1 << 5) | 1;
constexpr uint16_t kEntryTime = 0;
constexpr uint32_t kFileAttributes = 0100644u << 16;
constexpr uint32_t kFolderAttributes = (040755u << 16) | 0x10;
constexpr uint16_t kVersionNeeded = 20;
constexpr uint16_t kVersionMadeBy = (3 << 8) | 20;  // made on a Unix system
constexpr uint16_t kUtf8NameFlag = 0x0800;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
constexpr int kDeflateLevel = 6;
constexpr uint64_t kClassicLimit = 0xFFFFFFFFu;
constexpr size_t kMaxEntries = 0xFFFF;
// Compressed entries waiting to be written at most, so that a package of large media never sits
// whole in memory while the disk is slower than the workers.
constexpr size_t kEntriesAhead = 4 * kMaxWorkers;

// What a worker hands over: the entry, with its bytes, or pointing at the cache's bytes that it
// reuses (the cache is not changed while workers run, so they stay where they are).
struct CCompressedEntry : CStoredEntry {
  bool ok = false;
  const CStoredEntry* reused = nullptr;
  const std::string& Bytes() const { return reused ? reused->data : data; }
};

// The whole file in one buffer, read straight into it (the size the file had when it was looked
// at; a file that grows meanwhile is read to its end).
bool ReadFileBytes(const CFilePath& path, uint64_t expected, std::string& bytes) {
  if (expected > kClassicLimit) return false;
  FILE* file = OpenFilePath(path, "rb");
  if (!file) return false;
  bytes.resize(static_cast<size_t>(expected) + 1);  // one more byte shows whether the end was reached
  size_t have = 0;
  for (size_t count = 0; (count = fread(bytes.data() + have, 1, bytes.size() - have, file)) > 0;) {
    have += count;
    if (have == bytes.size()) bytes.resize(bytes.size() * 2);
  }
  bytes.resize(have);
  const bool ok = !ferror(file);
  fclose(file);
  return ok;
}

struct CCompressorDeleter {
  void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// A raw deflate stream at the package's level, as any unzip reads it. One compressor a thread:
// making one sets up its tables, which costs more than a small entry.
bool Deflate(const std::string& input, std::string& output) {
  thread_local std::unique_ptr<libdeflate_compressor, CCompressorDeleter> compressor(
      libdeflate_alloc_compressor(kDeflateLevel));
  if (!compressor) return false;
  output.resize(libdeflate_deflate_compress_bound(compressor.get(), input.size()));
  const size_t written =
      libdeflate_deflate_compress(compressor.get(), input.data(), input.size(), output.data(), output.size());
  output.resize(written);
  return written > 0;
}

uint32_t Crc32(const std::string& bytes) { return libdeflate_crc32(0, bytes.data(), bytes.size()); }

// Reads and compresses one file entry, or takes the stored bytes of the same content from the
// cache (read only while workers run); folders need nothing.
void CompressEntry(const CPackageEntrySource& source, const CPackageCache* cache, CCompressedEntry& entry) {
  if (source.file.IsEmpty()) {
    entry.ok = true;
    return;
  }
  // Only regular files are packed: a folder or a missing file listed as a file fails the write.
  CFileStamp before;
  if (!GetFileStamp(source.file, &before)) return;
  const auto known = cache ? cache->constFind(source.name) : CPackageCache::const_iterator();
  const bool isKnown = cache && known != cache->constEnd();
  if (isKnown && known->stamped && known->stamp == before) {
    entry.method = known->method;
    entry.crc = known->crc;
    entry.size = known->size;
    entry.stamped = true;
    entry.stamp = before;
    entry.reused = &*known;
    entry.ok = true;
    return;
  }
  const long long readAt = platform::Clock().UnixTimeMilliseconds();
  std::string raw;
  if (!ReadFileBytes(source.file, before.size, raw) || raw.size() > kClassicLimit) return;
  entry.size = raw.size();
  entry.crc = Crc32(raw);
  entry.ok = true;
  // The stamp stands for these bytes only when nothing wrote to the file while it was read.
  CFileStamp after;
  entry.stamped = GetFileStamp(source.file, &after) && after == before && after.size == raw.size() &&
                  after.changedNs / 1'000'000 < readAt - kSettledMs;
  entry.stamp = before;
  if (isKnown && known->size == entry.size && known->crc == entry.crc) {
    entry.method = known->method;
    entry.reused = &*known;
    return;
  }
  std::string packed;
  if (!raw.empty() && Deflate(raw, packed) && packed.size() < raw.size()) {
    entry.method = kDeflated;
    entry.data = std::move(packed);
  } else {
    entry.data = std::move(raw);
  }
}

void Put16(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void Put32(std::string& out, uint32_t value) {
  Put16(out, static_cast<uint16_t>(value & 0xFFFF));
  Put16(out, static_cast<uint16_t>(value >> 16));
}

// The UTF-8 flag for a name, which is always UTF-8 here. Readers of the flag (libzip, which the
// program opens packages with) refuse a name marked so that holds a control character other than
// tab, CR or LF, and the whole archive with it: such a name goes unmarked, its bytes as they are.
uint16_t NameFlags(const std::string& name) {
  const bool control = std::any_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n';
  });
  return control ? 0 : kUtf8NameFlag;
}

// The fields the local header and the central record share, from "version needed" to the name
// length.
void PutCommonFields(std::string& out, const CCompressedEntry& entry, const std::string& name) {
  Put16(out, kVersionNeeded);
  Put16(out, NameFlags(name));
  Put16(out, entry.method);
  Put16(out, kEntryTime);
  Put16(out, kEntryDate);
  Put32(out, entry.crc);
  Put32(out, static_cast<uint32_t>(entry.Bytes().size()));
  Put32(out, static_cast<uint32_t>(entry.size));
  Put16(out, static_cast<uint16_t>(name.size()));
}

class CArchiveOutput {
 public:
  explicit CArchiveOutput(FILE* file) : m_file(file) {}

  bool Write(const std::string& bytes) {
    if (m_offset + bytes.size() > kClassicLimit) return false;
    if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) return false;
    m_offset += bytes.size();
    return true;
  }

  bool AddEntry(const std::string& name, const CCompressedEntry& entry, bool folder) {
    const uint64_t offset = m_offset;
    std::string header;
    Put32(header, 0x04034b50);
    PutCommonFields(header, entry, name);
    Put16(header, 0);  // no extra field
    header += name;
    if (!Write(header) || !Write(entry.Bytes())) return false;
    Put32(m_directory, 0x02014b50);
    Put16(m_directory, kVersionMadeBy);
    PutCommonFields(m_directory, entry, name);
    Put16(m_directory, 0);  // extra field
    Put16(m_directory, 0);  // comment
    Put16(m_directory, 0);  // disk
    Put16(m_directory, 0);  // internal attributes
    Put32(m_directory, folder ? kFolderAttributes : kFileAttributes);
    Put32(m_directory, static_cast<uint32_t>(offset));
    m_directory += name;
    ++m_count;
    return true;
  }

  bool Finish() {
    const uint64_t directoryOffset = m_offset;
    if (!Write(m_directory)) return false;
    std::string end;
    Put32(end, 0x06054b50);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, static_cast<uint16_t>(m_count));
    Put16(end, static_cast<uint16_t>(m_count));
    Put32(end, static_cast<uint32_t>(m_directory.size()));
    Put32(end, static_cast<uint32_t>(directoryOffset));
    Put16(end, 0);  // comment
    return Write(end) && fflush(m_file) == 0;
  }

 private:
  FILE* m_file;
  uint64_t m_offset = 0;
  size_t m_count = 0;
  std::string m_directory;
};

QString RelativeName(const CFolderPath& root, const CPath& path) {
  QString prefix = root.ToString();
  if (!prefix.endsWith(QLatin1Char('/'))) prefix += QLatin1Char('/');
  const QString text = path.ToString();
  return text.startsWith(prefix) ? text.mid(prefix.size()) : CFilePath(text).GetName();
}

void ListFolderTree(const CFolderPath& root, const CFolderPath& folder, std::vector<CPackageEntrySource>& entries) {
  entries.push_back({RelativeName(root, folder) + QLatin1Char('/'), CFilePath()});
  std::vector<CFilePath> files;
  folder.ListFiles(QStringLiteral("*"), files);
  SortPathsByFileName(files);
  for (const CFilePath& file : files) {
    // A link could carry a file from outside the folder into the package.
    if (!IsSymbolicLink(file)) entries.push_back({RelativeName(root, file), file});
  }
  std::vector<CFolderPath> subfolders;
  folder.ListSubfolders(QStringLiteral("*"), subfolders, false);
  for (const CFolderPath& subfolder : subfolders) {
    if (!IsSymbolicLink(CFilePath(subfolder))) ListFolderTree(root, subfolder, entries);
  }
}

}  // namespace

std::vector<CPackageEntrySource> ListPackageEntries(const CFolderPath& root, const std::vector<CFilePath>& files,
                                                    const std::vector<CFolderPath>& folders) {
  std::vector<CPackageEntrySource> entries;
  for (const CFilePath& file : files) entries.push_back({RelativeName(root, file), file});
  for (const CFolderPath& folder : folders) ListFolderTree(root, folder, entries);
  return entries;
}

bool WritePackageEntries(FILE* file, const std::vector<CPackageEntrySource>& entries,
                         const CPackageWriteOptions& options) {
  if (!file || entries.size() > kMaxEntries) return false;
  CPackageCache written;
  // Entries whose bytes stay in the old cache until the workers are gone: (name, byte count).
  std::vector<std::pair<QString, size_t>> reused;
  {
    const CPackageCache* cache = options.cache;
    COrderedWork<CCompressedEntry> compressor(
        entries.size(), options.threads,
        [&](size_t index, CCompressedEntry& entry) { CompressEntry(entries[index], cache, entry); }, kEntriesAhead);
    CArchiveOutput output(file);
    for (size_t i = 0; i < entries.size(); ++i) {
      CCompressedEntry& entry = compressor.Take(i);
      const std::string name = entries[i].name.toUtf8().toStdString();
      if (!entry.ok || name.empty() || !output.AddEntry(name, entry, entries[i].file.IsEmpty())) return false;
      if (options.cache && !entries[i].file.IsEmpty()) {
        if (entry.reused) reused.emplace_back(entries[i].name, entry.reused->data.size());
        written.insert(entries[i].name, std::move(static_cast<CStoredEntry&>(entry)));
      }
      std::string().swap(entry.data);  // written: its memory goes back at once
      if (options.progress) options.progress(i + 1);
    }
    if (!output.Finish()) return false;
  }
  if (!options.cache) return true;
  // Reused bytes move over rather than being copied; a name the list held twice has them only once.
  for (const auto& [name, count] : reused) {
    const auto old = options.cache->find(name);
    const auto kept = written.find(name);
    if (kept == written.end()) continue;
    if (old != options.cache->end() && old->data.size() == count) {
      kept->data = std::move(old->data);
    } else if (kept->data.size() != count) {
      written.erase(kept);
    }
  }
  // Only what this package holds is kept, so the cache never outgrows the document.
  *options.cache = std::move(written);
  return true;
}

bool ReadPackageCache(const CFilePath& package, CPackageCache& cache) {
  int error = 0;
  zip_t* archive = zip_open(package.FsPath().c_str(), ZIP_RDONLY, &error);
  if (!archive) return false;
  cache.clear();
  // An entry holds no more compressed bytes than the whole package: a directory claiming more
  // would make the read below allocate what it says.
  const auto packageSize = static_cast<zip_uint64_t>(QFileInfo(package.ToString()).size());
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    const auto index = static_cast<zip_uint64_t>(i);
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !stat.name) continue;
    const QString name = QString::fromUtf8(stat.name);
    const bool usable = (stat.comp_method == ZIP_CM_STORE || stat.comp_method == ZIP_CM_DEFLATE) &&
                        !name.endsWith(QLatin1Char('/')) && stat.encryption_method == ZIP_EM_NONE &&
                        stat.comp_size <= kClassicLimit && stat.comp_size <= packageSize &&
                        // A stored entry whose bytes are not its size would be copied into the next save as it is.
                        (stat.comp_method != ZIP_CM_STORE || stat.comp_size == stat.size);
    if (!usable) continue;
    zip_file_t* entry = zip_fopen_index(archive, index, ZIP_FL_COMPRESSED);
    if (!entry) continue;
    CStoredEntry stored;
    stored.method = static_cast<uint16_t>(stat.comp_method);
    stored.crc = stat.crc;
    stored.size = stat.size;
    stored.data.resize(stat.comp_size);
    const zip_int64_t read = zip_fread(entry, stored.data.data(), stored.data.size());
    zip_fclose(entry);
    if (read == static_cast<zip_int64_t>(stored.data.size())) cache.insert(name, std::move(stored));
  }
  zip_close(archive);
  return true;
}

bool WritePackageFile(const CFilePath& target, const std::vector<CPackageEntrySource>& entries,
                      const CPackageWriteOptions& options) {
  CFileReplacement replacement;
  if (!replacement.Begin(target)) return false;
  if (!WritePackageEntries(replacement.File(), entries, options)) {
    replacement.Abandon();
    return false;
  }
  return replacement.Commit();
}
