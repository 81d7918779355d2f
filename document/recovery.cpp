// The crash-recovery root and the recovery scan.
#include "document/recovery.h"

#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "platform/win/file_locks.h"
#include "platform/win/file_replacement.h"

void GetCrashRecoveryRoot(CFolderPath* root) {
  *root = GetProductTempFolder();
  root->Append(QStringLiteral("PagoraCrashRecovery"));
  CreateFolderTree(*root);
}

void RemoveWorkingFolderManifest(const CFolderPath& folder) {
  if (!folder.IsEmpty()) DeleteFileForced(folder.Combine(QStringLiteral("imsmanifest.xml")));
}

void EmptyWorkingFolder(const CFolderPath& folder) {
  if (folder.IsEmpty()) return;
  RemoveWorkingFolderManifest(folder);
  DeleteFolderContents(folder);
}

void SetWorkingFolderSaved(const CFolderPath& folder, bool saved) {
  if (folder.IsEmpty()) return;
  const CFilePath mark = folder.Combine(QString::fromUtf16(kSavedMarkName));
  if (!saved) {
    if (FileExists(mark)) DeleteFileForced(mark);
  } else if (!FileExists(mark)) {
    static constexpr char kMarkText[] = "saved\n";
    WriteBufferToFile(mark, kMarkText, sizeof kMarkText - 1);
  }
}

namespace {

bool IsWorthRecovering(const CFolderPath& folder) {
  if (!FileExists(folder.Combine(QStringLiteral("imsmanifest.xml")))) return false;
  // Saved after its last change: the lesson's own file has all of it.
  if (FileExists(folder.Combine(QString::fromUtf16(kSavedMarkName)))) return false;
  std::vector<CFilePath> pages;
  folder.ListFiles(QStringLiteral("*.svg"), pages);
  // One page is a whole document: a one-page lesson is recovered like any other.
  return !pages.empty();
}

// An instance makes its folder first and locks it a moment later: a fresh, empty folder may be
// one in that moment, so it is left for a later scan.
bool MayBeTakingShape(const CFolderPath& folder) {
  std::vector<CFilePath> files;
  std::vector<CFolderPath> subfolders;
  folder.ListFiles(QStringLiteral("*"), files);
  folder.ListSubfolders(QStringLiteral("*"), subfolders, false);
  return files.empty() && subfolders.empty() && GetFolderAgeDays(folder) < 1;
}

}  // namespace

void FindRecoveryFolders(const CFolderPath& root, std::vector<CFolderPath>& folders) {
  std::vector<CFolderPath> found;
  root.ListSubfolders(QString::fromUtf16(kWorkingFolderPattern), found, false);
  for (const CFolderPath& folder : found) {
    // A folder that another instance holds is its document's and stays as it is. The lock is kept
    // while the folder is judged, so no instance can take the folder up meanwhile.
    platform::CAdvisoryLock claim;
    if (!claim.Acquire(folder.FsPath())) continue;
    if (IsWorthRecovering(folder)) {
      folders.push_back(folder);
    } else if (!MayBeTakingShape(folder)) {
      DeleteFolderTree(folder);
    }
  }
}

void DiscardRecoveryFolder(const CFolderPath& folder) {
  if (folder.IsEmpty()) return;
  platform::CAdvisoryLock claim;
  if (!claim.Acquire(folder.FsPath())) return;
  EmptyWorkingFolder(folder);
  DeleteFolderTree(folder);
}

void RemoveSaveLeftovers(const std::vector<QString>& lessons) {
  for (const QString& lesson : lessons) {
    if (!lesson.isEmpty()) platform::RemoveStaleReplacements(CFilePath(lesson).FsPath());
  }
}
