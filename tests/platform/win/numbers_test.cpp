#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <cstdio>

#include "platform/win/numbers.h"

namespace {

using platform::AtoF;
using platform::AtoI;
using platform::CFormat;

// The suite runs once under a comma-decimal locale; these tests also switch to one themselves
// when the machine has it, so they prove the point on every run.
class CommaLocale {
 public:
  CommaLocale() {
    const char* old = std::setlocale(LC_ALL, nullptr);
    m_old = old ? old : "C";
    m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  ~CommaLocale() { std::setlocale(LC_ALL, m_old.c_str()); }
  bool Active() const { return m_active; }

 private:
  std::string m_old;
  bool m_active;
};

TEST(Numbers, FormatIgnoresTheProcessLocale) {
  CommaLocale comma;
  if (comma.Active()) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2f", 2.5);
    ASSERT_STREQ(buf, "2,50") << "the locale really uses a comma";
  }
  EXPECT_EQ(CFormat("%.2f", 2.5), "2.50");
  EXPECT_EQ(CFormat("%d|%i|%x", -7, 42, 255), "-7|42|ff");
  EXPECT_EQ(CFormat("#%02x%02x%02x", 0x12, 0xab, 0), "#12ab00");
  EXPECT_EQ(CFormat("%g", 0.5), "0.5");
  std::string longText(1000, 'z');
  EXPECT_EQ(CFormat("%s!", longText.c_str()), longText + "!");
  EXPECT_EQ(platform::CFormatW("%.1f", -0.25), u"-0.2");
}

TEST(Numbers, ParseLikeTheCRuntime) {
  CommaLocale comma;
  struct IntCase {
    const char* text;
    int value;
  } ints[] = {{"42", 42},          {"  -17xyz", -17},       {"+8", 8},          {"abc", 0},
              {"", 0},             {"3.9", 3},              {"99999999999", 2147483647},
              {"-99999999999", -2147483648LL}, {"0x1A", 0}, {"\t 12 34", 12}};
  for (const IntCase& c : ints) {
    EXPECT_EQ(AtoI(std::string_view(c.text)), c.value) << c.text;
    std::u16string wide(c.text, c.text + std::char_traits<char>::length(c.text));
    EXPECT_EQ(AtoI(std::u16string_view(wide)), c.value) << c.text;
  }
  struct DoubleCase {
    const char* text;
    double value;
  } doubles[] = {{"2.5", 2.5}, {" -0.125e1", -1.25}, {"1,5", 1.0}, {"x", 0.0}, {"12.75px", 12.75}};
  for (const DoubleCase& c : doubles) EXPECT_DOUBLE_EQ(AtoF(std::string_view(c.text)), c.value) << c.text;
  EXPECT_DOUBLE_EQ(AtoF(std::u16string_view(u"3.5\u00e9")), 3.5);
  size_t used = 0;
  EXPECT_DOUBLE_EQ(platform::StrToD("7.5rest", &used), 7.5);
  EXPECT_EQ(used, 3u);
}

}  // namespace
