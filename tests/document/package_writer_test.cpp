// The package writer: what comes out reads back as a standard archive, the same files give the
// same bytes, a failure leaves the target as it was, and a save killed at any moment leaves the old
// or the new package, whole.
#include "document/package_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <thread>

#include "core/files/file_system.h"
#include "core/files/zip_package.h"
#include "platform/win/clock.h"
#include "platform/win/process.h"
#include "support/environment.h"
#include "support/outside_readers.h"

namespace {

using testing_support::MakeTempFolder;
using testing_support::ReadFile;
using testing_support::RunOutsideReader;
using testing_support::WriteFile;

using Tree = std::map<std::string, std::string>;

Tree ReadTree(const std::string& root) {
  Tree tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string name = entry.path().string().substr(root.size() + 1);
    tree[name] = entry.is_directory() ? "<folder>" : ReadFile(entry.path().string());
  }
  return tree;
}

// Text that deflates well, and bytes that do not (stored as they are).
std::string Compressible(size_t size, char seed) {
  std::string text;
  while (text.size() < size) text += std::string("<path d=\"M 10,20 L 30,40\" stroke=\"#") + seed + "\"/>";
  return text.substr(0, size);
}

std::string Noise(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

std::vector<CFilePath> FilesOf(const std::string& folder) {
  std::vector<CFilePath> files;
  CFolderPath(QString::fromStdString(folder)).ListFiles(QStringLiteral("*"), files);
  SortPathsByFileName(files);
  return files;
}

// Packs the folder's files and its "flash" tree, and answers what the package unpacks to.
Tree PackAndUnpack(const std::string& folder, unsigned threads, std::string* bytes = nullptr) {
  const CFolderPath root(QString::fromStdString(folder));
  const std::string package = MakeTempFolder("pkg") + "/doc.pagora";
  std::vector<CFolderPath> folders;
  if (std::filesystem::exists(folder + "/flash")) folders.push_back(root.Combine(QStringLiteral("flash")));
  CPackageWriteOptions options;
  options.threads = threads;
  EXPECT_TRUE(WritePackageFile(CFilePath(QString::fromStdString(package)),
                               ListPackageEntries(root, FilesOf(folder), folders), options));
  if (bytes) *bytes = ReadFile(package);
  const std::string out = MakeTempFolder("out");
  EXPECT_TRUE(UnzipAll(CFilePath(QString::fromStdString(package)), CFolderPath(QString::fromStdString(out))));
  return ReadTree(out);
}

TEST(PackageWriter, WhatIsPackedUnpacksAsItWasWhateverTheThreads) {
  const std::string folder = MakeTempFolder("src");
  WriteFile(folder + "/page0.svg", Compressible(200000, 'a'));
  WriteFile(folder + "/preview.png", Noise(5000, 1));
  WriteFile(folder + "/empty.xml", "");
  WriteFile(folder + "/Übung.svg", Compressible(10, 'b'));
  // Names with a control character: a package marking them UTF-8 did not open again.
  WriteFile(folder + "/prev\x12.png", "c");
  WriteFile(folder + "/Ü\x01.svg", "d");
  std::filesystem::create_directories(folder + "/flash/flash1/data");
  WriteFile(folder + "/flash/flash1/movie.swf", Noise(3000, 2));
  WriteFile(folder + "/flash/flash1/data/a.txt", "x");

  Tree expected = ReadTree(folder);
  std::string one, four;
  EXPECT_EQ(PackAndUnpack(folder, 1, &one), expected);
  EXPECT_EQ(PackAndUnpack(folder, 4, &four), expected);
  EXPECT_EQ(one, four);  // the same files always give the same bytes
  // Deflated where it pays: the page text shrinks, the whole package is far below the sum.
  EXPECT_LT(one.size(), 60000u);
}

TEST(PackageWriter, StoredBytesAreReusedOnlyForUnchangedFiles) {
  const std::string folder = MakeTempFolder("src");
  WriteFile(folder + "/page0.svg", Compressible(50000, 'a'));
  WriteFile(folder + "/page1.svg", Compressible(50000, 'b'));
  const CFolderPath root(QString::fromStdString(folder));
  const std::string dst = MakeTempFolder("dst");
  const CFilePath first(QString::fromStdString(dst + "/first.pagora")),
      second(QString::fromStdString(dst + "/second.pagora"));
  ASSERT_TRUE(WritePackageFile(first, ListPackageEntries(root, FilesOf(folder), {})));

  // What a package read back holds gives the very same package again.
  CPackageCache cache;
  ASSERT_TRUE(ReadPackageCache(first, cache));
  EXPECT_EQ(cache.size(), 2);
  CPackageWriteOptions options;
  options.cache = &cache;
  ASSERT_TRUE(WritePackageFile(second, ListPackageEntries(root, FilesOf(folder), {}), options));
  EXPECT_EQ(ReadFile(second.FsPath()), ReadFile(first.FsPath()));

  // A page changed in place, to the same length, is packed anew.
  WriteFile(folder + "/page1.svg", Compressible(50000, 'c'));
  ASSERT_TRUE(WritePackageFile(second, ListPackageEntries(root, FilesOf(folder), {}), options));
  const std::string out = MakeTempFolder("out");
  ASSERT_TRUE(UnzipAll(second, CFolderPath(QString::fromStdString(out))));
  EXPECT_EQ(ReadTree(out), ReadTree(folder));
  EXPECT_FALSE(ReadPackageCache(CFilePath(QString::fromStdString(dst + "/none.pagora")), cache));
}

// Other programs read what we pack: Info-ZIP's unzip tests every entry's checksum, and Python's
// zipfile gives back each entry's bytes, for a package packed on workers and for one whose entries
// were reused from the cache.
TEST(PackageWriter, OutsideReadersAcceptThePackage) {
  const std::string folder = MakeTempFolder("src");
  WriteFile(folder + "/page0.svg", Compressible(300000, 'a'));
  WriteFile(folder + "/preview.png", Noise(5000, 2));
  WriteFile(folder + "/empty.xml", "");
  WriteFile(folder + "/flash/flash1/Übung.swf", Noise(700, 3));
  const CFolderPath root(QString::fromStdString(folder));
  const std::vector<CFolderPath> folders{root.Combine(QStringLiteral("flash"))};
  const std::string dst = MakeTempFolder("dst");
  const CFilePath first(QString::fromStdString(dst + "/first.pagora")),
      second(QString::fromStdString(dst + "/second.pagora"));
  CPackageWriteOptions options;
  options.threads = 4;
  ASSERT_TRUE(WritePackageFile(first, ListPackageEntries(root, FilesOf(folder), folders), options));
  CPackageCache cache;
  ASSERT_TRUE(ReadPackageCache(first, cache));
  options.cache = &cache;
  WriteFile(folder + "/page1.svg", Compressible(1000, 'b'));
  ASSERT_TRUE(WritePackageFile(second, ListPackageEntries(root, FilesOf(folder), folders), options));

  const QString script = QStringLiteral(
      "import sys, zipfile, hashlib\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "assert z.testzip() is None\n"
      "for i in z.infolist():\n"
      "    print(i.filename, hashlib.sha1(z.read(i)).hexdigest() if not i.is_dir() else 'folder')\n");
  for (const CFilePath& package : {first, second}) {
    SCOPED_TRACE(package.FsPath());
    const QString tested = RunOutsideReader(QStringLiteral("unzip"), {QStringLiteral("-tq"), package.ToString()});
    EXPECT_TRUE(tested.startsWith(QStringLiteral("No errors detected"))) << tested.toStdString();
    const QString listed =
        RunOutsideReader(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, package.ToString()});
    const std::string out = MakeTempFolder("out");
    ASSERT_TRUE(UnzipAll(package, CFolderPath(QString::fromStdString(out))));
    for (const auto& [name, bytes] : ReadTree(out)) {
      const QString hash =
          bytes == "<folder>"
              ? QStringLiteral("folder")
              : QString::fromLatin1(
                    QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha1).toHex());
      const QString line = QString::fromStdString(name) + (bytes == "<folder>" ? "/ " : " ") + hash;
      EXPECT_TRUE(listed.contains(line)) << line.toStdString() << "\n" << listed.toStdString();
    }
  }
}

