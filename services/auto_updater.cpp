// The update check: the manifest, the offer, the installer's download and its start.
#include "services/auto_updater.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>

#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/ui/message_box.h"
#include "dialogs/translated_text.h"
#include "platform/net/wininet.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/app.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"
#include "platform/win/trust.h"
#include "platform/win/window_constants.h"
#include "services/interfaces/update_check.h"
#include "services/kinto_progress_dialog.h"
#include "services/update_manifest.h"

namespace {

// Always from the network, keeping the connection, never asking the user (0x80400200).
constexpr DWORD kOpenFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_UI;
// Both chunk sizes must fit the 1024-byte buffer in ReadAddress, because InternetReadFile is told
// the chunk and not the size of the buffer.
constexpr DWORD kManifestChunk = 1023;  // and a zero byte after it
constexpr DWORD kInstallerChunk = 1024;
constexpr int kDaysBetweenChecks = 14;

QString ProductName() { return QString::fromUtf8(kUpdateProductName); }

// The message boxes belong to the application's main window.
HWND BoxOwner(CWnd* parent) {
  CWnd* main = AfxGetMainWnd();
  // Without a main window the box falls to the given parent; with neither it gets a null owner.
  return main ? main->GetSafeHwnd() : parent ? parent->GetSafeHwnd() : nullptr;
}

int ShowBox(CWnd* parent, const QString& text, WORD icon, const QString& first, const QString& second = QString()) {
  return ShowCustomMessageBox(BoxOwner(parent), platform::WStr(ProductName()), platform::WStr(text), icon, first,
                              second, QString(), QString());
}

// Reads the body at the address in pieces of at most `chunk` bytes and hands each to `take`,
// which answers false to stop; the bar moves after every piece. An address that cannot be
// opened gives no piece.
void ReadAddress(const std::string& address, DWORD chunk, CKintoProgressDialog* dialog,
                 const std::function<bool(const char* bytes, DWORD count)>& take) {
  HINTERNET internet = InternetOpenW(platform::WStr(ProductName()), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (!internet) return;
  if (HINTERNET request =
          InternetOpenUrlW(internet, platform::WStr(QString::fromStdString(address)), nullptr, 0, kOpenFlags, 0)) {
    char buffer[1024];
    DWORD read = 0;
    // Success with a count of zero is the end of the body. A failed read ends the loop too, and
    // the pieces already handed to `take` stay with the caller.
    while (InternetReadFile(request, buffer, chunk, &read) && read > 0) {
      if (dialog && dialog->m_progress.GetSafeHwnd()) dialog->m_progress.SetPos(10);
      if (!take(buffer, read)) break;
    }
    // The request was opened from the session, so it is closed first.
    InternetCloseHandle(request);
  }
  InternetCloseHandle(internet);
}

}  // namespace

// The settings are held by reference and must outlive the updater. The installer path is settled
// once here, so the download, the signature check and the start all use the same path.
AutoUpdater::AutoUpdater(CWnd* parent, IUpdateCheckSettings& settings)
    : m_parent(parent),
      m_settings(settings),
      m_installerPath(GetTempFilesFolder(ProductName()).Combine(QStringLiteral("updater.exe"))) {}

AutoUpdater::~AutoUpdater() = default;

void AutoUpdater::CheckForUpdates(bool verbose) {
  // The order of the test matters: a verbose check never calls IsUpdateCheckDue, so it neither
  // waits for the 14 days nor moves the stored day.
  if (!verbose && !IsUpdateCheckDue(m_settings)) return;
  if (FetchManifest()) {
    OfferUpdate();
  } else if (verbose) {
    ShowBox(m_parent, TranslatedText("No updates available at this time"), kMessageBoxInformationIcon,
            TranslatedText("OK"));
  }
}

// The caller owns the returned dialog and must hand it to EndProgress. The result is null when the
// window could not be created; the transfer then runs without a bar, as ReadAddress and
// EndProgress both accept null.
CKintoProgressDialog* AutoUpdater::ShowProgress(int mode) {
  auto dialog = std::make_unique<CKintoProgressDialog>(m_parent);
  dialog->SetMode(mode);
  if (!dialog->Create()) return nullptr;
  // Replaces the range of 1 to 5 that OnInitDialog set during Create.
  dialog->m_progress.SetRange(0, 100);
  dialog->m_progress.SetPos(0);
  dialog->CenterWindow(m_parent);
  dialog->ShowWindow(SW_SHOW);
  // The transfer blocks the window's owner: the window paints now, once.
  dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  return dialog.release();
}

void AutoUpdater::EndProgress(CKintoProgressDialog* dialog) {
  if (!dialog) return;
  if (dialog->GetSafeHwnd()) dialog->DestroyWindow();
  delete dialog;
}

bool AutoUpdater::FetchManifest() {
  CKintoProgressDialog* dialog = ShowProgress(CKintoProgressDialog::kFetchingManifest);
  std::string text;
  ReadAddress(m_settings.UpdateUri(), kManifestChunk, dialog, [&text](const char* bytes, DWORD count) {
    // A zero byte ends what is taken of its piece.
    text.append(bytes, strnlen(bytes, count));
    // The limit is tested after the append: a text of 1,048,575 bytes still takes one more piece
    // of up to 1,023, so it can end 1,022 bytes past the limit.
    return text.size() < kMaxManifestBytes;
  });
  m_manifestText = std::move(text);
  // ParseManifest has to run first, as it fills m_versionId. The ids are compared for inequality
  // only, so any id other than the stored one counts as an update, with no notion of newer or
  // older.
  const bool differs = ParseManifest() && m_versionId != m_settings.CurrentVersionId();
  // The progress window is gone before the caller puts up a message box.
  EndProgress(dialog);
  return differs;
}

bool AutoUpdater::ParseManifest() { return ParseUpdateManifest(m_manifestText, &m_installerUri, &m_versionId); }

void AutoUpdater::OfferUpdate() {
  const QString text =
      TranslatedText("Available updates") + QStringLiteral("\n\n") + TranslatedText(kUpdateProductName) + u'\n';
  const int answer =
      ShowBox(m_parent, text, kMessageBoxInformationIcon, TranslatedText("Install"), TranslatedText("Cancel"));
  // IDYES is how the box reports its first button, "Install"; any other answer leaves without a
  // download.
  if (answer != IDYES) return;
  DownloadInstaller();
  RunInstallerAndQuit();
}

void AutoUpdater::DownloadInstaller() {
  CKintoProgressDialog* dialog = ShowProgress(CKintoProgressDialog::kDownloadingInstaller);
  // Opening a file with "wb" creates the file but not its folders, so the folder must exist first.
  CreateFolderTree(m_installerPath.GetFolder());
  if (FILE* file = OpenFilePath(m_installerPath, "wb")) {
    // A short write, as on a full disk, answers false and ends the transfer at that piece.
    ReadAddress(m_installerUri, kInstallerChunk, dialog,
                [file](const char* bytes, DWORD count) { return std::fwrite(bytes, 1, count, file) == count; });
    // Closing flushes the buffered bytes, so it must come before the file is verified and started.
    std::fclose(file);
  }
  EndProgress(dialog);
}

void AutoUpdater::RunInstallerAndQuit() {
  const QString path = m_installerPath.ToString();
  WINTRUST_FILE_INFO file;
  file.pcwszFilePath = platform::WStr(path);
  WINTRUST_DATA data;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  // Zero is the one answer that means verified; any other value, such as that for an unsigned
  // file, leads to the warning and leaves the settings untouched.
  if (WinVerifyTrust(nullptr, &action, &data) != 0) {
    // Nothing unverified is ever started; the user learns why nothing happened.
    ShowBox(m_parent,
            TranslatedText("The update was downloaded, but its signature could not be verified, so it was not "
                           "installed."),
            kMessageBoxWarningIcon, TranslatedText("OK"));
    return;
  }
  // With the new id stored, the next FetchManifest finds it equal to the manifest's and offers
  // nothing.
  m_settings.SetCurrentVersionId(m_versionId);
  m_settings.Save();
  ::ShellExecuteW(nullptr, u"open", platform::WStr(path), nullptr, nullptr, SW_SHOWNORMAL);
  // This only posts WM_QUIT: the call returns normally and the message loop ends afterwards.
  PostQuitMessage(0);
}

bool IsUpdateCheckDue(IUpdateCheckSettings& settings) {
  const LONGLONG ms = platform::Clock().UnixTimeMilliseconds();
  // Rounds down for times before 1970 as well: -1 ms gives (-1 - 999) / 1000 = -1, where plain
  // division would give 0.
  const std::time_t now = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
  std::tm utc{};
  if (!gmtime_r(&now, &utc)) return false;
  const int diff = utc.tm_yday - settings.LastAutoUpdate();
  // With day 100 stored, day 113 gives 13 and is not due, while day 114 gives 14 and is. With day
  // 360 stored, day 5 of the next year gives -355, which is due.
  if (diff >= 0 && diff < kDaysBetweenChecks) return false;
  settings.SetLastAutoUpdate(utc.tm_yday);
  settings.Save();
  return true;
}

void RunUpdateCheck(CWnd* mainWindow, IUpdateCheckSettings& settings, bool verbose) {
  AutoUpdater updater(mainWindow, settings);
  updater.CheckForUpdates(verbose);
}
