// The companion-program launcher on fake windows and real child processes: activate-or-start and
// its toggling, the starts from the machine store's install folder only (never a bare name, the
// current folder or a settings file), the other-instance threshold, the keyboard's find, close
// and start (the system account's branch included), the screen saver's desktop and the presence
// tests.
#include "core/win/board_tools_launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/settings/settings_store.h"
#include "core/win/window_layer_calls.h"
#include "platform/win/errors.h"
#include "platform/win/window_constants.h"
#include "support/environment.h"
#include "tests/core/settings/isolated_settings.h"

namespace {

// Names the install folder from which programs may start. The tests rewrite or delete this value
// to move that folder, and CIsolatedSettings keeps those writes to the test.
const QString kBoardKey =
    QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Software\\Install Information");
const QString kDirectory = QStringLiteral("Board Directory");

// Turns a small number into a fake window handle that is compared but never dereferenced. Use
// numbers from 1 up: Handle(0) would equal nullptr, which stands for "no window" here.
HWND Handle(int n) { return reinterpret_cast<HWND>(static_cast<intptr_t>(n)); }

// The two values must differ, so that a recorded post shows which registered message went out.
// Both lie in 0xC000 to 0xFFFF, the range Windows uses for registered messages.
constexpr UINT kPasteMessage = 0xC001;
constexpr UINT kMarkerMessage = 0xC002;

// Top-level windows by class, with the state the launcher asks about and what it did to them.
struct CFakeWindows {
  // The tests fill this aggregate by position, as in {Handle(1), iconic, enabled, visible, popup},
  // so a new field belongs at the end and the order must stay. A window given by its handle alone
  // is visible, enabled, not minimised, without a pop-up and silent to the recognition message.
  struct CWindow {
    HWND handle;
    bool iconic = false, enabled = true, visible = true;
    HWND popup = nullptr;
    LONG_PTR answer = -1;  // to the recognition message; -1: no answer in time
  };
  // A handle should stand under one class only, because Find returns the first window it meets
  // with that handle.
  std::map<QString, std::vector<CWindow>> byClass;
  HWND foreground = nullptr;
  std::vector<std::pair<HWND, int>> shows;
  std::vector<HWND> madeForeground;
  std::vector<std::pair<HWND, UINT>> posts;

  // Searches all classes, since most calls receive a handle without its class. The pointer goes
  // into a vector and lasts only until that class's windows are changed; an unknown handle gives
  // nullptr.
  CWindow* Find(HWND handle) {
    for (auto& [name, windows] : byClass)
      for (CWindow& window : windows)
        if (window.handle == handle) return &window;
    return nullptr;
  }

