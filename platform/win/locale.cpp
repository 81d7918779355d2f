/*
 * Answers Windows locale queries from a fixed table and takes the user's locale from the POSIX
 * environment variables. A query resolves its LCID to a table row, turns the requested item into
 * UTF-16 text and copies that out under the Windows rules for buffer sizes. The default locale is
 * worked out anew on each request, so a change of the environment takes effect at once. LocaleText
 * wraps the two calls, for size and then for data, that a caller would otherwise make.
 */
#include "platform/win/locale.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/win/errors.h"
#include "platform/win/text.h"

namespace {

// One supported locale. The code must contain an underscore, since the language and country items
// are cut from it there.
struct LocaleRow {
  // Primary language in the low ten bits, sublanguage above them: 3079 is 0x0C07, language 7 with
  // sublanguage 3.
  LANGID id;
  const char* code;  // ISO 639-1 language "_" ISO 3166 country
  const char16_t* nativeLanguage;
  const char16_t* nativeCountry;
  const char16_t* language;  // the English name with the country, as LOCALE_SLANGUAGE gives it
  bool rightToLeft;
  UINT ansiCodePage;
};

// The first row of a language is its default locale.
constexpr LocaleRow kLocales[] = {
    {1025, "ar_SA", u"العربية", u"المملكة العربية السعودية", u"Arabic (Saudi Arabia)", true, 1256},
    {1027, "ca_ES", u"català", u"Espanya", u"Catalan (Spain)", false, 1252},
    {1028, "zh_TW", u"中文(繁體)", u"台灣", u"Chinese (Taiwan)", false, 950},
    {2052, "zh_CN", u"中文(简体)", u"中华人民共和国", u"Chinese (PRC)", false, 936},
    {3076, "zh_HK", u"中文(香港特別行政區)", u"香港特別行政區", u"Chinese (Hong Kong S.A.R.)", false, 950},
    {1029, "cs_CZ", u"čeština", u"Česká republika", u"Czech (Czech Republic)", false, 1250},
    {1030, "da_DK", u"dansk", u"Danmark", u"Danish (Denmark)", false, 1252},
    {1031, "de_DE", u"Deutsch", u"Deutschland", u"German (Germany)", false, 1252},
    {3079, "de_AT", u"Deutsch", u"Österreich", u"German (Austria)", false, 1252},
    {1033, "en_US", u"English", u"United States", u"English (United States)", false, 1252},
    {2057, "en_GB", u"English", u"United Kingdom", u"English (United Kingdom)", false, 1252},
    {4105, "en_CA", u"English", u"Canada", u"English (Canada)", false, 1252},
    {3082, "es_ES", u"español", u"España", u"Spanish (Spain)", false, 1252},
    {1035, "fi_FI", u"suomi", u"Suomi", u"Finnish (Finland)", false, 1252},
    {1036, "fr_FR", u"français", u"France", u"French (France)", false, 1252},
    {1037, "he_IL", u"עברית", u"ישראל", u"Hebrew (Israel)", true, 1255},
    {1040, "it_IT", u"italiano", u"Italia", u"Italian (Italy)", false, 1252},
    {1041, "ja_JP", u"日本語", u"日本", u"Japanese (Japan)", false, 932},
    {1042, "ko_KR", u"한국어", u"대한민국", u"Korean (Korea)", false, 949},
    {1043, "nl_NL", u"Nederlands", u"Nederland", u"Dutch (Netherlands)", false, 1252},
    {1044, "nb_NO", u"norsk (bokmål)", u"Norge", u"Norwegian (Bokmål)", false, 1252},
    {1046, "pt_BR", u"Português", u"Brasil", u"Portuguese (Brazil)", false, 1252},
    {2070, "pt_PT", u"Português", u"Portugal", u"Portuguese (Portugal)", false, 1252},
    {1049, "ru_RU", u"русский", u"Россия", u"Russian (Russia)", false, 1251},
    {1053, "sv_SE", u"svenska", u"Sverige", u"Swedish (Sweden)", false, 1252},
    {1055, "tr_TR", u"Türkçe", u"Türkiye", u"Turkish (Turkey)", false, 1254},
    {1065, "fa_IR", u"فارسى", u"ايران", u"Farsi (Iran)", true, 1256},
    {1069, "eu_ES", u"euskara", u"Espainia", u"Basque (Basque)", false, 1252},
    {1084, "gd_GB", u"Gàidhlig", u"An Rìoghachd Aonaichte", u"Scottish Gaelic (United Kingdom)", false, 1252},
    {1106, "cy_GB", u"Cymraeg", u"Y Deyrnas Unedig", u"Welsh (United Kingdom)", false, 1252},
    {1110, "gl_ES", u"galego", u"España", u"Galician (Galician)", false, 1252},
    {2108, "ga_IE", u"Gaeilge", u"Éire", u"Irish (Ireland)", false, 1252},
};

// The answer when the environment names no language in the table; it must itself have a row there.
constexpr LANGID kUsEnglish = 1033;

// The row for an LCID, or null when the table has none. The two default ids are resolved first
// through GetUserDefaultLCID, which searches the table itself and so can't recurse into this
// function.
const LocaleRow* FindLocale(LCID lcid) {
  if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT) lcid = GetUserDefaultLCID();
  LANGID id = LANGIDFROMLCID(lcid);
  // An id with a language only is read as that language's sublanguage 1: 7 becomes 0x0407, which
  // is 1031, German (Germany).
  if (SUBLANGID(id) == 0) id = MAKELANGID(PRIMARYLANGID(id), 1);
  for (const LocaleRow& row : kLocales)
    if (row.id == id) return &row;
  return nullptr;
}

