// Opening files and addresses with the desktop's programs, in the manner of ShellExecuteW.
//
// The result is the Win32 one: a value above 32 is success; 32 or less is an error code
// (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, SE_ERR_NOASSOC, SE_ERR_ACCESSDENIED …), so
// callers keep testing "> 32". Only the verbs "open" and none (the default, also "open") are
// known; any other verb has no association here.
//
// What is opened, and how:
// - an address of the schemes http, https, ftp or mailto goes to the desktop opener as it is;
//   "file:" addresses are taken as the file they name; any other scheme has no association
//   (a document's link must not reach a handler the user never chose);
// - a file or folder (a relative name is taken inside the given folder, else the current one) that
//   does not exist gives ERROR_FILE_NOT_FOUND, or ERROR_PATH_NOT_FOUND when its folder is missing;
// - a regular file the user may run (its execute bit) is started as a program, from an argument
//   vector: the file, then the parameters split at blanks (double quotes group); callers ask the
//   user before they open a program or a script (IsExecutableFile);
// - anything else goes to the desktop opener as an absolute path, so no name is ever read as an
//   option of the opener.
//
// The desktop opener is `xdg-open` when it is installed (its exit status gives the result: 0
// success, 2 not found, 3 and 4 no program), else QDesktopServices. A program that runs on is left
// running. Tests replace the opener to record what would be opened (ScopedShellRecorder).
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "platform/win/types.h"

constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_OOM = 8;
constexpr int SE_ERR_SHARE = 26;
constexpr int SE_ERR_ASSOCINCOMPLETE = 27;
constexpr int SE_ERR_DDETIMEOUT = 28;
constexpr int SE_ERR_DDEFAIL = 29;
constexpr int SE_ERR_DDEBUSY = 30;
constexpr int SE_ERR_NOASSOC = 31;
constexpr int SE_ERR_DLLNOTFOUND = 32;

// The value a successful call answers (any value above 32 is success).
constexpr INT_PTR kShellExecuteSuccess = 42;

HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT show);

namespace platform {

// What ShellExecuteW decided to do, for the opener to carry out.
struct ShellRequest {
  enum Kind { kOpenAddress, kOpenPath, kRunProgram };
  Kind kind = kOpenPath;
  QString target;                  // the address, or the absolute path
  std::vector<QString> arguments;  // for a program: the parameters, split
  QString folder;                  // for a program: its working folder (empty: the caller's)
  int show = 0;
};

// Carries out a request; answers the ShellExecuteW result (> 32 for success).
using ShellOpener = std::function<INT_PTR(const ShellRequest&)>;

// Replaces the opener (an empty one restores the desktop's); answers the previous one.
ShellOpener SetShellOpener(ShellOpener opener);

// The parameters of a program split as ShellExecuteW passes them on.
std::vector<QString> SplitShellParameters(const QString& parameters);

// Records every request and answers the given result instead of opening anything.
class ScopedShellRecorder {
 public:
  explicit ScopedShellRecorder(INT_PTR answer = kShellExecuteSuccess);
  ~ScopedShellRecorder();
  ScopedShellRecorder(const ScopedShellRecorder&) = delete;
  ScopedShellRecorder& operator=(const ScopedShellRecorder&) = delete;

  const std::vector<ShellRequest>& Requests() const { return m_requests; }
  void SetAnswer(INT_PTR answer) { m_answer = answer; }

 private:
  std::vector<ShellRequest> m_requests;
  INT_PTR m_answer;
  ShellOpener m_previous;
};

}  // namespace platform
