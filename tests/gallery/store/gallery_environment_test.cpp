// The gallery's places, path keys, GUID names, command splitting, the converter run and the lock.
#include "gallery/store/gallery_environment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/files/file_system.h"
#include "core/lang/program_file.h"
#include "gallery/store/gallery_command_line.h"
#include "gallery/store/gallery_converter_launch.h"
#include "gallery/store/gallery_lock.h"

namespace {

// Puts the program (and so the folder the converter is looked for in) into a folder of the test.
class CProgramFolderScope {
 public:
  explicit CProgramFolderScope(const QString& folder) { SetModuleFilePath(folder + "/Pagora"); }
  ~CProgramFolderScope() { SetModuleFilePath({}); }
};

// A stand-in converter: a script that runs the given shell body with $1 the source and $2 the
// destination.
void WriteStubConverter(const QString& folder, const std::string& body) {
  const std::string path = (folder + "/PGRFileConverter").toStdString();
  const std::string script = "#!/bin/sh\n" + body + "\n";
  ASSERT_EQ(WriteBufferToFile(CFilePath(QString::fromStdString(path)), script.data(), DWORD(script.size()), false),
            S_OK);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TEST(GalleryEnvironmentTest, PlacesFollowTheUsersFoldersAndTheProgramFolder) {
  const QString home = QDir::homePath();
  EXPECT_TRUE(GetDefaultMyContentManifestPath().ToString().endsWith(
      "/KAVRA Technologies Inc/Gallery/My Content/imsmanifest.xml"));
  EXPECT_TRUE(GetDefaultMyContentManifestPath().StartsWithNoCase(home));
  EXPECT_TRUE(GetMyContentFoldersFolder().ToString().endsWith("/My Pagora Content/Folders"));
  EXPECT_TRUE(GetMyContentCacheFolder().ToString().endsWith("/My Pagora Content/Cache (do not edit)"));
  const CFolderPath cache = GetDefaultGalleryCacheFolder();
  EXPECT_TRUE(cache.ToString().endsWith("/KAVRA Technologies Inc/Gallery"));
  EXPECT_TRUE(IsDirectoryPath(CFilePath(cache)));

  QTemporaryDir program;
  const CProgramFolderScope scope(program.path());
  EXPECT_EQ(GetBoardSoftwareFolder().ToString(), program.path());
  // Without a gallery beside the program (nor in the default folder) the own path is still named.
  EXPECT_EQ(GetInstalledGalleryManifestPath().ToString(), program.path() + "/Gallery/imsmanifest.xml");
}

TEST(GalleryEnvironmentTest, PathKeysCompareWithoutCaseAndThroughLinksAndMakeNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("Real/Art"));
  std::filesystem::create_directory_symlink((dir.path() + "/Real").toStdString(), (dir.path() + "/Link").toStdString());
  EXPECT_EQ(NormalizeGalleryPath(CFolderPath(dir.path() + "/Link/ART")),
            NormalizeGalleryPath(CFolderPath(dir.path() + "/real/art")));
  EXPECT_TRUE(GalleryPathsEqual(CFilePath(dir.path() + "/Real/Art/x.xml"), CFilePath(dir.path() + "/Link/Art/X.XML")));
  EXPECT_FALSE(GalleryPathsEqual(CFilePath(dir.path() + "/Real/a"), CFilePath(dir.path() + "/Real/b")));

  // A key of a missing file appends the missing part as given; nothing is created on the way.
  const QString missing = dir.path() + "/Real/New Folder/Item.xml";
  EXPECT_EQ(NormalizeGalleryFilePath(CFilePath(missing)),
            QFileInfo(dir.path()).canonicalFilePath().toLower() + "/real/new folder/item.xml");
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/Real/New Folder"));
  EXPECT_EQ(NormalizeGalleryFilePath(CFilePath(u"/no such root/x"_qs)), u"/no such root/x"_qs);
}

TEST(GalleryEnvironmentTest, GuidNamesAreUpperCaseWithoutBracesAndNew) {
  const QString a = NewGuidString();
  EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(a).hasMatch())
      << a.toStdString();
  EXPECT_NE(a, NewGuidString());
}

