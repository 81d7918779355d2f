/*
 * Exercises the temporary-file functions on a real file system: where the root and its subfolders
 * lie, how names are reserved, and what is deleted by age. The root is shared state set by a free
 * function, so a test that needs an empty one points it at a fresh folder, while others work in
 * the default below TMPDIR and clear up by hand. One test starts two child processes on the same
 * root, because a clash between processes cannot be shown inside one.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "platform/win/clock.h"
#include "support/child_process.h"
#include "tests/core/files/file_helpers.h"
#include "support/environment.h"

namespace {

using namespace files_test;
using testing_support::MakeTempFolder;
using testing_support::WriteFile;


// Sets the temporary root for one test and restores the default afterwards.
class CTempRootScope {
 public:
  explicit CTempRootScope(const std::string& folder) { SetTempRootFolder(CFolderPath(Q(folder))); }
  // Passes an empty path, not the root that was set before, so scopes do not stack: once an inner
  // one ends, the default applies even while an outer one is still alive.
  ~CTempRootScope() { SetTempRootFolder(CFolderPath()); }
};

// Ages count back from the current clock: 25 hours is 90,000,000 ms before now. The 64-bit type
// matters, since beyond 596 hours the product no longer fits in 32 bits.
void SetModifiedHoursAgo(const CFilePath& path, LONGLONG hours) {
  SetModifiedMs(path.FsPath(), platform::Clock().UnixTimeMilliseconds() - hours * 3600 * 1000);
}

TEST(TempFiles, TheSystemFolderIsPrivateToTheUser) {
  CFolderPath system = GetSystemTempFolder();
  // TMPDIR has to be set for this test, since building a std::string from a null pointer is
  // undefined.
  const char* tmp = std::getenv("TMPDIR");
  EXPECT_EQ(system.ToString(), Q(std::string(tmp) + "/pagora-" + std::to_string(::geteuid())));
  struct stat st;
  // lstat does not follow links, so a link to a folder would fail the S_ISDIR check.
  ASSERT_EQ(::lstat(system.FsPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(GetTempRootFolder().ToString(), system.ToString());

  EXPECT_EQ(GetCompanyTempFolder().ToString(), system.ToString() + u"/KAVRA Technologies"_qs);
  EXPECT_EQ(GetProductTempFolder().ToString(), system.ToString() + u"/KAVRA Technologies/KAVRA Pagora"_qs);
  EXPECT_EQ(GetTempFilesFolder(u"KAVRA Pagora Interactive Viewer"_qs).ToString(),
            system.ToString() + u"/KAVRA Technologies/KAVRA Pagora Interactive Viewer/TempFiles"_qs);
}

// Two imports at once (the view and the page sorter, or two viewers) never share a scratch folder,
// so neither removes the other's files.
TEST(TempFiles, PrivateFoldersAreOneOperationsOwn) {
  const CFolderPath first = MakePrivateTempFolder(u"PGRScratch"_qs);
  const CFolderPath second = MakePrivateTempFolder(u"PGRScratch"_qs);
  ASSERT_FALSE(first.IsEmpty());
  ASSERT_FALSE(second.IsEmpty());
  EXPECT_NE(first.ToString(), second.ToString());
  EXPECT_TRUE(first.ToString().startsWith(GetTempRootFolder().ToString() + u"/PGRScratch-"_qs));
  struct stat st;
  ASSERT_EQ(::lstat(first.FsPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  // A base that is empty, holds a separator or is ".." gives an empty path here.
  // MakeUniqueTempPath differs: it cuts such a base down or falls back to its default name.
  for (const QString& base : {u""_qs, u"a/b"_qs, u".."_qs}) EXPECT_TRUE(MakePrivateTempFolder(base).IsEmpty());
  DeleteFolderTree(first);
  DeleteFolderTree(second);
}

TEST(TempFiles, UniqueNamesAreReservedAtOnce) {
  std::string root = MakeTempFolder();
  CTempRootScope scope(root);
  CFilePath first = MakeUniqueTempPath(u".png"_qs);
  EXPECT_EQ(first.ToString(), Q(root + "/PGRTemp.png"));
  EXPECT_TRUE(FileExists(first));
  EXPECT_EQ(first.GetSize(), 0);
  struct stat st;
  ::stat(first.FsPath().c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The empty file made by the first call is what holds the name, so the same request now moves on
  // to "(1)".
  EXPECT_EQ(MakeUniqueTempPath(u".png"_qs).ToString(), Q(root + "/PGRTemp(1).png"));
  EXPECT_EQ(MakeUniqueTempPath(u".log"_qs, u"usage"_qs).ToString(), Q(root + "/usage.log"));
  // A dangling link takes its name like any file.
  ASSERT_EQ(::symlink((root + "/nowhere").c_str(), (root + "/PGRTemp.expand").c_str()), 0);
  EXPECT_EQ(MakeUniqueTempPath(u".expand"_qs).ToString(), Q(root + "/PGRTemp(1).expand"));
  // The link's target was not created either, so the reservation did not write through it.
  EXPECT_FALSE(FileExists(CFilePath(Q(root + "/nowhere"))));

  // Only the base's last component counts: a scratch name never lies outside the root.
  const std::pair<QString, QString> bases[] = {
      {u"../escaped"_qs, u"escaped.txt"_qs}, {u"a/b\\c"_qs, u"c.txt"_qs},        {u"/etc/passwd"_qs, u"passwd.txt"_qs},
      {u".."_qs, u"PGRTemp.txt"_qs},         {u"sub/"_qs, u"PGRTemp(1).txt"_qs},
  };
  // The order of the rows matters: ".." leaves no usable name and takes PGRTemp.txt, so "sub/",
  // which also falls back to the default, gets PGRTemp(1).txt.
  for (const auto& [base, name] : bases)
    EXPECT_EQ(MakeUniqueTempPath(u".txt"_qs, base).ToString(), Q(root) + u'/' + name) << base.toStdString();

  // Without a folder to hold it the name is only computed.
  CTempRootScope missing(root + "/missing");
  EXPECT_EQ(MakeUniqueTempPath(u".png"_qs).ToString(), Q(root + "/missing/PGRTemp.png"));
}

constexpr int kNamesPerProcess = 150;

// Runs in a process of its own, so it must set the root again from its argument. The exit code 0
// is what the parent checks.
PAGORA_TEST_CHILD(reserve_temp_names) {
  const std::string root = arguments.at(0);
  SetTempRootFolder(CFolderPath(Q(root)));
  // Both processes start asking at the same moment: each announces itself and waits for the other.
  WriteFile(root + "/ready/" + std::to_string(::getpid()), "");
  // The bound ends the wait if the other process never appears; this one then goes on alone and
  // the parent's count of files fails.
  for (long polls = 0; polls < 20'000'000; ++polls) {
    std::vector<CFilePath> ready;
    CFolderPath(Q(root + "/ready")).ListFiles(u"*"_qs, ready);
    if (ready.size() >= 2) break;
  }
  for (int i = 0; i < kNamesPerProcess; ++i) {
    CFilePath path = MakeUniqueTempPath(u".tmp"_qs);
    // Each reserved file holds the process id of the one process that received it.
    WriteFile(path.FsPath(), std::to_string(::getpid()));
  }
  return 0;
}

TEST(TempFiles, TwoProcessesNeverShareAName) {
  std::string root = MakeTempFolder();
  platform::CProcess a, b;
  ASSERT_TRUE(testing_support::StartChild(a, "reserve_temp_names", {root}));
  ASSERT_TRUE(testing_support::StartChild(b, "reserve_temp_names", {root}));
  a.Wait(INFINITE);
  b.Wait(INFINITE);
  // Starting at 1 makes an exit code that was never read count as a failure.
  DWORD codeA = 1, codeB = 1;
  EXPECT_TRUE(a.GetExitCode(&codeA) && b.GetExitCode(&codeB));
  EXPECT_EQ(codeA + codeB, 0u);
  std::vector<CFilePath> files;
  CFolderPath(Q(root)).ListFiles(u"*.tmp"_qs, files);
  // A name handed out twice would leave one file for two reservations, so the count would fall
  // below 2 * 150 = 300.
  EXPECT_EQ(files.size(), 2u * kNamesPerProcess);
}

TEST(TempFiles, OldFilesAndSubfoldersAreCleanedByAge) {
  std::string dir = MakeTempFolder();
  CFilePath fresh(Q(WriteFile(dir + "/fresh.tmp", "")));
  CFilePath old(Q(WriteFile(dir + "/old.tmp", "")));
  CFilePath oldOther(Q(WriteFile(dir + "/old.keep", "")));
  SetModifiedHoursAgo(fresh, 23);
  SetModifiedHoursAgo(old, 25);
  SetModifiedHoursAgo(oldOther, 25);
  // The limit is in days: with 1, the file of 23 hours stays and the one of 25 goes. The equally
  // old .keep file stays because it does not match the pattern.
  DeleteOldFiles(CFolderPath(Q(dir)), u"*.tmp"_qs, 1);
  EXPECT_TRUE(FileExists(fresh));
  EXPECT_FALSE(FileExists(old));
  EXPECT_TRUE(FileExists(oldOther));

  CFolderPath oldFolder(Q(dir + "/oldsub"));
  WriteFile(dir + "/oldsub/deep/x", "");
  WriteFile(dir + "/newsub/y", "");
  // Must come after the files are written, because creating "deep" inside the folder sets its
  // modification time to now.
  SetModifiedHoursAgo(CFilePath(oldFolder), 48);
  DeleteOldSubfolders(CFolderPath(Q(dir)), u"*"_qs, 1);
  EXPECT_TRUE(IsDirectoryPath(oldFolder));
  // "deep" was made moments ago and still goes: the age that counts is that of "oldsub", which
  // itself stays.
  EXPECT_FALSE(FileExists(CFilePath(Q(dir + "/oldsub/deep"))));
  EXPECT_TRUE(FileExists(CFilePath(Q(dir + "/newsub/y"))));
}

TEST(TempFiles, CleanupCoversTheProgramsScratchPlaces) {
  CFolderPath own = GetTempFilesFolder(u"KAVRA Pagora"_qs);
  ASSERT_TRUE(CreateFolderTree(own));
  CFilePath stale = own.Combine(u"PGRTemp.png"_qs);
  CFilePath recent = own.Combine(u"PGRTemp(1).png"_qs);
  CFilePath item = GetSystemTempFolder().Combine(u"page.galleryitem"_qs);
  CFilePath other = GetSystemTempFolder().Combine(u"page.other"_qs);
  for (const CFilePath& file : {stale, recent, item, other}) WriteFile(file.FsPath(), "");
  SetModifiedHoursAgo(stale, 30);
  SetModifiedHoursAgo(item, 30);
  SetModifiedHoursAgo(other, 30);
  CleanupOldTempFiles();
  EXPECT_FALSE(FileExists(stale));
  EXPECT_TRUE(FileExists(recent));
  EXPECT_FALSE(FileExists(item));
  // As old as the deleted gallery item and in the same folder, so its extension alone saves it.
  EXPECT_TRUE(FileExists(other));
  DeleteFileForced(recent);
  DeleteFileForced(other);
}

}  // namespace
