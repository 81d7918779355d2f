/*
 * Starts, activates, messages and closes the companion programs that belong to a board
 * installation. A request usually begins with a lookup of the program's window by class: a window
 * found is activated or gets a message, otherwise the executable is started from the folder
 * recorded in the machine registry. StartCompanion joins the two halves, and Launch is where
 * processes are created. Window functions come from the table returned by WindowLayerCalls, whose
 * entries may be absent and are tested before use. Start methods return 0 for success or a Windows
 * error code, while posting methods tell only whether the message was queued.
 */
#include "core/win/board_tools_launcher.h"

#include <QDir>
#include <algorithm>
#include <condition_variable>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/files/file_system.h"
#include "core/files/path.h"
#include "core/settings/settings_store.h"
#include "core/win/file_queries.h"
#include "core/win/system_facts.h"
#include "core/win/window_layer_calls.h"
#include "platform/win/errors.h"
#include "platform/win/numbers.h"
#include "platform/win/process.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"
#include "platform/win/window_constants.h"

namespace {

const QString kBoardSoftwareKey =
    QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Software\\Install Information");
const QString kBoardServiceKey =
    QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Service\\7.0\\Install Information");
const QString kBoardDirectory = QStringLiteral("Board Directory");
const QString kScreenSaverDesktop = QStringLiteral("Screen-saver");
const QString kSystemAccount = QStringLiteral("SYSTEM");
const QString kExePath = QStringLiteral("ExePath");
const QString kSilentSwitch = QStringLiteral("/silent");
const QString kKillSwitch = QStringLiteral("/kill");
const QString kScreenShadeSwitch = QStringLiteral("-screenshade");

constexpr UINT kRecognitionMessage = 0x0463;
constexpr UINT kFloatingToolsStartedMessage = 1075;
constexpr UINT kFirstBoardToolsCommand = 250;
constexpr UINT kLastBoardToolsCommand = 254;
constexpr UINT kBoardToolsExitCommand = 57665;
// FindOtherInstanceWindow compares the whole answer with this bound: 0x1FFFF is passed over,
// 0x20000 is accepted.
constexpr DWORD_PTR kLowestViewerAnswer = 0x20000;
// A viewer that is busy starting may be slow to answer; one that hangs must not stop the search.
constexpr UINT kRecognitionTimeoutMs = 3000;

// Tests whether the machine key can be opened for reading, so a key that exists but denies read
// access counts as absent.
bool KeyOpens(const QString& key) {
  platform::CRegKey opened;
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE, platform::WStr(key), 0, KEY_READ, &opened) == 0;
}

QStringList TableArguments(const CCompanionProgramInfo& info) {
  QStringList arguments;
  for (const char16_t* argument : info.arguments) {
    // The first null ends the list, so entries after a gap in the table would not be passed.
    if (!argument) break;
    arguments << QString::fromUtf16(argument);
  }
  return arguments;
}

// The product-update program in the folder its key records; empty when that is no absolute path.
QString ProductUpdateProgram() {
  const QString folder =
      NormalizeFolderPath(ReadRegistryString(HKEY_LOCAL_MACHINE, QString::fromUtf16(kProductUpdateKey), kExePath, {}));
  if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) return QString();
  return folder + u'/' + QString::fromUtf16(kProductUpdateExecutable);
}

// What the keyboard's desktop thread and its waiting caller share; the thread may outlive the wait.
struct CDesktopStart {
  // Guards done, which is written by the desktop thread and read by the waiting caller.
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
};

}  // namespace

// The service key is chosen only when it opens and the software key does not. When neither opens,
// the software key stands, so m_installKey always names a key and later lookups simply find no
// folder. The choice is made once; a key that appears afterwards does not change it.
CBoardToolsLauncher::CBoardToolsLauncher(CKeyboardDesktopCalls desktop)
    : m_installKey(KeyOpens(kBoardSoftwareKey) || !KeyOpens(kBoardServiceKey) ? kBoardSoftwareKey : kBoardServiceKey),
      m_nt(IsWindowsNT4OrLater()),
      m_desktop(std::move(desktop)) {}