// Files that had settled before a save are known by their stamps the next time: left alone they
// keep their stored bytes; replaced by a file of the same length, or changed in any way their
// stamp shows, they are packed anew.
TEST(PackageWriter, SettledFilesAreKnownByTheirStamps) {
  const std::string folder = MakeTempFolder("src");
  const std::vector<std::string> names = {"page0.svg", "page1.svg", "page2.svg"};
  for (size_t i = 0; i < names.size(); ++i) WriteFile(folder + "/" + names[i], Compressible(40000, 'a' + i));
  // The program's clock an hour on: every file counts as settled.
  platform::CManualClock later(1000, platform::Clock().UnixTimeMilliseconds() + 3'600'000);
  platform::CClockScope scope(later);
  const CFolderPath root(QString::fromStdString(folder));
  const CFilePath target(QString::fromStdString(MakeTempFolder("dst") + "/doc.pagora"));
  CPackageCache cache;
  CPackageWriteOptions options;
  options.cache = &cache;
  ASSERT_TRUE(WritePackageFile(target, ListPackageEntries(root, FilesOf(folder), {}), options));
  const std::string first = ReadFile(target.FsPath());
  for (const CStoredEntry& entry : cache) EXPECT_TRUE(entry.stamped);

  ASSERT_TRUE(WritePackageFile(target, ListPackageEntries(root, FilesOf(folder), {}), options));
  EXPECT_EQ(ReadFile(target.FsPath()), first);

  // The same length, another file: a save through a scratch file and a rename.
  WriteFile(folder + "/scratch", Compressible(40000, 'x'));
  std::filesystem::rename(folder + "/scratch", folder + "/page1.svg");
  // The same length, written in place, its write time put back: the change time still shows it.
  // (Written again until the file system's time step has passed, as it has for any real edit.)
  const CFilePath page2(QString::fromStdString(folder + "/page2.svg"));
  CFileStamp old, now;
  ASSERT_TRUE(GetFileStamp(page2, &old));
  const auto modified = std::filesystem::last_write_time(page2.FsPath());
  do {
    WriteFile(page2.FsPath(), Compressible(40000, 'y'));
    std::filesystem::last_write_time(page2.FsPath(), modified);
    ASSERT_TRUE(GetFileStamp(page2, &now));
  } while (now.changedNs == old.changedNs);
  ASSERT_TRUE(WritePackageFile(target, ListPackageEntries(root, FilesOf(folder), {}), options));
  const std::string out = MakeTempFolder("out");
  ASSERT_TRUE(UnzipAll(target, CFolderPath(QString::fromStdString(out))));
  EXPECT_EQ(ReadTree(out), ReadTree(folder));
}

