// CBoardToolsLauncher: the board software's installation and its companion programs (the table
// in core/win/companion_programs.h) — the install folder, the programs' windows, starting them
// with their arguments, bringing a running one to the front, asking them small questions by
// window message and closing them. Made on the stack wherever it is needed; it holds nothing open
// between calls.
//
// Rules:
// - Programs are started only from the install folder as the machine store itself records it
//   (HKEY_LOCAL_MACHINE, which only the administrator can write; the update programs from their
//   own keys there), and only when that is an absolute path; never from a settings file a user may point the store at,
//   never by a bare name (no search of the current folder or PATH), and never through a shell: a program gets an
//   argument vector. A start that fails answers its error code and starts nothing else.
// - Windows are reached through the window layer's calls (core/win/window_layer_calls.h); without
//   the window layer no window is found, and starts make a new process. The show command is for
//   windows; a new process shows itself, and there is no input-idle state to wait for here.
// - UI thread only, except the system account's keyboard start, which runs on its own thread.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "core/win/companion_programs.h"
#include "platform/win/types.h"

// The on-screen keyboard's start for a viewer that runs as the system account: that account's
// name test and the start on the input desktop (on a thread of its own, which owns copies of what
// it gets). Neither exists on this desktop, so both are empty unless a test gives them; the
// keyboard then starts directly.
struct CKeyboardDesktopCalls {
  std::function<QString()> accountName;
  std::function<DWORD(const QString& programFolder, bool nt)> startOnInputDesktop;
};

class CBoardToolsLauncher {
 public:
  // The system-account keyboard start waits at most this long for its thread.
  static constexpr DWORD kDesktopStartWaitMs = 15000;

  // Chooses the board software's install-information key under HKEY_LOCAL_MACHINE: the board
  // software's own when it opens for reading, else the board service's when that one opens,
  // else the first; and notes whether Windows is of the NT family, version 4 or later.
  explicit CBoardToolsLauncher(CKeyboardDesktopCalls desktop = {});
  virtual ~CBoardToolsLauncher() = default;

  // The value "Board Directory" of that key, read through the settings store (so it may come
  // from its INI file), as a normalized folder ("\" read as "/", no trailing separator); empty
  // when the value is missing. For the installation's documents.
  QString GetBoardInstallDirectory() const;
  // The folder programs are started from: the same value from the machine store itself, only
  // when it is an absolute path; empty otherwise.
  QString GetProgramDirectory() const;
  // Whether the file exists.
  static bool IsFileAccessible(const QString& path);
  // Whether the file exists in the program folder.
  bool ExistsInInstallDirectory(const QString& fileName) const;

  // Starts the program (an absolute path; anything else answers ERROR_BAD_PATHNAME) with the
  // arguments, in the folder given (else the caller's). 0 or the error code.
  static DWORD Launch(const QString& program, const QStringList& arguments, int showCommand, bool waitForIdle,
                      const QString& folder = QString());
  // Launch with no arguments, shown normally.
  static DWORD StartProgram(const QString& program);
  // With a window, activates it (Activate) and answers 0; else starts the executable of the
  // program folder. A missing program folder answers ERROR_PATH_NOT_FOUND.
  DWORD ActivateOrStart(HWND window, const QString& executable, const QStringList& arguments, int showCommand,
                        bool waitForIdle, const QString& folder = QString()) const;
  // Launch on a desktop; on the screen saver's ("Screen-saver") nothing starts and it answers 0.
  // There is one desktop here, so the names choose nothing else.
  static DWORD StartOnDesktop(const QString& program, const QStringList& arguments, const QString& windowStation,
                              const QString& desktop, int showCommand, bool waitForIdle);
  // Brings a window forward. Shown normally: its enabled last active pop-up stands in for it; a
  // minimised window is restored, the foreground window minimised (so "start" toggles a program
  // away), any other shown and made the foreground window. Other show commands just show it so.
  static void Activate(HWND window, int showCommand);