// Gives the folder without checking that it is absolute. Code that builds a path to start or test
// goes through GetProgramDirectory instead, which makes that check.
QString CBoardToolsLauncher::GetBoardInstallDirectory() const {
  const QString folder = ReadStringSetting(HKEY_LOCAL_MACHINE, m_installKey, kBoardDirectory, QString(), nullptr);
  return NormalizeFolderPath(folder);
}

// Returns either an absolute folder or an empty string, so callers need to test only for empty
// before appending a file name.
QString CBoardToolsLauncher::GetProgramDirectory() const {
  const QString folder = NormalizeFolderPath(ReadRegistryString(HKEY_LOCAL_MACHINE, m_installKey, kBoardDirectory, {}));
  return !folder.isEmpty() && QDir::isAbsolutePath(folder) ? folder : QString();
}

// A folder of that name passes as well as a file. The empty path is refused first.
bool CBoardToolsLauncher::IsFileAccessible(const QString& path) {
  return !path.isEmpty() && (FileExists(CFilePath(path)) || IsDirectoryPath(CFilePath(path)));
}

bool CBoardToolsLauncher::ExistsInInstallDirectory(const QString& fileName) const {
  const QString folder = GetProgramDirectory();
  return !folder.isEmpty() && IsFileAccessible(folder + u'/' + fileName);
}

// The program must be an absolute path, which keeps the system from searching for a bare name. The
// path becomes the first element of the vector and each argument a separate element after it, so
// callers pass arguments unquoted.
DWORD CBoardToolsLauncher::Launch(const QString& program, const QStringList& arguments, int, bool,
                                  const QString& folder) {
  if (program.isEmpty() || !QDir::isAbsolutePath(program)) return ERROR_BAD_PATHNAME;
  std::vector<std::u16string> vector{program.toStdU16String()};
  for (const QString& argument : arguments) vector.push_back(argument.toStdU16String());
  platform::CProcess process;
  // Clears any code left by an earlier call, so that the value read after a failed start belongs
  // to this attempt.
  SetLastError(0);
  if (process.Start(vector, folder.toStdU16String())) return 0;
  const DWORD error = GetLastError();
  // A failure that sets no code must still not return 0, because callers take 0 as success.
  return error ? error : ERROR_FILE_NOT_FOUND;
}

DWORD CBoardToolsLauncher::StartProgram(const QString& program) {
  return Launch(program, QStringList(), SW_SHOWNORMAL, false);
}

// An existing window wins: it is activated, the arguments are not delivered to it, and the result
// is 0. Only a null window leads to a new process.
DWORD CBoardToolsLauncher::ActivateOrStart(HWND window, const QString& executable, const QStringList& arguments,
                                           int showCommand, bool waitForIdle, const QString& folder) const {
  if (window) {
    Activate(window, showCommand);
    return 0;
  }
  // Without the machine store's folder there is nothing to start: a bare name would be looked
  // up wherever the viewer happens to run.
  const QString programs = GetProgramDirectory();
  if (programs.isEmpty() || executable.isEmpty()) return ERROR_PATH_NOT_FOUND;
  return Launch(programs + u'/' + executable, arguments, showCommand, waitForIdle, folder);
}

DWORD CBoardToolsLauncher::StartOnDesktop(const QString& program, const QStringList& arguments, const QString&,
                                          const QString& desktop, int showCommand, bool waitForIdle) {
  // Nothing is started for this desktop, yet 0 is returned, so success here does not mean that a
  // process exists.
  if (desktop == kScreenSaverDesktop) return 0;
  return Launch(program, arguments, showCommand, waitForIdle);
}

