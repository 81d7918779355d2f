// The recovery scan: which working folders it keeps, which it deletes, and that it leaves the
// folders of running instances alone.
#include "document/recovery.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "document/file_lock.h"
#include "document/pagora_document.h"
#include "support/environment.h"

namespace {

using testing_support::MakeTempFolder;
using testing_support::WriteFile;

TEST(RecoveryScan, KeepsFoldersWithAManifestAndAPageAndDeletesTheRest) {
  const std::string root = MakeTempFolder("recovery");
  struct Case {
    const char* folder;
    std::vector<const char*> files;
    bool kept;
    bool exists;  // afterwards
  };
  const Case cases[] = {
      {"PGIViewer", {"imsmanifest.xml", "page0.svg"}, true, true},  // a one-page document
      {"PGIViewer1", {"imsmanifest.xml", "page0.svg", "page1.svg"}, true, true},
      {"PGIViewer2", {"imsmanifest.xml"}, false, false},
      {"PGIViewer3", {"page0.svg", "page1.svg"}, false, false},
      {"PGIViewer4", {}, false, true},                            // just made: its instance may not hold it yet
      {"Pagora", {"imsmanifest.xml", "page0.svg"}, false, true},  // not a viewer's folder: untouched
  };
  for (const Case& c : cases) {
    std::filesystem::create_directories(root + "/" + c.folder);
    for (const char* file : c.files) WriteFile(root + "/" + c.folder + "/" + file, "x");
  }
  std::vector<CFolderPath> kept;
  FindRecoveryFolders(CFolderPath(QString::fromStdString(root)), kept);
  std::vector<QString> keptNames;
  for (const CFolderPath& folder : kept) keptNames.push_back(CFilePath(folder).GetName());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(std::count(keptNames.begin(), keptNames.end(), QString::fromLatin1(c.folder)), c.kept ? 1 : 0);
    EXPECT_EQ(std::filesystem::exists(root + "/" + c.folder), c.exists);
  }
}

TEST(RecoveryScan, LeavesTheFoldersOfRunningInstancesAlone) {
  const std::string root = MakeTempFolder("recovery");
  std::filesystem::create_directories(root + "/PGIViewer");  // a document whose first page is written
  WriteFile(root + "/PGIViewer/page0.svg", "x");
  std::filesystem::create_directories(root + "/PGIViewer1");
  WriteFile(root + "/PGIViewer1/imsmanifest.xml", "x");
  WriteFile(root + "/PGIViewer1/page0.svg", "x");
  CWorkingFolderLock first, second;
  ASSERT_TRUE(first.Lock(CFolderPath(QString::fromStdString(root + "/PGIViewer"))));
  ASSERT_TRUE(second.Lock(CFolderPath(QString::fromStdString(root + "/PGIViewer1"))));

  std::vector<CFolderPath> kept;
  FindRecoveryFolders(CFolderPath(QString::fromStdString(root)), kept);
  EXPECT_TRUE(kept.empty());
  EXPECT_TRUE(std::filesystem::exists(root + "/PGIViewer"));

  first.Unlock();  // the instance ended
  FindRecoveryFolders(CFolderPath(QString::fromStdString(root)), kept);
  EXPECT_TRUE(kept.empty());
  EXPECT_FALSE(std::filesystem::exists(root + "/PGIViewer"));
}

TEST(RecoveryScan, TheRootHoldsTheWorkingFoldersOfNewDocuments) {
  CFolderPath root;
  GetCrashRecoveryRoot(&root);
  EXPECT_TRUE(root.ToString().endsWith(QStringLiteral("/PagoraCrashRecovery")));
  EXPECT_TRUE(std::filesystem::is_directory(root.FsPath()));
  CPagoraDocument document(QStringLiteral("Untitled"), nullptr, QString(), QString());
  EXPECT_EQ(CFilePath(document.GetWorkingFolder()).GetFolder().ToString(), root.ToString());
  std::vector<CFolderPath> kept;
  FindRecoveryFolders(root, kept);  // the open document's folder is left alone
  EXPECT_TRUE(std::filesystem::is_directory(document.GetWorkingFolder().FsPath()));
}

}  // namespace
