// The scratch folder, environment, QtGui start and checks shared by the fuzz targets.
#include "fuzz/fuzz_support.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "core/files/temp_files.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

fs::path MakeScratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pagora-fuzz-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    std::perror("pagora fuzz: cannot make a scratch folder");
    std::abort();
  }
  return fs::path(pattern);
}

// Removes the folder's contents without following links, opening up folders a reader left
// without search or write permission first; answers whether the folder is empty afterwards.
bool RemoveContents(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ignored);
      RemoveContents(it->path());
    }
    fs::remove(it->path(), ignored);
  }
  return fs::is_empty(folder, error) && !error;
}

// Every place a reader may look for settings or write scratch files lies inside the folder:
// TMPDIR as well, since the per-user temporary folder, the product's folders below it and the
// crash-recovery tree are all made there, whatever temporary root a target sets.
void PointEnvironmentInto(const fs::path& folder) {
  auto sub = [&](const char* name) {
    fs::path p = folder / name;
    fs::create_directories(p);
    ::chmod(p.c_str(), 0700);
    return p.string();
  };
  ::setenv("HOME", sub("home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", sub("config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", sub("data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", sub("cache").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", sub("runtime").c_str(), 1);
  ::setenv("PAGORA_USER_REGISTRY", sub("registry-user").c_str(), 1);
  ::setenv("PAGORA_MACHINE_REGISTRY", sub("registry-machine").c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("TMPDIR", sub("tmp").c_str(), 1);
  SetTempRootFolder(CFolderPath(QString::fromStdString(sub("temp"))));
}

// Never destroyed: the exit handler reads it after every static of the process is gone.
const fs::path* g_scratch = nullptr;

void RemoveScratchAtExit() {
  if (!g_scratch) return;
  RemoveContents(*g_scratch);
  std::error_code ignored;
  fs::remove(*g_scratch, ignored);
}

const fs::path& Scratch() {
  static const bool made = [] {
    g_scratch = new fs::path(MakeScratchFolder());
    PointEnvironmentInto(*g_scratch);
    return true;
  }();
  (void)made;
  // Registered once the path exists and outside any static's initializer, so it runs at exit
  // before anything it needs is destroyed.
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(RemoveScratchAtExit); });
  return *g_scratch;
}

}  // namespace

const fs::path& ScratchFolder() { return Scratch(); }

fs::path ScratchSubfolder(std::string_view name) {
  fs::path p = Scratch() / fs::path(name);
  fs::create_directories(p);
  return p;
}

void WriteFile(const fs::path& file, const uint8_t* data, size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Check(static_cast<bool>(out), "cannot write the input into the scratch folder");
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ClearFolder(const fs::path& folder) {
  // Entries are removed without following symbolic links, so a link a reader made never leads
  // the cleanup out of the folder.
  Check(RemoveContents(folder), "the scratch folder could not be emptied");
}

namespace {

// The path in the form directory iteration gives it: no "." or ".." parts, no separator at the end.
fs::path Plain(const fs::path& path) {
  fs::path plain = path.lexically_normal();
  return plain.has_filename() ? plain : plain.parent_path();
}

}  // namespace

std::vector<std::string> ListTree(const fs::path& folder, const std::vector<fs::path>& skip) {
  std::vector<fs::path> skipped;
  for (const fs::path& path : skip) skipped.push_back(Plain(path));
  std::vector<std::string> entries;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (std::find(skipped.begin(), skipped.end(), Plain(it->path())) != skipped.end()) {
      it.disable_recursion_pending();
      continue;
    }
    std::error_code ignored;
    const bool directory = it->is_directory(ignored) && !it->is_symlink(ignored);
    entries.push_back(it->path().lexically_relative(folder).string() + (directory ? "/" : ""));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

void CheckConfined(const std::vector<fs::path>& allowed, const std::function<void()>& call) {
  const std::vector<std::string> before = ListTree(ScratchFolder(), allowed);
  call();
  const std::vector<std::string> after = ListTree(ScratchFolder(), allowed);
  if (after == before) return;
  std::vector<std::string> changed;
  std::set_symmetric_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(changed));
  for (const std::string& entry : changed) std::fprintf(stderr, "outside the given folders: %s\n", entry.c_str());
  Check(false, "a reader wrote outside the folder it was given");
}

void StartGui() {
  // Kept for the life of the process and never destroyed: readers' static tables may hold Qt
  // objects that must not outlive it.
  static QGuiApplication* app = nullptr;
  if (app) return;
  ScratchFolder();  // the environment first: Qt reads it as the application starts
  static int argc = 1;
  static char name[] = "pagora-fuzz";
  static char* argv[] = {name, nullptr};
  app = new QGuiApplication(argc, argv);
}

void Check(bool condition, const char* message) {
  if (condition) return;
  std::fprintf(stderr, "pagora fuzz check failed: %s\n", message);
  std::abort();
}

std::string_view AsBytes(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

std::u16string AsUtf16(const uint8_t* data, size_t size) {
  std::u16string text(size / 2, u'\0');
  std::memcpy(text.data(), data, text.size() * 2);
  return text;
}

}  // namespace fuzz
