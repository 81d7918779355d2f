// Conversions between UTF-16, UTF-8 and the ANSI code page, in the manner of
// MultiByteToWideChar and WideCharToMultiByte. The ANSI code page is Windows-1252; what it cannot
// hold becomes the default character "?".
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "platform/win/types.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_WINDOWS_1252 = 1252;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x1;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;

// The system calls: a length of -1 means a null-terminated source whose terminator is converted
// too; a destination size of 0 asks for the needed size. Failures answer 0 and set the last error
// (ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER, ERROR_NO_UNICODE_TRANSLATION).
// CP_ACP, CP_OEMCP, CP_THREAD_ACP and 1252 all mean Windows-1252.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes, LPWSTR dest, int destChars);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceChars, LPSTR dest, int destBytes,
                        LPCSTR defaultChar, BOOL* usedDefaultChar);

namespace platform {

// Invalid UTF-8 becomes U+FFFD, one for each maximal invalid sequence; an unpaired surrogate in
// UTF-16 becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Windows-1252. Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D map to the control characters of the same
// value, as the system maps them. A character the code page cannot hold, a surrogate pair
// included, becomes one "?" and sets *usedDefault.
std::u16string AnsiToUtf16(std::string_view text);
std::string Utf16ToAnsi(std::u16string_view text, bool* usedDefault = nullptr);

// Length of a null-terminated UTF-16 text.
size_t WideLength(LPCWSTR text);

// Between the program's wide text (QString) and the UTF-16 of the system calls.
inline LPCWSTR WStr(const QString& s) { return reinterpret_cast<LPCWSTR>(s.utf16()); }
inline QString QStr(LPCWSTR s) { return s ? QString::fromUtf16(s) : QString(); }
inline QString QStr(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
inline std::u16string U16(const QString& s) { return std::u16string(WStr(s), static_cast<size_t>(s.size())); }

// Whether the text holds a line break (CR or LF): such text cannot stand as one entry of a
// line-based file (INI files, shortcuts) without starting lines of its own.
inline bool HasLineBreak(std::u16string_view s) { return s.find_first_of(u"\r\n") != std::u16string_view::npos; }
inline bool HasLineBreak(const QString& s) {
  return HasLineBreak(std::u16string_view(WStr(s), static_cast<size_t>(s.size())));
}

}  // namespace platform
