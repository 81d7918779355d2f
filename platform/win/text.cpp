/*
 * Converts text between UTF-16 and either UTF-8 or Windows-1252. The two Win32 calls check their
 * arguments, convert the whole input into a temporary string and only then compare its length with
 * the caller's buffer, so a size query and the real conversion agree on the count. The functions
 * in the platform namespace use the same converters on strings, without flags or a last error;
 * there malformed input simply becomes a replacement character.
 */
#include "platform/win/text.h"

#include <cstring>

#include "platform/win/errors.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80..0x9F.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The five bytes Windows-1252 leaves undefined, such as 0x81, map to the control character of the
// same value, so they survive a round trip.
char16_t AnsiByteToWide(unsigned char b) {
  return (b >= 0x80 && b <= 0x9F) ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
}

// The Windows-1252 byte for a UTF-16 unit, or -1.
int WideToAnsiByte(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  // U+20AC is found at index 0 and gives 0x80, while U+0080 itself is not in the table and gives
  // -1.
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == c) return 0x80 + i;
  return -1;
}

// The system's ANSI, OEM and thread code pages all use the one Windows-1252 table; callers refuse
// other pages with ERROR_INVALID_PARAMETER.
bool IsAnsiCodePage(UINT cp) {
  return cp == CP_ACP || cp == CP_OEMCP || cp == CP_THREAD_ACP || cp == CP_WINDOWS_1252;
}

// Decodes UTF-8; *invalid is set when a replacement was needed.
std::u16string DecodeUtf8(std::string_view s, bool* invalid) {
  std::u16string out;
  // UTF-16 never needs more units than UTF-8 has bytes, replacements included, so this is enough.
  out.reserve(s.size());
  size_t i = 0;
  const size_t n = s.size();
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  while (i < n) {
    unsigned char b = byte(i);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    int need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they fall through to the
    // replacement branch, as do stray continuation bytes.
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      cp = b & 0x0F;
      // A lower second byte would encode a value below U+0800, which has a shorter form; 0xF0 has
      // the same limit for U+10000, and 0xF4 stops at U+10FFFF.
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;  // no encoded surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      out.push_back(kReplacement);
      if (invalid) *invalid = true;
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < need; ++k, ++j) {
      if (j >= n) {
        ok = false;
        break;
      }
      unsigned char c = byte(j);
      unsigned char l = k == 0 ? lo : 0x80, h = k == 0 ? hi : 0xBF;
      if (c < l || c > h) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      // The maximal invalid subpart becomes one replacement character.
      out.push_back(kReplacement);
      if (invalid) *invalid = true;
      // j stands on the byte that did not fit, which is decoded afresh: E2 82 41 gives one U+FFFD
      // and then "A".
      i = j > i + 1 ? j : i + 1;
      continue;
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower bits 0x200 give the pair D83D DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i = j;
  }
  return out;
}

std::string EncodeUtf8(std::u16string_view s, bool* invalid) {
  std::string out;
  // Only a starting size: a single unit can take three bytes, and the string then grows.
  out.reserve(s.size() * 3 / 2 + 1);
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // A surrogate without its partner has no UTF-8 form.
      cp = kReplacement;
      if (invalid) *invalid = true;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// Writes defaultChar for what the code page lacks. usedDefault is only ever set to true, so the
// caller clears it first.
std::string EncodeAnsi(std::u16string_view s, char defaultChar, bool* usedDefault) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    int b = WideToAnsiByte(s[i]);
    if (b < 0) {
      // A surrogate pair is one character, and one default character stands for it.
      if (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) ++i;
      out.push_back(defaultChar);
      if (usedDefault) *usedDefault = true;
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
  return out;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes, LPWSTR dest, int destChars) {
  // An empty source is an error, as in Win32, where a result of 0 means failure.
  if (!source || sourceBytes == 0 || sourceBytes < -1 || destChars < 0 || (destChars > 0 && !dest)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1 the terminator is converted and counted, so "ab" gives 3; with an explicit length none
  // is added.
  std::string_view in(source, sourceBytes == -1 ? std::strlen(source) + 1 : static_cast<size_t>(sourceBytes));
  std::u16string out;
  if (codePage == CP_UTF8) {
    bool invalid = false;
    out = DecodeUtf8(in, &invalid);
    // Without the flag the conversion succeeds, with U+FFFD in place of the malformed bytes.
    if (invalid && (flags & MB_ERR_INVALID_CHARS)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
  } else if (IsAnsiCodePage(codePage)) {
    out.reserve(in.size());
    for (char c : in) out.push_back(AnsiByteToWide(static_cast<unsigned char>(c)));
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (destChars == 0) return static_cast<int>(out.size());
  // Checked before the copy, so a buffer that is too small is left untouched.
  if (out.size() > static_cast<size_t>(destChars)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dest, out.data(), out.size() * sizeof(char16_t));
  return static_cast<int>(out.size());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceChars, LPSTR dest, int destBytes,
                        LPCSTR defaultChar, BOOL* usedDefaultChar) {
  if (!source || sourceChars == 0 || sourceChars < -1 || destBytes < 0 || (destBytes > 0 && !dest)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string_view in(source, sourceChars == -1 ? platform::WideLength(source) + 1 : static_cast<size_t>(sourceChars));
  std::string out;
  if (codePage == CP_UTF8) {
    // UTF-8 can express every character, so Win32 accepts neither default-character argument here.
    if (defaultChar || usedDefaultChar) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    bool invalid = false;
    out = EncodeUtf8(in, &invalid);
    if (invalid && (flags & WC_ERR_INVALID_CHARS)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
  } else if (IsAnsiCodePage(codePage)) {
    bool used = false;
    out = EncodeAnsi(in, defaultChar ? *defaultChar : '?', &used);
    // Set before the length check, so a size query or a buffer that is too small reports it as
    // well.
    if (usedDefaultChar) *usedDefaultChar = used ? TRUE : FALSE;
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (destBytes == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(destBytes)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dest, out.data(), out.size());
  return static_cast<int>(out.size());
}

namespace platform {

// Takes the length from the view: embedded nulls are converted like other characters and no
// terminator is added.
std::u16string Utf8ToUtf16(std::string_view text) { return DecodeUtf8(text, nullptr); }
std::string Utf16ToUtf8(std::u16string_view text) { return EncodeUtf8(text, nullptr); }

std::u16string AnsiToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) out.push_back(AnsiByteToWide(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf16ToAnsi(std::u16string_view text, bool* usedDefault) {
  // Cleared here because the encoder leaves it alone when every character fits.
  if (usedDefault) *usedDefault = false;
  return EncodeAnsi(text, '?', usedDefault);
}

// Counts UTF-16 units before the terminator, so a surrogate pair counts as two; null gives 0.
size_t WideLength(LPCWSTR text) {
  size_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

}  // namespace platform
