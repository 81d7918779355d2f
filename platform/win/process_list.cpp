#include "platform/win/process_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/win/text.h"

namespace platform {
namespace {

std::string FileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the file holds; as much as could be read when the read fails, as it does (ESRCH) for the
// files of a process that ends meanwhile.
std::string ReadSmallFile(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

std::string ExecutablePath(const std::string& folder) {
  std::string path(4096, '\0');
  ssize_t n = ::readlink((folder + "/exe").c_str(), path.data(), path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return {};
  path.resize(static_cast<size_t>(n));
  // The kernel marks an executable that was replaced or removed since the start.
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.size() > kDeleted.size() && path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
  return path;
}

std::string ExecutableName(const std::string& folder, const std::string& executablePath) {
  if (!executablePath.empty()) return FileName(executablePath);
  std::string commandLine = ReadSmallFile(folder + "/cmdline");
  std::string first = commandLine.substr(0, commandLine.find('\0'));
  if (!first.empty()) return FileName(first);
  std::string name = ReadSmallFile(folder + "/comm");
  while (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

}  // namespace

std::vector<CProcessEntry> ListProcesses() {
  std::vector<CProcessEntry> processes;
  DIR* proc = ::opendir("/proc");
  if (!proc) return processes;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const unsigned long id = std::strtoul(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0') continue;
    const std::string folder = std::string("/proc/") + entry->d_name;
    const std::string path = ExecutablePath(folder);
    const std::string name = ExecutableName(folder, path);
    // A process that ended while it was listed leaves nothing to tell.
    if (name.empty()) continue;
    processes.push_back({static_cast<DWORD>(id), Utf8ToUtf16(path), Utf8ToUtf16(name)});
  }
  ::closedir(proc);
  return processes;
}

}  // namespace platform