TEST(GalleryEnvironmentTest, CommandTextsSplitByTheGallerysRules) {
  const struct {
    QString text;
    QStringList expected;
  } cases[] = {
      {u"a  b"_qs, {u"a"_qs, u"b"_qs}},
      {u"\"two words\" x"_qs, {u"two words"_qs, u"x"_qs}},
      {u"c:\\temp"_qs, {u"c:\\temp"_qs}},           // a backslash before a letter stays
      {u"a\\\\b"_qs, {u"a\\b"_qs}},                 // two give one
      {u"\"it's here\" y"_qs, {u"its here y"_qs}},  // the single quote opens its own section
      {u"'a \"b' c"_qs, {u"a b c"_qs}},             // each other quote replaces the open section
      {u"\"a\\\"b\""_qs, {u"a\"b"_qs}},
      {u"\"\" x ''"_qs, {u""_qs, u"x"_qs, u""_qs}},
      {u"  "_qs, {}},
      {u"a\\ b"_qs, {u"a\\ b"_qs}},
  };
  for (const auto& c : cases) {
    QStringList arguments{u"first"_qs};
    SplitCommandLine(c.text, arguments);
    EXPECT_EQ(arguments, QStringList{u"first"_qs} + c.expected) << c.text.toStdString();
  }
}

TEST(GalleryConverterTest, SuccessIsTheDestinationNotTheExitCode) {
  QTemporaryDir program;
  const CProgramFolderScope scope(program.path());
  const CFilePath source(program.path() + "/old item.vqc");
  ASSERT_EQ(WriteBufferToFile(source, "legacy", 6, false), S_OK);
  const CFilePath destination(program.path() + "/out dir/new item.gallery");
  ASSERT_TRUE(CreateFolderTree(destination.GetFolder()));

  // No converter anywhere: nothing starts.
  EXPECT_TRUE(FindGalleryConverter().IsEmpty());
  EXPECT_EQ(RunGalleryConverter(source, destination), E_FAIL);

  WriteStubConverter(program.path(), "cp \"$1\" \"$2\"; exit 3");
  EXPECT_EQ(RunGalleryConverter(source, destination), S_OK);
  std::string copied;
  ASSERT_EQ(ReadFileToString(destination, copied, nullptr), S_OK);
  EXPECT_EQ(copied, "legacy");

  // A stale destination is not taken for the converter's output.
  WriteStubConverter(program.path(), "exit 0");
  EXPECT_EQ(RunGalleryConverter(source, destination), E_FAIL);
  EXPECT_FALSE(FileExists(destination));
}

TEST(GalleryConverterTest, TheCallersEventsRunWhileTheConverterRuns) {
  QTemporaryDir program;
  const CProgramFolderScope scope(program.path());
  WriteStubConverter(program.path(), "sleep 0.3; cp \"$1\" \"$2\"");
  const CFilePath source(program.path() + "/a.vqc");
  ASSERT_EQ(WriteBufferToFile(source, "x", 1, false), S_OK);
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start(20);
  EXPECT_EQ(RunGalleryConverter(source, CFilePath(program.path() + "/a.gallery")), S_OK);
  EXPECT_GE(ticks, 3);
}

TEST(GalleryLockTest, IsRecursivePerThreadAndFreeAfterTheLastRelease) {
  LockGallery();
  LockGallery();
  EXPECT_TRUE(GalleryLockHeldByThisThread());
  std::atomic<bool> taken = false;
  std::thread other([&taken] {
    LockGallery();
    taken = true;
    UnlockGallery();
  });
  UnlockGallery();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(taken);
  UnlockGallery();
  other.join();
  EXPECT_TRUE(taken);
  EXPECT_FALSE(GalleryLockHeldByThisThread());
  UnlockGallery();  // an unmatched release changes nothing
  EXPECT_FALSE(GalleryLockHeldByThisThread());
}

TEST(GalleryLockTest, TheUiThreadKeepsDispatchingWhileAWorkerHoldsTheLock) {
  std::atomic<bool> held = false;
  std::atomic<bool> release = false;
  std::thread worker([&] {
    LockGallery();
    LockGallery();
    held = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    UnlockGallery();
    UnlockGallery();
  });
  while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  int ticks = 0;
  bool nestedTook = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (++ticks == 3) {
      // A handler run inside the wait may take the lock too; it waits in a nested round.
      QTimer::singleShot(0, [&] { release = true; });
      CGalleryLockHolder nested;
      nestedTook = GalleryLockHeldByThisThread();
    }
  });
  timer.start(10);
  LockGallery();
  timer.stop();
  EXPECT_GE(ticks, 3);
  EXPECT_TRUE(nestedTook);
  EXPECT_TRUE(GalleryLockHeldByThisThread());
  UnlockGallery();
  worker.join();
}

TEST(GalleryLockTest, AThreadThatEndsHoldingTheLockGivesItUp) {
  std::thread([] { LockGallery(); }).join();
  std::atomic<bool> taken = false;
  std::thread([&taken] {
    LockGallery();
    taken = true;
    UnlockGallery();
  }).join();
  EXPECT_TRUE(taken);
}

}  // namespace
