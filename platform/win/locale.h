// Locales by language identifier, in the manner of GetLocaleInfo.
//
// The system's locale database is replaced by a table of our own that holds the languages the
// program speaks of: their ISO codes, native and English names, the right-to-left flag and the
// default ANSI code page. A neutral identifier (sublanguage 0) stands for its language's default
// locale (sublanguage 1). The user's locale comes from the environment, as the language of messages
// is chosen there (LC_ALL, then LC_MESSAGES, then LANG, read on every call); an unknown or "C"
// locale is US English.
#pragma once

#include <string>

#include "platform/win/types.h"

using LCTYPE = DWORD;

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

constexpr LCTYPE LOCALE_SLANGUAGE = 0x00000002;             // "German (Austria)"
constexpr LCTYPE LOCALE_SNATIVELANGNAME = 0x00000004;       // "Deutsch"
constexpr LCTYPE LOCALE_SNATIVECTRYNAME = 0x00000008;       // "Österreich"
constexpr LCTYPE LOCALE_IDEFAULTLANGUAGE = 0x00000009;      // "0c07"
constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x00001004;  // "1252"
constexpr LCTYPE LOCALE_FONTSIGNATURE = 0x00000058;         // a LOCALESIGNATURE as 16 units
constexpr LCTYPE LOCALE_SISO639LANGNAME = 0x00000059;       // "de"
constexpr LCTYPE LOCALE_SISO3166CTRYNAME = 0x0000005A;      // "AT"
constexpr LCTYPE LOCALE_USE_CP_ACP = 0x40000000;            // the text as the ANSI code page holds it

// The locale's font signature. Only the right-to-left bit is given (bit 27 of lsUsb[3]); the
// other bits are 0.
struct LOCALESIGNATURE {
  DWORD lsUsb[4] = {};
  DWORD lsCsbDefault[2] = {};
  DWORD lsCsbSupported[2] = {};
};
constexpr DWORD kLocaleSignatureRightToLeft = 0x08000000;

// The text of one locale item, null-terminated (the font signature: its 16 units without a
// terminator). A size of 0 asks for the units needed. 0 with ERROR_INVALID_PARAMETER for an
// unknown locale or item, with ERROR_INSUFFICIENT_BUFFER when the buffer is too small.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);
LCID GetUserDefaultLCID();
LANGID GetUserDefaultLangID();

namespace platform {

// The text of a locale item (not the font signature); empty when the locale or item is unknown.
std::u16string LocaleText(LCID locale, LCTYPE type);

}  // namespace platform
