/*
 * Runs the Win32 file calls against a real temporary folder filled through plain C++ and POSIX
 * calls, so expected attributes, names and errors come from a known state on disk. Paths are built
 * as UTF-8 and pass through W on their way in. List collects a whole search, which lets a test
 * compare the matches and their order at once. Error codes are read straight after the failing
 * call, before another call can replace them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/win/errors.h"
#include "platform/win/files.h"
#include "platform/win/text.h"
#include "support/environment.h"

namespace {

using testing_support::MakeTempFolder;
using testing_support::WriteFile;

std::u16string W(const std::string& s) { return platform::Utf8ToUtf16(s); }

std::vector<std::u16string> List(const std::string& pattern) {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(W(pattern).c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  // FindFirstFileW has already filled data with the first match, so the name is stored before the
  // next one is fetched.
  do names.emplace_back(data.cFileName);
  while (FindNextFileW(h, &data));
  // FindNextFileW returns false at the end and on failure alike; the error code tells them apart.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  FindClose(h);
  return names;
}

TEST(FileAttributes, ReadOnlyIsTheOwnerWriteBitEvenForRoot) {
  std::string dir = MakeTempFolder();
  std::string file = WriteFile(dir + "/doc.pagora", "x");
  EXPECT_EQ(GetFileAttributesW(W(file).c_str()), FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(SetFileAttributesW(W(file).c_str(), FILE_ATTRIBUTE_READONLY));
  struct stat st;
  ::stat(file.c_str(), &st);
  // The mode is read instead of trying a write, because root can write a file that has no write
  // bit.
  EXPECT_EQ(st.st_mode & 0222, 0u);
  EXPECT_EQ(GetFileAttributesW(W(file).c_str()), FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(SetFileAttributesW(W(file).c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(W(file).c_str()), FILE_ATTRIBUTE_NORMAL);

  EXPECT_EQ(GetFileAttributesW(W(dir).c_str()), FILE_ATTRIBUTE_DIRECTORY);
  WriteFile(dir + "/.hidden", "");
  EXPECT_EQ(GetFileAttributesW(W(dir + "/.hidden").c_str()), FILE_ATTRIBUTE_HIDDEN);
  ASSERT_EQ(::symlink((dir + "/doc.pagora").c_str(), (dir + "/link").c_str()), 0);
  // The link itself is reported, although its target exists and is an ordinary file.
  EXPECT_EQ(GetFileAttributesW(W(dir + "/link").c_str()), FILE_ATTRIBUTE_REPARSE_POINT);

  EXPECT_EQ(GetFileAttributesW(W(dir + "/missing").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(FindFiles, MatchesWildcardsWithoutCaseInNameOrder) {
  std::string dir = MakeTempFolder();
  for (const char* name : {"b.SVG", "a.svg", "C.png", "page1.svg", "page10.svg", "noext", "\xC3\x89t\xC3\xA9.svg"})
    WriteFile(dir + "/" + name, "");
  ::mkdir((dir + "/Sub").c_str(), 0700);

  EXPECT_EQ(List(dir + "/*.svg"), (std::vector<std::u16string>{u"a.svg", u"b.SVG", u"page1.svg", u"page10.svg", u"\u00c9t\u00e9.svg"}));
  EXPECT_EQ(List(dir + "/PAGE?.SVG"), (std::vector<std::u16string>{u"page1.svg"}));
  // A pattern ending in a dot takes names without an extension. That noext comes before Sub shows
  // the order ignores case.
  EXPECT_EQ(List(dir + "/*."), (std::vector<std::u16string>{u".", u"..", u"noext", u"Sub"}));
  // Seven files, Sub, and the two dot entries make 10; noext matches though it has no dot.
  EXPECT_EQ(List(dir + "/*.*").size(), 10u) << "everything, . and .. included";
  EXPECT_EQ(List(dir + "/\xC3\xA9T\xC3\x89.SVG"), (std::vector<std::u16string>{u"\u00c9t\u00e9.svg"}))
      << "case is folded beyond ASCII";

  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(W(dir + "/Sub").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);

  EXPECT_EQ(FindFirstFileW(W(dir + "/*.gif").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFileW(W(dir + "/nowhere/*").c_str(), &data), INVALID_HANDLE_VALUE);
  // A missing folder gives another error than a folder without a match.
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(FindFiles, ReportsSizesAndTimes) {
  std::string dir = MakeTempFolder();
  WriteFile(dir + "/f.bin", std::string(1234, 'a'));
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(W(dir + "/f.bin").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 1234u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  // One step of the high word is 2^32 units of 100 ns, about seven minutes, so a present-day time
  // cannot leave it zero.
  EXPECT_GT(data.ftLastWriteTime.dwHighDateTime, 0u);
  FindClose(h);
}

}  // namespace
