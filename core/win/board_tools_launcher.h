// The board software's installation, as far as the core library needs it: its install folder,
// and the window of another running viewer.
//
// Rules: windows are reached through the window layer's calls (core/win/window_layer_calls.h);
// without the window layer no other viewer is found. UI thread only for the window search.
#pragma once

#include <QString>

#include "platform/win/types.h"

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

  // The main window of another running viewer: a top-level window of the main frame's class
  // ("PagoraUniqueClass") that answers the recognition message (WM_USER + 99) with 0x20000 or more
  // (the main window answers 0x30000). The window given (this viewer's own) is passed over, as is
  // one that does not answer within a few seconds. Null when there is none.
  HWND FindOtherInstanceWindow(HWND except = nullptr) const;

 private:
  QString m_installKey;
};
