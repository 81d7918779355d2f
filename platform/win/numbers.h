// Formatting and parsing of numbers that never depends on the process locale: files, XML, SVG and
// logs always use "." as the decimal point.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// printf formatting in the C locale ("%d", "%i", "%.2f", "%x", "%s" of narrow UTF-8 text, ...).
std::string CFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same, as UTF-16.
std::u16string CFormatW(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends what CFormat("%.<decimals>f", value) and CFormat("%i", value) give, byte for byte,
// without printf: the page writers put out hundreds of thousands of numbers a document.
void AppendFixed(std::string& out, double value, int decimals);
void AppendInt(std::string& out, long long value);

// atoi: leading white space, an optional sign and decimal digits; parsing stops at the first
// other character; no digits give 0; values beyond the int range saturate, as the C runtime does.
int AtoI(std::string_view text);
int AtoI(std::u16string_view text);
// atol with 32-bit long.
inline int AtoL(std::string_view text) { return AtoI(text); }

// atof: strtod in the C locale (leading white space, sign, digits, ".", exponent, "inf", "nan",
// hexadecimal floats); no number gives 0.
double AtoF(std::string_view text);
double AtoF(std::u16string_view text);

// strtod in the C locale that also tells how many characters it read (0 when none).
double StrToD(std::string_view text, size_t* consumed);

}  // namespace platform