// With SW_SHOWNORMAL this acts as a toggle: a minimized window is restored, the foreground window
// is minimized, and any other is shown and brought to the front. Asking twice for the same program
// can therefore hide it again. Any other show command is applied as it is, with no change of
// foreground.
void CBoardToolsLauncher::Activate(HWND window, int showCommand) {
  const CWindowLayerCalls& calls = WindowLayerCalls();
  auto show = [&](HWND w, int command) {
    if (calls.showWindow) calls.showWindow(w, command);
  };
  if (showCommand != SW_SHOWNORMAL) {
    show(window, showCommand);
    return;
  }
  // While a modal dialog is open its owner is disabled, so the enabled popup is the window the
  // user can work with. From here on the popup takes the owner's place in the tests below.
  if (calls.lastActivePopup && calls.isWindowEnabled) {
    HWND popup = calls.lastActivePopup(window);
    if (popup && popup != window && calls.isWindowEnabled(popup)) window = popup;
  }
  if (calls.isIconic && calls.isIconic(window)) {
    show(window, SW_RESTORE);
  } else if (calls.foregroundWindow && calls.foregroundWindow() == window) {
    show(window, SW_MINIMIZE);
  } else {
    show(window, SW_SHOW);
    if (calls.setForegroundWindow) calls.setForegroundWindow(window);
  }
}

// The class name alone does not identify a viewer, so each candidate is also asked by message.
// Pass the caller's own window as the exception; with null, every window of the class is a
// candidate.
HWND CBoardToolsLauncher::FindOtherInstanceWindow(HWND except) const {
  const CWindowLayerCalls& calls = WindowLayerCalls();
  if (!calls.findTopLevelWindows || !calls.sendMessageTimeout) return nullptr;
  const QString viewerClass = QString::fromUtf16(CompanionProgram(CCompanionProgram::kViewer).windowClass);
  for (HWND window : calls.findTopLevelWindows(viewerClass)) {
    if (!window || window == except) continue;
    DWORD_PTR answer = 0;
    // A timed-out or failed send returns zero and the search moves on. Timeouts add up: two silent
    // windows can hold the caller for about six seconds.
    if (calls.sendMessageTimeout(window, kRecognitionMessage, 0, 0, kRecognitionTimeoutMs, &answer) &&
        answer >= kLowestViewerAnswer)
      return window;
  }
  return nullptr;
}

bool CBoardToolsLauncher::IsCaptureToolInstalled() const {
  return IsProgramInstalled(CCompanionProgram::kScreenCapture);
}

HWND CBoardToolsLauncher::FindOnScreenKeyboardWindow() const {
  return FindProgramWindow(CCompanionProgram::kOnScreenKeyboard);
}

void CBoardToolsLauncher::CloseOnScreenKeyboard() const { CloseProgram(CCompanionProgram::kOnScreenKeyboard); }

// The desktop route needs all three conditions: an NT system, the SYSTEM account and a supplied
// callback. Otherwise the keyboard is handled like any companion, which also activates one already
// open.
DWORD CBoardToolsLauncher::StartOnScreenKeyboard(bool waitForIdle) const {
  const QString account = m_desktop.accountName ? m_desktop.accountName() : QString();
  if (!m_nt || account != kSystemAccount || !m_desktop.startOnInputDesktop)
    return StartCompanion(CCompanionProgram::kOnScreenKeyboard, waitForIdle);

  // The thread gets copies of all it needs: the wait below may end before it does.
  auto shared = std::make_shared<CDesktopStart>();
  std::thread thread([shared, start = m_desktop.startOnInputDesktop, folder = GetProgramDirectory(), nt = m_nt] {
    start(folder, nt);
    // Setting done under the lock keeps the notification from falling between the caller's test of
    // the flag and its going to sleep, where it would be lost.
    std::lock_guard lock(shared->mutex);
    shared->done = true;
    shared->ended.notify_all();
  });
  thread.detach();
  std::unique_lock lock(shared->mutex);
  // The predicate covers a thread that finished before the wait began as well as spurious
  // wake-ups. When the time runs out the thread carries on, and shared keeps the state alive for
  // it.
  shared->ended.wait_for(lock, std::chrono::milliseconds(kDesktopStartWaitMs), [&] { return shared->done; });
  // The thread's own result is not passed on: only a failed wait would be.
  return 0;
}

