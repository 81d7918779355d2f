// The installed help launcher.
#include "dialogs/help_launcher.h"

namespace {
// Held but not owned: the interface's protected destructor keeps anyone from deleting a launcher
// through this pointer.
IHelpLauncher* g_launcher = nullptr;
}  // namespace

IHelpLauncher* SetHelpLauncher(IHelpLauncher* launcher) {
  IHelpLauncher* previous = g_launcher;
  g_launcher = launcher;
  return previous;
}

IHelpLauncher* GetHelpLauncher() { return g_launcher; }
