// Translated texts with numbers filled in: the English text is translated first, then each "%i"
// or "%d" takes the next number.
//
// Rules: the numbers are put in by this code, never by a printf over the translated text, so a
// translation table with other or more conversions cannot read past the numbers given; a
// conversion without a number left stays as it is.
#pragma once

#include <QString>
#include <initializer_list>
#include <string_view>

// The translation of the English text (through the resource manager).
QString TranslatedText(std::string_view english);
// The translation with its "%i" and "%d" conversions filled from the numbers, in order.
QString TranslatedNumbers(std::string_view english, std::initializer_list<int> numbers);
// The same over a text already translated.
QString FillNumbers(const QString& format, std::initializer_list<int> numbers);
