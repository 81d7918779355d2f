/*
 * Runs the file and folder functions on real temporary folders and compares what is on disk
 * afterwards. Each test builds its own folder, so none depends on what another left. Modes, links,
 * locks and times are set with direct system calls, and the results are mostly read back by other
 * means than the function under test. A replacement goes through Begin, Write and Commit, and the
 * target keeps its old content until the last step. Much of the rest is about limits: read-only
 * files, links that lead elsewhere, missing paths, and failures that must leave no trace.
 */
#include "core/files/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/win/clock.h"
#include "support/environment.h"
#include "tests/core/files/file_helpers.h"

namespace {

using namespace files_test;
using testing_support::MakeTempFolder;
using testing_support::ReadFile;
using testing_support::WriteFile;


// Uses lstat, so a link reports its own mode and not that of its target. The mask removes the file
// type and leaves the permission bits. The path must exist, because the call's result isn't
// checked.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(FileTests, ExistenceWritabilityAndPrograms) {
  std::string dir = MakeTempFolder();
  std::string file = WriteFile(dir + "/a.txt", "x");
  EXPECT_FALSE(FileExists(CFilePath()));
  EXPECT_TRUE(FileExists(P(file)));
  EXPECT_TRUE(FileExists(F(dir)));
  EXPECT_TRUE(IsDirectoryPath(F(dir)));
  EXPECT_FALSE(IsDirectoryPath(P(file)));
  EXPECT_TRUE(P(file).IsExistingAbsolutePath());
  // The name must be absolute as well as existing, so a bare name fails whatever the working
  // folder holds.
  EXPECT_FALSE(CFilePath(u"a.txt").IsExistingAbsolutePath());

  // A missing file counts as writable, so callers can ask before they create it.
  EXPECT_TRUE(IsFileWritable(P(dir + "/missing")));
  EXPECT_TRUE(IsFileWritable(P(file)));
  ::chmod(file.c_str(), 0444);
  EXPECT_FALSE(IsFileWritable(P(file)));

  std::string script = WriteFile(dir + "/run", "#!/bin/sh\n");
  ::chmod(script.c_str(), 0755);
  EXPECT_TRUE(IsExecutableFile(P(script)));
  // This file gets no execute bit, yet it counts as a program, and the upper-case extension
  // doesn't matter.
  EXPECT_TRUE(IsExecutableFile(P(WriteFile(dir + "/setup.EXE", "MZ"))));
  EXPECT_FALSE(IsExecutableFile(P(WriteFile(dir + "/notes.pagora", ""))));
  // Folders usually carry execute bits too, where they mean permission to enter, so the mode alone
  // can't decide.
  EXPECT_FALSE(IsExecutableFile(F(dir)));
}

// Files a document names to be opened with the desktop: only plain files below the folder.
TEST(FileTests, OpenableFilesLieBelowTheFolderAndAreNoProgramsOrScripts) {
  const std::string root = MakeTempFolder();
  const std::string movie = root + "/movie";
  std::filesystem::create_directories(movie + "/docs");
  // This name begins with "movie" too. A plain comparison of path prefixes would take its files
  // for files of the folder.
  std::filesystem::create_directories(root + "/movie2");
  WriteFile(movie + "/help.html", "h");
  WriteFile(movie + "/docs/about.html", "a");
  WriteFile(root + "/outside.html", "o");
  WriteFile(root + "/movie2/help.html", "s");
  WriteFile(movie + "/setup.sh", "#!/bin/sh\n");
  WriteFile(movie + "/start.desktop", "[Desktop Entry]\n");
  ::chmod(WriteFile(movie + "/run", "#!/bin/sh\n").c_str(), 0755);
  // One link leads out of the folder and the other stays inside. Only resolving them tells the two
  // apart.
  std::filesystem::create_symlink(root + "/outside.html", movie + "/link.html");
  std::filesystem::create_symlink(movie + "/help.html", movie + "/inner.html");

  struct Case {
    const char* name;
    std::string file;
    std::string opened;  // empty: refused
  };
  const Case cases[] = {
      {"a file of the folder", movie + "/help.html", movie + "/help.html"},
      {"a file of a subfolder", movie + "/docs/about.html", movie + "/docs/about.html"},
      {"a link to a file of the folder", movie + "/inner.html", movie + "/help.html"},
      {"climbing out", movie + "/../outside.html", ""},
      {"a link out of the folder", movie + "/link.html", ""},
      {"a folder whose name starts alike", root + "/movie2/help.html", ""},
      {"a program", movie + "/run", ""},
      {"a script without an execute bit", movie + "/setup.sh", ""},
      {"a desktop entry", movie + "/start.desktop", ""},
      {"a missing file", movie + "/missing.html", ""},
      {"a subfolder", movie + "/docs", ""},
      {"the folder itself", movie, ""},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CFilePath opened = OpenableFileBelow(P(c.file), F(movie));
    // The result is the resolved path, so inner.html comes back as help.html. The expected path is
    // resolved too, since the temporary folder itself may lie behind a link. A refusal is an empty
    // path.
    EXPECT_EQ(opened.ToString().toStdString(),
              c.opened.empty() ? std::string() : std::filesystem::canonical(c.opened).string());
  }
  // If the folder itself is missing, nothing can lie below it, and the file is refused although it
  // exists.
  EXPECT_TRUE(OpenableFileBelow(P(movie + "/help.html"), F(root + "/missing")).IsEmpty());
}

