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

  pid_t m_pid = -1;
  int m_pidfd = -1;
  bool m_ended = false;
  bool m_terminated = false;
  UINT m_terminateCode = 0;
  DWORD m_exitCode = 0;
};

}  // namespace platform

using FARPROC = void (*)();

// Loads a shared library; only absolute paths are accepted (no search of any kind), anything else
// fails with ERROR_MOD_NOT_FOUND.
HMODULE LoadLibraryW(LPCWSTR path);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
