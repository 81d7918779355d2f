// The XML side of the Flash messages: reading a movie's command argument, writing a message for a
// movie, and the texts of the values the messages carry.
//
// Rules: a movie's text is UTF-8 and stays so (no 8-bit code page anywhere), so every script a
// movie writes in arrives and leaves whole. Every argument goes through the core library's
// guarded parser; one that does not parse, or has no root element, is no message. Names from
// movies are compared without regard to case. Messages are written without a declaration, on
// one line; a text inside CDATA that holds "]]>" is split over two sections. Numbers are read and
// written in the C locale.
#pragma once

#include <tinyxml.h>

#include <QString>
#include <concepts>
#include <string>
#include <string_view>

struct IKAVRAXMLWriter;

namespace flash {

// The root element of the argument parsed into the document, or null.
const TiXmlElement* ParseFlashArgument(const QString& arguments, TiXmlDocument& document);
// Whether the two names are the same without regard to case (ASCII letters).
bool SameFlashName(std::string_view a, std::string_view b);
// The first child element whose name is the name without regard to case, or null.
const TiXmlElement* FindFlashChild(const TiXmlElement* element, std::string_view name);
// The element's text when its first child is text; false (text left alone) when it has none.
bool ReadFlashTextChild(const TiXmlElement* element, QString& text);

// The text inside CDATA: one section, or one per piece when it holds "]]>".
void WriteFlashCData(IKAVRAXMLWriter* writer, std::string_view text);

// Whether the text can stand inside a message's element as XML: well-formed content without a
// declaration that ends where the text ends (nothing closes the element it stands in), its
// elements beside blank text only; with oneElement exactly one element.
bool IsFlashXmlContent(const std::string& text, bool oneElement);

// The text of a value as a message carries it (UTF-8). A text leaves out the characters XML
// cannot hold (the control characters but tab, line feed and carriage return, U+FFFE and
// U+FFFF): a message with them is no XML to the movie, and the checks of texts written as XML
// would judge only the part before a null.
std::string FlashValueText(const QString& value);
std::string FlashValueText(bool value);
std::string FlashValueText(std::integral auto value) { return std::to_string(value); }
std::string FlashValueText(double value);

// A value read back from a message's text; false when the text is no such value.
bool ReadFlashValue(const QString& text, QString& value);
bool ReadFlashValue(const QString& text, int& value);
bool ReadFlashValue(const QString& text, bool& value);
bool ReadFlashValue(const QString& text, double& value);
bool ReadFlashValue(const QString& text, float& value);
// The leading decimal number of a text as movies have always written numbers: blanks and a sign
// before the digits allowed, anything after them ignored, 0 without digits, cut to the int range.
int ReadFlashLeadingNumber(std::string_view text);

}  // namespace flash