// The entries of a package that had settled stay in it, not in memory, until the next save reads
// them from there; whatever happened to the package meanwhile, the save writes what the files
// hold, as a save without any cache would.
TEST(PackageWriter, EntriesOfASettledPackageAreReadFromItAtTheSave) {
  const std::string folder = MakeTempFolder("src"), other = MakeTempFolder("other");
  for (const std::string& root : {folder, other}) {
    const char seed = root == folder ? 'a' : 'z';
    WriteFile(root + "/page0.svg", Compressible(60000, seed));
    WriteFile(root + "/page1.svg", Compressible(30000, seed));
    WriteFile(root + "/preview.png", Noise(5000, static_cast<unsigned>(seed)));
  }
  const CFolderPath root(QString::fromStdString(folder));
  const auto entries = ListPackageEntries(root, FilesOf(folder), {});
  const std::string dst = MakeTempFolder("dst");
  // A package compressed by another deflater than ours, so that a save shows whether it took
  // the package's bytes or deflated afresh.
  const CFilePath reference(QString::fromStdString(dst + "/reference.pagora"));
  ASSERT_TRUE(ZipFolder(root, reference));
  const CFilePath target(QString::fromStdString(dst + "/saved.pagora"));
  ASSERT_TRUE(WritePackageFile(target, entries));
  const std::string fresh = ReadFile(target.FsPath());
  // Read just after it was written, the package has not settled: its bytes are kept in memory.
  CPackageCache inMemory;
  ASSERT_TRUE(ReadPackageCache(reference, inMemory));
  for (const CStoredEntry& entry : inMemory) EXPECT_TRUE(!entry.origin && !entry.data.empty());
  CPackageWriteOptions reuse;
  reuse.cache = &inMemory;
  ASSERT_TRUE(WritePackageFile(target, entries, reuse));
  const std::string reused = ReadFile(target.FsPath());
  ASSERT_NE(reused, fresh);
  // The program's clock an hour on: the package has settled when it is read.
  platform::CManualClock later(1000, platform::Clock().UnixTimeMilliseconds() + 3'600'000);
  platform::CClockScope scope(later);

  const CFilePath package(QString::fromStdString(dst + "/doc.pagora"));
  const auto replaceByOther = [&] {
    const CFilePath scratch(QString::fromStdString(dst + "/scratch.pagora"));
    ASSERT_TRUE(
        WritePackageFile(scratch, ListPackageEntries(CFolderPath(QString::fromStdString(other)), FilesOf(other), {})));
    std::filesystem::rename(scratch.FsPath(), package.FsPath());
  };
  // Bytes of the first entry's data changed in place, its write time put back (the change time
  // still shows it; written again until the file system's time step has passed).
  const auto overwriteInPlace = [&] {
    CFileStamp old, now;
    ASSERT_TRUE(GetFileStamp(package, &old));
    const auto modified = std::filesystem::last_write_time(package.FsPath());
    do {
      FILE* file = fopen(package.FsPath().c_str(), "r+b");
      ASSERT_NE(file, nullptr);
      fseek(file, 60, SEEK_SET);
      fputs("changed", file);
      fclose(file);
      std::filesystem::last_write_time(package.FsPath(), modified);
      ASSERT_TRUE(GetFileStamp(package, &now));
    } while (now.changedNs == old.changedNs);
  };
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    const std::string& expected;
    bool saveOverIt = false;  // saved in the package's own place, as a plain save does
  } cases[] = {
      {"left alone", [] {}, reused},
      {"left alone, saved over itself", [] {}, reused, true},
      {"replaced by a package of other files with the same names and lengths", replaceByOther, fresh},
      {"written to in place", overwriteInPlace, fresh},
      {"deleted", [&] { std::filesystem::remove(package.FsPath()); }, fresh},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::copy_file(reference.FsPath(), package.FsPath(), std::filesystem::copy_options::overwrite_existing);
    CPackageCache cache;
    ASSERT_TRUE(ReadPackageCache(package, cache));
    ASSERT_EQ(cache.size(), 3);
    for (const CStoredEntry& entry : cache) {
      EXPECT_TRUE(entry.origin && entry.data.empty());
    }
    c.meanwhile();
    CPackageWriteOptions options;
    options.cache = &cache;
    const CFilePath& saved = c.saveOverIt ? package : target;
    ASSERT_TRUE(WritePackageFile(saved, entries, options));
    EXPECT_EQ(ReadFile(saved.FsPath()), c.expected);
    // The save keeps what it wrote in memory: the package it read from is no longer needed.
    std::filesystem::remove(package.FsPath());
    ASSERT_TRUE(WritePackageFile(target, entries, options));
    EXPECT_EQ(ReadFile(target.FsPath()), c.expected);
  }
}

