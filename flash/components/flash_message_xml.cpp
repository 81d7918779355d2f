// Reading and writing the XML of the Flash messages.
#include "flash/components/flash_message_xml.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <system_error>

#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"

namespace flash {

namespace {
// The whole text, blanks around it aside, as a number in the C locale.
template <class Number>
bool ReadNumber(const QString& text, Number& value) {
  // std::from_chars takes neither leading blanks nor a plus sign: the trim deals with the blanks
  // around the number, while "+5" still fails.
  const std::string narrow = text.trimmed().toStdString();
  const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
  // The end check is what refuses trailing characters: "12px" parses as 12 but stops at "p", so
  // the result is false. The value has already been set to 12 by then, so callers must go by the
  // result and not by the value.
  return error == std::errc() && end == narrow.data() + narrow.size() && !narrow.empty();
}
}  // namespace

const TiXmlElement* ParseFlashArgument(const QString& arguments, TiXmlDocument& document) {
  // The parser gets a view into these bytes, so they must stay in a named variable until the parse
  // has returned.
  const QByteArray text = arguments.toUtf8();
  if (FAILED(ParseXmlString(document, std::string_view(text.constData(), static_cast<size_t>(text.size())))))
    return nullptr;
  // The element belongs to the document the caller passed in, so it may be used only as long as
  // that document lives and is not parsed into again.
  return GetXmlRootElement(&document);
}

// Equal lengths are settled first, which keeps b[i] in range in the loop. Only A to Z are folded,
// by hand and without a locale, so the bytes of a multi-byte UTF-8 character must match exactly.
bool SameFlashName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

const TiXmlElement* FindFlashChild(const TiXmlElement* element, std::string_view name) {
  if (!element) return nullptr;
  // Only direct children are looked at, in document order; when two names differ just in case, the
  // earlier one wins.
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (SameFlashName(child->ValueStr(), name)) return child;
  }
  return nullptr;
}

bool ReadFlashTextChild(const TiXmlElement* element, QString& text) {
  std::string narrow;
  if (FAILED(GetXmlElementTextA(element, narrow))) return false;
  text = QString::fromUtf8(narrow.data(), static_cast<qsizetype>(narrow.size()));
  return true;
}

void WriteFlashCData(IKAVRAXMLWriter* writer, std::string_view text) {
  // "]]>" cannot stand inside one section: the first section ends after "]]", the next starts
  // with ">".
  constexpr std::string_view kEnd = "]]>";
  // With "a]]>b" the end is found at 1, so "a]]" (found + 2 = 3 characters) is written and ">b"
  // remains. The remainder begins with ">", so the split cannot form the same "]]>" again and the
  // loop moves on.
  for (size_t found = text.find(kEnd); found != std::string_view::npos; found = text.find(kEnd)) {
    writer->WriteCData(text.substr(0, found + 2));
    text.remove_prefix(found + 2);
  }
  // This writes what follows the last split, or the whole text when nothing was split; an empty
  // text still gets its one call.
  writer->WriteCData(text);
}

bool IsFlashXmlContent(const std::string& text, bool oneElement) {
  // The search runs over the raw text, so "<?" is refused at any depth, even inside a comment or a
  // CDATA section.
  if (text.find("<?") != std::string::npos || text.find('\0') != std::string::npos) return false;
  TiXmlDocument document;
  // The wrapper gives the text a single root, so that several elements side by side, or blanks
  // around them, can be parsed as one document.
  if (FAILED(ParseXmlString(document, "<content>" + text + "</content>"))) return false;
  const TiXmlElement* wrapper = GetXmlRootElement(&document);
  // A text that closes the wrapper early leaves more behind it.
  if (!wrapper || wrapper->NextSibling() || wrapper->PreviousSibling()) return false;
  int elements = 0;
  for (const TiXmlNode* node = wrapper->FirstChild(); node; node = node->NextSibling()) {
    if (node->ToElement()) {
      ++elements;
      continue;
    }
    // ToText gives null for a comment, so a comment between the elements is refused too, and so is
    // CDATA even when blank. Only this top level is checked; text inside the elements is free.
    const TiXmlText* piece = node->ToText();
    if (!piece || piece->CDATA() || QString::fromUtf8(piece->Value()).trimmed().size() != 0) return false;
  }
  // "<a/><b/>" passes only without oneElement; a blank text has no element and fails either way.
  return oneElement ? elements == 1 : elements > 0;
}

namespace {
// The test sees single UTF-16 units. Surrogate halves pass, so a character above U+FFFF keeps both
// its units.
bool IsXmlCharacter(char16_t c) {
  return c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}
}  // namespace

std::string FlashValueText(const QString& value) {
  // A text with nothing to drop is converted directly, without building the filtered copy.
  if (std::all_of(value.begin(), value.end(), [](QChar c) { return IsXmlCharacter(c.unicode()); }))
    return value.toStdString();
  QString kept;
  kept.reserve(value.size());
  for (QChar c : value)
    if (IsXmlCharacter(c.unicode())) kept.append(c);
  return kept.toStdString();
}

std::string FlashValueText(bool value) { return value ? "true" : "false"; }

std::string FlashValueText(double value) {
  char buffer[64];
  // Without a precision std::to_chars writes the shortest text that reads back as the same double,
  // so 0.1 stays "0.1". It adds no terminating null, hence the string is built from the two
  // pointers.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

bool ReadFlashValue(const QString& text, QString& value) {
  value = text;
  return true;
}

bool ReadFlashValue(const QString& text, int& value) { return ReadNumber(text, value); }

bool ReadFlashValue(const QString& text, bool& value) {
  const QString trimmed = text.trimmed();
  if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || trimmed == QLatin1String("1")) {
    value = true;
    return true;
  }
  if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || trimmed == QLatin1String("0")) {
    value = false;
    return true;
  }
  // Anything else, an empty text included, leaves the value as it was.
  return false;
}

bool ReadFlashValue(const QString& text, double& value) { return ReadNumber(text, value); }

bool ReadFlashValue(const QString& text, float& value) {
  double wide = 0;
  if (!ReadFlashValue(text, wide)) return false;
  value = static_cast<float>(wide);
  return true;
}

int ReadFlashLeadingNumber(std::string_view text) {
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return 0;
  // std::from_chars knows only the minus sign. For a lone "+" the range left is empty, which it
  // reports as an error, giving 0.
  if (text[start] == '+') ++start;
  long long wide = 0;
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), wide);
  (void)end;
  // Reached only when there were digits too large even for long long; the sign character then
  // picks the limit.
  if (error == std::errc::result_out_of_range) return text[start] == '-' ? INT_MIN : INT_MAX;
  if (error != std::errc()) return 0;
  // The wide type lets a number just past int be cut instead of lost: "3000000000" becomes
  // 2147483647.
  return static_cast<int>(std::clamp<long long>(wide, INT_MIN, INT_MAX));
}

}  // namespace flash
