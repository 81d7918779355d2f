/*
 * Opens, writes and closes files, makes folders and starts a program by calling the system
 * directly, with failures turned into return values. The two openers share one retry loop, and the
 * program start uses the read and write helpers to pass an error number from child to parent.
 */
#include "platform/win/signal_safe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace platform::signal_safe {

namespace {

int OpenRetrying(const char* path, int flags) {
  int fd;
  do fd = ::open(path, flags | O_CLOEXEC, 0600);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Reads up to length bytes; the count read, 0 at the end, -1 on failure.
ssize_t ReadSome(int fd, void* data, size_t length) {
  ssize_t n;
  do n = ::read(fd, data, length);
  while (n < 0 && errno == EINTR);
  return n;
}

}  // namespace

int OpenToReplace(const char* path) { return OpenRetrying(path, O_WRONLY | O_CREAT | O_TRUNC); }

int CreateNewFile(const char* path) {
  const int fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL);
  if (fd >= 0) return fd;
  // Both answers are negative, so a test for fd < 0 catches either.
  return errno == EEXIST ? kNameTaken : -1;
}

bool WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take only part: of 10 bytes with 4 taken, the loop goes on with the other 6.
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

void Close(int fd) {
  if (fd >= 0) ::close(fd);
}

bool MakeFolder(const char* path, mode_t mode) {
  if (::mkdir(path, mode) == 0) return true;
  struct stat st;
  // A plain file of that name also gives EEXIST, so only a folder counts.
  return errno == EEXIST && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool StartProgram(const char* path, char* const* arguments) {
  if (!path || !path[0]) return false;
  // The child reports a failed execve through the pipe; a successful one closes it unwritten.
  int result[2];
  if (::pipe2(result, O_CLOEXEC) != 0) return false;
  const pid_t child = ::_Fork();
  if (child < 0) {
    ::close(result[0]);
    ::close(result[1]);
    return false;
  }
  if (child == 0) {
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    // execve resets caught signals itself but hands on ignored ones and the signal mask, so both
    // are cleared before it.
    for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &standard, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(path, arguments, environ);
    const int error = errno;
    WriteAll(result[1], reinterpret_cast<const char*>(&error), sizeof error);
    ::_exit(127);
  }
  ::close(result[1]);
  // The write end had to be closed here first, or the read would never see the end of the pipe.
  int error = 0;
  const ssize_t n = ReadSome(result[0], &error, sizeof error);
  ::close(result[0]);
  return n == 0;
}

}  // namespace platform::signal_safe
