// The last-used folders of the file dialogs.
#include "Source/Main Executable/working_dir_helper.h"

#include "core/files/file_system.h"
#include "core/files/path.h"
#include "platform/ui/app.h"

namespace {

// The empty test comes first, so an unset folder counts as missing without asking the file system.
bool FolderExists(const QString& folder) { return !folder.isEmpty() && IsDirectoryPath(CFilePath(folder)); }

// Stored folders may carry either separator at the end; the root keeps its one.
QString WithoutTrailingSeparator(QString folder) {
  while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\'))) folder.chop(1);
  return folder;
}

}  // namespace

// Cuts at the last separator of either sort: "/docs/a.txt" gives "/docs", "/a.txt" gives "/", and
// a bare "a.txt" gives an empty text. A path that ends in a separator, such as "/docs/", gives the
// folder itself.
QString FolderOfPath(const QString& path) {
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  if (cut < 0) return QString();
  if (cut == 0) return QStringLiteral("/");
  return WithoutTrailingSeparator(path.left(cut));
}

CWorkingDirHelper::CWorkingDirHelper(const QString& storageName) : m_storageName(storageName) {}

// The pointer leads into the list, whose nodes stay in place when AddKey puts another entry in
// front.
CWorkingDirectoryElement* CWorkingDirHelper::Find(const QString& key) {
  for (CWorkingDirectoryElement& entry : m_entries) {
    if (entry.key.compare(key, Qt::CaseInsensitive) == 0) return &entry;
  }
  return nullptr;
}

const CWorkingDirectoryElement* CWorkingDirHelper::Find(const QString& key) const {
  return const_cast<CWorkingDirHelper*>(this)->Find(key);
}

// Chooses the first folder that exists, in the order stored folder, default folder, root. A key
// that is already present keeps its folder, and the answer is false.
bool CWorkingDirHelper::AddKey(const QString& key, const QString& defaultFolder, bool skipStored) {
  if (Find(key)) return false;
  QString folder;
  if (!skipStored && m_profile) {
    const QString stored = m_profile->GetProfileString(m_storageName, key, defaultFolder);
    if (FolderExists(stored)) folder = stored;
  }
  // "C:\" of the system's last resort is the file system's root here.
  if (folder.isEmpty()) folder = FolderExists(defaultFolder) ? defaultFolder : QStringLiteral("/");
  // New entries go to the front, so Entries and SaveAll see the latest key first.
  m_entries.push_front({key, WithoutTrailingSeparator(folder)});
  return true;
}

bool CWorkingDirHelper::HasKey(const QString& key) const { return Find(key) != nullptr; }

QString CWorkingDirHelper::GetFolder(const QString& key) const {
  const CWorkingDirectoryElement* entry = Find(key);
  return entry ? entry->folder : QString();
}

// On false the dialog is left untouched. Otherwise it gets the entry's folder, and a file name in
// its buffer is kept while the folder before it is replaced.
bool CWorkingDirHelper::ApplyToFileDialog(const QString& key, CFileDialogFolders& dialog) const {
  const CWorkingDirectoryElement* entry = Find(key);
  if (!entry || !FolderExists(entry->folder)) return false;
  dialog.initialFolder = entry->folder;
  // Without a separator the cut is -1, so the name taken from cut + 1 is the whole buffer.
  const qsizetype cut = std::max(dialog.fileBuffer.lastIndexOf(u'/'), dialog.fileBuffer.lastIndexOf(u'\\'));
  const QString name = dialog.fileBuffer.mid(cut + 1);
  if (name.isEmpty()) {
    dialog.fileBuffer.clear();
  } else {
    QString path = entry->folder;
    if (!path.endsWith(u'/')) path += u'/';
    // One place of the buffer size is held back for the terminator: a size of 1024 leaves at most
    // 1023 characters, and a size of 0 gives an empty text. A path that is too long loses its end.
    dialog.fileBuffer = (path + name).left(std::max(0, dialog.fileBufferSize - 1));
  }
  return true;
}

bool CWorkingDirHelper::StoreFromFileDialog(const QString& key, const CFileDialogFolders& dialog) {
  CWorkingDirectoryElement* entry = Find(key);
  if (!entry || dialog.fileBuffer.isEmpty()) return false;
  // The folder is taken without a test on disk; ApplyToFileDialog makes that test when the entry
  // is next used.
  entry->folder = FolderOfPath(dialog.fileBuffer);
  return true;
}

bool CWorkingDirHelper::SetFolderFromPath(const QString& key, const QString& path) {
  CWorkingDirectoryElement* entry = Find(key);
  if (!entry) return false;
  const QString folder = FolderOfPath(path);
  // A folder that doesn't exist leaves the earlier one in place.
  if (!FolderExists(folder)) return false;
  entry->folder = folder;
  return true;
}

bool CWorkingDirHelper::SetFolderFromFilePath(const QString& key, const QString& path) {
  CWorkingDirectoryElement* entry = Find(key);
  if (!entry) return false;
  entry->folder = FolderOfPath(path);
  return true;
}

bool CWorkingDirHelper::SaveAll() const {
  if (!m_profile) return false;
  bool all = true;
  for (const CWorkingDirectoryElement& entry : m_entries) {
    // The write stands left of the && so that it still runs after an earlier entry has failed; the
    // other way round, the first failure would skip the rest.
    all = m_profile->WriteProfileString(m_storageName, entry.key, entry.folder) && all;
  }
  return all;
}
