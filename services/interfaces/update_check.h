// RunUpdateCheck: the viewer asks the update service whether a newer build of itself exists and
// offers to install it. The shell calls it in two ways: silently after start-up (the service is
// asked at most once in 14 days, and only an available update is shown) and verbosely from the
// Help menu's "Check for Updates..." (always asked; "nothing to install" is said too).
//
// Rules: UI thread only; the call returns when the check is over. The three settings it reads
// and writes reach it through IUpdateCheckSettings, which the shell fills from its application
// settings: the manifest's address, the running build's version id (overwritten with the new
// build's just before an installer would start) and the day of the year of the last due silent
// check; Save writes them to the viewer's profile. An installer is started only when its
// signature verifies, and the program then quits.
#pragma once

#include <string>

class CWnd;

struct IUpdateCheckSettings {
  virtual ~IUpdateCheckSettings() = default;
  // The address of the update manifest.
  virtual std::string UpdateUri() const = 0;
  virtual std::string CurrentVersionId() const = 0;
  virtual void SetCurrentVersionId(const std::string& versionId) = 0;
  // The day of the year (0 to 365, UTC) of the last due silent check.
  virtual int LastAutoUpdate() const = 0;
  virtual void SetLastAutoUpdate(int day) = 0;
  virtual void Save() = 0;
};

// The whole check, with the main window as the owner of what it shows.
void RunUpdateCheck(CWnd* mainWindow, IUpdateCheckSettings& settings, bool verbose);
