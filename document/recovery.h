// The crash-recovery root and the scan for working folders left behind.
//
// Rules: every open document lives in its own working folder under one per-user root that all
// running instances share; each instance holds its folder's lock while its document lives, and a
// crashed instance's lock is gone with it. The scan looks at the folders the viewer creates ("PGIViewer", "PGIViewer1",
// ...), never touches a folder that is locked, keeps a folder with a manifest and at least one page file, and deletes
// the others. UI thread only.
#pragma once

#include <vector>

#include "core/files/path.h"

// The name pattern of the working folders the viewer makes under the root.
inline constexpr char16_t kWorkingFolderPattern[] = u"PGIViewer*";

// The product's per-user temporary folder + "PagoraCrashRecovery", created with its parents when
// missing (the path is answered also when that fails).
void GetCrashRecoveryRoot(CFolderPath* root);

// Empties a working folder for good. The manifest goes first: a teardown cut short (the process
// killed on the way) then leaves a folder that the scan deletes, never one it offers with only
// part of its pages.
void EmptyWorkingFolder(const CFolderPath& folder);
// The first step of that: takes the manifest away, for an owner that empties the folder later.
void RemoveWorkingFolderManifest(const CFolderPath& folder);

// The mark a working folder carries from a save of its document until its next change is written
// there: the folder then holds nothing its lesson's file lacks, and the scan deletes it instead of
// offering it.
inline constexpr char16_t kSavedMarkName[] = u".saved";
void SetWorkingFolderSaved(const CFolderPath& folder, bool saved);

// Appends the working folders under the root worth recovering, sorted by name without case;
// deletes the others (those without "imsmanifest.xml" or without any "*.svg" file, and those
// marked saved). Folders that
// a running instance holds, and empty ones less than a day old (an instance may be about to lock
// one), are neither listed nor touched.
void FindRecoveryFolders(const CFolderPath& root, std::vector<CFolderPath>& folders);

// A folder the scan offered and the user declined: deleted with everything in it, unless a running
// instance has taken it up meanwhile.
void DiscardRecoveryFolder(const CFolderPath& folder);

// The scratch files that saves of these lessons left beside them when their process was killed
// mid-write (".NAME.XXXXXX", as large as the lesson), removed; those a live save writes stay.
void RemoveSaveLeftovers(const std::vector<QString>& lessons);
