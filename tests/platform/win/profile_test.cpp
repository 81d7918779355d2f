/*
 * Tests the calls that read and write INI files, both through their answers and through the exact
 * bytes left on disk. Each test works in a temporary folder of its own, where Put writes entries,
 * Get reads them, and ReadFile and WriteFile bypass the calls under test. The tests cover the
 * layout and encoding of the file, trimmed and case-blind names, cut buffers, deletions, refused
 * writes and replacement through links.
 */
#include "platform/win/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/win/errors.h"
#include "platform/win/text.h"
#include "support/environment.h"

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// Holds one path in two forms: UTF-8 for the file helpers and UTF-16 for the profile calls. SetUp
// does not create the file, so a test's first write does, unless the test lays the file down
// itself.
class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = testing_support::MakeTempFolder("ini") + "/settings.ini";
    m_file = platform::Utf8ToUtf16(m_path);
  }
  // Returns just the characters that the call says it copied. Lists keep their inner nulls this
  // way, and the call's count is passed on through result when a test wants it.
  std::u16string Get(const char16_t* section, const char16_t* key, const char16_t* def = u"", DWORD size = 255,
                     DWORD* result = nullptr) {
    // The filler makes a count that is larger than the text visible in the result.
    std::u16string buf(size, u'#');
    DWORD n = GetPrivateProfileStringW(section, key, def, buf.data(), size, m_file.c_str());
    if (result) *result = n;
    return buf.substr(0, n);
  }
  // A null text deletes the entry, and a null key deletes the whole section.
  BOOL Put(const char16_t* section, const char16_t* key, const char16_t* text) {
    return WritePrivateProfileStringW(section, key, text, m_file.c_str());
  }

  std::string m_path;
  std::u16string m_file;
};

constexpr const char16_t* kLanguage = u"HKEY_CU\\Software\\KAVRA Technologies Inc.\\Language";

TEST_F(Profile, WritesSectionsNamedAfterRegistryKeys) {
  ASSERT_TRUE(Put(kLanguage, u"LanguageID", u"1031"));
  ASSERT_TRUE(Put(u"HKEY_LM\\Software\\KAVRA Technologies Inc.", u"Path", u"/opt/x"));
  // Goes to the end of its existing section, before the next header, and not to the end of the
  // file.
  ASSERT_TRUE(Put(kLanguage, u"Code", u"de"));
  EXPECT_EQ(ReadFile(m_path),
            "[HKEY_CU\\Software\\KAVRA Technologies Inc.\\Language]\r\n"
            "LanguageID=1031\r\n"
            "Code=de\r\n"
            "[HKEY_LM\\Software\\KAVRA Technologies Inc.]\r\n"
            "Path=/opt/x\r\n");
  // Section and key names match without regard to case, backslashes and blanks included.
  EXPECT_EQ(Get(u"hkey_cu\\software\\kavra technologies inc.\\language", u"languageid"), u"1031");
  EXPECT_EQ(GetPrivateProfileIntW(kLanguage, u"LanguageID", 7, m_file.c_str()), 1031u);
  // An entry that is there but holds no number gives 0. The default of 7 is only for a missing
  // one.
  EXPECT_EQ(GetPrivateProfileIntW(kLanguage, u"Code", 7, m_file.c_str()), 0u) << "not a number";
  EXPECT_EQ(GetPrivateProfileIntW(kLanguage, u"Missing", 7, m_file.c_str()), 7u);
}

