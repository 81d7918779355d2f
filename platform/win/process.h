// Child processes started from an argument vector (never through a shell), and shared libraries
// loaded by absolute path.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/win/types.h"

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD STILL_ACTIVE = 259;

namespace platform {

class CProcess {
 public:
  CProcess() = default;
  // A process still running when its object goes away keeps running.
  ~CProcess();
  CProcess(const CProcess&) = delete;
  CProcess& operator=(const CProcess&) = delete;

  // Starts arguments[0] with the arguments. A program name without "/" is searched in PATH.
  // An empty working folder keeps the caller's. False (with the last error) when the program
  // cannot be started.
  bool Start(const std::vector<std::u16string>& arguments, const std::u16string& workingFolder = {});
  // The same with the child's standard output going to a pipe the caller reads through
  // ReadOutput (its standard error is discarded).
  bool StartWithOutput(const std::vector<std::u16string>& arguments, const std::u16string& workingFolder = {});
  // Appends what the child has written, waiting up to the given milliseconds for more while it
  // runs; true once the output has ended (the child closed it or ended).
  bool ReadOutput(DWORD milliseconds, std::string* into);

  // Waits up to the given milliseconds (INFINITE to wait for good): WAIT_OBJECT_0 when the
  // process has ended, WAIT_TIMEOUT when it still runs, WAIT_FAILED when nothing was started.
  DWORD Wait(DWORD milliseconds);
  bool IsRunning();
  // Ends the process at once; its exit code becomes the given one.
  bool Terminate(UINT exitCode);
  // STILL_ACTIVE while it runs; then its exit status (8 bits on Linux), the code given to
  // Terminate, or 128 + the number of the signal that ended it.
  bool GetExitCode(DWORD* code);
  pid_t Id() const { return m_pid; }

 private:
  void Reap(int status);
  bool Spawn(const std::vector<std::u16string>& arguments, const std::u16string& workingFolder, bool captureOutput);

  pid_t m_pid = -1;
  int m_pidfd = -1;
  int m_outputFd = -1;
  bool m_ended = false;
  bool m_terminated = false;
  UINT m_terminateCode = 0;
  DWORD m_exitCode = 0;
};

// A program run to its end within a time limit: its standard output (at most outputLimit bytes
// kept) and its exit status. A program still running at the limit is killed (timedOut).
struct CProgramRun {
  bool started = false;
  bool timedOut = false;
  DWORD exitCode = 0;
  std::string output;
};
CProgramRun RunProgram(const std::vector<std::u16string>& arguments, DWORD timeLimitMs, size_t outputLimit = 1 << 20);

}  // namespace platform

using FARPROC = void (*)();

// Loads a shared library; only absolute paths are accepted (no search of any kind), anything else
// fails with ERROR_MOD_NOT_FOUND.
HMODULE LoadLibraryW(LPCWSTR path);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