// Returns the first non-null window of the program's class. A program without a class in the table
// is never found, so starting it always creates a process.
HWND CBoardToolsLauncher::FindProgramWindow(CCompanionProgram program) {
  const CCompanionProgramInfo& info = CompanionProgram(program);
  const CWindowLayerCalls& calls = WindowLayerCalls();
  if (!info.windowClass || !calls.findTopLevelWindows) return nullptr;
  for (HWND window : calls.findTopLevelWindows(QString::fromUtf16(info.windowClass)))
    if (window) return window;
  return nullptr;
}

// A minimized window counts as not visible. If either query function is absent the answer is
// false.
bool CBoardToolsLauncher::IsProgramVisible(CCompanionProgram program) {
  HWND window = FindProgramWindow(program);
  const CWindowLayerCalls& calls = WindowLayerCalls();
  return window && calls.isIconic && calls.isWindowVisible && !calls.isIconic(window) && calls.isWindowVisible(window);
}

// The close request is only posted, so TRUE means it was queued; the program may still be running
// on return or may decline to close.
BOOL CBoardToolsLauncher::CloseProgram(CCompanionProgram program) {
  HWND window = FindProgramWindow(program);
  const CWindowLayerCalls& calls = WindowLayerCalls();
  return window && calls.postMessage ? calls.postMessage(window, WM_CLOSE, 0, 0) : FALSE;
}

// The zero last parameter and the identifier in the low word make the message look like a menu
// choice.
BOOL CBoardToolsLauncher::SendProgramCommand(CCompanionProgram program, UINT command) {
  HWND window = FindProgramWindow(program);
  const CWindowLayerCalls& calls = WindowLayerCalls();
  return window && calls.postMessage ? calls.postMessage(window, WM_COMMAND, command, 0) : FALSE;
}

// Sends and waits up to timeoutMs. False covers three cases that the caller cannot tell apart: no
// window, no reply in time, and a reply of zero.
bool CBoardToolsLauncher::QueryProgram(CCompanionProgram program, UINT message, UINT timeoutMs) {
  HWND window = FindProgramWindow(program);
  const CWindowLayerCalls& calls = WindowLayerCalls();
  DWORD_PTR answer = 0;
  return window && calls.sendMessageTimeout && calls.sendMessageTimeout(window, message, 0, 0, timeoutMs, &answer) &&
         answer != 0;
}

// Arguments given here replace the table's defaults rather than adding to them; an empty list
// selects the defaults. Programs marked newProcessEveryTime skip the window search, so a running
// copy is neither activated nor reused.
DWORD CBoardToolsLauncher::StartCompanion(CCompanionProgram program, bool waitForIdle,
                                          const QStringList& arguments) const {
  const CCompanionProgramInfo& info = CompanionProgram(program);
  HWND window = info.newProcessEveryTime ? nullptr : FindProgramWindow(program);
  return ActivateOrStart(window, QString::fromUtf16(info.executable),
                         arguments.isEmpty() ? TableArguments(info) : arguments, SW_SHOWNORMAL, waitForIdle);
}

// Unlike StartCompanion, this leaves a running program's window untouched, so it cannot minimize
// or raise it.
DWORD CBoardToolsLauncher::StartCompanionIfAbsent(CCompanionProgram program, bool waitForIdle) const {
  return FindProgramWindow(program) ? 0 : StartCompanion(program, waitForIdle);
}

// The window is searched for again after the start, because it may be one that was just activated
// or one newly created. The start's result travels in the last message parameter; if no window
// exists yet, nothing is posted.
DWORD CBoardToolsLauncher::StartFloatingTools(const QString& profile, const QString& toolbar, bool waitForIdle) const {
  const DWORD result = StartCompanion(CCompanionProgram::kFloatingTools, waitForIdle,
                                      {QStringLiteral("-profile"), profile, QStringLiteral("-toolbar"), toolbar});
  const CWindowLayerCalls& calls = WindowLayerCalls();
  if (HWND window = FindProgramWindow(CCompanionProgram::kFloatingTools); window && calls.postMessage)
    calls.postMessage(window, kFloatingToolsStartedMessage, 1, static_cast<LPARAM>(result));
  return result;
}

