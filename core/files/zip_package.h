// ZIP packages: documents, gallery items and collections. Each function opens the archive, works
// and closes it again; none throws or shows a message.
//
// Entry names are UTF-8 and written with "/"; a file name on disk that is not UTF-8 is stored
// with its bytes as they are (and extracted so again). Folders get folder entries; entries are
// deflated at level 6 with a fixed time and fixed permissions, so the same files always give the
// same archive. An archive is saved the way every file is (written beside the old one, synced
// and renamed over it), so a failed or interrupted save leaves the old archive whole. Lookups by
// name treat "/" and "\" alike and ignore case. Extraction stays inside its target folder:
// absolute, drive-qualified and ".." names, symbolic links, names longer than
// kMaxZipEntryNameBytes or nested deeper than kMaxZipEntryFolders, and entries whose data lies
// inside another's are refused, entries inside a folder named with a leading dot (which the
// program never saves nor deletes) are passed over, and what comes out is bounded: by the
// caller's limit, and for every read by the expansion bound below.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "core/files/path.h"

// An archive open for changes; only the package code makes one.
class CZipArchive;

constexpr size_t kMaxZipEntryNameBytes = 1024;
constexpr size_t kMaxZipEntryFolders = 64;
// The default bound on the bytes UnzipAll writes: far beyond any real package.
constexpr LONGLONG kDefaultUnzipLimit = 4LL << 30;
// What an entry may come out as, and an archive as a whole: kMaxExpansionRatio times the bytes it
// stores, or kExpansionFloor whatever its ratio. Real content (pictures, sounds, movies, pages)
// stays far below both at once; a compression bomb (a few megabytes that inflate to gigabytes)
// is refused once it passes them.
constexpr LONGLONG kExpansionFloor = 128LL << 20;
constexpr LONGLONG kMaxExpansionRatio = 100;
// The default bound on one entry read into memory; callers that know what they read give their own.
constexpr LONGLONG kDefaultEntryReadLimit = 256LL << 20;

// Packs the folder tree into a new archive (replacing a file of that name when it succeeds).
bool ZipFolder(const CFolderPath& folder, const CFilePath& archive);
// Adds the folder's tree to an open archive, named relative to the root folder: the folder's own
// entry (none for the root), its files, then its subfolders in name order (those whose names
// begin with "." and links to folders left out). False as soon as one add fails.
bool AddFolderToZip(CZipArchive& archive, const CFolderPath& root, const CFolderPath& folder);
// A new archive holding the file under its own name.
bool ZipSingleFile(const CFilePath& file, const CFilePath& archive);
// A new archive of the named texts, stored in the order given and without folder entries (the
// layout packages of other programs expect); replaces a file of that name when it succeeds.
bool ZipEntriesFromMemory(const CFilePath& archive, const std::vector<std::pair<QString, QByteArray>>& entries);
// Adds the file to an existing archive under the entry name, replacing an entry of that name.
bool AddFileToZip(const CFilePath& archive, const QString& entryName, const CFilePath& file);
// Extracts every entry into the folder with its stored path, existing files overwritten. False
// when the archive cannot be read or any entry could not be extracted safely and whole (the other
// entries are extracted all the same). Extraction stops when it would write more than maxBytes
// in all.
bool UnzipAll(const CFilePath& archive, const CFolderPath& folder, LONGLONG maxBytes = kDefaultUnzipLimit);
// UnzipAll, but the entries whose stored name (with "\" taken as "/") the predicate picks are
// left for the caller to extract: they are checked as every entry is (no link, a name inside the
// folder, bytes shared with no other entry) and counted in the answer, but not read. The opening
// of a document extracts its pages on worker threads this way. An empty predicate leaves none.
bool UnzipAllExcept(const CFilePath& archive, const CFolderPath& folder,
                    const std::function<bool(const QString& name)>& leave, LONGLONG maxBytes = kDefaultUnzipLimit);
// Extracts the first entry of that name into the target file. With a limit (not negative), an
// entry that holds more bytes than that is not extracted: false, and the target stays as it was.
// sync false for a scratch copy that is thrown away after use (see CFileReplacement::Commit).
bool ExtractZipEntryToFile(const CFilePath& archive, const QString& entryName, const CFilePath& target,
                           LONGLONG maxBytes = -1, bool sync = true);
// Extracts the first entry below "sounds/" that yields a file of at most maxBytes into the target file.
bool ExtractFirstSoundEntry(const CFilePath& archive, const CFilePath& target, LONGLONG maxBytes = kDefaultUnzipLimit);
// Reads a whole entry; false (with an empty array) when it is missing, cannot be read, or holds
// more than maxBytes (counted as they come out, whatever the archive claims).
bool ReadZipEntry(const CFilePath& archive, const QString& entryName, QByteArray& bytes,
                  LONGLONG maxBytes = kDefaultEntryReadLimit);
// Copies the first bytes of an entry (at most size) into the caller's buffer; true when at least
// one byte was copied.
bool ExtractZipEntryToMemory(const CFilePath& archive, const QString& entryName, void* buffer, DWORD size);
