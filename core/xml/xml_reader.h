// Reading XML: loading files and texts into TinyXML documents, finding elements, reading
// attributes as typed values with fixed result codes, and decoding Base64 data back into bytes.
//
// Result codes: S_OK; E_INVALIDARG for a null element or a missing attribute (or text node);
// E_FAIL for a typed attribute that is present but empty, or a data value without its prefix.
// On failure the out-parameter keeps its value unless said otherwise. Every parse turns TinyXML's
// white-space condensing off (a process-wide setting), so all parses agree on it.
#pragma once

#include <tinyxml.h>

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/path.h"
#include "platform/com/hresult.h"

// What a parse of the text would cost, found by a scan that reads the text as the parser does:
// the deepest nesting of elements it builds, its attributes, and the comparisons of their names
// (the parser compares each attribute of an element with every one before it).
struct CXmlParseCost {
  int depth = 0;
  long long attributes = 0, attributeComparisons = 0;
};
CXmlParseCost XmlParseCost(std::string_view text);
int XmlNestingDepth(std::string_view text);
// Deeper texts are refused before parsing: the parser descends once per level, and no document
// of ours comes near this.
constexpr int kMaxXmlNestingDepth = 1000;
// Texts whose attribute comparisons pass this allowance plus a number for each attribute are
// refused too, so a parse stays near linear: elements of ours hold a few dozen attributes, one of
// 100,000 would take the parser a minute.
constexpr long long kXmlAttributeComparisonAllowance = 1LL << 24;
constexpr long long kXmlAttributeComparisonsPerAttribute = 64;

// Parses UTF-8 text (up to its first zero byte) into the document (emptied first); E_INVALIDARG
// on a parse error and for a text nested deeper than kMaxXmlNestingDepth or with more attribute
// comparisons than allowed. Every XML text from outside goes through here (or LoadXmlFile),
// never to TinyXML directly.
HRESULT ParseXmlString(TiXmlDocument& document, std::string_view text);
// Reads the file (up to its first zero byte) and parses it; E_INVALIDARG when it cannot be read
// or parsed.
HRESULT LoadXmlFile(TiXmlDocument& document, const CFilePath& path);

// The document's first child element; null for a null document.
TiXmlElement* GetXmlRootElement(TiXmlDocument* document);
const TiXmlElement* GetXmlRootElement(const TiXmlDocument* document);
// The first child element of that name; null for a null element or when there is none.
TiXmlElement* GetXmlChildElement(TiXmlElement* element, const char* name);
const TiXmlElement* GetXmlChildElement(const TiXmlElement* element, const char* name);
// Empties the array and fills it with the child elements in document order.
HRESULT GetXmlChildElements(TiXmlElement* element, std::vector<TiXmlElement*>& children);
// Appends the attributes in document order (the array is not emptied first).
HRESULT GetXmlAttributes(const TiXmlElement* element, std::vector<const TiXmlAttribute*>& attributes);
// The elements reached from the root by the steps of a path such as "/a/b" (each step the child
// elements of that exact name; the text before the first "/" is ignored). E_INVALIDARG, with the
// array left alone, for a path without "/".
HRESULT SelectXmlElements(TiXmlElement* root, std::vector<TiXmlElement*>& elements, std::string_view path);

HRESULT GetXmlElementName(const TiXmlElement* element, std::string& name);
// The text of the element's first child when that child is text; E_INVALIDARG otherwise.
HRESULT GetXmlElementTextA(const TiXmlElement* element, std::string& text);
HRESULT GetXmlTextChildA(const TiXmlElement* element, std::string& text);
// The same converted to wide text; S_OK with the text left as it was when there is no text child.
HRESULT GetXmlElementTextW(const TiXmlElement* element, QString& text);

// S_OK with "" for an empty value.
HRESULT GetXmlAttributeA(const TiXmlElement* element, const char* name, std::string& value);
HRESULT GetXmlAttributeW(const TiXmlElement* element, const char* name, QString& value);
// atoi: leading blanks and a sign, reading stops at the first non-digit ("12px" is 12, "abc" 0).
HRESULT GetXmlIntAttribute(const TiXmlElement* element, const char* name, int& value);
HRESULT GetXmlBoolAttribute(const TiXmlElement* element, const char* name, bool& value);
// "." is the decimal separator, whatever the locale.
HRESULT GetXmlFloatAttribute(const TiXmlElement* element, const char* name, float& value);
// "none" is -1; "#rrggbb" a 0x00BBGGRR colour. Components that cannot be read count as 0.
HRESULT GetXmlColorAttribute(const TiXmlElement* element, const char* name, LONG& value);
// The value split at every "," (empty items kept; an empty value is one empty item).
HRESULT GetXmlListAttribute(const TiXmlElement* element, const char* name, std::vector<std::string>& items);
// The value with every "data:;base64," removed; E_FAIL when it holds none.
HRESULT GetXmlBase64Attribute(const TiXmlElement* element, const char* name, std::string& value);
// The value with every "data:application/x-shockwave-flash;base64," and every blank removed;
// E_FAIL when it does not begin with that prefix (the value is then stored as read).
HRESULT GetXmlFlashDataAttribute(const TiXmlElement* element, const char* name, std::string& value);

// The 6-bit value of a Base64 character; -1 for "=" and anything else.
int Base64DecodeChar(char c);
// Decodes whole groups of four characters (a leading "+ " skipped, a partial last group
// ignored); false for an empty text or a character outside the alphabet.
bool Base64Decode(std::string_view text, QByteArray& bytes);
// Decodes into the file (saved in one step). E_INVALIDARG when it cannot be created; E_FAIL on a
// bad character or a failed write, leaving no new file behind: a file that held content keeps
// it, and an empty one (a scratch name made for this content) is removed. A scratch file gives
// sync false (see CopyFilePath).
HRESULT Base64DecodeToFile(const CFilePath& path, std::string_view text, bool sync = true);
