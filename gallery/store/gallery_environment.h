// The gallery's places on disk, the canonical keys by which it compares paths, the GUID names of
// new items and the program version text. Free functions without state: every place is computed
// on each call, so a test that points HOME or the XDG variables elsewhere sees its own folders.
//
// Rules: the places are real paths, used for I/O as they are. Comparisons of paths go through
// the keys (NormalizeGalleryPath, NormalizeGalleryFilePath), which are lower case and so never
// used to open anything; making a key creates no folder and writes no probe file. The per-user
// folders come from the XDG locations: the roaming application data is $XDG_DATA_HOME, the local
// (non-roaming) one $XDG_CACHE_HOME, the documents folder the desktop's documents folder.
#pragma once

#include <QString>

#include "core/files/path.h"

// The maker's folder below the per-user data folders.
inline constexpr char16_t kGalleryCompanyFolder[] = u"KAVRA Technologies Inc/Gallery";
// The board software's installation folder when the program does not run from one.
inline constexpr char16_t kDefaultBoardSoftwareFolder[] = u"/opt/KAVRA Board Software";

// The folder of the running program.
CFolderPath GetBoardSoftwareFolder();
CFolderPath GetDefaultBoardSoftwareFolder();
// <roaming data>/KAVRA Technologies Inc/Gallery/My Content/imsmanifest.xml; the product's
// temporary folder stands in for the data folder when there is none.
CFilePath GetDefaultMyContentManifestPath();
// The folder of the binary manifest caches unless one is set for the process: <local
// data>/KAVRA Technologies Inc/Gallery, created with its parents; the system temporary folder
// when there is no local data folder or it cannot be made.
CFolderPath GetDefaultGalleryCacheFolder();
// <documents>/My Pagora Content/Folders and .../Cache (do not edit).
CFolderPath GetMyContentFoldersFolder();
CFolderPath GetMyContentCacheFolder();
// <program folder>/Gallery/imsmanifest.xml, else the one of the default installation folder when
// only that exists.
CFilePath GetInstalledGalleryManifestPath();
// <default installation folder>/Content/Physical Content.
CFolderPath GetEarlierContentFolder();

// The comparison key of a folder or a file: the path with every existing part resolved as the
// file system names it (links followed), the missing rest appended as given, in lower case.
QString NormalizeGalleryPath(const CFolderPath& folder);
QString NormalizeGalleryFilePath(const CFilePath& file);
bool GalleryPathsEqual(const CPath& a, const CPath& b);

// A new UUID: 36 upper-case characters, 8-4-4-4-12 digits with hyphens, no braces.
QString NewGuidString();
// "major.minor.build.revision" of the running program.
QString GetProgramVersionString();
