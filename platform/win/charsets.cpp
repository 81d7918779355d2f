/*
 * Looks up one row of a fixed table by character set, code page or font signature bit, and fills a
 * CHARSETINFO from that row. The first match wins. The info is written only on success, so a
 * caller's structure keeps its contents when FALSE comes back.
 */
#include "platform/win/charsets.h"

#include <cstdint>

namespace {

struct CharsetRow {
  BYTE charset;
  UINT codePage;
  int signatureBit;  // of fsCsb[0]
};

// Row order matters for signatures with several bits: 0x6 has bits 1 and 2 set and gives code page
// 1250, the earlier row.
constexpr CharsetRow kCharsets[] = {
    {ANSI_CHARSET, 1252, 0},        {EASTEUROPE_CHARSET, 1250, 1}, {RUSSIAN_CHARSET, 1251, 2},
    {GREEK_CHARSET, 1253, 3},       {TURKISH_CHARSET, 1254, 4},    {HEBREW_CHARSET, 1255, 5},
    {ARABIC_CHARSET, 1256, 6},      {BALTIC_CHARSET, 1257, 7},     {VIETNAMESE_CHARSET, 1258, 8},
    {THAI_CHARSET, 874, 16},        {SHIFTJIS_CHARSET, 932, 17},   {GB2312_CHARSET, 936, 18},
    {HANGEUL_CHARSET, 949, 19},     {CHINESEBIG5_CHARSET, 950, 20}, {JOHAB_CHARSET, 1361, 21},
};

}  // namespace

BOOL TranslateCharsetInfo(DWORD* source, CHARSETINFO* info, DWORD flags) {
  if (!info) return FALSE;
  // For two of the flags the pointer is itself the number and must not be dereferenced; only
  // TCI_SRCFONTSIG reads through it.
  const auto value = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(source));
  for (const CharsetRow& row : kCharsets) {
    bool match = false;
    switch (flags) {
      case TCI_SRCCHARSET: match = value == row.charset; break;
      case TCI_SRCCODEPAGE: match = value == row.codePage; break;
      case TCI_SRCFONTSIG: match = source && (source[0] & (1u << row.signatureBit)); break;
      default: return FALSE;
    }
    if (!match) continue;
    *info = CHARSETINFO();
    info->ciCharset = row.charset;
    info->ciACP = row.codePage;
    info->fs.fsCsb[0] = 1u << row.signatureBit;
    return TRUE;
  }
  return FALSE;
}
