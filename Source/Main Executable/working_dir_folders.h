// CWorkingDirFolders: the dialogs' last-used folders (ILastUsedFolders) over the application's
// CWorkingDirHelper, so a folder the Insert Link dialog browsed to is the one the next dialog
// of the same key opens in, and is saved with the settings.
//
// Rules: the helper is the application settings' and outlives this object. Only the helper's
// keys are known: another key answers an empty folder and stores nothing. A folder that no
// longer exists is not offered, and one that does not exist is not stored. UI thread only.
#pragma once

#include "dialogs/interfaces/last_used_folders.h"

class CWorkingDirHelper;

class CWorkingDirFolders final : public ILastUsedFolders {
 public:
  explicit CWorkingDirFolders(CWorkingDirHelper* helper) : m_helper(helper) {}
  QString LastFolder(const QString& key) override;
  void StoreFolder(const QString& key, const QString& folder) override;

 private:
  CWorkingDirHelper* m_helper;
};
