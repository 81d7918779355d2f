// Feeds ZIP archives (the input, as a package file of the scratch folder) to UnzipAll, which
// extracts into a folder of its own, and to the single-entry helpers (ExtractZipEntryToFile with
// and without a limit, ExtractFirstSoundEntry, ReadZipEntry, ExtractZipEntryToMemory) for the
// archive's first entry name and the names a document holds.
//
// Checks that extraction never writes outside its folder (the scratch folder holds nothing else
// afterwards, and nothing below the folder is a symbolic link), that what it writes stays within
// what the archive's bytes can honestly hold, that a limited extraction respects its limit, and
// that everything extracted can be deleted again. Each file the target writes is kept to its
// share of that bound by the process's file-size limit, so an archive that expands without bound
// fails the check instead of filling the disk.
#include <signal.h>
#include <sys/resource.h>
#include <zip.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <set>

#include "core/files/file_system.h"
#include "core/files/zip_package.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

// Large enough for an entry name of 30,000 folders.
constexpr size_t kMostInputBytes = 128 * 1024;

// The most an archive of that size can hold when no two entries share data: deflate expands at
// most about 1032 times, and a little room covers the stored headers.
uintmax_t MostExtractedBytes(size_t archiveBytes) { return 1032ull * archiveBytes + 64 * 1024; }

// Each file the process writes stays below the limit (a write past it fails with EFBIG). With
// twice the archive's share for each entry, entries that share data still pass the bound in all,
// while the disk holds at most about twice the bound. Never below an input's size, so libFuzzer
// can still save the input that failed.
void LimitFileSize(uintmax_t most, zip_int64_t entries) {
  const uintmax_t share = 2 * most / static_cast<uintmax_t>(std::max<zip_int64_t>(entries, 1));
  struct rlimit limit {};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, std::max<uintmax_t>(share, kMostInputBytes));
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

void UnlimitFileSize() {
  struct rlimit limit {};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// What the target reads of the archive itself: the name of its first entry (empty when there is
// none), and whether every entry is stored or deflated, the methods whose expansion is bounded.
struct ArchiveFacts {
  QString firstName;
  zip_int64_t entries = 0;
  bool boundedMethods = true;
};

ArchiveFacts ReadFacts(const fs::path& archive) {
  ArchiveFacts facts;
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  if (!zip) return facts;
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  facts.entries = count;
  if (count > 0)
    if (const char* raw = zip_get_name(zip, 0, ZIP_FL_ENC_GUESS)) facts.firstName = QString::fromUtf8(raw);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) == 0 && (st.valid & ZIP_STAT_COMP_METHOD) &&
        st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE)
      facts.boundedMethods = false;
  }
  zip_discard(zip);
  return facts;
}

void CheckOnlyEntries(const fs::path& folder, const std::set<std::string>& allowed) {
  for (const auto& entry : fs::directory_iterator(folder))
    fuzz::Check(allowed.count(entry.path().filename().string()) == 1, "extraction wrote outside its folder");
}

// The walks of the target's own checks look this deep only: deeper trees are the deletion's test.
constexpr int kMostCheckedDepth = 64;

// What lies below the folder within the checked depth: the bytes of its regular files; false
// when one of them is a symbolic link.
bool WalkExtracted(const fs::path& folder, uintmax_t& bytes) {
  bytes = 0;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_symlink()) return false;
    std::error_code ignored;
    if (it->is_regular_file(ignored)) bytes += it->file_size(ignored);
    if (it.depth() >= kMostCheckedDepth) it.disable_recursion_pending();
  }
  return true;
}

void ExtractSingleEntries(const fs::path& folder, const fs::path& archive, const QString& name) {
  const CFilePath source(QString::fromStdString(archive.string()));
  const CFilePath target(QString::fromStdString((folder / "entry").string()));
  const CFilePath limited(QString::fromStdString((folder / "limited").string()));
  const LONGLONG limit = 1000;
  if (ExtractZipEntryToFile(source, name, limited, limit))
    fuzz::Check(fs::file_size(limited.FsPath()) <= static_cast<uintmax_t>(limit),
                "a limited extraction passed its limit");
  ExtractZipEntryToFile(source, name, target);
  ExtractFirstSoundEntry(source, target);
  QByteArray bytes;
  ReadZipEntry(source, name, bytes);
  char buffer[64];
  ExtractZipEntryToMemory(source, name, buffer, sizeof buffer);
}

}  // namespace

// Whether what is left of a deleted tree lies only inside folders named with a leading dot (at any
// depth, kept with their contents), or nothing is left at all.
static bool OnlyDotFoldersLeft(const fs::path& folder) {
  std::error_code error;
  if (!fs::exists(folder, error)) return true;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_directory(error) && !it->is_symlink(error)) continue;
    bool inDotFolder = false;
    for (const fs::path& part : fs::relative(it->path().parent_path(), folder, error))
      inDotFolder = inDotFolder || part.string().starts_with('.');
    if (!inDotFolder) return false;
  }
  return !error;
}

// Removes the rest of a tree whatever its permissions (folders are opened up level by level).
static void RemoveWhatIsLeft(const fs::path& folder) {
  std::error_code error;
  for (int pass = 0; pass < 64 && fs::exists(folder, error); ++pass) {
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error))
      if (it->is_directory(error) && !it->is_symlink(error))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(folder, error);
  }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::ScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMostInputBytes) return 0;
  // A write past the file-size limit fails with EFBIG rather than raising the signal (libFuzzer
  // sets its own handler for it after the start).
  ::signal(SIGXFSZ, SIG_IGN);
  const uintmax_t most = MostExtractedBytes(size);
  const fs::path folder = fuzz::ScratchSubfolder("unzip");
  const fs::path archive = folder / "package.zip";
  const fs::path out = folder / "out";
  fuzz::WriteFile(archive, data, size);

  const ArchiveFacts facts = ReadFacts(archive);
  LimitFileSize(most, facts.entries);
  UnzipAll(CFilePath(QString::fromStdString(archive.string())), CFolderPath(QString::fromStdString(out.string())));
  CheckOnlyEntries(folder, {"package.zip", "out"});
  if (fs::exists(out)) {
    uintmax_t bytes = 0;
    fuzz::Check(WalkExtracted(out, bytes), "extraction made a symbolic link");
    fuzz::Check(!facts.boundedMethods || bytes <= most, "extraction wrote more than the archive can hold");
    // Folders named with a leading dot are left by design (as ".svn" folders are); anything else
    // must go.
    DeleteFolderTree(CFolderPath(QString::fromStdString(out.string())));
    fuzz::Check(OnlyDotFoldersLeft(out), "an extracted folder cannot be deleted");
    RemoveWhatIsLeft(out);
  }

  for (const QString& name : {facts.firstName, QStringLiteral("preview.png"), QStringLiteral("content.xml")})
    if (!name.isEmpty()) ExtractSingleEntries(folder, archive, name);
  CheckOnlyEntries(folder, {"package.zip", "entry", "limited"});
  UnlimitFileSize();
  fuzz::ClearFolder(folder);
  return 0;
}
