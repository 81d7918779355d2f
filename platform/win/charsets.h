// Character sets of fonts and the code pages they stand for, in the manner of
// TranslateCharsetInfo.
#pragma once

#include "platform/win/gdi.h"
#include "platform/win/types.h"

constexpr BYTE MAC_CHARSET = 77;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE HANGEUL_CHARSET = 129;
constexpr BYTE JOHAB_CHARSET = 130;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;
constexpr BYTE GREEK_CHARSET = 161;
constexpr BYTE TURKISH_CHARSET = 162;
constexpr BYTE VIETNAMESE_CHARSET = 163;
constexpr BYTE HEBREW_CHARSET = 177;
constexpr BYTE ARABIC_CHARSET = 178;
constexpr BYTE BALTIC_CHARSET = 186;
constexpr BYTE RUSSIAN_CHARSET = 204;
constexpr BYTE THAI_CHARSET = 222;
constexpr BYTE EASTEUROPE_CHARSET = 238;
constexpr BYTE OEM_CHARSET = 255;

struct FONTSIGNATURE {
  DWORD fsUsb[4] = {};
  DWORD fsCsb[2] = {};
};
struct CHARSETINFO {
  UINT ciCharset = 0;
  UINT ciACP = 0;
  FONTSIGNATURE fs;
};

// What the source names: the character set or the code page in the pointer's value, or the
// code-page bits of a font signature (fsCsb[0]) at the pointer.
constexpr DWORD TCI_SRCCHARSET = 1;
constexpr DWORD TCI_SRCCODEPAGE = 2;
constexpr DWORD TCI_SRCFONTSIG = 3;

// Fills the character set, the ANSI code page and the code-page bit of the font signature of the
// ANSI and double-byte character sets; FALSE for others.
BOOL TranslateCharsetInfo(DWORD* source, CHARSETINFO* info, DWORD flags);
