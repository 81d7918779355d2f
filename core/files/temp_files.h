// Scratch files: the process-wide temporary root, unique scratch names inside it, the fixed
// temporary folders, and the cleanup of old files by age.
//
// The system temporary folder is per user: "pagora-<uid>" in $TMPDIR (else /tmp), mode 0700 and
// owned by the user; when that name is taken by anything else, a fresh private folder is made.
#pragma once

#include <QString>

#include "core/files/path.h"

// The per-user system temporary folder (made on first use).
CFolderPath GetSystemTempFolder();
// Sets the temporary root for the rest of the process (the viewer sets it at start-up).
void SetTempRootFolder(const CFolderPath& folder);
// The root when set, else the system temporary folder.
CFolderPath GetTempRootFolder();
// A private folder (mode 0700) made exclusively below the temporary root, "<base>-XXXXXX", for one
// operation that removes it afterwards: no other operation or process shares it. Empty when it
// cannot be made or the base is not one plain name.
CFolderPath MakePrivateTempFolder(const QString& base);

// root/base+extension, else root/base(1)+extension, root/base(2)+extension ... (base "PGRTemp"
// when empty; only its last file-name component counts, so the name stays in the root). The
// file is created empty and exclusively, so the name is reserved for the caller
// alone; two processes never receive the same one. When the root cannot take a file, the first
// free name is returned without a file.
CFilePath MakeUniqueTempPath(const QString& extension, const QString& baseName = QString());

// The fixed folders below the system temporary folder; none of them is created here.
CFolderPath GetCompanyTempFolder();
CFolderPath GetProductTempFolder();
CFolderPath GetTempFilesFolder(const QString& componentName);

// Deletes every file of folder/pattern that is at least the given number of days old.
void DeleteOldFiles(const CFolderPath& folder, const QString& pattern, int days);
// Empties (and keeps) every direct subfolder of folder/pattern that is at least that old.
void DeleteOldSubfolders(const CFolderPath& folder, const QString& pattern, int days);
// Deletes the files of one day or older in the program's own and its companions' scratch places.
void CleanupOldTempFiles();