  // The main window of another running viewer: a top-level window of the main frame's class
  // ("PagoraUniqueClass") that answers the recognition message (WM_USER + 99) with 0x20000 or more
  // (the main window answers 0x30000). The window given (this viewer's own) is passed over, as is
  // one that does not answer within a few seconds. Null when there is none.
  HWND FindOtherInstanceWindow(HWND except = nullptr) const;
  bool IsCaptureToolInstalled() const;
  HWND FindOnScreenKeyboardWindow() const;
  void CloseOnScreenKeyboard() const;
  // Activates or starts the keyboard. As the system account (with the desktop calls) it starts it
  // on the input desktop and answers 0 once that is done or kDesktopStartWaitMs have passed.
  DWORD StartOnScreenKeyboard(bool waitForIdle) const;

  // The patterns every companion program is served by.
  static HWND FindProgramWindow(CCompanionProgram program);
  // Its window exists, is not minimised and is visible.
  static bool IsProgramVisible(CCompanionProgram program);
  // Posts WM_CLOSE to its window: the post's result, 0 without a window.
  static BOOL CloseProgram(CCompanionProgram program);
  // Posts WM_COMMAND with the command id to its window: the post's result, 0 without a window.
  static BOOL SendProgramCommand(CCompanionProgram program, UINT command);
  // Sends the private message with zero parameters: true when it was answered in time with
  // anything but 0.
  static bool QueryProgram(CCompanionProgram program, UINT message, UINT timeoutMs);
  // Activates the running program (unless it must always start anew) or starts it, shown
  // normally, with the arguments given or else those of its table row.
  DWORD StartCompanion(CCompanionProgram program, bool waitForIdle, const QStringList& arguments = QStringList()) const;
  // 0 and nothing done while its window exists, else StartCompanion.
  DWORD StartCompanionIfAbsent(CCompanionProgram program, bool waitForIdle) const;
  bool IsProgramInstalled(CCompanionProgram program) const;
  // The floating tools with a profile and a toolbar; afterwards its window is told the start's
  // result (the private message 1075 with 1 and the result).
  DWORD StartFloatingTools(const QString& profile, const QString& toolbar, bool waitForIdle) const;
  // The pointer tool in a colour with a text, at a position when one is given; "-n" asks it for a
  // new window.
  DWORD StartPointer(COLORREF colour, const POINT* at, const QString& text, bool newWindow, bool waitForIdle) const;
  // The spotlight, or the same program as a screen shade ("-screenshade").
  DWORD StartSpotlight(bool screenShade, bool waitForIdle) const;
  // The combined tool, hidden, unless it runs already.
  DWORD StartCombinedToolIfAbsent(bool waitForIdle) const;
  // Closes every pointer window, asking again until none is left (at most kMaxPointerCloses times:
  // a window that will not close must not hold the caller for ever).
  static void CloseAllPointers();
  static constexpr int kMaxPointerCloses = 32;
  // The board tools program's commands (250 to 254) and its exit command.
  static BOOL SendBoardToolsCommand(UINT command);
  static BOOL ExitBoardTools();
  // Closes another viewer: WM_CLOSE only to a window that passes FindOtherInstanceWindow's test.
  BOOL CloseOtherInstance(HWND except = nullptr) const;
  // A capture command of the board's tools: 111 always goes to the marker companion; a running
  // capture tool gets the code with its paste message; else 110, 113 and 114 start the capture tool
  // with their switches, and any other code goes to the marker companion. 0 or the start's error.
  DWORD CaptureCommand(int code, bool waitForIdle) const;
  // The web server and the board service with a switch, and the conferencing program with a
  // command word: a new process every time.
  DWORD StartWebServer(CServiceSwitch action) const;
  DWORD StartBoardService(CServiceSwitch action) const;
  DWORD StartConferencing(CConferenceCommand command) const;
  // Whether a process of the program's executable runs (for programs without a window).
  static bool IsProgramRunning(CCompanionProgram program);

  // The product-update program, from its folder in the machine store (an absolute path): started
  // with "/silent" or with no arguments, and stopped by a start with "/kill".
  static DWORD StartProductUpdate(bool silent);
  static DWORD StopProductUpdate();
  // The software-update program, at its path in the machine store, with the number as four
  // hexadecimal digits.
  static DWORD StartSoftwareUpdate(WORD number);
  // Whether any of the board software's keys is in the machine store.
  static bool IsBoardSoftwareInstalled();

 private:
  QString m_installKey;
  bool m_nt;
  CKeyboardDesktopCalls m_desktop;
};
