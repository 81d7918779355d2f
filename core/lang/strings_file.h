// The reader of ".strings" translation files: UTF-16 text of tokens taken in pairs (English
// text, then its translation), separated by runs of delimiters; double quotes group characters
// into a token, backslash escapes work inside quotes, "/*...*/" and "//" comments outside them.
#pragma once

#include <cstddef>

#include "platform/win/types.h"

// The delimiters of the files: = ; space tab CR LF and the null character.
inline constexpr char16_t kStringsFileDelimiters[] = {u'=', u';', u' ', u'\t', u'\r', u'\n', u'\0'};
inline constexpr int kStringsFileDelimiterCount = 7;
// A token holds at most this many characters less one.
inline constexpr int kStringsTokenCapacity = 1024;

// Reads the next token of buffer[start, end) into the token buffer (null-terminated; at most
// capacity - 1 characters, further ones dropped). Answers the index after the delimiter that ended
// the token, or -1 when the end was reached (the token then holds what was read).
int TokenizeStringsFile(const char16_t* buffer, int start, int end, char16_t* token, int capacity,
                        const char16_t* delimiters, int delimiterCount);
// Decodes the escape whose letter is at position: \" \\ \n \r \t, \uXXXX (a character that is not
// a hexadecimal digit adds nothing but counts as one of the four), any other letter itself.
// Answers the characters used: 1, or 5 for \u.
int DecodeStringsEscape(const char16_t* position, const char16_t* end, char16_t* unit);
// 0 to 15, or -1 for a character that is not a hexadecimal digit.
int HexDigitValue(char16_t c);
// Swaps every byte pair, turning big-endian UTF-16 into little-endian.
void SwapUtf16Bytes(BYTE* buffer, size_t byteCount);
// Copies the text from start up to the next line feed into the line buffer (null-terminated, at
// most capacity - 1 characters, a carriage return before the line feed removed). Answers the index
// after the line feed, or -1 when none follows.
int ReadStringsLine(const char16_t* buffer, int start, int count, char16_t* line, int capacity);
