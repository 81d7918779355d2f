// The desktop's helper programs (xdg-open, xdg-email): started from an argument
// vector, waited for with the UI thread's events still running. A helper still running when the
// wait ends has become the program it started (some desktops run the program in its place); it
// is left to run and reaped soon after it ends (the event loop looks twice a second while any
// is left running; without an application object, at the next start of a helper).
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/win/types.h"

namespace platform {

class CProcess;

struct CHelperRun {
  bool started = false;
  bool finished = false;  // false: still running when the wait ended
  DWORD status = 0;       // the exit status when finished
};

// Runs arguments[0] (a path, or a name searched in PATH).
CHelperRun RunDesktopHelper(const std::vector<QString>& arguments, int waitMs);
// Keeps a started program until it ends.
void KeepRunning(std::unique_ptr<CProcess> process);

}  // namespace platform
