/*
 * Tests number formatting and parsing that must not follow the process locale, whose decimal
 * separator may be a comma. Most expected texts and values come from the C runtime or from
 * CFormat, over chosen edge cases and random numbers. CommaLocale switches the whole process to a
 * German locale for the length of a test, so the tests rely on its destructor to switch back.
 */
#include "platform/win/numbers.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

namespace {

using platform::AtoF;
using platform::AtoI;
using platform::CFormat;

// The suite runs once under a comma-decimal locale; these tests also switch to one themselves
// when the machine has it, so they prove the point on every run.
class CommaLocale {
 public:
  CommaLocale() {
    // A null name only asks for the current locale. The answer is copied, because a later
    // setlocale may overwrite it.
    const char* old = std::setlocale(LC_ALL, nullptr);
    m_old = old ? old : "C";
    // A locale that is not installed gives null and leaves the current one in place, so the tests
    // still run, only without the comma.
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
    // The plain C call follows the locale, which proves that the switch took effect before CFormat
    // is tried.
    std::snprintf(buf, sizeof buf, "%.2f", 2.5);
    ASSERT_STREQ(buf, "2,50") << "the locale really uses a comma";
  }
  EXPECT_EQ(CFormat("%.2f", 2.5), "2.50");
  EXPECT_EQ(CFormat("%d|%i|%x", -7, 42, 255), "-7|42|ff");
  EXPECT_EQ(CFormat("#%02x%02x%02x", 0x12, 0xab, 0), "#12ab00");
  EXPECT_EQ(CFormat("%g", 0.5), "0.5");
  // Long enough to show that the result is not limited to a small buffer.
  std::string longText(1000, 'z');
  EXPECT_EQ(CFormat("%s!", longText.c_str()), longText + "!");
  // -0.25 is exact in binary and halfway between two results, and the tie goes to the even digit:
  // -0.2, not -0.3.
  EXPECT_EQ(platform::CFormatW("%.1f", -0.25), u"-0.2");
}

TEST(Numbers, ParseLikeTheCRuntime) {
  CommaLocale comma;
  // Parsing skips leading blanks and stops at the first character that does not fit: "3.9" gives 3
  // and "0x1A" gives 0. Numbers beyond the int range stop at its limits.
  struct IntCase {
    const char* text;
    int value;
  } ints[] = {{"42", 42},          {"  -17xyz", -17},       {"+8", 8},          {"abc", 0},
              {"", 0},             {"3.9", 3},              {"99999999999", 2147483647},
              {"-99999999999", -2147483648LL}, {"0x1A", 0}, {"\t 12 34", 12}};
  for (const IntCase& c : ints) {
    EXPECT_EQ(AtoI(std::string_view(c.text)), c.value) << c.text;
    // Widening character by character is enough, as the cases are plain ASCII.
    std::u16string wide(c.text, c.text + std::char_traits<char>::length(c.text));
    EXPECT_EQ(AtoI(std::u16string_view(wide)), c.value) << c.text;
  }
  // "1,5" must give 1 even while the locale's decimal separator is a comma.
  struct DoubleCase {
    const char* text;
    double value;
  } doubles[] = {{"2.5", 2.5}, {" -0.125e1", -1.25}, {"1,5", 1.0}, {"x", 0.0}, {"12.75px", 12.75}};
  for (const DoubleCase& c : doubles) EXPECT_DOUBLE_EQ(AtoF(std::string_view(c.text)), c.value) << c.text;
  EXPECT_DOUBLE_EQ(AtoF(std::u16string_view(u"3.5\u00e9")), 3.5);
  size_t used = 0;
  EXPECT_DOUBLE_EQ(platform::StrToD("7.5rest", &used), 7.5);
  // The three characters of "7.5" are used, and "rest" is left.
  EXPECT_EQ(used, 3u);
}

// The page files are stored bytes: the printf-free writers must give exactly what printf gives,
// ties, signs of zero, the limits and non-finite values included.
TEST(Numbers, AppendFixedWritesWhatPrintfWrites) {
  CommaLocale comma;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // 0.25 and 2.5 are exact ties in binary, while 0.35 or 1.005 lie slightly off the tie that their
  // decimals suggest. 1.005 is stored a little below, so two decimals give 1.00.
  const double values[] = {0.0,
                           -0.0,
                           0.25,
                           0.35,
                           -0.25,
                           2.5,
                           0.05,
                           0.15,
                           -0.04,
                           1e-7,
                           799.95,
                           123.45,
                           1.005,
                           -1.005,
                           1e21,
                           -3e38,
                           1.0 / 3,
                           5e-324,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           nan,
                           -nan};
  for (int decimals : {0, 1, 2, 6}) {
    for (double value : values) {
      std::string text;
      platform::AppendFixed(text, value, decimals);
      EXPECT_EQ(text, CFormat("%.*f", decimals, value)) << value << " with " << decimals;
    }
  }
  // Stroke coordinates as they come: floats across and beyond the page.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-3000.0f, 3000.0f);
  for (int i = 0; i < 20000; ++i) {
    const float value = coordinate(random);
    std::string text;
    // Alternates between one and two decimals. Converting a float to double is exact, so both
    // sides format the same value.
    platform::AppendFixed(text, value, 1 + i % 2);
    // Stops at the first difference instead of reporting up to 20000 of them.
    ASSERT_EQ(text, CFormat("%.*f", 1 + i % 2, static_cast<double>(value))) << value;
  }
  for (long long value : {0LL, -1LL, 42LL, 2147483647LL, -2147483648LL}) {
    std::string text;
    platform::AppendInt(text, value);
    EXPECT_EQ(text, CFormat("%lld", value));
  }
}

// StrToD reads plain decimals itself and leaves every other form to strtod: both ways give the
// C runtime's value and length.
TEST(Numbers, StrToDReadsWhatStrtodReads) {
  CommaLocale comma;
  // In "1e" and "1e+" the exponent has no digits, so only the "1" is read. 1e400 overflows to
  // infinity, and 1e-400 underflows to zero.
  std::vector<std::string> texts = {"2.5",   "-0.125e1", "+1.5",  " 2",      "\t3", "0x1p3",  "-0X10", "inf",
                                    "-nan",  "1e-400",   "1e400", ".5",      "5.",  "-.5e-3", "1e",    "1e+",
                                    "1.5px", "-",        "",      "0012.50", "1,5", "-0",     "0.1f",  "7."};
  std::mt19937 random(11);
  std::uniform_real_distribution<double> any(-1e6, 1e6);
  // Uses 1 to 17 significant digits; 17 are enough to tell any two doubles apart. With few digits
  // %g also produces exponents, such as 5e+05.
  for (int i = 0; i < 2000; ++i) texts.push_back(CFormat("%.*g", 1 + i % 17, any(random)));
  for (const std::string& text : texts) {
    // No text here is 99 characters long, so a value left unset would be noticed.
    size_t used = 99;
    const double value = platform::StrToD(text, &used);
    // strtod follows the locale, so the reference value is read under "C". The comma locale must
    // be back before the next StrToD, or later texts would be tested without it.
    std::setlocale(LC_NUMERIC, "C");
    char* end = nullptr;
    const double expected = std::strtod(text.c_str(), &end);
    if (comma.Active()) std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(used, static_cast<size_t>(end - text.c_str())) << text;
    // NaN is unequal even to itself and needs its own check.
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(value)) << text;
    } else {
      EXPECT_EQ(value, expected) << text;
    }
  }
}

}  // namespace