TEST_F(Profile, ReadsTheWindowsFileLayout) {
  // Blanks around section names, keys and values are dropped, and one pair of matching quotes
  // around a value is removed when it is read.
  WriteFile(m_path,
            "; a comment\r\n"
            "[ General ]\r\n"
            "  Name =  \"quoted value\"  \r\n"
            "Single='x'\r\n"
            "Empty=\r\n"
            "Hex=0x1F\r\n"
            "Neg=-5\r\n"
            "NoEquals\r\n"
            "\r\n"
            "[Other]\r\n"
            "Name=second\r\n");
  EXPECT_EQ(Get(u"General", u"Name"), u"quoted value");
  EXPECT_EQ(Get(u"General", u"Single"), u"x");
  // Starts at a value other than 0, so the check proves that the count was set.
  DWORD n = 99;
  EXPECT_EQ(Get(u"General", u"Empty", u"dflt", 255, &n), u"");
  EXPECT_EQ(n, 0u) << "an empty entry is found, and empty";
  // Unlike the text call, the number call treats an empty value as missing and answers the
  // default.
  EXPECT_EQ(GetPrivateProfileIntW(u"General", u"Empty", 3, m_file.c_str()), 3u);
  EXPECT_EQ(GetPrivateProfileIntW(u"General", u"Hex", 0, m_file.c_str()), 31u);
  // The call answers an unsigned number, so -5 comes back as its bit pattern and is cast to int
  // again.
  EXPECT_EQ(static_cast<int>(GetPrivateProfileIntW(u"General", u"Neg", 0, m_file.c_str())), -5);
  EXPECT_EQ(Get(u"Other", u"Name"), u"second");
  EXPECT_EQ(Get(u"General", u"Missing", u"abc  "), u"abc") << "trailing blanks of the default go";

  // Lists: section names, keys, entries; each ends with a null and the list with another.
  EXPECT_EQ(Get(nullptr, nullptr), std::u16string(u"General\0Other\0", 14));
  EXPECT_EQ(Get(u"Other", nullptr), std::u16string(u"Name\0", 5));
  std::u16string section(64, u'#');
  DWORD got = GetPrivateProfileSectionW(u"General", section.data(), 64, m_file.c_str());
  // Reading a whole section drops the comment, the empty line and the blanks around names and
  // values, but keeps the quotes and the line without an equals sign.
  const char16_t expected[] = u"Name=\"quoted value\"\0Single='x'\0Empty=\0Hex=0x1F\0Neg=-5\0NoEquals\0";
  // The literal's own null is counted in sizeof, so got + 1 characters compare the list's closing
  // null too.
  EXPECT_EQ(section.substr(0, got + 1), std::u16string(expected, sizeof expected / 2));

  // Changing a value keeps the rest of the file as it was, line ends included.
  ASSERT_TRUE(Put(u"general", u"single", u"y"));
  std::string text = ReadFile(m_path);
  EXPECT_NE(text.find("; a comment\r\n[ General ]\r\n  Name =  \"quoted value\"  \r\nSingle=y\r\n"), std::string::npos)
      << text;
}

TEST_F(Profile, CutsLongValuesAndListsToTheBuffer) {
  std::u16string longText(300, u'a');
  ASSERT_TRUE(Put(u"S", u"Long", longText.c_str()));
  DWORD n = 0;
  // Of the 255 places one is for the null, so 254 characters remain, and the count leaves the null
  // out.
  EXPECT_EQ(Get(u"S", u"Long", u"", 255, &n), std::u16string(254, u'a'));
  EXPECT_EQ(n, 254u);
  // A cut list still ends in two nulls, and answers size - 2.
  ASSERT_TRUE(Put(u"S", u"Other", u"b"));
  std::u16string buf(3, u'#');
  // With room for 3, one character is kept and two nulls follow: 3 - 2 = 1.
  EXPECT_EQ(GetPrivateProfileSectionW(u"S", buf.data(), 3, m_file.c_str()), 1u);
  EXPECT_EQ(buf, std::u16string(u"L\0\0", 3));
  EXPECT_EQ(GetPrivateProfileSectionW(u"Nothing", buf.data(), 3, m_file.c_str()), 0u);
}

TEST_F(Profile, DeletesEntriesAndSections) {
  Put(u"A", u"x", u"1");
  Put(u"A", u"y", u"2");
  Put(u"A\\Sub", u"z", u"3");
  Put(u"B", u"w", u"4");
  // The key was written as "x", so deleting ignores case as well.
  ASSERT_TRUE(Put(u"A", u"X", nullptr));
  EXPECT_EQ(Get(u"A", u"x", u"gone"), u"gone");
  // "A\Sub" is a section with a name of its own and not a part of "A", so it must survive.
  ASSERT_TRUE(Put(u"a", nullptr, nullptr));
  EXPECT_EQ(ReadFile(m_path), "[A\\Sub]\r\nz=3\r\n[B]\r\nw=4\r\n") << "only that section goes";
  // Replaces all entries of the section. The literal's own null follows the one written out and so
  // closes the list.
  ASSERT_TRUE(WritePrivateProfileSectionW(u"B", u"k=v\0l=w\0", m_file.c_str()));
  EXPECT_EQ(ReadFile(m_path), "[A\\Sub]\r\nz=3\r\n[B]\r\nk=v\r\nl=w\r\n");
  // A null list removes the section together with its header.
  ASSERT_TRUE(WritePrivateProfileSectionW(u"B", nullptr, m_file.c_str()));
  EXPECT_EQ(ReadFile(m_path), "[A\\Sub]\r\nz=3\r\n");
  EXPECT_TRUE(Put(u"Missing", u"k", nullptr)) << "deleting what is not there succeeds";
}

