// ZIP packages: documents, gallery items and collections. Each function opens the archive, works
// and closes it again; none throws or shows a message.
//
// Entry names are UTF-8 and written with "/"; folders get folder entries; entries are deflated at
// level 6 with a fixed time and fixed permissions, so the same files always give the same
// archive. Lookups by name treat "/" and "\" alike and ignore case. Extraction stays inside its
// target folder: absolute, drive-qualified and ".." names and symbolic links are refused.
#pragma once

#include <QByteArray>
#include <QString>

#include "core/files/path.h"

struct zip;

// Packs the folder tree into a new archive (replacing a file of that name when it succeeds).
bool ZipFolder(const CFolderPath& folder, const CFilePath& archive);
// Adds the folder's tree to an open archive, named relative to the root folder: the folder's own
// entry (none for the root), its files, then its subfolders in name order. False as soon as one
// add fails.
bool AddFolderToZip(zip* archive, const CFolderPath& root, const CFolderPath& folder);
// A new archive holding the file under its own name.
bool ZipSingleFile(const CFilePath& file, const CFilePath& archive);
// Adds the file to an existing archive under the entry name, replacing an entry of that name.
bool AddFileToZip(const CFilePath& archive, const QString& entryName, const CFilePath& file);
// Extracts every entry into the folder with its stored path, existing files overwritten. False
// when the archive cannot be read or any entry could not be extracted safely and whole (the other
// entries are extracted all the same).
bool UnzipAll(const CFilePath& archive, const CFolderPath& folder);
// Extracts the first entry of that name into the target file. With a limit (not negative), an
// entry that holds more bytes than that is not extracted: false, and the target stays as it was.
// sync false for a scratch copy that is thrown away after use (see CFileReplacement::Commit).
bool ExtractZipEntryToFile(const CFilePath& archive, const QString& entryName, const CFilePath& target,
                           LONGLONG maxBytes = -1, bool sync = true);
// Extracts the first entry below "sounds/" that yields a file into the target file.
bool ExtractFirstSoundEntry(const CFilePath& archive, const CFilePath& target);
// Reads a whole entry; false (with an empty array) when it is missing or cannot be read.
bool ReadZipEntry(const CFilePath& archive, const QString& entryName, QByteArray& bytes);
// Copies the first bytes of an entry (at most size) into the caller's buffer; true when at least
// one byte was copied.
bool ExtractZipEntryToMemory(const CFilePath& archive, const QString& entryName, void* buffer, DWORD size);
