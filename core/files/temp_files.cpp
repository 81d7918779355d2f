/*
 * Chooses the folders for scratch files, reserves names in them and removes old files. The
 * per-user folder is remembered in g_userTemp but checked again at each request; g_root, once set,
 * replaces it as the place for new scratch names. The company, product and component folders are
 * built on the per-user folder whatever g_root says. The cleanup goes through those scratch
 * folders and also picks out certain files in the shared one.
 */
#include "core/files/temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "core/files/file_system.h"

namespace {

constexpr QStringView kDefaultBaseName = u"PGRTemp";
constexpr QStringView kCompanyFolder = u"KAVRA Technologies";
constexpr QStringView kProductFolder = u"KAVRA Pagora";
constexpr QStringView kTempFilesFolder = u"TempFiles";
// The companion ink program keeps its scratch files in its own component folder.
constexpr QStringView kInkComponent = u"KAVRA Ink";

// Guards g_root and g_userTemp.
std::mutex g_mutex;
QString g_root;
std::string g_userTemp;

// The temporary folder that every user shares ($TMPDIR, else /tmp); system components such as
// the capture printer write their scratch files there.
std::string SharedTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // A relative or empty TMPDIR is ignored. Trailing slashes are dropped, so "/var/tmp//" gives
  // "/var/tmp", while "/" alone stays.
  std::string folder = tmp && *tmp == '/' ? tmp : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// A folder that only this user can enter: a real folder (no link), owned by the user, mode 0700.
bool MakePrivate(const std::string& path) {
  // lstat examines the name itself, so a link to a folder is refused even when its target belongs
  // to the user.
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  // The mask includes the set-id and sticky bits, so 01700 is reset to 0700 just as 0755 is.
  return (st.st_mode & 07777) == 0700 || ::chmod(path.c_str(), 0700) == 0;
}

std::string EnsureUserTempFolder() {
  std::lock_guard lock(g_mutex);
  if (g_userTemp.empty()) g_userTemp = SharedTempFolder() + "/pagora-" + std::to_string(::geteuid());
  // Runs at every request, so a folder deleted while the program runs is made again. EEXIST is the
  // normal answer once the folder exists, and MakePrivate then decides whether it can be used.
  if ((::mkdir(g_userTemp.c_str(), 0700) == 0 || errno == EEXIST) && MakePrivate(g_userTemp)) return g_userTemp;
  // The name is taken by something that is not ours: a fresh folder of our own instead.
  std::string fresh = SharedTempFolder() + "/pagora-" + std::to_string(::geteuid()) + "-XXXXXX";
  // mkdtemp writes the chosen letters over the X's in place; keeping the result lets later
  // requests reuse this folder.
  if (::mkdtemp(fresh.data())) g_userTemp = fresh;
  return g_userTemp;
}

CFilePath NumberedName(const CFolderPath& root, const QString& base, const QString& extension, int n) {
  // Only the literal goes through arg, so a percent sign in the base is left alone. The extension
  // is added as given and must bring its own dot.
  return root.Combine(n == 0 ? base + extension : base + QStringLiteral("(%1)").arg(n) + extension);
}

// The last file-name component of a base name, so a scratch name never leaves the root; the
// default base for a name without one.
QString BaseNameComponent(const QString& baseName) {
  // Without a separator this is -1, and the whole name is kept; "a/b\scan" gives "scan".
  const qsizetype separator = std::max(baseName.lastIndexOf(u'/'), baseName.lastIndexOf(u'\\'));
  const QString base = baseName.mid(separator + 1);
  return base.isEmpty() || base == u"." || base == u".." ? kDefaultBaseName.toString() : base;
}

}  // namespace

CFolderPath GetSystemTempFolder() { return CFolderPath(QString::fromStdString(EnsureUserTempFolder())); }

void SetTempRootFolder(const CFolderPath& folder) {
  std::lock_guard lock(g_mutex);
  g_root = folder.ToString();
}

CFolderPath GetTempRootFolder() {
  {
    // The lock ends with this block, because GetSystemTempFolder takes the same non-recursive
    // mutex and would deadlock.
    std::lock_guard lock(g_mutex);
    if (!g_root.isEmpty()) return CFolderPath(g_root);
  }
  return GetSystemTempFolder();
}

CFolderPath MakePrivateTempFolder(const QString& base) {
  // Such a base is refused here, not trimmed as MakeUniqueTempPath does.
  if (base.isEmpty() || base.contains(u'/') || base.contains(u'\\') || base == u"." || base == u"..") return {};
  const CFolderPath root = GetTempRootFolder();
  // mkdtemp makes the last folder alone, so the root has to exist first.
  if (root.IsEmpty() || !CreateFolderTree(root)) return {};
  std::string pattern = root.Combine(base + QStringLiteral("-XXXXXX")).FsPath();
  if (!::mkdtemp(pattern.data())) return {};
  return CFolderPath(QString::fromStdString(pattern));
}

CFilePath MakeUniqueTempPath(const QString& extension, const QString& baseName) {
  const QString base = BaseNameComponent(baseName);
  const CFolderPath root = GetTempRootFolder();
  for (int n = 0;; ++n) {
    CFilePath path = NumberedName(root, base, extension, n);
    // O_EXCL makes the test for an existing name and the creation a single step, so two callers
    // cannot both win the same name.
    int fd = ::open(path.FsPath().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Only a taken name is worth another number. An error such as a missing root would come back
    // for each n and keep the loop running.
    if (errno != EEXIST) return root.MakeUniqueFilePath(base, extension);
  }
}

CFolderPath GetCompanyTempFolder() {
  CFolderPath folder = GetSystemTempFolder();
  folder.Append(kCompanyFolder.toString());
  return folder;
}

CFolderPath GetProductTempFolder() {
  CFolderPath folder = GetCompanyTempFolder();
  folder.Append(kProductFolder.toString());
  return folder;
}

CFolderPath GetTempFilesFolder(const QString& componentName) {
  CFolderPath folder = GetCompanyTempFolder();
  folder.Append(componentName);
  folder.Append(kTempFilesFolder.toString());
  return folder;
}

void DeleteOldFiles(const CFolderPath& folder, const QString& pattern, int days) {
  std::vector<CFilePath> files;
  // The list is complete before the first deletion, so deleting does not disturb the listing.
  folder.ListFiles(pattern, files);
  for (const CFilePath& file : files)
    if (GetFileAgeDays(file) >= days) DeleteFileForced(file);
}

void DeleteOldSubfolders(const CFolderPath& folder, const QString& pattern, int days) {
  std::vector<CFolderPath> subfolders;
  folder.ListSubfolders(pattern, subfolders, false);
  for (const CFolderPath& sub : subfolders)
    if (GetFolderAgeDays(sub) >= days) DeleteFolderContents(sub);
}

void CleanupOldTempFiles() {
  const QString all = QStringLiteral("*.*");
  // Other users and programs keep files here too, so only narrow name patterns are used on it
  // below.
  const CFolderPath shared(QString::fromStdString(SharedTempFolder()));
  DeleteOldFiles(GetTempFilesFolder(kProductFolder.toString()), all, 1);
  DeleteOldFiles(GetTempFilesFolder(kInkComponent.toString()), all, 1);
  DeleteOldFiles(shared, QStringLiteral("AAA*.emf"), 1);
  DeleteOldFiles(shared, QStringLiteral("AAA*.grp"), 1);
  DeleteOldFiles(GetSystemTempFolder(), QStringLiteral("*.galleryitem"), 1);
}
