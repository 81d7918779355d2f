// Windows language identifiers (LANGID: primary language in the low 10 bits, sublanguage in the
// upper 6): the languages the program supports, their codes and their writing direction.
#pragma once

#include <QString>

#include "platform/win/types.h"

// The user's default language (LOCALE_IDEFAULTLANGUAGE of the user's locale); 0 when unknown.
LANGID GetUserDefaultLanguageId();
// The supported language that stands for the language.
LANGID MapToSupportedLanguage(LANGID language);
// The default recognition language for a UI language.
LANGID MapLanguageFallback(LANGID language);
bool IsRightToLeftLanguage(LANGID language);
// Chinese, Japanese or Korean.
bool IsEastAsianLanguage(LANGID language);
// Whether the translation tables' language is East-Asian.
bool IsResourceLanguageEastAsian();
// "fr" for 1036: the code the translation tables are named by.
QString GetLanguageCode(LANGID language);
// "fr_FR" for 1036.
QString GetLanguageCodeWithCountry(LANGID language);
// The value of a text made only of hexadecimal digits, 0 when any other character occurs.
LANGID ParseHexLanguageId(const QString& text);
