// The help launcher the dialogs show help through, by context id and command (15 shows the topic
// of a context id). The program installs its launcher at start-up; until then help requests do
// nothing. Tests install a recording one.
#pragma once

#include "platform/win/types.h"

struct IHelpLauncher {
  virtual void ShowHelp(HWND owner, DWORD contextId, UINT command) = 0;

 protected:
  ~IHelpLauncher() = default;
};

constexpr UINT kHelpContextCommand = 15;

// Installs the launcher (null removes it); answers the one it replaces.
IHelpLauncher* SetHelpLauncher(IHelpLauncher* launcher);
IHelpLauncher* GetHelpLauncher();
