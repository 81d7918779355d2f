// pgrthumbs-host -s SIZE INPUT OUTPUT.png
//
// Makes the thumbnail of a document (SIZE x SIZE) and writes it to OUTPUT as PNG. Desktop file
// managers run it through the thumbnailer entry installed beside it, once for every file they
// show, so its start-up is most of its cost: it links no Qt library. The common document, whose
// preview is a PNG, is made here without Qt (quick_thumbnail.h); every other one
// goes to the drawing library, loaded only then, which draws it through the thumbnail server as
// the shell would. Both write the same PNG for the same document.
//
// What the desktops' thumbnail services expect of it:
// - A service may create OUTPUT itself and read the PNG back through the handle it keeps open, so
//   OUTPUT is written in place (truncated, written, flushed), never replaced by another file. A
//   failed run leaves OUTPUT as it was.
// - A service may run it in a sandbox whose temporary folder must be left as it was found. The
//   quick path makes nothing there; the drawing path makes one folder of its own and removes it
//   (see drawing_host.cpp). A folder left by a run that was killed is removed by a later run.
// - Paths are bytes, taken as they are.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "Source/Components/pgrthumbs/host_run.h"
#include "Source/Components/pgrthumbs/quick_thumbnail.h"

namespace {

namespace fs = std::filesystem;

constexpr char kUsage[] =
    "Usage: pgrthumbs-host -s SIZE INPUT OUTPUT.png\n"
    "Writes the thumbnail of the document INPUT, SIZE x SIZE pixels (1 to 4096), to OUTPUT.png.\n";
constexpr int kMaxSize = 4096;
// A run takes well under a second; a folder of a run that is gone and untouched for this long is
// a leftover. The wait keeps a run that another process namespace hides from being taken for one.
constexpr std::time_t kLeftoverAgeSeconds = 60;

// SIZE: decimal digits only, 1 to kMaxSize.
int ParseSize(const char* text) {
  const size_t length = std::strlen(text);
  if (length == 0 || length > 4 || std::strspn(text, "0123456789") != length) return 0;
  const int size = std::atoi(text);
  return size <= kMaxSize ? size : 0;
}

// $TMPDIR, else /tmp.
std::string TempFolder() {
  const char* folder = std::getenv("TMPDIR");
  std::string path = folder && *folder ? folder : "/tmp";
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool IsDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The six characters that a temporary-name template's "XXXXXX" becomes: letters and digits.
bool IsTemplateTail(std::string_view text) {
  return text.size() == 6 &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// The process id in a name of exactly our run-folder form ("pgrthumbs-<pid>-XXXXXX"); empty for
// any other name, which may be a folder of the user's own.
std::string_view RunFolderPid(std::string_view name) {
  const std::string_view prefix = pgrthumbs::kRunFolderPrefix;
  if (!name.starts_with(prefix)) return {};
  name.remove_prefix(prefix.size());
  const size_t dash = name.find('-');
  if (dash == std::string_view::npos || !IsDigits(name.substr(0, dash)) || !IsTemplateTail(name.substr(dash + 1)))
    return {};
  return name.substr(0, dash);
}

// What a run makes at the top of its folder (drawing_host.cpp): Qt's runtime folder, the link to an
// input whose name is not UTF-8, and the server's scratch folder ("pagora-<uid>", or its fallback
// "pagora-<uid>-XXXXXX").
bool IsRunEntry(const fs::directory_entry& entry) {
  std::error_code error;
  const std::string name = entry.path().filename().string();
  if (name == "document.pagora") return entry.is_symlink(error);
  if (entry.is_symlink(error) || !entry.is_directory(error)) return false;
  if (name == "runtime") return true;
  std::string_view rest = name;
  if (!rest.starts_with("pagora-")) return false;
  rest.remove_prefix(7);
  const size_t dash = rest.find('-');
  return IsDigits(rest.substr(0, dash)) && (dash == std::string_view::npos || IsTemplateTail(rest.substr(dash + 1)));
}

// Whether the folder holds nothing but what a run makes; a folder that cannot be read does not.
bool HoldsOnlyRunEntries(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; it != end; it.increment(error)) {
    if (error || !IsRunEntry(*it)) return false;
  }
  return !error;
}

// Folders of runs that were killed: of exactly our run-folder form, ours (same owner), not links,
// named for a process that no longer runs, untouched for a while, and holding only what a run
// makes. A user's folder that merely shares the prefix is never touched.
void RemoveLeftovers() {
  struct stat info {};
  if (::stat("/proc/self", &info) != 0) return;  // no way to tell who still runs
  const std::time_t now = std::time(nullptr);
  std::error_code error;
  for (fs::directory_iterator it(TempFolder(), error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    const std::string_view pid = RunFolderPid(name);
    if (pid.empty()) continue;
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
    if (::access(("/proc/" + std::string(pid)).c_str(), F_OK) == 0) continue;
    if (now - info.st_mtime < kLeftoverAgeSeconds) continue;
    if (!HoldsOnlyRunEntries(it->path())) continue;
    std::error_code ignored;
    fs::remove_all(it->path(), ignored);
  }
}

// The drawing library, found at its place relative to this program.
std::string DrawingLibraryPath() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return (self.parent_path() / PGRTHUMBS_DRAWING_FROM_HOST).lexically_normal().string();
}

int Draw(char* program, const char* input, int size, const char* output) {
  const std::string path = DrawingLibraryPath();
  // Kept loaded until the process ends: Qt's objects live until then.
  void* library = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto draw = library
                  ? reinterpret_cast<pgrthumbs::PFN_DRAW_THUMBNAIL>(::dlsym(library, pgrthumbs::kDrawThumbnailEntry))
                  : nullptr;
  if (!draw) {
    std::fprintf(stderr, "pgrthumbs-host: %s: %s\n", path.c_str(), library ? "no drawing entry" : ::dlerror());
    return 1;
  }
  return draw(program, input, size, output);
}

}  // namespace

int main(int argc, char** argv) {
  const int size = argc == 5 && std::strcmp(argv[1], "-s") == 0 ? ParseSize(argv[2]) : 0;
  if (size == 0) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  RemoveLeftovers();
  // A quick thumbnail that cannot be written is left to the drawing path too, which reports why.
  const std::optional<std::vector<unsigned char>> png = pgrthumbs::MakeQuickThumbnail(argv[3], {size, size});
  if (png && pgrthumbs::WriteInPlace(argv[4], png->data(), png->size()) == pgrthumbs::EOutputWrite::kWritten) return 0;
  return Draw(argv[0], argv[3], size, argv[4]);
}
