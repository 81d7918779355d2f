// The document package writer: packs files of the working folder into a standard ZIP archive,
// compressing the entries on worker threads.
//
// Rules: entries come out in the order given, named with "/" relative to the root folder, marked
// UTF-8, with the fixed time and permissions of the core library's archives, so the same files
// always give the same bytes. Files are deflated at level 6 (libdeflate's whole-buffer
// compressor, a standard raw deflate stream), or stored when deflating would not make them
// smaller; folders get folder entries. Any file that cannot be read (or is no regular file), any
// failed write and an archive beyond the classic format's limits (4 GB, 65535 entries) fail the
// whole write: nothing is reported as written that is not. The caller puts the bytes in place
// (see WritePackageFile); this writer only fills an open file.
#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/files/file_system.h"
#include "core/files/path.h"

struct CPackageEntrySource {
  QString name;    // the entry name, "/" between folders; a folder's ends with "/"
  CFilePath file;  // empty for a folder entry
};

// The entries for the files, then for each folder its own entry and its tree (files first, then
// subfolders by name; names beginning with "." left out), all named relative to the root.
std::vector<CPackageEntrySource> ListPackageEntries(const CFolderPath& root, const std::vector<CFilePath>& files,
                                                    const std::vector<CFolderPath>& folders);

// The stored bytes of entries as a package holds them, by entry name, so that a save packs again
// only the files that changed: an entry whose file has the recorded length and checksum reuses its
// stored bytes. A file whose stamp (size, inode, write and change times) is the one recorded when
// it was last read is not even read again; a stamp is recorded only for a file that had settled
// (changed more than kSettledMs before it was read, by the program's clock), so that a later
// write within the file system's time step cannot leave the same stamp. Every write refreshes
// the cache with what it wrote.
//
// The entries read from a package that had settled keep no bytes in memory, only where they lie
// in it: a save reads them from there while the package still has the stamp it had when read, and
// packs the file afresh otherwise (the package was replaced or written to meanwhile).
inline constexpr long long kSettledMs = 2000;
struct CPackageOrigin {
  CFilePath file;
  CFileStamp stamp;
};
struct CStoredEntry {
  uint16_t method = 0;  // 0 stored, 8 deflated
  uint32_t crc = 0;
  uint64_t size = 0;
  std::string data;
  bool stamped = false;  // the stamp below is of the very bytes recorded here
  CFileStamp stamp;
  // Set when the bytes stay in the package: data is then empty, and the entry's local header
  // lies at headerOffset with storedSize bytes after its name and extra field.
  std::shared_ptr<const CPackageOrigin> origin;
  uint64_t headerOffset = 0;
  uint64_t storedSize = 0;
};
using CPackageCache = QHash<QString, CStoredEntry>;

// The stored entries of an existing package (its file entries that are stored or deflated);
// false when the package cannot be read.
bool ReadPackageCache(const CFilePath& package, CPackageCache& cache);

// Told the number of entries written so far, after each entry, on the calling thread.
using PackageProgress = std::function<void(size_t written)>;

// The options of a write: threads 0 picks one per core (at most 8); a cache, when given, supplies
// the stored bytes of unchanged files and afterwards holds what was written.
struct CPackageWriteOptions {
  unsigned threads = 0;
  CPackageCache* cache = nullptr;
  PackageProgress progress;
};

// Writes the archive into the open, empty file.
bool WritePackageEntries(FILE* file, const std::vector<CPackageEntrySource>& entries,
                         const CPackageWriteOptions& options = {});

// Writes the archive beside the target and renames it over the target once it is complete and on
// disk; on any failure the target keeps its old content. A folder of a running instance's
// target file is its own, so the scratch file lives there (never the shared temporary folder).
bool WritePackageFile(const CFilePath& target, const std::vector<CPackageEntrySource>& entries,
                      const CPackageWriteOptions& options = {});
