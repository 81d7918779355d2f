// AutoUpdater: one update check, from the manifest to the installer. The caller makes one on its
// stack for the main window, calls CheckForUpdates and lets it go.
//
// Rules: everything runs on the UI thread and blocks it while it reads; a progress window is
// shown meanwhile. The Internet handles live inside each operation. Nothing fails aloud except
// as the check defines: no network, an unreachable host, an HTTP error, a manifest that is not
// XML or has no "win" element all mean "no update". The installer is written to "updater.exe"
// in the viewer's temporary folder and is started only when its signature verifies; otherwise
// the user is told, nothing is stored and the viewer keeps running. The silent check asks the
// network at most once in 14 days (IsUpdateCheckDue).
#pragma once

#include <string>

#include "core/files/path.h"

class CWnd;
class CKintoProgressDialog;
struct IUpdateCheckSettings;

// The product name the update check shows and sends, as it is (never translated).
inline constexpr char kUpdateProductName[] = "KAVRA Pagora Interactive Viewer";
// A manifest is a few hundred bytes: a body that goes on past this is no manifest, and reading it
// on would hold the viewer.
inline constexpr size_t kMaxManifestBytes = 1 << 20;

class AutoUpdater {
 public:
  AutoUpdater(CWnd* parent, IUpdateCheckSettings& settings);
  virtual ~AutoUpdater();
  AutoUpdater(const AutoUpdater&) = delete;
  AutoUpdater& operator=(const AutoUpdater&) = delete;

  // The whole check: silent (verbose false) only when due and only to offer an update.
  void CheckForUpdates(bool verbose);
  // Reads and parses the manifest: true when it names a version id other than the running one.
  bool FetchManifest();
  // Reads the installer's address and version id from the manifest text: true for a "win".
  bool ParseManifest();
  // Asks the user; on "Install" downloads the installer and runs it.
  void OfferUpdate();
  // Copies the body of the installer's address to the installer path.
  void DownloadInstaller();
  // Starts the installer when its signature verifies and ends the viewer.
  void RunInstallerAndQuit();

  const CFilePath& InstallerPath() const { return m_installerPath; }
  const std::string& ManifestText() const { return m_manifestText; }
  const std::string& InstallerUri() const { return m_installerUri; }
  const std::string& VersionId() const { return m_versionId; }

 private:
  // The progress window of a transfer, shown and painted before the transfer blocks.
  CKintoProgressDialog* ShowProgress(int mode);
  void EndProgress(CKintoProgressDialog* dialog);

  CWnd* m_parent;
  IUpdateCheckSettings& m_settings;
  CFilePath m_installerPath;
  std::string m_manifestText;
  std::string m_installerUri;
  std::string m_versionId;
};

// The 14-day rule of the silent check, by day of the year (UTC): due when 14 days or more have
// passed since the stored day, or the stored day lies later in the year (the year changed). A
// due check stores today and saves the settings first, so a check that then fails still counts.
bool IsUpdateCheckDue(IUpdateCheckSettings& settings);
