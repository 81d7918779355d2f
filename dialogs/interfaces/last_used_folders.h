// ILastUsedFolders: the folders the program's file dialogs last used, one per key ("Last File
// Import" for inserted files …). The application keeps them (and saves them at shutdown); the
// dialogs that browse for files ask and tell it through this interface.
//
// Rules: an unknown key answers an empty folder and stores nothing. UI thread only.
#pragma once

#include <QString>

struct ILastUsedFolders {
  // The folder last used under the key; empty when none is known.
  virtual QString LastFolder(const QString& key) = 0;
  // Remembers the folder of a chosen file under the key.
  virtual void StoreFolder(const QString& key, const QString& folder) = 0;

 protected:
  ~ILastUsedFolders() = default;
};