TEST_F(Profile, RefusesEntriesThatWouldNotReadBackAsWritten) {
  ASSERT_TRUE(Put(u"S", u"k", u"1"));
  // Taken after a good write, so the comparison at the end covers every refused one.
  const std::string before = ReadFile(m_path);
  // A lone carriage return is refused just like a line feed, since it too could end the line.
  struct Case {
    const char16_t* section;
    const char16_t* key;
    const char16_t* text;
  } cases[] = {
      {u"S", u"k", u"x\n[Other]\nEvil=1"},  // a text that starts another section
      {u"S", u"k", u"x\rEvil=1"},
      {u"S", u"a=b", u"1"},  // reads back as "a" holding "b=1"
      {u"S", u"k\nEvil", u"1"},
      {u"S", u"[Other]", u"1"},  // reads back as a section
      {u"S", u";note", u"1"},    // reads back as a comment
      {u"S]x", u"k", u"1"},      // the section's name ends early
      {u"S\nT", u"k", u"1"},
  };
  for (const Case& c : cases) {
    // Cleared each time, so the error of the previous case cannot pass for this one's.
    SetLastError(0);
    EXPECT_FALSE(Put(c.section, c.key, c.text)) << platform::Utf16ToUtf8(c.key);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_EQ(ReadFile(m_path), before) << "a refused write leaves the file as it was";
}

// Names reach the calls null-ended, so a line's name and value end at a null byte; writing an
// entry of such a section adds its line and leaves every other byte as it was.
TEST_F(Profile, ALineEndsAtANullForItsNameAndStaysAsItWas) {
  // The literal is split because a hex escape takes in every hex digit after it: "\x81F" would be
  // one escape. The length keeps the null inside, and the header has no closing bracket.
  const std::string unterminated(
      "[C\x80\xff\x81"
      "F\0\x8d"
      "5\x08",
      10);
  WriteFile(m_path, unterminated + "\n" + std::string("a=1\0b=2\n", 8));
  // The bytes 80, FF and 81 as the ANSI code page reads them, then "F". The name stops at the
  // null, so the three bytes behind it do not belong to it.
  const std::u16string section = u"C\u20ac\u00ff\u0081F";
  std::u16string names(64, u'#');
  const DWORD length = GetPrivateProfileSectionNamesW(names.data(), 64, m_file.c_str());
  EXPECT_EQ(names.substr(0, length), section + u'\0');
  // The value stops at the null as well, so "b=2" is neither part of it nor an entry.
  EXPECT_EQ(Get(section.c_str(), u"a"), u"1");
  ASSERT_TRUE(Put(section.c_str(), u"k", u"v"));
  // The new line ends with a lone line feed, like the other lines of the file.
  EXPECT_EQ(ReadFile(m_path), unterminated + "\n" + std::string("a=1\0b=2\n", 8) + "k=v\n");
}

// Windows trims section and key names both when it writes them and when it looks them up.
TEST_F(Profile, NamesAreTrimmedToWriteAndToLookUp) {
  ASSERT_TRUE(Put(u" Three ", u"\tsk ", u"x"));
  ASSERT_TRUE(WritePrivateProfileSectionW(u"  Four", u"k=12\0", m_file.c_str()));
  EXPECT_EQ(ReadFile(m_path), "[Three]\r\nsk=x\r\n[Four]\r\nk=12\r\n");
  EXPECT_EQ(Get(u"Three", u"sk"), u"x");
  // Reading trims tabs and blanks alike and still ignores case.
  EXPECT_EQ(Get(u"  three\t", u" SK "), u"x");
  EXPECT_EQ(GetPrivateProfileIntW(u" Four ", u" k", 7, m_file.c_str()), 12u);
  std::u16string section(32, u'#');
  DWORD got = GetPrivateProfileSectionW(u" Four ", section.data(), 32, m_file.c_str());
  // The five characters are "k=12" and its null.
  EXPECT_EQ(section.substr(0, got), std::u16string(u"k=12\0", 5));

  // If the names were compared untrimmed, this would add a second section and entry instead of
  // changing the first.
  ASSERT_TRUE(Put(u"Three ", u" sk", u"y")) << "the same entry, changed";
  ASSERT_TRUE(Put(u" Four", u"k ", nullptr)) << "the same entry, deleted";
  // Deleting the last entry leaves the empty section's header in place.
  EXPECT_EQ(ReadFile(m_path), "[Three]\r\nsk=y\r\n[Four]\r\n");
  ASSERT_TRUE(Put(u" FOUR ", nullptr, nullptr)) << "the same section, deleted";
  EXPECT_EQ(ReadFile(m_path), "[Three]\r\nsk=y\r\n");
}

// Every write replaces the file as one: through a link to the file it names (the link stays), and
// never a read-only file, which fails with the access error. Root is not stopped by missing write
// bits, so the test checks them itself: the refusal is the call's own.
TEST_F(Profile, WritesThroughLinksAndNeverIntoReadOnlyFiles) {
  // The four ways to change a file. Each must alter the starting content below, or the test could
  // not tell a write from none.
  const struct {
    const char* name;
    std::function<BOOL(const char16_t* file)> write;
  } writes[] = {
      {"set an entry", [](const char16_t* f) { return WritePrivateProfileStringW(u"S", u"k", u"new", f); }},
      {"delete an entry", [](const char16_t* f) { return WritePrivateProfileStringW(u"S", u"k", nullptr, f); }},
      {"delete a section", [](const char16_t* f) { return WritePrivateProfileStringW(u"S", nullptr, nullptr, f); }},
      {"write a section", [](const char16_t* f) { return WritePrivateProfileSectionW(u"S", u"k=new\0", f); }},
  };
  const std::string folder = m_path.substr(0, m_path.rfind('/'));
  const std::string old = "[S]\nk=old\n";
  for (const auto& w : writes) {
    SCOPED_TRACE(w.name);
    const std::string target = WriteFile(folder + "/target.ini", old);
    const std::string link = folder + "/link.ini";
    // Removes the link of the round before, not the file it names, since symlink fails when the
    // name is taken.
    std::remove(link.c_str());
    // The link's target is relative and is looked up in the link's own folder.
    ASSERT_EQ(::symlink("target.ini", link.c_str()), 0);
    ASSERT_TRUE(w.write(platform::Utf8ToUtf16(link).c_str()));
    EXPECT_NE(ReadFile(target), old) << "the file the link names is changed";
    // Replacing the file by renaming a new one over the given path would have turned the link into
    // an ordinary file.
    EXPECT_TRUE(std::filesystem::is_symlink(link));

    WriteFile(target, old);
    // The mode is set back at the end of the round, so that an ordinary user can write the file
    // again in the next.
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    ASSERT_EQ(st.st_mode & 0222, 0u);
    // The refusal must hold for the file itself and also when it is reached through the link.
    for (const std::string& path : {target, link}) {
      SetLastError(0);
      EXPECT_FALSE(w.write(platform::Utf8ToUtf16(path).c_str())) << path;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
      EXPECT_EQ(ReadFile(target), old);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    ::chmod(target.c_str(), 0644);
  }
  // Only target.ini and link.ini may be there, as this test never writes settings.ini.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2)
      << "no temporary file is left";
}

TEST_F(Profile, MissingFilesGiveDefaultsAndUnwritableOnesFail) {
  EXPECT_EQ(Get(u"S", u"k", u"dflt"), u"dflt");
  // The default is passed as a signed number and comes back unchanged in an unsigned one.
  EXPECT_EQ(GetPrivateProfileIntW(u"S", u"k", -1, m_file.c_str()), static_cast<UINT>(-1));
  // The folders on the way are missing, and the write fails rather than creating them.
  std::u16string nowhere = platform::Utf8ToUtf16(testing_support::TestRoot() + "/no/such/folder/x.ini");
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", nowhere.c_str()));

  // A bare name without a home stands for no file: not one below the root, nor beside the program.
  const std::string home = std::getenv("HOME"), config = std::getenv("XDG_CONFIG_HOME");
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", "", 1);
  // An expectation rather than an assertion: a failure must not leave the test before the
  // variables are restored.
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", u"homeless.ini"));
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  EXPECT_FALSE(std::filesystem::exists("/.config/pagora/homeless.ini"));
  EXPECT_FALSE(std::filesystem::exists("homeless.ini"));
}

// How a Windows program that shares the file reads it: UTF-16LE after its byte-order mark, UTF-8
// after its own, anything else in the ANSI code page (Windows-1252). Written here from the code
// page's table, not through the platform's conversions.
std::u16string ReadAsWindowsDoes(const std::string& bytes) {
  // Covers only bytes 80 to 9F, indexed from 80. Other bytes equal their character's number.
  static const char16_t k80To9F[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::u16string text;
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    // Reads pairs with the low byte first, so 2D 4E becomes U+4E2D. An odd byte at the end is
    // ignored.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const unsigned lo = static_cast<unsigned char>(bytes[i]), hi = static_cast<unsigned char>(bytes[i + 1]);
      text += static_cast<char16_t>(lo | hi << 8);
    }
    return text;
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) return platform::Utf8ToUtf16(bytes.substr(3));
  for (char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    // Byte 80 takes entry 0, the euro sign, while E9 lies outside the table and becomes U+00E9
    // directly.
    text += b >= 0x80 && b < 0xA0 ? k80To9F[b - 0x80] : static_cast<char16_t>(b);
  }
  return text;
}

TEST_F(Profile, FilesKeepTheEncodingThatWindowsProgramsRead) {
  using namespace std::literals;
  // A file keeps its encoding as long as that can hold the new text; otherwise the whole file, old
  // entries included, becomes UTF-16 with a mark. ASCII files and new ones take the ANSI code page
  // when it is enough. Bytes beyond ASCII that form valid UTF-8, such as C3 A9, make the file
  // UTF-8, whereas E9 before a line end does not.
  const struct {
    const char* name;
    const char* before;  // the file's bytes, or null for no file
    const char16_t* value;
    // A view with its own length, as the start of a UTF-16 file contains a null byte.
    std::string_view startsWith;  // the bytes the file begins with afterwards
    // Null for the UTF-8 file: it has no mark, so a Windows program would read it in the ANSI code
    // page and see other characters.
    const char16_t* windowsText;
  } cases[] = {
      {"new file, ANSI characters", nullptr, u"Jos\u00e9 \u20ac", "[S]\r\nname=Jos\xE9 \x80"sv,
       u"[S]\r\nname=Jos\u00e9 \u20ac\r\n"},
      {"new file, beyond ANSI", nullptr, u"\u4e2d", "\xFF\xFE[\0"sv, u"[S]\r\nname=\u4e2d\r\n"},
      {"ANSI file", "[S]\r\nold=Ren\xE9\r\n", u"Jos\u00e9", "[S]\r\nold=Ren\xE9\r\nname=Jos\xE9\r\n"sv,
       u"[S]\r\nold=Ren\u00e9\r\nname=Jos\u00e9\r\n"},
      {"ASCII file", "[S]\r\nold=x\r\n", u"Jos\u00e9", "[S]\r\nold=x\r\nname=Jos\xE9\r\n"sv,
       u"[S]\r\nold=x\r\nname=Jos\u00e9\r\n"},
      {"ANSI file, beyond ANSI", "[S]\nold=Ren\xE9\n", u"\u4e2d", "\xFF\xFE[\0"sv,
       u"[S]\nold=Ren\u00e9\nname=\u4e2d\n"},
      {"UTF-8 file", "[S]\nold=Ren\xC3\xA9\n", u"Jos\u00e9", "[S]\nold=Ren\xC3\xA9\nname=Jos\xC3\xA9\n"sv, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without the file that the previous one left.
    std::remove(m_path.c_str());
    if (c.before) WriteFile(m_path, c.before);
    ASSERT_TRUE(Put(u"S", u"name", c.value));
    const std::string bytes = ReadFile(m_path);
    EXPECT_TRUE(bytes.starts_with(c.startsWith)) << bytes;
    if (c.windowsText) {
      EXPECT_EQ(ReadAsWindowsDoes(bytes), c.windowsText);
    }
    // Whatever encoding was chosen, the calls must read their own result back.
    EXPECT_EQ(Get(u"S", u"name"), c.value);
  }
}

TEST_F(Profile, KeepsTheEncodingOfUtf16Files) {
  // "[S]\r\nk=\u00e9\r\n" in UTF-16LE with its byte-order mark.
  std::u16string text = u"[S]\r\nk=\u00e9\r\n";
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    // Low byte first, as UTF-16LE asks.
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  WriteFile(m_path, bytes);
  EXPECT_EQ(Get(u"S", u"k"), u"\u00e9");
  // The new character lies beyond ANSI but fits UTF-16, so the file needs no change of encoding
  // and keeps its mark.
  ASSERT_TRUE(Put(u"S", u"n", u"\u4e2d"));
  std::string after = ReadFile(m_path);
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(Get(u"S", u"n"), u"\u4e2d");
}

}  // namespace