// Each value is joined to its switch letter. Red 255, green 128, blue 0 at (10, 20) with text Hi
// and a new window gives -r255 -g128 -b0 -x10 -y20 -tHi -n. Without a position, the x and y
// switches are left out.
DWORD CBoardToolsLauncher::StartPointer(COLORREF colour, const POINT* at, const QString& text, bool newWindow,
                                        bool waitForIdle) const {
  auto number = [](char letter, long value) { return u'-' + QChar(letter) + QString::number(value); };
  QStringList arguments{number('r', GetRValue(colour)), number('g', GetGValue(colour)), number('b', GetBValue(colour))};
  if (at) arguments << number('x', at->x) << number('y', at->y);
  arguments << QStringLiteral("-t") + text;
  if (newWindow) arguments << QStringLiteral("-n");
  return StartCompanion(CCompanionProgram::kPointer, waitForIdle, arguments);
}

DWORD CBoardToolsLauncher::StartSpotlight(bool screenShade, bool waitForIdle) const {
  return StartCompanion(CCompanionProgram::kSpotlight, waitForIdle,
                        screenShade ? QStringList{kScreenShadeSwitch} : QStringList());
}

// Passing a null window and no arguments goes straight to the start, bypassing both activation and
// the table's default arguments. An instance already running is left as it is.
DWORD CBoardToolsLauncher::StartCombinedToolIfAbsent(bool waitForIdle) const {
  if (FindProgramWindow(CCompanionProgram::kCombinedTool)) return 0;
  return ActivateOrStart(nullptr, QString::fromUtf16(CompanionProgram(CCompanionProgram::kCombinedTool).executable), {},
                         SW_HIDE, waitForIdle);
}

void CBoardToolsLauncher::CloseAllPointers() {
  const CWindowLayerCalls& calls = WindowLayerCalls();
  if (!calls.findTopLevelWindows || !calls.postMessage) return;
  const QString pointerClass = QString::fromUtf16(CompanionProgram(CCompanionProgram::kPointer).windowClass);
  // Posted closes take effect later, so the list is read again each round and a window still
  // closing may receive the message more than once. The cap ends the loop even if a window refuses
  // to close.
  for (int round = 0; round < kMaxPointerCloses; ++round) {
    const std::vector<HWND> windows = calls.findTopLevelWindows(pointerClass);
    if (windows.empty()) return;
    for (HWND window : windows) calls.postMessage(window, WM_CLOSE, 0, 0);
  }
}

BOOL CBoardToolsLauncher::SendBoardToolsCommand(UINT command) {
  // Both ends are included: 250 and 254 pass, 249 and 255 are refused. The exit command lies
  // outside this range and has its own method.
  if (command < kFirstBoardToolsCommand || command > kLastBoardToolsCommand) return FALSE;
  return SendProgramCommand(CCompanionProgram::kBoardTools, command);
}

BOOL CBoardToolsLauncher::ExitBoardTools() {
  return SendProgramCommand(CCompanionProgram::kBoardTools, kBoardToolsExitCommand);
}

BOOL CBoardToolsLauncher::CloseOtherInstance(HWND except) const {
  HWND other = FindOtherInstanceWindow(except);
  const CWindowLayerCalls& calls = WindowLayerCalls();
  return other && calls.postMessage ? calls.postMessage(other, WM_CLOSE, 0, 0) : FALSE;
}