TEST(PackageWriter, AFailureLeavesTheTargetAsItWas) {
  const std::string folder = MakeTempFolder("src");
  WriteFile(folder + "/page0.svg", "<svg/>");
  const std::string target = MakeTempFolder("dst") + "/doc.pagora";
  WriteFile(target, "old");
  const CFolderPath root(QString::fromStdString(folder));
  const CFilePath targetPath(QString::fromStdString(target));

  struct Case {
    const char* what;
    std::vector<CFilePath> files;
  };
  const Case cases[] = {
      {"a listed file is missing",
       {root.Combine(QStringLiteral("page0.svg")), root.Combine(QStringLiteral("gone.svg"))}},
      {"a listed file is a folder",
       {root.Combine(QStringLiteral("page0.svg")), CFilePath(QString::fromStdString(folder))}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(WritePackageFile(targetPath, ListPackageEntries(root, c.files, {})));
    EXPECT_EQ(ReadFile(target), "old");
    // No scratch file stays beside it.
    const auto left = std::filesystem::directory_iterator(std::filesystem::path(target).parent_path());
    EXPECT_EQ(std::distance(begin(left), end(left)), 1);
  }
  chmod(target.c_str(), 0444);
  EXPECT_FALSE(WritePackageFile(targetPath, ListPackageEntries(root, FilesOf(folder), {})));
  EXPECT_EQ(ReadFile(target), "old");
}

// Writes a package of the folder's files through the child process, killed after the delay.
void SaveInChild(const std::string& folder, const std::string& target, std::chrono::microseconds delay) {
  platform::CProcess child;
  ASSERT_TRUE(child.Start({std::u16string(u"" PAGORA_SAVE_CHILD_U), QString::fromStdString(folder).toStdU16String(),
                           QString::fromStdString(target).toStdU16String()}));
  if (delay.count() >= 0) {
    std::this_thread::sleep_for(delay);
    child.Terminate(9);
  }
  child.Wait(INFINITE);
}

TEST(PackageWriter, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewPackageWhole) {
  const std::string oldFolder = MakeTempFolder("old"), newFolder = MakeTempFolder("new");
  for (int i = 0; i < 12; ++i) {
    WriteFile(oldFolder + "/page" + std::to_string(i) + ".svg", Compressible(60000, 'o'));
    WriteFile(newFolder + "/page" + std::to_string(i) + ".svg", Compressible(60000 + i, 'n'));
  }
  WriteFile(newFolder + "/preview.png", Noise(100000, 3));
  const Tree oldTree = ReadTree(oldFolder), newTree = ReadTree(newFolder);
  const std::string target = MakeTempFolder("dst") + "/lesson.pagora",
                    oldPackage = MakeTempFolder("keep") + "/old.pagora";
  // How long a whole save takes here (the longer of two), so the kills spread over all of it and
  // as long again: on a loaded machine a save can take twice its first time.
  auto timedSave = [](const std::string& folder, const std::string& to) {
    const auto start = std::chrono::steady_clock::now();
    SaveInChild(folder, to, std::chrono::microseconds(-1));
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  };
  const auto full = std::max(timedSave(oldFolder, oldPackage), timedSave(newFolder, target));

  std::mt19937 random(26);
  std::uniform_int_distribution<long> delay(0, full.count() * 2);
  int sawOld = 0, sawNew = 0;
  for (int run = 0; run < 100; ++run) {
    std::filesystem::copy_file(oldPackage, target, std::filesystem::copy_options::overwrite_existing);
    SaveInChild(newFolder, target, std::chrono::microseconds(delay(random)));
    const std::string out = MakeTempFolder("check");
    ASSERT_TRUE(UnzipAll(CFilePath(QString::fromStdString(target)), CFolderPath(QString::fromStdString(out))))
        << "run " << run;
    const Tree found = ReadTree(out);
    ASSERT_TRUE(found == oldTree || found == newTree) << "run " << run;
    (found == oldTree ? sawOld : sawNew)++;
    std::filesystem::remove_all(out);
  }
  // Both outcomes occur, so the kills really fell inside the save.
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);
  // The next whole save takes away every temporary file that the killed ones left beside it.
  SaveInChild(newFolder, target, std::chrono::microseconds(-1));
  std::vector<std::string> beside;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(target).parent_path()))
    beside.push_back(entry.path().filename().string());
  EXPECT_EQ(beside, std::vector<std::string>{"lesson.pagora"});
}

}  // namespace
