/*
 * Runs child processes through posix_spawn and loads shared libraries through the dl functions,
 * reporting failures through the last error. Both start methods go through Spawn, which fills in
 * the process id, a pidfd and, on request, the read end of an output pipe. Wait is where the
 * child's end is noticed: it hands the status to Reap, and IsRunning, Terminate and GetExitCode
 * build on it. RunProgram joins these steps into one call with a deadline, reading output and
 * waiting in turn.
 */
#include "platform/win/process.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/win/errors.h"
#include "platform/win/files.h"
#include "platform/win/text.h"

extern char** environ;

namespace platform {

CProcess::~CProcess() {
  if (m_pidfd >= 0) ::close(m_pidfd);
  if (m_outputFd >= 0) ::close(m_outputFd);
}

bool CProcess::Start(const std::vector<std::u16string>& arguments, const std::u16string& workingFolder) {
  return Spawn(arguments, workingFolder, false);
}

bool CProcess::StartWithOutput(const std::vector<std::u16string>& arguments, const std::u16string& workingFolder) {
  return Spawn(arguments, workingFolder, true);
}

bool CProcess::Spawn(const std::vector<std::u16string>& arguments, const std::u16string& workingFolder,
                     bool captureOutput) {
  // m_pid stays set after the child ends, so an object starts at most one process.
  if (m_pid > 0 || arguments.empty() || arguments[0].empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::vector<std::string> args;
  for (const auto& a : arguments) args.push_back(Utf16ToUtf8(a));
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change or go away before the spawn
  // call.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipeFds[2] = {-1, -1};
  if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
    SetLastErrorFromErrno();
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (captureOutput) {
    // The duplicate on standard output lacks the close-on-exec flag, so it survives the exec while
    // both original pipe ends close in the child.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  std::string folder = Utf16ToUtf8(workingFolder);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with default signal handling, whatever the parent has changed.
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attr, &all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  // Without these flags the signal sets stored above would be ignored.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = -1;
  bool search = args[0].find('/') == std::string::npos;
  int rc = search ? posix_spawnp(&pid, args[0].c_str(), &actions, &attr, argv.data(), environ)
                  : posix_spawn(&pid, args[0].c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The parent must drop its write end, or reading the pipe would never reach end of file.
  if (captureOutput) ::close(pipeFds[1]);
  if (rc != 0) {
    if (captureOutput) ::close(pipeFds[0]);
    // The posix_spawn functions return the error number, so errno is not consulted.
    SetLastError(Win32ErrorFromErrno(rc));
    return false;
  }
  m_outputFd = captureOutput ? pipeFds[0] : -1;
  m_pid = pid;
  m_ended = false;
  // If the kernel offers no pidfd this is -1, and Wait falls back to short sleeps.
  m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  return true;
}

void CProcess::Reap(int status) {
  m_ended = true;
  // The output stays readable to its end after the child has gone.
  if (m_terminated) {
    // The code given to Terminate wins over the real status; a SIGKILL from elsewhere would
    // instead give 128 + 9 = 137.
    m_exitCode = m_terminateCode;
  } else if (WIFEXITED(status)) {
    m_exitCode = static_cast<DWORD>(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    m_exitCode = 128u + static_cast<DWORD>(WTERMSIG(status));
  }
  if (m_pidfd >= 0) {
    ::close(m_pidfd);
    m_pidfd = -1;
  }
}

DWORD CProcess::Wait(DWORD milliseconds) {
  if (m_pid <= 0) return WAIT_FAILED;
  // A reaped child cannot be waited for again, so later calls answer from m_ended.
  if (m_ended) return WAIT_OBJECT_0;
  using clock = std::chrono::steady_clock;
  auto deadline = clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    int status = 0;
    // Checked before the time left, so Wait(0) still notices a child that has ended.
    pid_t r = ::waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
      Reap(status);
      return WAIT_OBJECT_0;
    }
    if (r < 0 && errno != EINTR) return WAIT_FAILED;
    long long left = milliseconds == INFINITE
                         ? 1000
                         : std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    if (left <= 0) return WAIT_TIMEOUT;
    // A pidfd becomes readable when the process ends, which wakes the poll early.
    if (m_pidfd >= 0) {
      pollfd p{m_pidfd, POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, 5)));
    }
  }
}

// Does one poll and at most one read of 4096 bytes, so false means only "not ended yet", whether
// or not bytes were added.
bool CProcess::ReadOutput(DWORD milliseconds, std::string* into) {
  if (m_outputFd < 0) return true;
  pollfd p{m_outputFd, POLLIN, 0};
  const int ready = ::poll(&p, 1, milliseconds == INFINITE ? -1 : static_cast<int>(milliseconds));
  if (ready <= 0) return false;
  char buffer[4096];
  const ssize_t n = ::read(m_outputFd, buffer, sizeof buffer);
  if (n > 0) {
    if (into) into->append(buffer, static_cast<size_t>(n));
    return false;
  }
  // End of file (n == 0) and any other read error both end the output.
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  ::close(m_outputFd);
  m_outputFd = -1;
  return true;
}

CProgramRun RunProgram(const std::vector<std::u16string>& arguments, DWORD timeLimitMs, size_t outputLimit) {
  CProgramRun run;
  CProcess process;
  if (!process.StartWithOutput(arguments)) return run;
  run.started = true;
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::milliseconds(timeLimitMs);
  auto left = [&] {
    return std::max<long long>(0,
                               std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count());
  };
  std::string output;
  // The output while the child runs (a child blocks on a full pipe); once it has ended, what is
  // left in the pipe (a program it left behind may hold the pipe open).
  while (left() > 0 && !process.ReadOutput(static_cast<DWORD>(std::min<long long>(left(), 100)), &output)) {
    // Trimming each round bounds memory while the pipe keeps being drained, so a talkative child
    // does not block.
    if (output.size() > outputLimit) output.resize(outputLimit);
    if (process.Wait(0) != WAIT_OBJECT_0) continue;
    // Starting at size + 1 forces a first pass; the loop stops once a read adds nothing. With 5000
    // bytes left it reads 4096, then 904, then stops.
    for (size_t before = output.size() + 1; before != output.size() && output.size() <= outputLimit;) {
      before = output.size();
      if (process.ReadOutput(0, &output)) break;
    }
    break;
  }
  if (output.size() > outputLimit) output.resize(outputLimit);
  run.output = std::move(output);
  // A child may close its output and run on; it gets the rest of the time limit.
  if (process.Wait(static_cast<DWORD>(left())) != WAIT_OBJECT_0) {
    process.Terminate(STILL_ACTIVE);
    run.timedOut = true;
  }
  process.GetExitCode(&run.exitCode);
  return run;
}

bool CProcess::IsRunning() { return m_pid > 0 && Wait(0) == WAIT_TIMEOUT; }

bool CProcess::Terminate(UINT exitCode) {
  if (m_pid <= 0 || m_ended) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  // Set before the kill because Reap, reached through Wait below, reads both fields.
  m_terminated = true;
  m_terminateCode = exitCode;
  if (::kill(m_pid, SIGKILL) != 0) {
    m_terminated = false;
    SetLastErrorFromErrno();
    return false;
  }
  Wait(INFINITE);
  return true;
}

bool CProcess::GetExitCode(DWORD* code) {
  if (!code || m_pid <= 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  *code = Wait(0) == WAIT_OBJECT_0 ? m_exitCode : STILL_ACTIVE;
  return true;
}

}  // namespace platform

HMODULE LoadLibraryW(LPCWSTR path) {
  std::string fs = platform::FsPath(path);
  // dlopen would search the library folders for a name without a slash.
  if (fs.empty() || fs[0] != '/') {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  void* handle = ::dlopen(fs.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // A file that exists but will not load, for instance for want of a dependency, counts as a bad
    // format.
    SetLastError(::access(fs.c_str(), F_OK) == 0 ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return static_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!module || !name) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* sym = ::dlsym(module, name);
  if (!sym) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(sym);
}

BOOL FreeLibrary(HMODULE module) {
  // dlopen counts references, so each successful load needs its own release.
  if (!module || ::dlclose(module) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
