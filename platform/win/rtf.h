// Reading and writing RTF for rich text: the subset that text boxes and the clipboard need —
// fonts with their character sets, colours, sizes, bold, italic, underline, strike-out,
// sub- and superscript, alignment, bullets, paragraphs, tabs, Unicode escapes with their
// fallbacks, and 8-bit text in the code page of its font (converted with iconv).
//
// RTF comes from outside (the clipboard, files): the reader bounds nesting and text length, clamps
// numbers, skips destinations it does not know, and answers a failure for text that is not RTF or
// whose groups do not balance. It never throws.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/hresult.h"
#include "platform/win/rich_text_content.h"

constexpr int kMaxRtfGroupDepth = 256;
constexpr int kMaxRtfCharacters = 1 << 20;

// Replaces content by the RTF's text. E_INVALIDARG when the text is not RTF; E_FAIL for groups that
// do not balance, nesting deeper than kMaxRtfGroupDepth or more than kMaxRtfCharacters of text.
// The reason goes to *error when asked; content is left as it was on failure.
HRESULT ReadRtf(std::string_view rtf, CRichTextContent& content, std::string* error = nullptr);

// The content as RTF: the same content always gives the same bytes, and reading them back gives
// content that is written the same way again.
std::string WriteRtf(const CRichTextContent& content);

// The RTF with every font size (\fsN) scaled by numerator / denominator and rounded; the rest as it
// is. Our text sizes are the numbers the Fonts box shows, kept by the rich-text model as 15 twips
// each: the clipboard scales what it hands to other programs by kRtfSizeToOtherPrograms (and
// back), so that a size of 28 reaches them as 28 points.
std::string RescaleRtfFontSizes(std::string_view rtf, int numerator, int denominator);
struct CRtfSizeScale {
  int numerator;
  int denominator;
};
inline constexpr CRtfSizeScale kRtfSizeToOtherPrograms{4, 3};
inline constexpr CRtfSizeScale kRtfSizeFromOtherPrograms{3, 4};

// The Windows code page of a GDI character set (1252 for the ANSI and unknown sets).
int CodePageOfCharSet(int charSet);
