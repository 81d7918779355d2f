#include "platform/win/numbers.h"

#include <locale.h>

#include <charconv>
#include <climits>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/win/text.h"

namespace {

locale_t CLocale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// Switches the calling thread to the C locale for its lifetime.
class CLocaleScope {
 public:
  CLocaleScope() : m_old(uselocale(CLocale())) {}
  ~CLocaleScope() { uselocale(m_old); }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t m_old;
};

std::string VFormat(const char* format, va_list args) {
  CLocaleScope scope;
  char buffer[256];
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
  va_end(copy);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<size_t>(n));
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<size_t>(n));
  return out;
}

bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

template <class Char>
int ParseInt(std::basic_string_view<Char> s) {
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long value = 0;
  bool overflow = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (!overflow) {
      value = value * 10 + (s[i] - '0');
      if (value > static_cast<long long>(INT_MAX) + 1) overflow = true;
    }
  }
  if (negative) {
    if (overflow || -value < INT_MIN) return INT_MIN;
    return static_cast<int>(-value);
  }
  if (overflow || value > INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}

}  // namespace

namespace platform {

std::string CFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = VFormat(format, args);
  va_end(args);
  return out;
}

std::u16string CFormatW(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = VFormat(format, args);
  va_end(args);
  return Utf8ToUtf16(out);
}

int AtoI(std::string_view text) { return ParseInt(text); }
int AtoI(std::u16string_view text) { return ParseInt(text); }

void AppendFixed(std::string& out, double value, int decimals) {
  // Both round the exact binary value to the nearest decimal, ties to even, and write "inf",
  // "-inf", "nan" and "-nan" alike; a number too long for the buffer goes the slow way.
  char buffer[128];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec == std::errc()) {
    out.append(buffer, result.ptr);
  } else {
    out += CFormat("%.*f", decimals, value);
  }
}

void AppendInt(std::string& out, long long value) {
  char buffer[24];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

namespace {

// from_chars reads the plain decimal forms exactly as strtod does (both round correctly); what it
// reads differently (white space, "+", hexadecimal, "inf" and "nan", a range error) is left to
// strtod. Answers false for those.
bool ReadPlainDecimal(std::string_view text, double* value, size_t* consumed) {
  size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
  if (digits >= text.size()) return false;
  const char first = text[digits];
  if (first != '.' && (first < '0' || first > '9')) return false;
  if (first == '0' && digits + 1 < text.size() && (text[digits + 1] == 'x' || text[digits + 1] == 'X')) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
  if (result.ec != std::errc()) return false;
  if (consumed) *consumed = static_cast<size_t>(result.ptr - text.data());
  return true;
}

}  // namespace

double StrToD(std::string_view text, size_t* consumed) {
  double fast = 0;
  if (ReadPlainDecimal(text, &fast, consumed)) return fast;
  std::string copy(text);  // strtod needs a terminated text
  CLocaleScope scope;
  char* end = nullptr;
  double v = std::strtod(copy.c_str(), &end);
  if (consumed) *consumed = static_cast<size_t>(end - copy.c_str());
  return v;
}

double AtoF(std::string_view text) { return StrToD(text, nullptr); }

double AtoF(std::u16string_view text) {
  // Only ASCII can belong to a number; the first other unit ends it.
  std::string narrow;
  narrow.reserve(text.size());
  for (char16_t c : text) {
    if (c >= 0x80) break;
    narrow.push_back(static_cast<char>(c));
  }
  return StrToD(narrow, nullptr);
}

}  // namespace platform
