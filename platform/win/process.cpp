#include "platform/win/process.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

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
}

bool CProcess::Start(const std::vector<std::u16string>& arguments, const std::u16string& workingFolder) {
  if (m_pid > 0 || arguments.empty() || arguments[0].empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::vector<std::string> args;
  for (const auto& a : arguments) args.push_back(Utf16ToUtf8(a));
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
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
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = -1;
  bool search = args[0].find('/') == std::string::npos;
  int rc = search ? posix_spawnp(&pid, args[0].c_str(), &actions, &attr, argv.data(), environ)
                  : posix_spawn(&pid, args[0].c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    SetLastError(Win32ErrorFromErrno(rc));
    return false;
  }
  m_pid = pid;
  m_ended = false;
  m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  return true;
}

void CProcess::Reap(int status) {
  m_ended = true;
  if (m_terminated) {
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
  if (m_ended) return WAIT_OBJECT_0;
  using clock = std::chrono::steady_clock;
  auto deadline = clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    int status = 0;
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
    if (m_pidfd >= 0) {
      pollfd p{m_pidfd, POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, 5)));
    }
  }
}

bool CProcess::IsRunning() { return m_pid > 0 && Wait(0) == WAIT_TIMEOUT; }

bool CProcess::Terminate(UINT exitCode) {
  if (m_pid <= 0 || m_ended) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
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
  if (fs.empty() || fs[0] != '/') {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  void* handle = ::dlopen(fs.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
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
  if (!module || ::dlclose(module) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
