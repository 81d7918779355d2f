// The scratch folder, environment, QtGui start and checks shared by the fuzz targets.
#include "fuzz/fuzz_support.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "core/files/temp_files.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

void RemoveScratchAtExit();

fs::path MakeScratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pagora-fuzz-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    std::perror("pagora fuzz: cannot make a scratch folder");
    std::abort();
  }
  fs::path folder(pattern);
  std::atexit(RemoveScratchAtExit);
  return folder;
}

// Every place a reader may look for settings or write scratch files lies inside the folder.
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
  SetTempRootFolder(CFolderPath(QString::fromStdString(sub("temp"))));
}

const fs::path& Scratch() {
  static const fs::path folder = [] {
    fs::path f = MakeScratchFolder();
    PointEnvironmentInto(f);
    return f;
  }();
  return folder;
}

void RemoveScratchAtExit() {
  std::error_code ignored;
  fs::remove_all(Scratch(), ignored);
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

void ClearFolder(const fs::path& folder) {
  std::error_code error;
  // Entries are removed without following symbolic links, so a link a reader made never
  // leads the cleanup out of the folder.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    // Folders left without search or write permission are opened up first.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ignored);
    fs::remove_all(it->path(), ignored);
  }
  Check(fs::is_empty(folder, error) && !error, "the scratch folder could not be emptied");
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
