#include <gtest/gtest.h>

#include "platform/win/errors.h"
#include "platform/win/text.h"

namespace {

using platform::AnsiToUtf16;
using platform::Utf16ToAnsi;
using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

TEST(Text, Utf8RoundTripsSurrogatePairs) {
  // U+1F600 is the pair D83D DE00 and four bytes of UTF-8.
  std::u16string wide = u"a\u00e9\u20ac\U0001F600z";
  ASSERT_EQ(wide.size(), 6u);
  std::string utf8 = Utf16ToUtf8(wide);
  EXPECT_EQ(utf8, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
  EXPECT_EQ(Utf8ToUtf16(utf8), wide);
}

TEST(Text, InvalidSequencesBecomeReplacementCharacters) {
  struct Case {
    const char* bytes;
    std::u16string expected;
  } cases[] = {
      {"a\xFF" "b", u"a\uFFFDb"},                  // byte that never starts a sequence
      {"\xC3", u"\uFFFD"},                         // cut sequence
      {"\xE2\x82" "x", u"\uFFFDx"},                // cut three-byte sequence: one replacement
      {"\xC0\xAF", u"\uFFFD\uFFFD"},              // overlong form
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},   // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.bytes), c.expected) << c.bytes;
  // An unpaired surrogate in UTF-16 becomes U+FFFD in UTF-8.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD83D)) + u"x"), "\xEF\xBF\xBDx");
}

TEST(Text, AnsiCodePageIsWindows1252) {
  EXPECT_EQ(AnsiToUtf16("\x80\x9F\xE9"), u"\u20AC\u0178\u00E9");
  EXPECT_EQ(AnsiToUtf16("\x81\x8D"), u"\u0081\u008D") << "undefined bytes keep their value";
  bool used = true;
  EXPECT_EQ(Utf16ToAnsi(u"\u20AC\u00E9", &used), "\x80\xE9");
  EXPECT_FALSE(used);
  // What the code page cannot hold becomes "?"; a surrogate pair is one character.
  EXPECT_EQ(Utf16ToAnsi(u"a\u0101\U0001F600b", &used), "a??b");
  EXPECT_TRUE(used);
}

TEST(Text, SystemCallsAnswerSizesAndRefuseShortBuffers) {
  // -1 converts the terminator too.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, nullptr, 0), 3);
  WCHAR small[2];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, small, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xFF", 1, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "x", 0, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  char out[8];
  BOOL usedDefault = FALSE;
  int n = WideCharToMultiByte(CP_ACP, 0, u"\u4E2D\u00E9", 2, out, sizeof out, nullptr, &usedDefault);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(std::string(out, 2), "?\xE9");
  EXPECT_TRUE(usedDefault);
  // UTF-8 takes no default character.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, out, sizeof out, "?", nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\U0001F600", -1, nullptr, 0, nullptr, nullptr), 5);
}

}  // namespace