  // Builds the table of calls that SetWindowLayerCalls installs. Most of the lambdas hold this
  // object's address, so it must outlive the installed table. Assigning a new CFakeWindows to the
  // same object keeps them valid, as the address stays the same.
  CWindowLayerCalls Calls() {
    CWindowLayerCalls c;
    // Windows are returned in the order in which the test listed them. A class that was not set up
    // gets an empty entry from operator[] and so yields no windows.
    c.findTopLevelWindows = [this](const QString& name) {
      std::vector<HWND> found;
      for (const CWindow& window : byClass[name]) found.push_back(window.handle);
      return found;
    };
    // A negative answer or an unknown window makes the call fail and leaves *result untouched,
    // like a timeout. An answer of 0 is different: the call succeeds and delivers 0.
    c.sendMessageTimeout = [this](HWND window, UINT, WPARAM, LPARAM, UINT, DWORD_PTR* result) {
      CWindow* w = Find(window);
      if (!w || w->answer < 0) return false;
      *result = static_cast<DWORD_PTR>(w->answer);
      return true;
    };
    // A post is kept as window and message; its parameters are not recorded, so the expectations
    // on posts compare just these two.
    c.postMessage = [this](HWND window, UINT message, WPARAM, LPARAM) {
      posts.push_back({window, message});
      return TRUE;
    };
    // The capture tool's paste message gets its own number and any other name the marker's, which
    // is enough to tell the two apart in the capture test.
    c.registerWindowMessage = [](const QString& name) {
      return name == QString::fromUtf16(kCapturePasteMessage) ? kPasteMessage : kMarkerMessage;
    };
    // Gives back the window itself when it has no pop-up, as the Windows function
    // GetLastActivePopup does.
    c.lastActivePopup = [this](HWND window) {
      CWindow* w = Find(window);
      return w && w->popup ? w->popup : window;
    };
    // An unknown window counts as enabled here, whereas the two calls below report it as neither
    // minimised nor visible.
    c.isWindowEnabled = [this](HWND window) {
      CWindow* w = Find(window);
      return !w || w->enabled;
    };
    c.isIconic = [this](HWND window) { return Find(window) && Find(window)->iconic; };
    c.isWindowVisible = [this](HWND window) { return Find(window) && Find(window)->visible; };
    c.foregroundWindow = [this] { return foreground; };
    // The command is recorded without changing iconic, visible or foreground, so a window keeps
    // the state its test gave it even after it was shown or minimised.
    c.showWindow = [this](HWND window, int command) {
      shows.push_back({window, command});
      return true;
    };
    c.setForegroundWindow = [this](HWND window) {
      madeForeground.push_back(window);
      return true;
    };
    return c;
  }
};

class BoardToolsLauncherTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the settings are already isolated and the
  // folder exists when the value is written. The value ends in a slash, while the keyboard test
  // expects the folder to be handed on without it.
  BoardToolsLauncherTest() {
    WriteRegistryString(HKEY_LOCAL_MACHINE, kBoardKey, kDirectory, QString::fromStdString(m_install) + u'/');
    SetWindowLayerCalls(m_windows.Calls());
  }
  // Takes the fake table out before m_windows is destroyed; otherwise the installed lambdas would
  // point to a dead object.
  ~BoardToolsLauncherTest() override { SetWindowLayerCalls({}); }

