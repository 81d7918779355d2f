/*
 * Exercises the Win32 resource calls against resources that the tests register at run time: raw
 * bytes, bytes made on demand, a string table and a folder of files. The tests register under the
 * program's own module handle, look the entries up through FindResourceW or LoadStringW, and
 * finish by unregistering the module. They share that one handle, so the unregistering keeps one
 * test's entries out of the next.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win/resources.h"
#include "support/environment.h"

namespace {

TEST(Resources, FindsByNumberOrNameWithoutCase) {
  HMODULE self = GetModuleHandleW(nullptr);
  ASSERT_NE(self, nullptr);
  platform::RegisterResource(self, u"PNG", MAKEINTRESOURCEW(301), QByteArray("\x89PNG", 4));
  platform::RegisterResource(self, RT_RCDATA, u"Config", QByteArray("abc"));

  HRSRC png = FindResourceW(self, MAKEINTRESOURCEW(301), u"png");
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(SizeofResource(self, png), 4u);
  EXPECT_EQ(std::memcmp(LockResource(LoadResource(self, png)), "\x89PNG", 4), 0);
  EXPECT_NE(FindResourceW(self, u"#301", u"PNG"), nullptr) << "#n names the number n";
  EXPECT_NE(FindResourceW(nullptr, u"CONFIG", RT_RCDATA), nullptr) << "null is the program's module";
  EXPECT_EQ(FindResourceW(self, MAKEINTRESOURCEW(302), u"PNG"), nullptr);

  platform::UnregisterModuleResources(self);
  EXPECT_EQ(FindResourceW(self, MAKEINTRESOURCEW(301), u"PNG"), nullptr);
}

TEST(Resources, AMadeResourceIsMadeOnceWhenFirstFound) {
  HMODULE self = GetModuleHandleW(nullptr);
  int made = 0;
  // The maker holds a reference to the local counter, so it must not run once this test has
  // returned; the replacement and the unregistering below see to that.
  platform::RegisterResourceMaker(self, u"PNG", MAKEINTRESOURCEW(401), [&made] {
    ++made;
    return QByteArray("drawn");
  });
  EXPECT_EQ(made, 0) << "nothing is made at registration";
  HRSRC first = FindResourceW(self, MAKEINTRESOURCEW(401), u"PNG");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(SizeofResource(self, first), 5u);
  // The same handle comes back, so the second lookup finds the stored bytes and the maker does not
  // run again.
  EXPECT_EQ(FindResourceW(self, MAKEINTRESOURCEW(401), u"PNG"), first);
  EXPECT_EQ(made, 1);
  platform::RegisterResource(self, u"PNG", MAKEINTRESOURCEW(401), QByteArray("kept"));
  // The sizes tell the two sources apart: "drawn" has 5 bytes, "kept" has 4.
  EXPECT_EQ(SizeofResource(self, FindResourceW(self, MAKEINTRESOURCEW(401), u"PNG")), 4u)
      << "a later registration replaces the maker";
  EXPECT_EQ(made, 1);
  platform::UnregisterModuleResources(self);
}

TEST(Resources, LoadStringReadsTheStringBlocks) {
  HMODULE self = GetModuleHandleW(nullptr);
  // Windows keeps strings in blocks of 16, numbered id / 16 + 1. So 1 is in block 1, 17 and 31 are
  // the second and last slots of block 2, 2 is a free slot of block 1, and 100 would need block 7.
  platform::RegisterStringTable(self, {{1, "One"}, {17, "Seventeen"}, {31, "Thirty-one"}});
  WCHAR buf[8];
  EXPECT_EQ(LoadStringW(self, 1, buf, 8), 3);
  EXPECT_EQ(std::u16string(buf), u"One");
  EXPECT_EQ(LoadStringW(self, 17, buf, 8), 7) << "cut to the buffer";
  EXPECT_EQ(std::u16string(buf), u"Sevente");
  const WCHAR* direct = nullptr;
  // With a buffer size of 0 the call stores a pointer to the string itself instead of copying it.
  // Such a string need not end in a zero, so the next check passes the length 10.
  EXPECT_EQ(LoadStringW(self, 31, reinterpret_cast<LPWSTR>(&direct), 0), 10);
  EXPECT_EQ(std::u16string(direct, 10), u"Thirty-one");
  EXPECT_EQ(LoadStringW(self, 2, buf, 8), 0) << "an empty slot of an existing block";
  EXPECT_EQ(LoadStringW(self, 100, buf, 8), 0) << "a block that does not exist";
  platform::UnregisterModuleResources(self);
}

TEST(Resources, RegistersAFolderOfFiles) {
  std::string dir = testing_support::MakeTempFolder("res");
  // The subfolder gives the type and the file name without its extension gives the resource name.
  // Digits become a number, and RT_DIALOG stands for the predefined type rather than a type of
  // that name.
  testing_support::WriteFile(dir + "/PNG/205.png", "png-bytes");
  testing_support::WriteFile(dir + "/RT_DIALOG/100", "dialog");
  testing_support::WriteFile(dir + "/HTML/About.html", "<p>");
  HMODULE self = GetModuleHandleW(nullptr);
  platform::RegisterResourceFolder(self, QString::fromStdString(dir));
  HRSRC png = FindResourceW(self, MAKEINTRESOURCEW(205), u"PNG");
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(SizeofResource(self, png), 9u);
  EXPECT_NE(FindResourceW(self, MAKEINTRESOURCEW(100), RT_DIALOG), nullptr);
  EXPECT_NE(FindResourceW(self, u"about", u"html"), nullptr);
  platform::UnregisterModuleResources(self);
}

}  // namespace