TEST(FileTests, SizeAndWholeFileReads) {
  std::string dir = MakeTempFolder();
  // The length is given explicitly, because the literal would otherwise end at the zero byte in
  // its middle.
  std::string file = WriteFile(dir + "/z.bin", std::string("ab\0cd", 5));
  EXPECT_EQ(P(file).GetSize(), 5);
  // -1 stands for "no size": no path, no file, or a folder. It differs from the 0 of an empty
  // file.
  EXPECT_EQ(CFilePath().GetSize(), -1);
  EXPECT_EQ(P(dir + "/missing").GetSize(), -1);
  EXPECT_EQ(CFilePath(F(dir)).GetSize(), -1);

  QByteArray bytes;
  EXPECT_EQ(ReadWholeFile(P(file), bytes), 5u);
  EXPECT_EQ(bytes, QByteArray("ab\0cd", 5));
  // The buffer still holds five bytes from the read before, and an empty file must clear them.
  EXPECT_EQ(ReadWholeFile(P(WriteFile(dir + "/empty", "")), bytes), 0u);
  EXPECT_TRUE(bytes.isEmpty());

  std::string text = "old content that is longer";
  // As text the content ends at the first zero byte, so "ab" is left of the five bytes. The
  // earlier content is replaced, not extended.
  EXPECT_EQ(ReadFileToString(P(file), text, nullptr), S_OK);
  EXPECT_EQ(text, "ab");
  // The third argument is put in front of the text that was read; null means no prefix.
  EXPECT_EQ(ReadFileToString(P(file), text, "pre:"), S_OK);
  EXPECT_EQ(text, "pre:ab");
  // A failed read leaves the string as it was, which the last check confirms.
  EXPECT_EQ(ReadFileToString(P(dir + "/missing"), text, nullptr), E_INVALIDARG);
  EXPECT_EQ(ReadFileToString(CFilePath(), text, nullptr), E_INVALIDARG);
  EXPECT_EQ(text, "pre:ab");
}

