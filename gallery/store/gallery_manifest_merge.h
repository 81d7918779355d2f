// Merging data-file collections into a target collection (the installed Gallery, or My Content):
// install merges one and keeps a copy of its manifest in the target's "Uninstall" folder,
// uninstall takes its content out again, and rebuild makes the target anew from all kept copies.
//
// Rules: nodes match by identifier, exactly. Merge and unmerge move nodes between the trees and do
// not undo partial work when a step fails; saving the target is the caller's. The caller holds
// the gallery lock around install, uninstall and merge; the rebuild takes it itself.
#pragma once

#include "core/files/path.h"
#include "platform/com/hresult.h"

struct CGalleryManifest;
struct CGalleryFolder;

// The answer of an install that replaced an existing kept copy.
constexpr HRESULT kGalleryReinstalled = 4;

// <target folder>/Uninstall.
CFolderPath GetUninstallFolder(const CGalleryManifest& target);
// The kept copy's path for a collection identifier inside the target folder; makes the Uninstall
// folder.
CFilePath GetUninstallCopyPath(const char16_t* identifier, const CFolderPath& targetFolder);

// Copies the incoming item files into the target's folder and moves or merges its nodes; first,
// when given, receives the first top folder of the last organization merged.
HRESULT MergeGalleryManifest(CGalleryManifest& target, CGalleryManifest& incoming, CGalleryFolder** first);
// Removes the data collection's items (and their files) from the target, and the folders and
// organizations left empty.
HRESULT UnmergeGalleryManifest(CGalleryManifest& target, const CGalleryManifest& data);
// S_OK, or kGalleryReinstalled when a kept copy of that collection existed; the data manifest is
// released on success.
HRESULT InstallDataFile(CGalleryManifest& target, CGalleryManifest*& data, CGalleryFolder** first);
// Unmerges, deletes the data manifest's own file (E_FAIL when it cannot) and releases it.
HRESULT UninstallDataFile(CGalleryManifest& target, CGalleryManifest*& data);
// The target made anew from every kept copy; item files that no item names are deleted (never
// the manifest). S_OK, or the failure of reading a kept copy.
HRESULT RebuildFromUninstallCopies(CGalleryManifest& target);
