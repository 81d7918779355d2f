// The crash-recovery root and the recovery scan.
#include "document/recovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/files/file_system.h"
#include "core/files/temp_files.h"

void GetCrashRecoveryRoot(CFolderPath* root) {
  *root = GetProductTempFolder();
  root->Append(QStringLiteral("PagoraCrashRecovery"));
  CreateFolderTree(*root);
}

namespace {

// The folder opened and its advisory lock tried: another holder's lock refuses it. The lock is
// kept while the folder is judged, so an instance cannot take the folder up meanwhile.
class CFolderClaim {
 public:
  explicit CFolderClaim(const CFolderPath& folder)
      : m_fd(::open(folder.FsPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(m_fd);
      m_fd = -1;
    }
  }
  ~CFolderClaim() {
    if (m_fd >= 0) ::close(m_fd);
  }
  CFolderClaim(const CFolderClaim&) = delete;
  CFolderClaim& operator=(const CFolderClaim&) = delete;
  bool Held() const { return m_fd >= 0; }

 private:
  int m_fd;
};

bool IsWorthRecovering(const CFolderPath& folder) {
  if (!FileExists(folder.Combine(QStringLiteral("imsmanifest.xml")))) return false;
  std::vector<CFilePath> pages;
  folder.ListFiles(QStringLiteral("*.svg"), pages);
  // One page is a whole document: a one-page lesson is recovered like any other.
  return !pages.empty();
}

}  // namespace

void FindRecoveryFolders(const CFolderPath& root, std::vector<CFolderPath>& folders) {
  std::vector<CFolderPath> found;
  root.ListSubfolders(QString::fromUtf16(kWorkingFolderPattern), found, false);
  for (const CFolderPath& folder : found) {
    // A folder that another instance holds is its document's and stays as it is.
    const CFolderClaim claim(folder);
    if (!claim.Held()) continue;
    if (IsWorthRecovering(folder)) {
      folders.push_back(folder);
    } else {
      DeleteFolderTree(folder);
    }
  }
}
