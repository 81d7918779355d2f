// Files and folders to delete at the next start: installed data files that were in use when they
// were removed. The list lives in the key store (the gallery key of the user's scope, value
// "PendingDeletes") and the gallery's start-up works it off.
//
// Rules: only absolute paths without line breaks are listed; each is listed once. Working the list
// off deletes every entry it can (a file, or a folder with its contents; a symbolic link itself,
// never its target) and keeps the entries that could not be deleted for the start after.
#pragma once

#include "core/files/path.h"
#include "platform/com/hresult.h"

inline constexpr char16_t kGalleryPendingDeletesSetting[] = u"PendingDeletes";

// S_OK when listed (also when it already was); E_INVALIDARG for a path that cannot be listed;
// E_FAIL when the key store refused the write.
HRESULT ScheduleFileDeleteOnReboot(const CFilePath& file);
HRESULT ScheduleFolderDeleteOnReboot(const CFolderPath& folder);
// S_OK when an entry was removed, S_FALSE when there was none for the path; the other entries
// stay as they were, and the value goes when none is left.
HRESULT CancelFileDeleteOnReboot(const CFilePath& file);
HRESULT CancelFolderDeleteOnReboot(const CFolderPath& folder);
// At start-up: S_OK when everything listed is gone, S_FALSE when entries stay.
HRESULT ProcessPendingGalleryDeletes();