  // A program that writes its arguments and its working folder into "<name>.ran" beside it.
  std::string Program(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    // The shell's printf repeats its format for each argument, so every one ends in a bar: the
    // arguments "a b" and "$HOME;x" in the folder /w give "a b|$HOME;x|/w|". An argument holding
    // spaces thus stays distinguishable from two arguments.
    testing_support::WriteFile(path, "#!/bin/sh\nprintf '%s|' \"$@\" \"$PWD\" > \"$0.ran\"\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }
  // What the program wrote, once it has run; empty when it did not run within the time.
  static std::string Ran(const std::string& program, int waitMs = 5000) {
    // The marker stays until it is removed. A test that starts the same program again must delete
    // it first, or it would read the earlier run's text.
    const std::string marker = program + ".ran";
    for (int waited = 0; waited < waitMs; waited += 10) {
      // The shell creates the file before printf fills it, so an empty file means that the program
      // is still at work and the loop goes on.
      if (std::filesystem::exists(marker) && std::filesystem::file_size(marker) > 0)
        return testing_support::ReadFile(marker);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::string();
  }

  // Declared first, so it is built before the other members and destroyed after them; registry
  // access in the fixture's constructor therefore meets the isolated settings.
  CIsolatedSettings m_settings;
  std::string m_install = testing_support::MakeTempFolder("board");
  CFakeWindows m_windows;
};

TEST_F(BoardToolsLauncherTest, ActivatingARunningProgramTogglesIt) {
  // Window 1 owns pop-up 2, which takes its place when it is enabled. A window behind others is
  // shown and brought forward, one in front is minimised, and a minimised one is restored even if
  // it is the foreground window. A show command other than SW_SHOWNORMAL skips these choices:
  // SW_HIDE goes straight to window 1 although its pop-up is enabled.
  const struct {
    const char* name;
    bool iconic, foreground, popupEnabled;
    int showCommand;
    std::vector<std::pair<HWND, int>> shows;
    std::vector<HWND> madeForeground;
  } cases[] = {
      {"behind others", false, false, false, SW_SHOWNORMAL, {{Handle(1), SW_SHOW}}, {Handle(1)}},
      {"in front", false, true, false, SW_SHOWNORMAL, {{Handle(1), SW_MINIMIZE}}, {}},
      {"minimised", true, false, false, SW_SHOWNORMAL, {{Handle(1), SW_RESTORE}}, {}},
      {"minimised in front", true, true, false, SW_SHOWNORMAL, {{Handle(1), SW_RESTORE}}, {}},
      {"its pop-up stands in", false, false, true, SW_SHOWNORMAL, {{Handle(2), SW_SHOW}}, {Handle(2)}},
      {"another show command", true, true, true, SW_HIDE, {{Handle(1), SW_HIDE}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without the shows and foreground requests of the case before, since the
    // vectors are compared whole.
    m_windows = CFakeWindows();
    SetWindowLayerCalls(m_windows.Calls());
    m_windows.byClass[u"KavraKeyboardWindow"_qs] = {{Handle(1), c.iconic, true, true, Handle(2)}};
    // The pop-up needs an entry of its own, because the fake looks up its enabled state by handle;
    // its class name plays no part.
    m_windows.byClass[u"Popup"_qs] = {{Handle(2), false, c.popupEnabled}};
    m_windows.foreground = c.foreground ? Handle(1) : nullptr;
    const CBoardToolsLauncher launcher;
    EXPECT_EQ(launcher.ActivateOrStart(launcher.FindOnScreenKeyboardWindow(), u"Keyboard"_qs, {}, c.showCommand, false),
              0u);
    EXPECT_EQ(m_windows.shows, c.shows);
    EXPECT_EQ(m_windows.madeForeground, c.madeForeground);
  }
  // Nothing was started meanwhile: the keyboard is not even installed.
  EXPECT_FALSE(CBoardToolsLauncher().IsProgramInstalled(CCompanionProgram::kOnScreenKeyboard));
}

TEST_F(BoardToolsLauncherTest, ProgramsStartFromTheMachineStoresFolderWithTheirArguments) {
  const std::string orient = Program(m_install, "Orient");
  const std::string work = testing_support::MakeTempFolder("work");
  const CBoardToolsLauncher launcher;
  EXPECT_TRUE(launcher.IsProgramInstalled(CCompanionProgram::kOrientation));
  EXPECT_EQ(launcher.StartCompanionIfAbsent(CCompanionProgram::kOrientation, false), 0u);
  // With no working folder given the program runs in the test's current folder, not in the install
  // folder. The second start below names a folder and must run there.
  EXPECT_EQ(Ran(orient), "-orient|-silent|" + std::filesystem::current_path().string() + "|");
  std::filesystem::remove(orient + ".ran");
  // The arguments travel as they are: no shell splits or expands them.
  EXPECT_EQ(launcher.ActivateOrStart(nullptr, u"Orient"_qs, {u"a b"_qs, u"$HOME;x"_qs}, SW_SHOWNORMAL, false,
                                     QString::fromStdString(work)),
            0u);
  EXPECT_EQ(Ran(orient), "a b|$HOME;x|" + work + "|");

  // While its window is there it is activated instead, or left alone.
  std::filesystem::remove(orient + ".ran");
  // From here the window decides. StartCompanionIfAbsent must be checked first, because the shows
  // are still empty then; StartCompanion afterwards brings window 7 forward and adds to them.
  m_windows.byClass[u"KavraOrientWindow"_qs] = {{Handle(7)}};
  EXPECT_EQ(launcher.StartCompanionIfAbsent(CCompanionProgram::kOrientation, false), 0u);
  EXPECT_TRUE(m_windows.shows.empty());
  EXPECT_EQ(launcher.StartCompanion(CCompanionProgram::kOrientation, false), 0u);
  EXPECT_EQ(m_windows.madeForeground, std::vector<HWND>{Handle(7)});
  // A start that should not happen can only be shown by waiting for it, so the time is cut to 200
  // ms instead of the full five seconds.
  EXPECT_EQ(Ran(orient, 200), "");
}

TEST_F(BoardToolsLauncherTest, AFailedStartStartsNothingElse) {
  // The same name in the current folder and on PATH is never what starts.
  const std::string elsewhere = testing_support::MakeTempFolder("elsewhere");
  const std::string stray = Program(elsewhere, "Keyboard");
  const std::filesystem::path before = std::filesystem::current_path();
  // The current folder and PATH belong to the whole process, so both are put back at the end. The
  // checks in between are EXPECTs, which go on after a failure and so still reach that point.
  std::filesystem::current_path(elsewhere);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The stray's folder goes first in PATH, so a lookup by bare name would find the stray program
  // before anything else.
  setenv("PATH", (elsewhere + ":" + path).c_str(), 1);

  // An absolute folder without the program gives ERROR_FILE_NOT_FOUND. A value that is missing or
  // is not an absolute path on this system gives ERROR_PATH_NOT_FOUND; "C:\Program Files\Board\"
  // is such a value, as it does not begin with a slash.
  const struct {
    const char* name;
    QString folder;  // the machine store's value; null deletes it
    DWORD result;
  } cases[] = {
      {"not installed", QString::fromStdString(m_install), ERROR_FILE_NOT_FOUND},
      {"no install folder", QString(), ERROR_PATH_NOT_FOUND},
      {"a relative folder", u"board"_qs, ERROR_PATH_NOT_FOUND},
      {"a folder of another system", u"C:\\Program Files\\Board\\"_qs, ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.folder.isNull())
      DeleteRegistryValue(HKEY_LOCAL_MACHINE, kBoardKey, kDirectory);
    else
      WriteRegistryString(HKEY_LOCAL_MACHINE, kBoardKey, kDirectory, c.folder);
    // A new launcher for each case rules out that a folder read for an earlier case is used again.
    EXPECT_EQ(CBoardToolsLauncher().StartOnScreenKeyboard(false), c.result);
  }
  // Both are refused for the form of their path. The second names a program that does exist in the
  // current folder at this moment, so a missing file cannot be the reason.
  EXPECT_EQ(CBoardToolsLauncher::Launch(u"Keyboard"_qs, {}, SW_SHOWNORMAL, false), ERROR_BAD_PATHNAME);
  EXPECT_EQ(CBoardToolsLauncher::StartProgram(u"./Keyboard"_qs), ERROR_BAD_PATHNAME);

  // A settings file may name the install folder for documents, never for programs.
  Program(elsewhere, "ScreenCapture");
  // With the machine store's key gone, the settings file is the one remaining source for the
  // install folder.
  DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, kBoardKey);
  const std::string ini = testing_support::WriteFile(
      elsewhere + "/board.ini", "[HKEY_LM\\" + kBoardKey.toStdString() + "]\r\nBoard Directory=" + elsewhere + "\r\n");
  WriteRegistryString(HKEY_CURRENT_USER, kMakerRegistryRoot, u"Board_INI_Settings_File"_qs,
                      QString::fromStdString(ini));
  // Must come after the settings file's name is written and before the launcher is made, so that
  // the launcher below works with that file.
  ResetIniSettingsDecision();
  const CBoardToolsLauncher redirected;
  // The same launcher gives two answers: the folder from the settings file for documents, and an
  // empty one for programs. ScreenCapture lies in that folder and still does not count as
  // installed.
  EXPECT_EQ(redirected.GetBoardInstallDirectory(), QString::fromStdString(elsewhere));
  EXPECT_EQ(redirected.GetProgramDirectory(), QString());
  EXPECT_FALSE(redirected.IsCaptureToolInstalled());
  EXPECT_EQ(redirected.StartOnScreenKeyboard(false), ERROR_PATH_NOT_FOUND);

  std::filesystem::current_path(before);
  setenv("PATH", path.c_str(), 1);
  // Checked last, so that one wait covers every attempt above.
  EXPECT_EQ(Ran(stray, 200), "");
}

TEST_F(BoardToolsLauncherTest, AnotherViewerAnswersWithAVersionOfAtLeast0x20000) {
  // The cases sit on both sides of the limit: 0x1FFFF is one too low and 0x20000 just enough. An
  // answer of 0 is delivered and fails the comparison, while -1 stands for a window that does not
  // answer.
  const struct {
    LONG_PTR answer;
    bool found;
  } cases[] = {{0x1FFFF, false}, {0x20000, true}, {0x30000, true}, {0, false}, {-1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    CFakeWindows::CWindow window{Handle(5)};
    window.answer = c.answer;
    m_windows.byClass[u"PagoraUniqueClass"_qs] = {window};
    EXPECT_EQ(CBoardToolsLauncher().FindOtherInstanceWindow(), c.found ? Handle(5) : nullptr);
    // The viewer's own window is never the other one.
    EXPECT_EQ(CBoardToolsLauncher().FindOtherInstanceWindow(Handle(5)), nullptr);
  }
  // The older window comes first in the list, so the search must go on past one that fails the
  // version test instead of stopping there.
  CFakeWindows::CWindow old{Handle(6)}, current{Handle(7)};
  old.answer = 0x10000;
  current.answer = 0x30000;
  m_windows.byClass[u"PagoraUniqueClass"_qs] = {old, current};
  EXPECT_EQ(CBoardToolsLauncher().FindOtherInstanceWindow(), Handle(7));
}

TEST_F(BoardToolsLauncherTest, TheKeyboardIsFoundClosedAndStartedForTheSystemAccountToo) {
  const CBoardToolsLauncher launcher;
  EXPECT_EQ(launcher.FindOnScreenKeyboardWindow(), nullptr);
  // Closing without a keyboard window is allowed and posts nothing.
  launcher.CloseOnScreenKeyboard();
  EXPECT_TRUE(m_windows.posts.empty());
  m_windows.byClass[u"KavraKeyboardWindow"_qs] = {{Handle(3)}};
  EXPECT_EQ(launcher.FindOnScreenKeyboardWindow(), Handle(3));
  EXPECT_TRUE(CBoardToolsLauncher::IsProgramVisible(CCompanionProgram::kOnScreenKeyboard));
  launcher.CloseOnScreenKeyboard();
  EXPECT_EQ(m_windows.posts, (std::vector<std::pair<HWND, UINT>>{{Handle(3), WM_CLOSE}}));
  EXPECT_TRUE(CBoardToolsLauncher::SendProgramCommand(CCompanionProgram::kOnScreenKeyboard, 250));
  EXPECT_EQ(m_windows.posts.back(), (std::pair<HWND, UINT>{Handle(3), WM_COMMAND}));
  // With the window gone, the starts below cannot end in activating a running keyboard.
  m_windows.byClass.clear();

  // The system account starts it on the input desktop; the thread's result is not passed on.
  QString given;
  CKeyboardDesktopCalls desktop;
  desktop.accountName = [] { return u"SYSTEM"_qs; };
  // Returns an error on purpose: the expected 0 further down then shows that this result is
  // dropped. The folder is kept to check what was handed over.
  desktop.startOnInputDesktop = [&given](const QString& folder, bool) {
    given = folder;
    return ERROR_ACCESS_DENIED;
  };
  // The program is really installed, so a direct start would leave its marker. Its absence after
  // the first start and its presence after the second tell the two branches apart.
  const std::string keyboard = Program(m_install, "Keyboard");
  EXPECT_EQ(CBoardToolsLauncher(desktop).StartOnScreenKeyboard(false), 0u);
  EXPECT_EQ(given, QString::fromStdString(m_install));
  EXPECT_EQ(Ran(keyboard, 200), "");
  // Any other account starts it directly.
  desktop.accountName = [] { return u"teacher"_qs; };
  EXPECT_EQ(CBoardToolsLauncher(desktop).StartOnScreenKeyboard(false), 0u);
  EXPECT_NE(Ran(keyboard), "");

  // Nothing starts on the screen saver's desktop.
  std::filesystem::remove(keyboard + ".ran");
  // The full path exists and could be run, so it is the desktop's name that prevents the start.
  // The result is still 0, which means that a caller sees no error.
  EXPECT_EQ(CBoardToolsLauncher::StartOnDesktop(QString::fromStdString(keyboard), {}, u"WinSta0"_qs, u"Screen-saver"_qs,
                                                SW_SHOWNORMAL, false),
            0u);
  EXPECT_EQ(Ran(keyboard, 200), "");
}

TEST_F(BoardToolsLauncherTest, PresenceIsAskedOfTheInstallFolder) {
  const CBoardToolsLauncher launcher;
  // The same launcher is asked before and after the program appears, so presence must be looked up
  // at each question and not remembered from its construction.
  EXPECT_FALSE(launcher.IsCaptureToolInstalled());
  Program(m_install, "ScreenCapture");
  EXPECT_TRUE(launcher.IsCaptureToolInstalled());
  EXPECT_TRUE(CBoardToolsLauncher::IsFileAccessible(QString::fromStdString(m_install + "/ScreenCapture")));
  EXPECT_FALSE(CBoardToolsLauncher::IsFileAccessible(QString::fromStdString(m_install + "/Missing")));
  EXPECT_FALSE(CBoardToolsLauncher::IsFileAccessible(QString()));
}

TEST_F(BoardToolsLauncherTest, ThePointerAndTheFloatingToolsGetTheirArguments) {
  const std::string pointer = Program(m_install, "Pointer");
  const std::string floating = Program(m_install, "FloatingTools");
  const std::string here = std::filesystem::current_path().string();
  // The negative coordinate checks that the sign follows the switch directly: -3 becomes "-y-3".
  const POINT at{12, -3};
  const CBoardToolsLauncher launcher;
  // The colour is split into decimal parts, so RGB(255, 128, 0) gives -r255, -g128 and -b0. The
  // flag after the text adds -n.
  EXPECT_EQ(launcher.StartPointer(RGB(255, 128, 0), &at, u"Look here"_qs, true, false), 0u);
  EXPECT_EQ(Ran(pointer), "-r255|-g128|-b0|-x12|-y-3|-tLook here|-n|" + here + "|");
  std::filesystem::remove(pointer + ".ran");
  // Without a point both coordinates are left out, but an empty text still sends a bare "-t".
  EXPECT_EQ(launcher.StartPointer(RGB(1, 2, 3), nullptr, QString(), false, false), 0u);
  EXPECT_EQ(Ran(pointer), "-r1|-g2|-b3|-t|" + here + "|");

  // A running toolbar is activated and told the result.
  m_windows.byClass[u"KavraFloatingToolsWindow"_qs] = {{Handle(9)}};
  EXPECT_EQ(launcher.StartFloatingTools(u"My profile"_qs, u"left"_qs, false), 0u);
  EXPECT_EQ(m_windows.posts, (std::vector<std::pair<HWND, UINT>>{{Handle(9), 1075u}}));
  // Without the window the same call starts the program and passes the profile and the side as
  // separate arguments after their switches.
  m_windows.byClass.clear();
  EXPECT_EQ(launcher.StartFloatingTools(u"My profile"_qs, u"left"_qs, false), 0u);
  EXPECT_EQ(Ran(floating), "-profile|My profile|-toolbar|left|" + here + "|");
}

TEST_F(BoardToolsLauncherTest, TheFamilysOwnStartsAndCommands) {
  const std::string spotlight = Program(m_install, "Spotlight");
  const CBoardToolsLauncher launcher;
  EXPECT_EQ(launcher.StartSpotlight(true, false), 0u);
  EXPECT_EQ(Ran(spotlight), "-screenshade|" + std::filesystem::current_path().string() + "|");
  // A hidden combined tool that runs already is left alone.
  m_windows.byClass[u"KavraCombinedToolWindow"_qs] = {{Handle(4)}};
  EXPECT_EQ(launcher.StartCombinedToolIfAbsent(false), 0u);
  EXPECT_TRUE(m_windows.shows.empty());

  EXPECT_FALSE(CBoardToolsLauncher::ExitBoardTools());  // not running
  m_windows.byClass[u"KavraBoardToolsWindow"_qs] = {{Handle(8)}};
  // Of the two numbers 252 is accepted and 255 refused, although the window is there for both.
  EXPECT_TRUE(CBoardToolsLauncher::SendBoardToolsCommand(252));
  EXPECT_FALSE(CBoardToolsLauncher::SendBoardToolsCommand(255));
  EXPECT_TRUE(CBoardToolsLauncher::ExitBoardTools());
  // The two posts come from command 252 and the second ExitBoardTools. The exit without a window
  // and the refused command added none.
  EXPECT_EQ(m_windows.posts.size(), 2u);

  // Every pointer is asked to close, again while any is left; one that stays does not hold it.
  m_windows.posts.clear();
  m_windows.byClass[u"KavraPointerWindow"_qs] = {{Handle(10)}, {Handle(11)}};
  CWindowLayerCalls calls = m_windows.Calls();
  // Replaces just this one call, on a copy of the table, which therefore has to be installed
  // again. Window 10 disappears as soon as it is asked, while window 11 stays however often it is
  // asked.
  calls.postMessage = [this](HWND window, UINT message, WPARAM, LPARAM) {
    m_windows.posts.push_back({window, message});
    auto& pointers = m_windows.byClass[u"KavraPointerWindow"_qs];
    if (window == Handle(10)) pointers.erase(pointers.begin());
    return TRUE;
  };
  SetWindowLayerCalls(calls);
  CBoardToolsLauncher::CloseAllPointers();
  // The limit keeps a pointer that ignores the request from holding the loop for ever; the one
  // extra post belongs to the pointer that left.
  EXPECT_EQ(m_windows.posts.size(), 1u + CBoardToolsLauncher::kMaxPointerCloses);
}

TEST_F(BoardToolsLauncherTest, ACaptureCommandGoesWhereItsCodeSays) {
  const std::string capture = Program(m_install, "ScreenCapture");
  const std::string here = std::filesystem::current_path().string();
  // Code 120 shows the choice best: with the capture tool running its window gets the paste
  // message, without it the marker window gets the marker message and nothing starts. Code 110
  // starts the tool instead when it is not running, and 111 goes to the marker even while the tool
  // runs.
  const struct {
    int code;
    bool captureRuns;
    std::vector<std::pair<HWND, UINT>> posts;
    std::string started;  // the capture tool's arguments, when it starts
  } cases[] = {
      {111, true, {{Handle(21), kMarkerMessage}}, ""},  {110, true, {{Handle(20), kPasteMessage}}, ""},
      {120, true, {{Handle(20), kPasteMessage}}, ""},   {110, false, {}, "-BUT_CAPTURE|"},
      {113, false, {}, "-BUT_AREA_CAPTURE|"},           {114, false, {}, "-BUT_FREEHAND_CAPTURE|"},
      {120, false, {{Handle(21), kMarkerMessage}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << (c.captureRuns ? " running" : ""));
    m_windows.posts.clear();
    // The marker window is there in every case, so a post that goes elsewhere is a choice made by
    // the code and not the lack of a receiver.
    m_windows.byClass[u"KavraMarkerWindow"_qs] = {{Handle(21)}};
    m_windows.byClass[u"KavraScreenCaptureWindow"_qs].clear();
    if (c.captureRuns) m_windows.byClass[u"KavraScreenCaptureWindow"_qs] = {{Handle(20)}};
    std::filesystem::remove(capture + ".ran");
    EXPECT_EQ(CBoardToolsLauncher().CaptureCommand(c.code, false), 0u);
    EXPECT_EQ(m_windows.posts, c.posts);
    // Waits the full time only when a start is expected. For code 110 the text is "-BUT_CAPTURE|"
    // followed by the current folder and a bar.
    EXPECT_EQ(Ran(capture, c.started.empty() ? 100 : 5000), c.started.empty() ? "" : c.started + here + "|");
  }
}

TEST_F(BoardToolsLauncherTest, ServicesAndConferencesStartWithTheirWords) {
  const std::string web = Program(m_install, "WebServer");
  const std::string service = Program(m_install, "BoardService");
  const std::string conference = Program(m_install, "Conferencing");
  const std::string here = std::filesystem::current_path().string();
  const CBoardToolsLauncher launcher;
  // The words differ by program: the web server takes the long "-uninstall", the board service the
  // short "-i", and conferencing "join" without a dash.
  EXPECT_EQ(launcher.StartWebServer(CServiceSwitch::kUninstall), 0u);
  EXPECT_EQ(Ran(web), "-uninstall|" + here + "|");
  EXPECT_EQ(launcher.StartBoardService(CServiceSwitch::kInstall), 0u);
  EXPECT_EQ(Ran(service), "-i|" + here + "|");
  EXPECT_EQ(launcher.StartConferencing(CConferenceCommand::kJoin), 0u);
  EXPECT_EQ(Ran(conference), "join|" + here + "|");

  // Only a window that passes the viewer's version test is closed as another viewer.
  CFakeWindows::CWindow old{Handle(6)};
  old.answer = 0x10000;
  m_windows.byClass[u"PagoraUniqueClass"_qs] = {old};
  EXPECT_FALSE(launcher.CloseOtherInstance());
  // Only the answer changes, so the version alone decides. The single WM_CLOSE expected below also
  // shows that the refused attempt posted nothing.
  m_windows.byClass[u"PagoraUniqueClass"_qs][0].answer = 0x30000;
  EXPECT_TRUE(launcher.CloseOtherInstance());
  EXPECT_EQ(m_windows.posts, (std::vector<std::pair<HWND, UINT>>{{Handle(6), WM_CLOSE}}));
}

TEST_F(BoardToolsLauncherTest, TheUpdateProgramsStartWithTheirSwitches) {
  const std::string updates = testing_support::MakeTempFolder("updates");
  const std::string product = Program(updates, "KavraProductUpdate");
  const std::string software = Program(updates, "SoftwareUpdate");
  EXPECT_EQ(CBoardToolsLauncher::StartProductUpdate(true), ERROR_BAD_PATHNAME);  // not installed
  // This value holds a folder ending in a backslash, to which the program's name must be added;
  // the software update's value below is the path of the program itself.
  WriteRegistryString(HKEY_LOCAL_MACHINE, QString::fromUtf16(kProductUpdateKey), u"ExePath"_qs,
                      QString::fromStdString(updates) + u'\\');
  WriteRegistryString(HKEY_LOCAL_MACHINE, QString::fromUtf16(kSoftwareUpdateKey), u"ExePath"_qs,
                      QString::fromStdString(software));
  const std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(CBoardToolsLauncher::StartProductUpdate(true), 0u);
  EXPECT_EQ(Ran(product), "/silent|" + here + "|");
  std::filesystem::remove(product + ".ran");
  EXPECT_EQ(CBoardToolsLauncher::StopProductUpdate(), 0u);
  EXPECT_EQ(Ran(product), "/kill|" + here + "|");
  // The number is passed as four lower-case hexadecimal digits, so 0x2a becomes "002a".
  EXPECT_EQ(CBoardToolsLauncher::StartSoftwareUpdate(0x2a), 0u);
  EXPECT_EQ(Ran(software), "002a|" + here + "|");

  EXPECT_TRUE(CBoardToolsLauncher::IsBoardSoftwareInstalled());  // the install information's key
  // Removes the install information along with its parent key. The projector control's key written
  // afterwards is then enough by itself to count as installed.
  DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, u"Software\\KAVRA Technologies Inc.\\KAVRA Board Software"_qs);
  EXPECT_FALSE(CBoardToolsLauncher::IsBoardSoftwareInstalled());
  WriteRegistryString(HKEY_LOCAL_MACHINE, u"Software\\KAVRA Technologies Inc.\\KAVRA Projector Control"_qs,
                      u"Version"_qs, u"1"_qs);
  EXPECT_TRUE(CBoardToolsLauncher::IsBoardSoftwareInstalled());
}

}  // namespace
