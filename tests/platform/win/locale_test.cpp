/*
 * Tests the lookup of locale texts by identifier, the errors of that lookup and the choice of the
 * user's locale from environment variables. Item turns a lookup into a string that can be
 * compared, and CVariable changes the environment for one scope and restores it. LC_ALL goes
 * before LC_MESSAGES, which goes before LANG.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/win/errors.h"
#include "platform/win/locale.h"

namespace {

// A failed lookup gives a visible marker, so it cannot be mistaken for an item whose text is
// empty.
std::u16string Item(LCID locale, LCTYPE type) {
  WCHAR buffer[64] = {};
  int chars = GetLocaleInfoW(locale, type, buffer, 64);
  return chars > 0 ? std::u16string(buffer) : u"<none>";
}

// Sets (or, with null, removes) an environment variable for the lifetime of the object.
class CVariable {
 public:
  // Keeps the name's pointer, so the name must outlive the object; the literals used here do.
  // Objects for the same variable may nest, as they are destroyed in reverse order.
  CVariable(const char* name, const char* value) : m_name(name) {
    // The old value is copied, because changing the variable can invalidate what getenv returned.
    if (const char* old = std::getenv(name)) m_previous = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~CVariable() { m_previous ? ::setenv(m_name, m_previous->c_str(), 1) : ::unsetenv(m_name); }

 private:
  const char* m_name;
  std::optional<std::string> m_previous;
};

TEST(Locale, Items) {
  // 3079 is 0x0C07: language 7 (German) in the low ten bits and sublanguage 3 above them.
  EXPECT_EQ(Item(3079, LOCALE_SISO639LANGNAME), u"de");
  EXPECT_EQ(Item(3079, LOCALE_SISO3166CTRYNAME), u"AT");
  EXPECT_EQ(Item(3079, LOCALE_IDEFAULTLANGUAGE), u"0c07");
  EXPECT_EQ(Item(3079, LOCALE_SNATIVECTRYNAME), u"\u00d6sterreich");
  EXPECT_EQ(Item(3079, LOCALE_SLANGUAGE), u"German (Austria)");
  EXPECT_EQ(Item(1041, LOCALE_IDEFAULTANSICODEPAGE), u"932");
  EXPECT_EQ(Item(MAKELCID(1036, 0), LOCALE_SNATIVELANGNAME), u"fran\u00e7ais");
  // A neutral identifier stands for its language's default locale.
  EXPECT_EQ(Item(13, LOCALE_SISO3166CTRYNAME), u"IL");
  // Texts the ANSI code page cannot hold lose those characters.
  EXPECT_EQ(Item(1044, LOCALE_SLANGUAGE | LOCALE_USE_CP_ACP), u"Norwegian (Bokm\u00e5l)");
  // Each of the word's five Hebrew letters becomes one question mark.
  EXPECT_EQ(Item(1037, LOCALE_SNATIVELANGNAME | LOCALE_USE_CP_ACP), u"?????");

  LOCALESIGNATURE signature;
  // The signature is 32 bytes of binary data, counted as 16 wide characters, and is not a
  // null-ended text.
  ASSERT_EQ(GetLocaleInfoW(1025, LOCALE_FONTSIGNATURE, reinterpret_cast<LPWSTR>(&signature), 16), 16);
  EXPECT_EQ(signature.lsUsb[3], kLocaleSignatureRightToLeft);
  ASSERT_EQ(GetLocaleInfoW(1036, LOCALE_FONTSIGNATURE, reinterpret_cast<LPWSTR>(&signature), 16), 16);
  EXPECT_EQ(signature.lsUsb[3], 0u);
}

TEST(Locale, Errors) {
  // With size 0 the call answers the room needed: two letters and the null. That is why a buffer
  // of 2 fails below.
  EXPECT_EQ(GetLocaleInfoW(1036, LOCALE_SISO639LANGNAME, nullptr, 0), 3);
  WCHAR small[2];
  EXPECT_EQ(GetLocaleInfoW(1036, LOCALE_SISO639LANGNAME, small, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  WCHAR buffer[16];
  EXPECT_EQ(GetLocaleInfoW(0x0436, LOCALE_SISO639LANGNAME, buffer, 16), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(GetLocaleInfoW(1036, 0x7777, buffer, 16), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Locale, UserLocaleFromTheEnvironment) {
  CVariable all("LC_ALL", nullptr);
  CVariable messages("LC_MESSAGES", nullptr);
  CVariable lang("LANG", "pt_BR.UTF-8");
  EXPECT_EQ(GetUserDefaultLCID(), 1046u);
  {
    CVariable messagesSet("LC_MESSAGES", "ja_JP.eucJP");
    // LC_MESSAGES now outranks LANG, and the encoding after the dot plays no part.
    EXPECT_EQ(GetUserDefaultLangID(), 1041);
    CVariable allSet("LC_ALL", "de_CH.UTF-8@euro");  // a country the table lacks: the language's first
    EXPECT_EQ(GetUserDefaultLangID(), 1031);
    EXPECT_EQ(Item(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME), u"de");
  }
  // The inner scope has removed LC_ALL and LC_MESSAGES again, so LANG decides. The "C" locale
  // stands for US English.
  CVariable plain("LANG", "C.UTF-8");
  EXPECT_EQ(GetUserDefaultLangID(), 1033);
}

}  // namespace
