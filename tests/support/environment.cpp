/*
 * Builds a private folder tree for the process, points the environment variables into it and
 * removes it at the end. SetUpIsolatedEnvironment stores the root in g_root, from which
 * MakeTempFolder and the teardown work, so it has to run before them.
 */
#include "support/environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {
namespace {

std::string g_root;
std::atomic<int> g_counter{0};

// The mode reaches only the last folder; parents created on the way keep the default permissions.
void MakeFolder(const std::string& path, mode_t mode = 0700) {
  std::filesystem::create_directories(path);
  ::chmod(path.c_str(), mode);
}

}  // namespace

void SetUpIsolatedEnvironment() {
  const char* base = std::getenv("TMPDIR");
  // Copies the inherited TMPDIR before the loop below overwrites it; mkdtemp then replaces the X
  // characters in place.
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/pagora-test-XXXXXX";
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot create the test folder");
  g_root = tmpl;
  const std::pair<const char*, const char*> folders[] = {
      {"HOME", "/home"},
      {"XDG_CONFIG_HOME", "/home/.config"},
      {"XDG_DATA_HOME", "/home/.local/share"},
      {"XDG_CACHE_HOME", "/home/.cache"},
      {"XDG_STATE_HOME", "/home/.local/state"},
      {"XDG_RUNTIME_DIR", "/runtime"},
      {"TMPDIR", "/tmp"},
      {"PAGORA_USER_REGISTRY", "/registry/user"},
      {"PAGORA_MACHINE_REGISTRY", "/registry/machine"},
  };
  for (const auto& [name, sub] : folders) {
    std::string path = g_root + sub;
    MakeFolder(path);
    ::setenv(name, path.c_str(), 1);
  }
  // Qt needs no display; drawing and windows go to the offscreen platform.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Times are read in UTC unless a run asks otherwise.
  ::setenv("TZ", std::getenv("PAGORA_TEST_TZ") ? std::getenv("PAGORA_TEST_TZ") : "UTC", 1);
  ::tzset();
}

void TearDownIsolatedEnvironment() {
  // Without a root there is nothing to remove.
  if (g_root.empty() || std::getenv("PAGORA_KEEP_TEST_FOLDERS")) return;
  std::error_code ec;
  // Restore write bits that tests took away, so everything can go.
  for (auto it = std::filesystem::recursive_directory_iterator(g_root, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Runs before the iterator steps into the folder, so a locked one can be entered. Links are
    // skipped because chmod would change their target, which may lie outside the root.
    if (!it->is_symlink()) ::chmod(it->path().c_str(), 0700);
  }
  std::filesystem::remove_all(g_root, ec);
}

const std::string& TestRoot() { return g_root; }

std::string MakeTempFolder(const std::string& hint) {
  // The counter keeps equal hints apart: in process 4242, two first calls with "post" give
  // post-4242-1 and post-4242-2.
  std::string path = g_root + "/work/" + hint + "-" + std::to_string(::getpid()) + "-" + std::to_string(++g_counter);
  MakeFolder(path);
  return path;
}

std::string WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string, just like an empty one.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace testing_support
