// The processes running on the system, listed from /proc.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

namespace platform {

struct CProcessEntry {
  DWORD id = 0;
  // The full path of the process's executable; empty when it cannot be read (a process of
  // another user).
  std::u16string executablePath;
  // The executable's file name: from its path, else from the process's command line, else the
  // name the kernel keeps for it.
  std::u16string executableName;
};

std::vector<CProcessEntry> ListProcesses();

}  // namespace platform
