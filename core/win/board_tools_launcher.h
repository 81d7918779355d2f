// The board software's installation, as far as the core library needs it: its install folder.
#pragma once

#include <QString>

class CBoardToolsLauncher {
 public:
  // Chooses the board software's install-information key under HKEY_LOCAL_MACHINE: the board
  // software's own when it opens for reading, else the board service's when that one opens,
  // else the first.
  CBoardToolsLauncher();

  // The value "Board Directory" of that key, read through the settings store (so it may come
  // from its INI file), as a normalized folder ("\" read as "/", no trailing separator); empty
  // when the value is missing.
  QString GetBoardInstallDirectory() const;

 private:
  QString m_installKey;
};