TEST(FileTests, WriteBufferReplacesInOneStep) {
  std::string dir = MakeTempFolder();
  std::string file = WriteFile(dir + "/settings.xml", "old");
  ::chmod(file.c_str(), 0640);
  EXPECT_EQ(WriteBufferToFile(P(file), "new", 3), S_OK);
  EXPECT_EQ(ReadFile(file), "new");
  EXPECT_EQ(ModeOf(file), 0640u);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

  // No buffer, no bytes, no path and a missing folder are all refused. A length of 0 is an error,
  // so this function can't be used to empty a file.
  EXPECT_EQ(WriteBufferToFile(P(file), nullptr, 3), E_INVALIDARG);
  EXPECT_EQ(WriteBufferToFile(P(file), "x", 0), E_INVALIDARG);
  EXPECT_EQ(WriteBufferToFile(CFilePath(), "x", 1), E_INVALIDARG);
  EXPECT_EQ(WriteBufferToFile(P(dir + "/no/such/folder"), "x", 1), E_INVALIDARG);
  ::chmod(file.c_str(), 0444);
  // Replacing a file by renaming needs write permission only for its folder, so the target's own
  // read-only mode has to be respected separately.
  EXPECT_EQ(WriteBufferToFile(P(file), "xyz", 3), E_INVALIDARG);
  EXPECT_EQ(ReadFile(file), "new");

  // A link is written through: the file it names gets the content, the link stays.
  std::string target = WriteFile(dir + "/real.txt", "a");
  ASSERT_EQ(::symlink(target.c_str(), (dir + "/link.txt").c_str()), 0);
  EXPECT_EQ(WriteBufferToFile(P(dir + "/link.txt"), "b", 1), S_OK);
  EXPECT_EQ(ReadFile(target), "b");
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.txt"));
}

