/*
 * Maps and classifies language identifiers with fixed tables, and asks Windows for what the tables
 * do not cover. MapToSupportedLanguage goes mainly by the primary language, while
 * MapLanguageFallback compares whole identifiers and so suits an identifier that the former has
 * already mapped. The code functions produce the names of the table folders, so changing a code
 * there changes which folder is read.
 */
#include "core/lang/language_ids.h"

#include <cstdlib>

#include "core/lang/resource_manager.h"
#include "core/lang/strings_file.h"
#include "core/win/system_facts.h"
#include "platform/win/locale.h"
#include "platform/win/text.h"

namespace {

// Primary language numbers. They all fit in one byte, so they can be compared with LOBYTE of an
// identifier as well as with PRIMARYLANGID.
enum PrimaryLanguage : WORD {
  kArabic = 1,
  kChinese = 4,
  kCzech = 5,
  kDanish = 6,
  kGerman = 7,
  kEnglish = 9,
  kSpanish = 10,
  kFinnish = 11,
  kFrench = 12,
  kHebrew = 13,
  kItalian = 16,
  kJapanese = 17,
  kKorean = 18,
  kDutch = 19,
  kNorwegian = 20,
  kPortuguese = 22,
  kRussian = 25,
  kSwedish = 29,
  kTurkish = 31,
  kFarsi = 41,
  kWelsh = 82,
};

}  // namespace

LANGID GetUserDefaultLanguageId() {
  // Room for four hexadecimal digits and the terminator: "0409" is read as 1033.
  WCHAR text[5];
  if (GetLocaleInfoW(GetUserDefaultLCID(), LOCALE_IDEFAULTLANGUAGE, text, 5) == 0) return 0;
  // Read as "%x" reads it.
  return static_cast<LANGID>(std::strtoul(platform::Utf16ToUtf8(text).c_str(), nullptr, 16));
}

// Regional variants collapse into one identifier per language, with an exception for one
// sublanguage of Chinese, English and Portuguese. 2057 is 0x0809, primary 9 and sublanguage 2, and
// stays; 1033 is 0x0409, sublanguage 1, and becomes 4105. Unlisted languages, Hebrew and Farsi
// among them, pass unchanged, and so does 0.
LANGID MapToSupportedLanguage(LANGID language) {
  const WORD sub = SUBLANGID(language);
  switch (PRIMARYLANGID(language)) {
    case kArabic: return 1025;
    case kChinese: return sub == 1 ? language : 2052;
    case kCzech: return 1029;
    case kDanish: return 1030;
    case kGerman: return 1031;
    case kEnglish: return sub == 2 ? language : 4105;
    case kSpanish: return 3082;
    case kFinnish: return 1035;
    case kFrench: return 1036;
    case kItalian: return 1040;
    case kJapanese: return 1041;
    case kKorean: return 1042;
    case kDutch: return 1043;
    case kNorwegian: return 1044;
    case kPortuguese: return sub == 1 ? language : 2070;
    case kRussian: return 1049;
    case kSwedish: return 1053;
    case kTurkish: return 1055;
    case kWelsh: return 1106;
    default: return language;
  }
}

LANGID MapLanguageFallback(LANGID language) {
  switch (language) {
    case 1028: case 1031: case 1036: case 1040: case 1041: case 1042: case 1043:
    case 2052: case 2070: case 3082: case 4105:
      return language;
    case 1027: case 1069: case 1110:  // Catalan, Basque, Galician
      return 3082;
    case 1030: case 1035: case 1044: case 1053:  // Danish, Finnish, Norwegian, Swedish
      return 1031;
    case 1046:  // Portuguese (Brazil)
      return 2070;
    // Everything else, including 0, 1033 and 2057, falls to 4105, so the answer is never 0.
    default:
      return 4105;
  }
}

bool IsRightToLeftLanguage(LANGID language) {
  if (!IsWindowsXPOrLater()) {
    const BYTE primary = LOBYTE(language);
    return primary == kArabic || primary == kHebrew || primary == kFarsi;
  }
  LOCALESIGNATURE signature;
  // The locale data is a raw structure written through a text pointer. The size must be given in
  // two-byte WCHARs, hence the division by 2.
  if (!GetLocaleInfoW(language, LOCALE_FONTSIGNATURE, reinterpret_cast<LPWSTR>(&signature), sizeof signature / 2))
    return false;
  return (signature.lsUsb[3] & kLocaleSignatureRightToLeft) != 0;
}

bool IsEastAsianLanguage(LANGID language) {
  const BYTE primary = LOBYTE(language);
  return primary == kChinese || primary == kJapanese || primary == kKorean;
}

// Goes by the translator's language, not by the language settings. The first call may create the
// translator and read its tables.
bool IsResourceLanguageEastAsian() { return IsEastAsianLanguage(GetResourceManager()->GetLanguageId()); }

QString GetLanguageCode(LANGID language) {
  switch (language) {
    case 13: return QStringLiteral("he");
    case 1025: return QStringLiteral("ar");
    case 1028: case 2052: return QStringLiteral("zh");
    case 1041: return QStringLiteral("ja");
    case 1042: return QStringLiteral("ko");
    case 1044: return QStringLiteral("nb");
    case 1084: return QStringLiteral("gd");
    case 1106: return QStringLiteral("cy");
    case 1110: return QStringLiteral("gl");
    case 2108: return QStringLiteral("ga");
    default: return platform::QStr(platform::LocaleText(language, LOCALE_SISO639LANGNAME));
  }
}

// 1028 and 2052 share the short code "zh"; the country part is what keeps their tables apart.
QString GetLanguageCodeWithCountry(LANGID language) {
  switch (language) {
    case 1028: return QStringLiteral("zh_TW");
    case 2052: return QStringLiteral("zh_CN");
    case 1044: return QStringLiteral("nb_NO");
    case 1084: return QStringLiteral("gd_GB");
    case 2108: return QStringLiteral("ga_IE");
    default:
      return GetLanguageCode(language) + u'_' + platform::QStr(platform::LocaleText(language, LOCALE_SISO3166CTRYNAME));
  }
}

// No "0x" prefix is accepted, since "x" is not a digit. An empty text gives 0, and of a longer
// number only the low 16 bits remain: "10409" gives 0x0409.
LANGID ParseHexLanguageId(const QString& text) {
  unsigned value = 0;
  for (QChar c : text) {
    const int digit = HexDigitValue(c.unicode());
    if (digit < 0) return 0;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<LANGID>(value);
}
