/*
 * Splits the text of a .strings file into tokens and provides the small decoders this needs.
 * TokenizeStringsFile is called repeatedly, each time from the index it last returned, and carries
 * no other state between calls. It hands escapes to DecodeStringsEscape, which reads digits with
 * HexDigitValue. ReadStringsLine works separately and reads plain lines with the same index
 * convention.
 */
#include "core/lang/strings_file.h"

#include <algorithm>
#include <utility>

int TokenizeStringsFile(const char16_t* buffer, int start, int end, char16_t* token, int capacity,
                        const char16_t* delimiters, int delimiterCount) {
  enum class Comment { kNone, kBlock, kLine } comment = Comment::kNone;
  bool inQuotes = false;
  bool escapePending = false;
  int length = 0;
  const auto store = [&](char16_t c) {
    // Characters beyond the capacity are dropped while scanning goes on, so an overlong token is
    // cut but the next one still starts in the right place. One unit stays free for the
    // terminator.
    if (length < capacity - 1) token[length++] = c;
  };
  const char16_t* const delimitersEnd = delimiters + delimiterCount;
  const auto isDelimiter = [&](char16_t c) { return std::find(delimiters, delimitersEnd, c) != delimitersEnd; };

  int i = start;
  while (i < end) {
    const char16_t c = buffer[i];
    const char16_t next = i + 1 < end ? buffer[i + 1] : u'\0';
    if (comment == Comment::kBlock) {
      if (c == u'*' && next == u'/') {
        comment = Comment::kNone;
        i += 2;
      } else {
        ++i;
      }
      continue;
    }
    if (comment == Comment::kLine) {
      if (c == u'\n') comment = Comment::kNone;
      ++i;
      continue;
    }
    // Comments start only outside quotes, so "a//b" in quotes stays whole. A comment does not end
    // a token: text directly before and after it is joined.
    if (!inQuotes && c == u'/' && (next == u'*' || next == u'/')) {
      comment = next == u'*' ? Comment::kBlock : Comment::kLine;
      i += 2;
      continue;
    }
    if (escapePending) {
      char16_t unit = 0;
      i += DecodeStringsEscape(buffer + i, buffer + end, &unit);
      escapePending = false;
      store(unit);
      continue;
    }
    ++i;
    if (c == u'"') {
      // Quotes are not stored; they only switch off the meaning of delimiters and comments.
      inQuotes = !inQuotes;
    } else if (inQuotes && c == u'\\') {
      escapePending = true;
    } else if (!inQuotes && isDelimiter(c)) {
      // Delimiters before a token are skipped, so a run of them counts as one.
      if (length > 0) {
        token[length] = 0;
        return i;
      }
    } else {
      store(c);
    }
  }
  // The token may still hold text when -1 is returned, so callers must check it as well as the
  // index.
  token[length] = 0;
  return -1;
}

// The position is that of the unit after the backslash, and the result is the number of units
// consumed.
int DecodeStringsEscape(const char16_t* position, const char16_t* end, char16_t* unit) {
  switch (*position) {
    case u'n': *unit = u'\n'; return 1;
    case u'r': *unit = u'\r'; return 1;
    case u't': *unit = u'\t'; return 1;
    case u'u': {
      char16_t value = 0;
      // For "u0041" the value goes 0, 0, 4, 65, which is "A". A unit that is no hexadecimal digit,
      // or lies past the end, adds nothing, yet five units are still consumed.
      for (const char16_t* p = position + 1; p < position + 5; ++p) {
        const int digit = p < end ? HexDigitValue(*p) : -1;
        if (digit >= 0) value = static_cast<char16_t>(value * 16 + digit);
      }
      *unit = value;
      return 5;
    }
    default: *unit = *position; return 1;  // \" \\ and any other letter stand for themselves
  }
}

int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

void SwapUtf16Bytes(BYTE* buffer, size_t byteCount) {
  // An odd last byte has no partner and stays in place.
  for (size_t i = 0; i + 1 < byteCount; i += 2) std::swap(buffer[i], buffer[i + 1]);
}

int ReadStringsLine(const char16_t* buffer, int start, int count, char16_t* line, int capacity) {
  int length = 0;
  for (int i = start; i < count; ++i) {
    if (buffer[i] == u'\n') {
      // Both tests are needed when a line was cut to the capacity: its last stored unit may be a
      // "\r" from earlier in the line, which must stay. A length above 0 also guarantees that
      // buffer[i - 1] lies within the line.
      if (length > 0 && line[length - 1] == u'\r' && buffer[i - 1] == u'\r') --length;
      line[length] = 0;
      return i + 1;
    }
    if (length < capacity - 1) line[length++] = buffer[i];
  }
  line[length] = 0;
  // The last line has no newline and comes with -1: "ab\r\ncd" gives "ab" and 4, then "cd" and -1.
  return -1;
}
