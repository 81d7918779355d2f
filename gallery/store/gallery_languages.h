// The gallery's language table: the locale (an LCID) that orders gallery texts for a language
// code, the language code of an LCID, and the board software's language setting.
//
// Rules: a table row with a region matches only a code that carries that region among its
// subtags; rows are tried in order, and a code no row matches (or an empty one) gives 2057.
#pragma once

#include <QString>
#include <cstdint>

inline constexpr uint16_t kGalleryDefaultLcid = 2057;
// The board software's UI language (machine-wide).
inline constexpr char16_t kBoardLanguageKey[] = u"Software\\KAVRA Technologies Inc.\\KAVRA Board Software\\Language";
inline constexpr char16_t kBoardLanguageValue[] = u"LanguageID";

// en-US gives 1033, en and en-CA 2057, zh-TW 1028, zh and zh-CN 2052, pt-BR 1046.
uint16_t LcidForGalleryLanguage(const QString& code);
// The locale name (as QLocale takes it) of an LCID of the table; "en_GB" for any other.
QString LocaleNameForGalleryLcid(uint16_t lcid);
// 0 gives "en"; English gives the primary code alone; any other the code with "-" for "_".
QString LanguageCodeFromLcid(uint32_t lcid);
// The board software's language as a code; "en" when the setting cannot be read.
QString ReadGalleryLanguageSetting();
