#include "platform/win/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/win/errors.h"
#include "support/environment.h"
#include "support/file_size_limit.h"

namespace {

using platform::CFileReplacer;
using platform::ReplaceFileContent;
using testing_support::MakeTempFolder;
using testing_support::ReadFile;
using testing_support::WriteFile;

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool IsLink(const std::string& path) { return std::filesystem::is_symlink(path); }

long EntriesIn(const std::string& folder) {
  return std::distance(std::filesystem::recursive_directory_iterator(folder),
                       std::filesystem::recursive_directory_iterator());
}

// Where the content lands for each kind of target, and which targets are refused. Root is not
// stopped by missing write bits, so the read-only rows check the mode themselves: the refusal
// comes from the replacement, not from the system.
TEST(FileReplacer, WritesThroughLinksAndRefusesReadOnlyTargets) {
  const struct {
    const char* name;
    const char* link;     // what the path is a link to (relative to the folder), or null
    const char* written;  // the file that must get the content, relative to the folder
    mode_t mode;          // the written file's mode before (0 for none)
    DWORD result;
  } cases[] = {
      {"a plain file keeps its mode", nullptr, "plain", 0640, ERROR_SUCCESS},
      {"a relative link", "real", "real", 0600, ERROR_SUCCESS},
      {"a link read against its own folder", "sub/next", "sub/real", 0644, ERROR_SUCCESS},
      {"a dangling link makes the file it names", "made", "made", 0, ERROR_SUCCESS},
      {"a read-only file", nullptr, "locked", 0444, ERROR_ACCESS_DENIED},
      {"a link to a read-only file", "locked", "locked", 0444, ERROR_ACCESS_DENIED},
      {"a file with only the group's write bit", nullptr, "shared", 0464, ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = MakeTempFolder("replace");
    std::filesystem::create_directory(dir + "/sub");
    // sub/next is itself a link, relative to sub/, to sub/real.
    ASSERT_EQ(::symlink("real", (dir + "/sub/next").c_str()), 0);
    const std::string written = dir + "/" + c.written;
    if (c.mode) {
      WriteFile(written, "old");
      ASSERT_EQ(::chmod(written.c_str(), c.mode), 0);
    }
    std::string path = written;
    if (c.link) {
      path = dir + "/path";
      ASSERT_EQ(::symlink(c.link, path.c_str()), 0);
    }
    const long entries = EntriesIn(dir) + (c.mode || c.result ? 0 : 1);

    SetLastError(0);
    EXPECT_EQ(ReplaceFileContent(path, "new\r\n"), c.result);
    if (c.result) {
      EXPECT_EQ(GetLastError(), c.result);
      EXPECT_EQ(ModeOf(written) & S_IWUSR, 0u) << "the owner's write bit is clear";
      EXPECT_EQ(ReadFile(written), "old");
    } else {
      EXPECT_EQ(ReadFile(written), "new\r\n");
      if (c.mode) {
        EXPECT_EQ(ModeOf(written), c.mode);
      }
    }
    if (c.link) {
      EXPECT_TRUE(IsLink(path)) << "the link stays a link";
    }
    EXPECT_EQ(EntriesIn(dir), entries) << "no temporary file is left";
  }
}

TEST(FileReplacer, RefusesWhatIsNoFile) {
  const std::string dir = MakeTempFolder("replace");
  ASSERT_EQ(::symlink("loop", (dir + "/loop").c_str()), 0);
  EXPECT_EQ(ReplaceFileContent(dir, "x"), ERROR_ACCESS_DENIED) << "a folder";
  EXPECT_NE(ReplaceFileContent(dir + "/loop", "x"), ERROR_SUCCESS) << "a link to itself";
  EXPECT_NE(ReplaceFileContent(dir + "/missing/file", "x"), ERROR_SUCCESS) << "a missing folder";
  EXPECT_NE(ReplaceFileContent("", "x"), ERROR_SUCCESS);
  EXPECT_EQ(EntriesIn(dir), 1);
}

// The old content stays until Commit has succeeded: an abandoned replacement and one whose writes
// failed (a full disk) leave the target as it was, and nothing beside it.
TEST(FileReplacer, KeepsTheOldFileUntilCommitted) {
  const std::string dir = MakeTempFolder("replace");
  const std::string file = WriteFile(dir + "/settings.ini", "old");
  {
    CFileReplacer replacer;
    ASSERT_EQ(replacer.Begin(file), ERROR_SUCCESS);
    EXPECT_TRUE(replacer.Write("partial", 7));
    EXPECT_EQ(ReadFile(file), "old");
  }
  EXPECT_EQ(ReadFile(file), "old");
  {
    const std::string big(64 * 1024, 'x');
    testing_support::CFileSizeLimit full(16 * 1024);
    CFileReplacer replacer;
    ASSERT_EQ(replacer.Begin(file), ERROR_SUCCESS);
    EXPECT_FALSE(replacer.Write(big.data(), big.size()));
    EXPECT_NE(replacer.Commit(), ERROR_SUCCESS);
  }
  EXPECT_EQ(ReadFile(file), "old");
  EXPECT_EQ(EntriesIn(dir), 1);
}

TEST(FileReplacer, NewTargetsAreWrittenBesideOrTakenAtOnce) {
  const std::string dir = MakeTempFolder("replace");
  const std::string file = dir + "/new.ini";
  CFileReplacer replacer;
  ASSERT_EQ(replacer.Begin(file, CFileReplacer::NewTarget::kWrittenBeside, 0600), ERROR_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(file)) << "not there before Commit";
  ASSERT_TRUE(replacer.Write("k=v", 3));
  ASSERT_EQ(replacer.Commit(), ERROR_SUCCESS);
  EXPECT_EQ(ReadFile(file), "k=v");
  EXPECT_EQ(ModeOf(file), 0600u);

  const std::string taken = dir + "/taken.ini";
  ASSERT_EQ(replacer.Begin(taken, CFileReplacer::NewTarget::kMustBeNew), ERROR_SUCCESS);
  EXPECT_TRUE(std::filesystem::exists(taken)) << "the name is taken at once";
  replacer.Abandon();
  EXPECT_FALSE(std::filesystem::exists(taken)) << "and given back when abandoned";
  EXPECT_EQ(replacer.Begin(file, CFileReplacer::NewTarget::kMustBeNew), ERROR_FILE_EXISTS);
  EXPECT_EQ(EntriesIn(dir), 1);
}

}  // namespace
