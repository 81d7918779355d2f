// CWorkingDirHelper: the folder each kind of file dialog last used, one entry per key ("Last
// Used VQK" for documents, "Last File Import" for inserted files …), kept in one section of the
// application profile.
//
// Rules: keys are unique and compared without case; a folder is kept without a trailing
// separator. A key that is not in the list makes every operation answer false and change
// nothing. A stored folder that no longer exists gives way to the default when the key is added.
// UI thread only.
#pragma once

#include <QString>
#include <list>

class CWinApp;

// One entry: a key and its folder.
struct CWorkingDirectoryElement {
  QString key = QStringLiteral("Zombie Key");
  QString folder;
};

// What a file dialog gives and takes: the folder it opens in and its file buffer (a full path or
// a bare name).
struct CFileDialogFolders {
  QString initialFolder;
  QString fileBuffer;
  int fileBufferSize = 1024;
};

class CWorkingDirHelper {
 public:
  explicit CWorkingDirHelper(const QString& storageName = QStringLiteral("WorkingDirHelper"));

  // The profile the folders are read from and written to (the application object); none reads
  // nothing and writes nothing.
  void SetProfile(CWinApp* profile) { m_profile = profile; }

  bool AddKey(const QString& key, const QString& defaultFolder, bool skipStored);
  bool HasKey(const QString& key) const;
  QString GetFolder(const QString& key) const;
  bool ApplyToFileDialog(const QString& key, CFileDialogFolders& dialog) const;
  bool StoreFromFileDialog(const QString& key, const CFileDialogFolders& dialog);
  // The folder of the path, kept only when it exists.
  bool SetFolderFromPath(const QString& key, const QString& path);
  // The folder of the path, kept without a test.
  bool SetFolderFromFilePath(const QString& key, const QString& path);
  bool SaveAll() const;

  const QString& StorageName() const { return m_storageName; }
  const std::list<CWorkingDirectoryElement>& Entries() const { return m_entries; }

 private:
  CWorkingDirectoryElement* Find(const QString& key);
  const CWorkingDirectoryElement* Find(const QString& key) const;

  std::list<CWorkingDirectoryElement> m_entries;
  QString m_storageName;
  CWinApp* m_profile = nullptr;
};

// The folder of a path without its file part and without a trailing separator.
QString FolderOfPath(const QString& path);