// Widens byte by byte, which is right only for ASCII input.
std::u16string Ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

// Clears known for an item it doesn't handle, so that callers can tell this from an empty text.
std::u16string ItemText(const LocaleRow& row, LCTYPE item, bool& known) {
  known = true;
  std::string_view code(row.code);
  switch (item) {
    case LOCALE_SLANGUAGE: return row.language;
    case LOCALE_SNATIVELANGNAME: return row.nativeLanguage;
    case LOCALE_SNATIVECTRYNAME: return row.nativeCountry;
    case LOCALE_IDEFAULTLANGUAGE: {
      static const char kHex[] = "0123456789abcdef";
      std::u16string s;
      // Four hex digits, highest first, with leading zeros: 1031 gives "0407".
      for (int shift = 12; shift >= 0; shift -= 4) s += static_cast<char16_t>(kHex[(row.id >> shift) & 0xF]);
      return s;
    }
    case LOCALE_IDEFAULTANSICODEPAGE: return Ascii(std::to_string(row.ansiCodePage));
    case LOCALE_SISO639LANGNAME: return Ascii(code.substr(0, code.find('_')));
    case LOCALE_SISO3166CTRYNAME: return Ascii(code.substr(code.find('_') + 1));
    // This item is a binary structure carried in UTF-16 units, not text. It may contain zero
    // units, so its length can't be found by looking for a null.
    case LOCALE_FONTSIGNATURE: {
      LOCALESIGNATURE signature;
      if (row.rightToLeft) signature.lsUsb[3] = kLocaleSignatureRightToLeft;
      std::u16string units(sizeof signature / 2, u'\0');
      std::memcpy(units.data(), &signature, sizeof signature);
      return units;
    }
    default: known = false; return {};
  }
}

}  // namespace

// Returns the count of UTF-16 units, including the closing null for text, or 0 with the last error
// set. Size 0 only asks for the count: for "de" that is 3, and a buffer of 2 then fails with
// nothing written.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size) {
  const LocaleRow* row = FindLocale(locale);
  // Stays false when there is no row, so one test below covers an unknown locale and an unknown
  // item.
  bool known = false;
  // The flag is removed so that the item matches the cases in ItemText.
  const LCTYPE item = type & ~LOCALE_USE_CP_ACP;
  std::u16string text = row ? ItemText(*row, item, known) : std::u16string();
  if (!known || size < 0 || (size > 0 && !data)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Must come before the units are counted, because the conversion can change the length.
  if (type & LOCALE_USE_CP_ACP) text = platform::AnsiToUtf16(platform::Utf16ToAnsi(text));
  if (item != LOCALE_FONTSIGNATURE) text.push_back(u'\0');
  const int needed = static_cast<int>(text.size());
  if (size == 0) return needed;
  if (size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(text.begin(), text.end(), data);
  return needed;
}

// An exact match of language and country wins; otherwise the first row of the same language is
// used. "de_CH.UTF-8" has no row and gives 1031 through de_DE, and "C" or an unset environment
// gives 1033.
LCID GetUserDefaultLCID() {
  std::string name;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // A variable that is set but empty counts as unset, and the next one is tried.
    if (value && *value) {
      name = value;
      break;
    }
  }
  // "de_AT.UTF-8@euro" names the locale de_AT.
  name = name.substr(0, name.find_first_of(".@"));
  const std::string language = name.substr(0, name.find('_'));
  const LocaleRow* languageMatch = nullptr;
  for (const LocaleRow& row : kLocales) {
    std::string_view code(row.code);
    if (code == name) return MAKELCID(row.id, 0);
    // Only the first row of the language is kept, so the order of rows in the table decides the
    // fallback.
    if (!languageMatch && code.substr(0, code.find('_')) == language) languageMatch = &row;
  }
  return MAKELCID(languageMatch ? languageMatch->id : kUsEnglish, 0);
}

LANGID GetUserDefaultLangID() { return LANGIDFROMLCID(GetUserDefaultLCID()); }

namespace platform {

// Gives an empty string when the locale or item is unknown.
std::u16string LocaleText(LCID locale, LCTYPE type) {
  const int chars = GetLocaleInfoW(locale, type, nullptr, 0);
  if (chars <= 0) return {};
  std::u16string text(static_cast<size_t>(chars), u'\0');
  GetLocaleInfoW(locale, type, text.data(), chars);
  // Drops the closing null that the count includes: "AT" arrives as 3 units and leaves as 2.
  text.resize(text.find(u'\0'));
  return text;
}

}  // namespace platform