// The order decides who handles a code. The marker's own code goes to the marker; otherwise a
// running capture program receives it. Only when none is running can a code from kCaptureSwitches
// start one, and a code not listed there falls back to the marker.
DWORD CBoardToolsLauncher::CaptureCommand(int code, bool waitForIdle) const {
  const CWindowLayerCalls& calls = WindowLayerCalls();
  auto post = [&](CCompanionProgram program, const char16_t* messageName) {
    HWND window = FindProgramWindow(program);
    // Registering the same name in two processes yields the same message number, so the text must
    // match what the receiver registers. The result is 0 even when no window was found.
    if (window && calls.postMessage && calls.registerWindowMessage)
      calls.postMessage(window, calls.registerWindowMessage(QString::fromUtf16(messageName)), static_cast<WPARAM>(code),
                        0);
    return DWORD{0};
  };
  if (code == kMarkerCaptureCode) return post(CCompanionProgram::kMarker, kMarkerCaptureMessage);
  if (FindProgramWindow(CCompanionProgram::kScreenCapture))
    return post(CCompanionProgram::kScreenCapture, kCapturePasteMessage);
  for (const CCaptureSwitch& capture : kCaptureSwitches)
    if (capture.code == code)
      return StartCompanion(CCompanionProgram::kScreenCapture, waitForIdle, {QString::fromUtf16(capture.argument)});
  return post(CCompanionProgram::kMarker, kMarkerCaptureMessage);
}

// The enumeration value is the index into the switch table, so the two must keep the same order.
// The same holds for the service and conferencing tables below.
DWORD CBoardToolsLauncher::StartWebServer(CServiceSwitch action) const {
  return StartCompanion(CCompanionProgram::kWebServer, false,
                        {QString::fromUtf16(kWebServerSwitches[static_cast<size_t>(action)])});
}

DWORD CBoardToolsLauncher::StartBoardService(CServiceSwitch action) const {
  return StartCompanion(CCompanionProgram::kBoardService, false,
                        {QString::fromUtf16(kBoardServiceSwitches[static_cast<size_t>(action)])});
}

DWORD CBoardToolsLauncher::StartConferencing(CConferenceCommand command) const {
  return StartCompanion(CCompanionProgram::kConferencing, false,
                        {QString::fromUtf16(kConferenceCommands[static_cast<size_t>(command)])});
}

// Looks for the process by executable name, so it can find a program that has no window, unlike
// FindProgramWindow.
bool CBoardToolsLauncher::IsProgramRunning(CCompanionProgram program) {
  return FindProcessByExeName(QString::fromUtf16(CompanionProgram(program).executable).toStdString());
}

// When no usable folder is recorded, the program path is empty and Launch returns
// ERROR_BAD_PATHNAME, so no separate test is needed here.
DWORD CBoardToolsLauncher::StartProductUpdate(bool silent) {
  return Launch(ProductUpdateProgram(), silent ? QStringList{kSilentSwitch} : QStringList(), SW_SHOWNORMAL, false);
}

DWORD CBoardToolsLauncher::StopProductUpdate() {
  return Launch(ProductUpdateProgram(), QStringList{kKillSwitch}, SW_SHOWNORMAL, false);
}

// Here the registry value is the program's own path, with no executable name appended. The number
// is passed as lower-case hexadecimal padded to four digits: 26 becomes 001a.
DWORD CBoardToolsLauncher::StartSoftwareUpdate(WORD number) {
  const QString path = ReadRegistryString(HKEY_LOCAL_MACHINE, QString::fromUtf16(kSoftwareUpdateKey), kExePath, {});
  return Launch(NormalizeFolderPath(path), {QString::fromStdString(platform::CFormat("%.4x", number))}, SW_SHOWNORMAL,
                false);
}

// One key that opens is enough. This is independent of m_installKey and does not look for files on
// disk.
bool CBoardToolsLauncher::IsBoardSoftwareInstalled() {
  return std::any_of(std::begin(kBoardSoftwareKeys), std::end(kBoardSoftwareKeys),
                     [](const char16_t* key) { return KeyOpens(QString::fromUtf16(key)); });
}

// Checks for the executable in the program directory; without a usable directory the answer is
// false.
bool CBoardToolsLauncher::IsProgramInstalled(CCompanionProgram program) const {
  return ExistsInInstallDirectory(QString::fromUtf16(CompanionProgram(program).executable));
}
