/*
 * Starts the test binary again as a named child. Registrations fill one map during static
 * initialisation, StartChild puts the name into the first argument, and RunChildIfAsked looks it
 * up in the new process.
 */
#include "support/child_process.h"

#include <unistd.h>

#include <cstring>
#include <map>

#include "platform/win/text.h"

namespace testing_support {
namespace {
// The map is built on first use, so registrations in other source files may run before this file's
// own globals are initialised.
std::map<std::string, ChildFunction>& Children() {
  static std::map<std::string, ChildFunction> children;
  return children;
}
constexpr const char kFlag[] = "--pagora-child=";
}  // namespace

ChildRegistration::ChildRegistration(const char* name, ChildFunction function) { Children()[name] = function; }

bool IsChildInvocation(int argc, char** argv) {
  return argc >= 2 && std::strncmp(argv[1], kFlag, sizeof kFlag - 1) == 0;
}

bool RunChildIfAsked(int argc, char** argv, int* exitCode) {
  if (!IsChildInvocation(argc, argv)) return false;
  // sizeof counts the closing NUL, so one less lands on the name's first character.
  std::string name = argv[1] + sizeof kFlag - 1;
  auto it = Children().find(name);
  // An unknown name still returns true, with status 125, so the child never goes on to run the
  // tests.
  if (it == Children().end()) {
    *exitCode = 125;
    return true;
  }
  std::vector<std::string> arguments(argv + 2, argv + argc);
  *exitCode = it->second(arguments);
  return true;
}

std::string SelfPath() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

bool StartChild(platform::CProcess& process, const std::string& name, const std::vector<std::string>& arguments) {
  std::vector<std::u16string> argv{platform::Utf8ToUtf16(SelfPath()), platform::Utf8ToUtf16(kFlag + name)};
  for (const auto& a : arguments) argv.push_back(platform::Utf8ToUtf16(a));
  return process.Start(argv);
}

}  // namespace testing_support