TEST(FileTests, ReplacementKeepsTheOldFileUntilCommitted) {
  std::string dir = MakeTempFolder();
  std::string file = WriteFile(dir + "/page1.svg", "old");
  {
    // The inner block ends without Commit. The destructor must then drop the temporary file and
    // leave the target alone.
    CFileReplacement replacement;
    ASSERT_TRUE(replacement.Begin(P(file)));
    ASSERT_TRUE(replacement.Write("partial", 7));
    EXPECT_EQ(ReadFile(file), "old");
  }  // abandoned
  EXPECT_EQ(ReadFile(file), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

  CFileReplacement fresh;
  // For a target that doesn't exist yet, Begin creates it right away, and Abandon has to take it
  // back. An object can be begun again after it was abandoned.
  ASSERT_TRUE(fresh.Begin(P(dir + "/new.svg")));
  EXPECT_TRUE(FileExists(P(dir + "/new.svg")));  // created at once
  fresh.Abandon();
  EXPECT_FALSE(FileExists(P(dir + "/new.svg")));
  // With true as the second argument an existing target is refused. A folder is refused in any
  // case.
  EXPECT_FALSE(fresh.Begin(P(file), true));
  EXPECT_FALSE(fresh.Begin(F(dir)));
}

TEST(FileTests, ASaveRemovesWhatKilledSavesOfItsTargetLeft) {
  const std::string dir = MakeTempFolder();
  const std::string target = WriteFile(dir + "/notes.pagora", "old");
  // A leftover is recognised by a dot, the target's name, another dot and exactly six characters,
  // and it goes only if nobody holds its lock. ".notes.pagora.notes" has five characters at the
  // end and therefore stays.
  const struct {
    const char* name;
    bool stays;
  } entries[] = {
      {".notes.pagora.Ab12Cd", false},     // a killed save's: nobody holds it
      {".notes.pagora.LiveOn", true},      // a running save's: its writer holds the lock
      {".notes.pagora.notes", true},       // not of the form mkostemp makes
      {".notes.pagora.Ab12Cd.bak", true},  // nor this
      {".other.pagora.Ab12Cd", true},      // another target's
      {"notes.pagora.Ab12Cd", true},       // no leading dot
  };
  for (const auto& e : entries) WriteFile(dir + "/" + e.name, "left");
  // The link and the folder have names of the right form but are not regular files, so they must
  // survive. Following the link would even lead to the target itself.
  ASSERT_EQ(::symlink((dir + "/notes.pagora").c_str(), (dir + "/.notes.pagora.Link12").c_str()), 0);
  ASSERT_EQ(::mkdir((dir + "/.notes.pagora.Fold12").c_str(), 0700), 0);
  const int live = ::open((dir + "/.notes.pagora.LiveOn").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  // Locks of this kind belong to the open file and not to the process, so the test can play the
  // other running writer. The system releases them when a process dies, which is why a killed
  // save's file is free.
  ASSERT_EQ(::flock(live, LOCK_EX), 0);

  CFileReplacement replacement;
  // Begin does the clearing, before anything is written.
  ASSERT_TRUE(replacement.Begin(P(target)));
  // While this save writes, its own temporary file is held: a second save leaves it alone.
  CFileReplacement second;
  ASSERT_TRUE(second.Begin(P(target)));
  second.Abandon();
  // Works only if the second save left this one's temporary file in place.
  ASSERT_TRUE(replacement.Write("new", 3));
  ASSERT_TRUE(replacement.Commit());
  ::close(live);

  EXPECT_EQ(ReadFile(target), "new");
  // The count of 8 at the end is the target, the five entries marked to stay, the link and the
  // folder. One more would be a temporary file of the two saves.
  for (const auto& e : entries) EXPECT_EQ(std::filesystem::exists(dir + "/" + e.name), e.stays) << e.name;
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/.notes.pagora.Link12"));
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/.notes.pagora.Fold12"));
  // Nothing else is left: the target, the kept entries, the link and the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 8);
}

TEST(FileTests, DeleteCopyAndMove) {
  std::string dir = MakeTempFolder();
  std::string file = WriteFile(dir + "/a.png", "png");
  ::chmod(file.c_str(), 0444);
  // The file is read-only and goes all the same. A file that is already gone, or no path at all,
  // counts as success too, since the wanted state is reached.
  EXPECT_TRUE(DeleteFileForced(P(file)));
  EXPECT_FALSE(FileExists(P(file)));
  EXPECT_TRUE(DeleteFileForced(P(file)));
  EXPECT_TRUE(DeleteFileForced(CFilePath()));

  std::string target = WriteFile(dir + "/target.txt", "t");
  ASSERT_EQ(::symlink(target.c_str(), (dir + "/link").c_str()), 0);
  // Only the link is removed; the file it names stays.
  EXPECT_TRUE(DeleteFileForced(P(dir + "/link")));
  EXPECT_EQ(ReadFile(target), "t");

  std::string source = WriteFile(dir + "/s.doc", "source");
  ::chmod(source.c_str(), 0600);
  // A time far in the past makes the age check below meaningful: a copy that got the current time
  // would be 0 days old.
  SetModifiedMs(source, 1'600'000'000'000);
  EXPECT_TRUE(CopyFilePath(P(source), P(dir + "/c.doc"), false));
  EXPECT_EQ(ReadFile(dir + "/c.doc"), "source");
  EXPECT_EQ(ModeOf(dir + "/c.doc"), 0600u);
  EXPECT_EQ(GetFileAgeDays(P(dir + "/c.doc")), GetFileAgeDays(P(source)));
  // True as the third argument means that an existing target is kept and the copy fails; false
  // overwrites it.
  EXPECT_FALSE(CopyFilePath(P(source), P(target), true));
  EXPECT_EQ(ReadFile(target), "t");
  EXPECT_TRUE(CopyFilePath(P(source), P(target), false));
  EXPECT_EQ(ReadFile(target), "source");
  // A missing source must not leave an empty target behind.
  EXPECT_FALSE(CopyFilePath(P(dir + "/missing"), P(dir + "/x"), false));
  EXPECT_FALSE(FileExists(P(dir + "/x")));

  std::string sub = dir + "/sub";
  ASSERT_TRUE(CreateFolderTree(F(sub)));
  // The copy keeps its source's file name inside the folder.
  EXPECT_TRUE(CopyFileToFolder(P(source), F(sub), true));
  EXPECT_EQ(ReadFile(sub + "/s.doc"), "source");

  // Unlike a copy, a move has no choice here: an existing target is refused and the source stays
  // where it is.
  EXPECT_FALSE(MoveFilePath(P(source), P(target)));  // the target exists
  EXPECT_TRUE(MoveFilePath(P(source), P(dir + "/moved.doc")));
  EXPECT_FALSE(FileExists(P(source)));
  EXPECT_EQ(ReadFile(dir + "/moved.doc"), "source");
}

TEST(FileTests, AgesInWholeDaysByTheClock) {
  // The fixed clock, set to the same moment the file times are counted from, makes the ages exact
  // whenever the test runs.
  platform::CManualClock clock(1000, 1'700'000'000'000);
  platform::CClockScope scope(clock);
  std::string dir = MakeTempFolder();
  struct Case {
    LONGLONG hoursAgo;
    // Partial days are cut off towards zero: 47 hours are 1 day, and 30 hours in the future are
    // -1.25 days, which gives -1 and not -2.
    int days;
  } cases[] = {{0, 0}, {23, 0}, {25, 1}, {47, 1}, {49, 2}, {-30, -1}};
  for (const Case& c : cases) {
    std::string file = WriteFile(dir + "/f" + std::to_string(c.hoursAgo), "");
    SetModifiedMs(file, 1'700'000'000'000 - c.hoursAgo * 3600 * 1000);
    EXPECT_EQ(GetFileAgeDays(P(file)), c.days) << c.hoursAgo;
  }
  // This has to come after the loop, since each new file updates the folder's own time. 72 hours
  // are 3 days.
  SetModifiedMs(dir, 1'700'000'000'000 - 72LL * 3600 * 1000);
  EXPECT_EQ(GetFolderAgeDays(F(dir)), 3);
  // A missing file reports 0, the same as one written today, so callers that care must check for
  // existence first.
  EXPECT_EQ(GetFileAgeDays(P(dir + "/missing")), 0);
}

// The bytes are added as 16-bit words with the low byte first, and a carry out of 16 bits is added
// back in: 0xFFFF + 0x0002 = 0x10001 becomes 0x0001 + 1 = 2. The length is added last, without
// being folded.
TEST(FileTests, ChecksumIsTheFoldedWordSumPlusTheLength) {
  std::string dir = MakeTempFolder();
  // Words 0x0201 and 0x0003 (the odd byte padded with zero), plus 3 bytes.
  EXPECT_EQ(GetFileCheckSum(P(WriteFile(dir + "/a", "\x01\x02\x03"))), 0x0201u + 0x0003u + 3u);
  // 0xFFFF + 0x0002 folds to 0x0002.
  EXPECT_EQ(GetFileCheckSum(P(WriteFile(dir + "/b", std::string("\xff\xff\x02\x00", 4)))), 0x0002u + 4u);
  EXPECT_EQ(GetFileCheckSum(P(WriteFile(dir + "/empty", ""))), 0u);
  // A missing file gives 0 like an empty one, so the result alone can't tell them apart.
  EXPECT_EQ(GetFileCheckSum(P(dir + "/missing")), 0u);

  // A program image leaves its own checksum field out of the sum.
  std::string image(0x100, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  // In a program image the value at 0x3C is the offset of the "PE" signature, here 0x40. This is
  // the least the function needs to recognise the format.
  image[0x3C] = 0x40;
  std::memcpy(&image[0x40], "PE\0\0", 4);
  std::string stamped = image;
  // The checksum field lies 64 bytes into the optional header, which follows the 4-byte signature
  // and the 20-byte file header: 0x40 + 24 + 64 = 0x98. The two files differ only in these four
  // bytes, so equal sums show that the field is skipped.
  std::memcpy(&stamped[0x40 + 24 + 64], "\x34\x12\x78\x56", 4);
  EXPECT_EQ(GetFileCheckSum(P(WriteFile(dir + "/image.exe", image))),
            GetFileCheckSum(P(WriteFile(dir + "/stamped.exe", stamped))));
}

TEST(Folders, CreateAndRemove) {
  std::string dir = MakeTempFolder();
  EXPECT_TRUE(CreateFolderTree(F(dir + "/a/b/c")));
  EXPECT_TRUE(IsDirectoryPath(F(dir + "/a/b/c")));
  // Creating an existing tree again is a success, so callers need no check beforehand. The failure
  // below comes from a file standing where a folder is needed.
  EXPECT_TRUE(CreateFolderTree(F(dir + "/a/b/c")));
  EXPECT_FALSE(CreateFolderTree(CFolderPath()));
  EXPECT_FALSE(CreateFolderTree(F(WriteFile(dir + "/file", "") + "/sub")));

  // Where there is no folder to remove, the call reports success. A folder with content is
  // refused, because this function removes a single empty folder and never a tree.
  EXPECT_TRUE(RemoveFolder(CFolderPath()));
  EXPECT_TRUE(RemoveFolder(CFolderPath(u"relative/x")));
  EXPECT_TRUE(RemoveFolder(F(dir + "/missing")));
  EXPECT_FALSE(RemoveFolder(F(dir + "/a")));  // not empty
  EXPECT_TRUE(RemoveFolder(F(dir + "/a/b/c")));
  EXPECT_FALSE(FileExists(F(dir + "/a/b/c")));
}

TEST(Folders, ListingFilesAndSubfolders) {
  std::string dir = MakeTempFolder();
  for (const char* name : {"b.svg", "A.SVG", ".hidden.svg", "c.png"}) WriteFile(dir + "/" + name, "");
  for (const char* name : {"zeta/inner", "Alpha", ".svn/x", "beta"}) std::filesystem::create_directories(dir + "/" + name);
  // This link points back to its own folder; a listing that followed it would not come to an end
  // by itself.
  ASSERT_EQ(::symlink(dir.c_str(), (dir + "/loop").c_str()), 0);

  std::vector<CFilePath> files;
  // The pattern ignores case, and files with a leading dot are listed like others, unlike folders
  // such as ".svn" below.
  F(dir).ListFiles(u"*.svg"_qs, files);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].GetFileNamePart(), u".hidden.svg"_qs);
  EXPECT_EQ(files[1].GetFileNamePart(), u"A.SVG"_qs);
  EXPECT_EQ(files[2].GetFileNamePart(), u"b.svg"_qs);
  // Cleared first, so that the check shows that a relative or a missing folder adds nothing.
  files.clear();
  CFolderPath(u"relative").ListFiles(u"*"_qs, files);
  F(dir + "/missing").ListFiles(u"*"_qs, files);
  EXPECT_TRUE(files.empty());

  std::vector<CFolderPath> folders;
  F(dir).ListSubfolders(u"*"_qs, folders, true);
  std::vector<QString> names;
  for (const CFolderPath& folder : folders) names.push_back(CFilePath(folder).GetFileNamePart());
  // Sorted by name alone; ".svn" skipped; the link is listed but not descended into.
  EXPECT_EQ(names, (std::vector<QString>{u"Alpha"_qs, u"beta"_qs, u"inner"_qs, u"loop"_qs, u"zeta"_qs}));
}

TEST(Folders, DeletingTreesNeverFollowsLinks) {
  std::string outside = MakeTempFolder("outside");
  WriteFile(outside + "/keep.txt", "keep");
  std::string dir = MakeTempFolder();
  WriteFile(dir + "/top.txt", "");
  WriteFile(dir + "/sub/deep/file.svg", "");
  WriteFile(dir + "/.svn/entries", "");
  std::string readOnly = WriteFile(dir + "/locked/file", "");
  ::chmod((dir + "/locked").c_str(), 0500);
  ASSERT_EQ(::symlink(outside.c_str(), (dir + "/sub/link").c_str()), 0);
  ASSERT_EQ(::symlink((outside + "/keep.txt").c_str(), (dir + "/filelink").c_str()), 0);

  // Reports success although ".svn" is left over, so true doesn't mean that the folder is empty.
  EXPECT_TRUE(DeleteFolderContents(F(dir)));
  EXPECT_EQ(ReadFile(outside + "/keep.txt"), "keep");
  EXPECT_TRUE(FileExists(F(dir)));
  EXPECT_FALSE(FileExists(F(dir + "/sub")));
  EXPECT_FALSE(FileExists(F(dir + "/locked")));
  EXPECT_FALSE(FileExists(P(dir + "/filelink")));
  EXPECT_FALSE(FileExists(P(dir + "/top.txt")));
  EXPECT_TRUE(FileExists(P(dir + "/.svn/entries")));  // folders named with a leading dot stay
  // The kept ".svn" folder prevents the removal of the folder itself, hence the failure. The plain
  // tree below has none and goes completely.
  EXPECT_FALSE(DeleteFolderTree(F(dir)));

  std::string plain = MakeTempFolder();
  WriteFile(plain + "/a/b.txt", "");
  EXPECT_TRUE(DeleteFolderTree(F(plain)));
  EXPECT_FALSE(FileExists(F(plain)));

  // A link given as the folder itself is not followed either.
  std::string holder = MakeTempFolder();
  ASSERT_EQ(::symlink(outside.c_str(), (holder + "/l").c_str()), 0);
  // The result isn't checked; what counts is that the file behind the link is still there.
  DeleteFolderContents(F(holder + "/l"));
  EXPECT_EQ(ReadFile(outside + "/keep.txt"), "keep");

  std::string files = MakeTempFolder();
  WriteFile(files + "/a.tmp", "");
  WriteFile(files + "/b.txt", "");
  EXPECT_TRUE(DeleteFilesInFolder(F(files), u"*.TMP"_qs));
  EXPECT_FALSE(FileExists(P(files + "/a.tmp")));
  EXPECT_TRUE(FileExists(P(files + "/b.txt")));
}

// A tree far deeper than the descriptors a process may hold open is deleted all the same.
TEST(Folders, DeletingDeepTreesHoldsOneFolderOpen) {
  std::string dir = MakeTempFolder();
  // Each step opens the next folder relative to the current one and then closes the current one,
  // so building the tree holds at most two folders open.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  for (int level = 0; level < 1000 && fd >= 0; ++level) {
    ::mkdirat(fd, "d", 0777);
    // Puts a file at levels 0, 300, 600 and 900, so that the deletion meets files at different
    // depths and not just nested folders.
    if (level % 300 == 0) ::close(::openat(fd, "f", O_WRONLY | O_CREAT, 0666));
    int sub = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = sub;
  }
  ASSERT_GE(fd, 0);
  ::close(fd);
  struct rlimit saved;
  ::getrlimit(RLIMIT_NOFILE, &saved);
  // With 256 descriptors, a deletion that kept one open for each of the 1000 levels would run out.
  // Only the soft limit is lowered, so it can be raised again without special rights.
  struct rlimit few = saved;
  few.rlim_cur = 256;
  ::setrlimit(RLIMIT_NOFILE, &few);
  // The result is kept and checked only after the limit is restored, so the lowered limit can't
  // affect the checks or later tests.
  const bool deleted = DeleteFolderTree(F(dir));
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(Folders, CopyAndMoveTrees) {
  std::string source = MakeTempFolder();
  WriteFile(source + "/page1.svg", "1");
  WriteFile(source + "/images/\xc3\xa9t\xc3\xa9.png", "png");
  WriteFile(source + "/images/thumbs/t.png", "t");
  // The link leads back up to the source, so a copy that followed it would repeat the tree inside
  // itself. It is left out of the copy.
  ASSERT_EQ(::symlink(source.c_str(), (source + "/images/up").c_str()), 0);
  std::string target = MakeTempFolder() + "/copy";

  EXPECT_EQ(CopyFolderTree(F(source), F(target), false), S_OK);
  EXPECT_EQ(ReadFile(target + "/page1.svg"), "1");
  EXPECT_EQ(ReadFile(target + "/images/\xc3\xa9t\xc3\xa9.png"), "png");
  EXPECT_EQ(ReadFile(target + "/images/thumbs/t.png"), "t");
  EXPECT_FALSE(FileExists(F(target + "/images/up")));

  WriteFile(source + "/page1.svg", "changed");
  EXPECT_EQ(CopyFolderTree(F(source), F(target), false), S_OK);
  EXPECT_EQ(ReadFile(target + "/page1.svg"), "changed");  // copies overwrite

  std::string moved = MakeTempFolder() + "/moved";
  // True moves the files: they leave the source, while its folders remain.
  EXPECT_EQ(CopyFolderTree(F(source), F(moved), true), S_OK);
  EXPECT_EQ(ReadFile(moved + "/images/thumbs/t.png"), "t");
  EXPECT_FALSE(FileExists(P(source + "/images/thumbs/t.png")));
  EXPECT_TRUE(IsDirectoryPath(F(source + "/images/thumbs")));  // folders stay, emptied

  // A relative source and a missing one both fail, and the target folder must not be created for
  // nothing.
  EXPECT_EQ(CopyFolderTree(CFolderPath(u"relative"), F(moved), false), E_FAIL);
  EXPECT_EQ(CopyFolderTree(F(source + "/missing"), F(moved + "/x"), false), E_FAIL);
  EXPECT_FALSE(FileExists(F(moved + "/x")));
}

}  // namespace
