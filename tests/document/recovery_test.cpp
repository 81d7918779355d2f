// The recovery scan: which working folders it keeps, which it deletes, and that it leaves the
// folders of running instances alone.
#include "document/recovery.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/file_lock.h"
#include "document/pagora_document.h"
#include "platform/win/file_locks.h"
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
      {"PGIViewer4", {}, false, true},  // just made: its instance may not hold it yet
      {"PGIViewer5", {"imsmanifest.xml", "page0.svg", ".saved"}, false, false},  // saved after its last change
      {"Pagora", {"imsmanifest.xml", "page0.svg"}, false, true},                 // not a viewer's folder: untouched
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

// The names of the files deleted in the folder, in the order they went, while the action runs.
template <class Action>
std::vector<std::string> DeletedInOrder(const std::string& folder, Action action) {
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  EXPECT_GE(watch, 0);
  EXPECT_GE(::inotify_add_watch(watch, folder.c_str(), IN_DELETE), 0);
  action();
  std::vector<std::string> names;
  alignas(inotify_event) char buffer[65536];
  for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->len > 0) names.emplace_back(event->name);
      at += sizeof(inotify_event) + event->len;
    }
  }
  ::close(watch);
  return names;
}

TEST(RecoveryScan, AClosingDocumentTakesItsManifestAwayFirst) {
  auto* document = new CPagoraDocument(QStringLiteral("Untitled"), nullptr, QString(), QString());
  const std::string folder = document->GetWorkingFolder().FsPath();
  // Enough pages that the manifest would seldom come first by chance.
  for (int i = 0; i < 24; ++i) WriteFile(folder + "/page" + std::to_string(i) + ".svg", "<svg/>");
  WriteFile(folder + "/imsmanifest.xml", "<manifest/>");
  const std::vector<std::string> deleted = DeletedInOrder(folder, [&] { delete document; });
  ASSERT_FALSE(deleted.empty());
  EXPECT_EQ(deleted.front(), "imsmanifest.xml");
  EXPECT_FALSE(std::filesystem::exists(folder));

  // A working folder emptied on its own goes the same way.
  const std::string other = MakeTempFolder("PGIViewer");
  for (int i = 0; i < 24; ++i) WriteFile(other + "/page" + std::to_string(i) + ".svg", "<svg/>");
  WriteFile(other + "/imsmanifest.xml", "<manifest/>");
  const std::vector<std::string> emptied =
      DeletedInOrder(other, [&] { EmptyWorkingFolder(CFolderPath(QString::fromStdString(other))); });
  ASSERT_EQ(emptied.size(), 25u);
  EXPECT_EQ(emptied.front(), "imsmanifest.xml");
}

// A declined folder goes with everything in it, unless a running instance has taken it up.
TEST(RecoveryScan, ADeclinedFolderIsDeletedUnlessAnInstanceHoldsIt) {
  const std::string root = MakeTempFolder("recovery");
  for (const char* name : {"PGIViewer", "PGIViewer1"}) {
    WriteFile(root + "/" + name + "/imsmanifest.xml", "x");
    WriteFile(root + "/" + name + "/images/a.png", "x");
  }
  CWorkingFolderLock held;
  ASSERT_TRUE(held.Lock(CFolderPath(QString::fromStdString(root + "/PGIViewer1"))));
  DiscardRecoveryFolder(CFolderPath(QString::fromStdString(root + "/PGIViewer")));
  DiscardRecoveryFolder(CFolderPath(QString::fromStdString(root + "/PGIViewer1")));
  EXPECT_FALSE(std::filesystem::exists(root + "/PGIViewer"));
  EXPECT_TRUE(std::filesystem::exists(root + "/PGIViewer1/images/a.png"));
}

// A save killed mid-write leaves ".NAME.XXXXXX" beside its lesson: removed at the next start,
// but not one a live save is writing, nor a file of another form.
TEST(SaveLeftovers, OnlyTheUnheldScratchFilesOfTheLessonsGo) {
  const std::string folder = MakeTempFolder("leftovers");
  const std::string lesson = WriteFile(folder + "/lesson.pagora", "saved");
  const std::string dead = WriteFile(folder + "/.lesson.pagora.a1B2c3", "half");
  const std::string live = WriteFile(folder + "/.lesson.pagora.Z9y8X7", "writing");
  const std::string other = WriteFile(folder + "/.lesson.pagora.old", "mine");
  const std::string elsewhere = WriteFile(folder + "/.notes.pagora.a1B2c3", "not a recent lesson");
  platform::CAdvisoryLock writer;
  ASSERT_TRUE(writer.Acquire(live));
  RemoveSaveLeftovers({QString::fromStdString(lesson), QString(), QString::fromStdString(folder + "/gone.pagora")});
  EXPECT_FALSE(std::filesystem::exists(dead));
  for (const std::string& kept : {lesson, live, other, elsewhere}) EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
}

}  // namespace
