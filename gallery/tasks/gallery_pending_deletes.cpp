// The delete-at-next-start list in the key store; see the header for the rules.
#include "gallery/tasks/gallery_pending_deletes.h"

#include <QStringList>
#include <algorithm>

#include "core/files/file_system.h"
#include "core/settings/settings_store.h"
#include "gallery/store/gallery_model.h"
#include "platform/win/text.h"

namespace {

// Keeps a list of paths in one text value of the user's settings and deletes them when
// ProcessPendingGalleryDeletes is called. Scheduling and cancelling both read the whole list,
// change it and write it back. Entries are compared as whole texts, so kind and path must both
// match.
constexpr int kUserScope = 1;
// Each entry is a kind letter, a tab and the path; entries are separated by line feeds.
constexpr char16_t kFileKind = u'F';
constexpr char16_t kFolderKind = u'D';
constexpr char16_t kKindSeparator = u'\t';

QString Key() { return QString::fromUtf16(kGallerySettingsKey); }
QString Name() { return QString::fromUtf16(kGalleryPendingDeletesSetting); }

QStringList ReadEntries() {
  return GetSettingString(kUserScope, Key(), Name(), QString()).split(u'\n', Qt::SkipEmptyParts);
}

HRESULT WriteEntries(const QStringList& entries) {
  const DWORD error = entries.isEmpty() ? DeleteSetting(kUserScope, Key(), Name())
                                        : SetSettingString(kUserScope, Key(), Name(), entries.join(u'\n'));
  // An empty list is stored as no value at all; error 2 from that delete is accepted as success.
  return error == 0 || (entries.isEmpty() && error == 2) ? S_OK : E_FAIL;
}

// A line break inside a path would split its entry in two at the next read.
bool Listable(const QString& path) { return path.startsWith(u'/') && !platform::HasLineBreak(path); }

QString Entry(char16_t kind, const QString& path) { return QString(QChar(kind)) + QChar(kKindSeparator) + path; }

HRESULT Schedule(char16_t kind, const QString& path) {
  if (!Listable(path)) return E_INVALIDARG;
  QStringList entries = ReadEntries();
  const QString entry = Entry(kind, path);
  if (entries.contains(entry)) return S_OK;
  entries.push_back(entry);
  return WriteEntries(entries);
}

HRESULT CancelEntry(char16_t kind, const QString& path) {
  QStringList entries = ReadEntries();
  if (entries.removeAll(Entry(kind, path)) == 0) return S_FALSE;
  return WriteEntries(entries) == S_OK ? S_OK : E_FAIL;
}

// True means the entry can leave the list, whether it was deleted or dropped as unusable. From
// "F", a tab and "/a", mid(2) yields "/a".
bool DeleteEntry(const QString& entry) {
  if (entry.size() < 3 || entry[1] != QChar(kKindSeparator)) return true;  // unreadable: dropped
  const QString path = entry.mid(2);
  if (!Listable(path)) return true;
  if (entry[0] == QChar(kFolderKind)) {
    const CFolderPath folder(path);
    // Tested before the directory check, so that a link to a folder is removed itself and the
    // folder's contents stay.
    if (IsSymbolicLink(CFilePath(path))) return DeleteFileForced(CFilePath(path));
    // A path that is no directory, or no longer there, counts as done.
    return !IsDirectoryPath(CFilePath(path)) || DeleteFolderTree(folder);
  }
  return DeleteFileForced(CFilePath(path));
}

}  // namespace

HRESULT ScheduleFileDeleteOnReboot(const CFilePath& file) { return Schedule(kFileKind, file.ToString()); }
HRESULT ScheduleFolderDeleteOnReboot(const CFolderPath& folder) { return Schedule(kFolderKind, folder.ToString()); }
HRESULT CancelFileDeleteOnReboot(const CFilePath& file) { return CancelEntry(kFileKind, file.ToString()); }
HRESULT CancelFolderDeleteOnReboot(const CFolderPath& folder) { return CancelEntry(kFolderKind, folder.ToString()); }

HRESULT ProcessPendingGalleryDeletes() {
  QStringList left;
  for (const QString& entry : ReadEntries())
    if (!DeleteEntry(entry)) left.push_back(entry);
  WriteEntries(left);
  return left.isEmpty() ? S_OK : S_FALSE;
}
