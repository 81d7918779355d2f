// Slices of the parser's buffer and their decoding.
#include "gallery/store/gallery_sax_text.h"

#include <cstring>
#include <string_view>

#include "gallery/store/gallery_text.h"

namespace {

// Compares slices byte for byte and decodes them on request. ToString walks the slice once and
// collects UTF-8: comments are dropped, CDATA content is copied, references go through
// DecodeReference and other bytes are copied. Only the finished bytes become UTF-16, so replaced
// and copied characters pass through the same conversion.
constexpr std::string_view kCommentOpen = "<!--", kCommentClose = "-->";
constexpr std::string_view kCDataOpen = "<![CDATA[", kCDataClose = "]]>";
constexpr char32_t kLastCodePoint = 0x10FFFF;

struct CNamedEntity {
  std::string_view name;  // between "&" and ";"
  char replacement;
};
constexpr CNamedEntity kNamedEntities[] = {
    {"amp", '&'}, {"quot", '"'}, {"apos", '\''}, {"lt", '<'}, {"gt", '>'},
};
static_assert(std::size(kNamedEntities) == 5);

// Goes through UTF-16 so that WideToUtf8String does the encoding: U+1F600 less 0x10000 is 0xF600,
// which gives the units D83D and DE00. Below 0x10000 only the first unit is used.
void AppendCodePoint(std::string& out, char32_t c) {
  const char16_t units[2] = {static_cast<char16_t>(c < 0x10000 ? c : 0xD800 + ((c - 0x10000) >> 10)),
                             static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
  out += WideToUtf8String(std::u16string_view(units, c < 0x10000 ? 1 : 2));
}

// The character of a reference's body ("amp", "#x41"); false for anything else, and for a
// hexadecimal reference to no character (0, a surrogate half, past U+10FFFF, no digits).
bool DecodeReference(std::string_view body, std::string& out) {
  for (const CNamedEntity& entity : kNamedEntities) {
    if (body == entity.name) {
      out.push_back(entity.replacement);
      return true;
    }
  }
  // Three is "#x" and one digit, so both "#x" and the decimal "#65" end here.
  if (body.size() < 3 || body[0] != '#' || body[1] != 'x') return false;
  char32_t value = 0;
  for (const char c : body.substr(2)) {
    int digit = -1;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    if (digit < 0) return false;
    value = value * 16 + static_cast<char32_t>(digit);
    // Tested after each digit, so value cannot overflow however many digits follow.
    if (value > kLastCodePoint) return false;
  }
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return false;
  AppendCodePoint(out, value);
  return true;
}

}  // namespace

// A null text equals an empty slice, and memcmp is not reached with the null data such a slice may
// have.
bool CSaxText::Equals(const char* text) const {
  const size_t n = text ? std::strlen(text) : 0;
  if (n != length) return false;
  return n == 0 || std::memcmp(data, text, n) == 0;
}

bool CSaxText::Equals(const CSaxText& other) const {
  if (length != other.length) return false;
  return length == 0 || std::memcmp(data, other.data, length) == 0;
}

std::u16string CSaxText::ToString() const {
  if (IsEmpty()) return {};
  const std::string_view in(data, length);
  std::string out;
  out.reserve(length + 1);
  size_t i = 0;
  while (i < in.size()) {
    if (in.compare(i, kCommentOpen.size(), kCommentOpen) == 0) {
      // The search starts behind the opening, so the dashes of "<!-->" are not taken for the
      // close. An unclosed comment drops the rest.
      const size_t end = in.find(kCommentClose, i + kCommentOpen.size());
      i = end == in.npos ? in.size() : end + kCommentClose.size();
    } else if (in.compare(i, kCDataOpen.size(), kCDataOpen) == 0) {
      const size_t start = i + kCDataOpen.size();
      const size_t end = in.find(kCDataClose, start);
      // Copied undecoded, so "&amp;" in CDATA stays five characters. An unclosed section runs to
      // the end of the slice.
      out.append(in.substr(start, (end == in.npos ? in.size() : end) - start));
      i = end == in.npos ? in.size() : end + kCDataClose.size();
    } else if (in[i] == '&') {
      const size_t end = in.find(';', i + 1);
      if (end == in.npos || !DecodeReference(in.substr(i + 1, end - i - 1), out)) return {};
      // The replacement is not scanned again: "&amp;lt;" gives "&lt;", not "<".
      i = end + 1;
    } else {
      out.push_back(in[i++]);
    }
  }
  return Utf8ToWideString(out);
}

std::string CSaxText::ToRawString() const { return IsEmpty() ? std::string() : std::string(data, length); }
