// Reading the board's object and erase records.
#include "view/board_records.h"

#include <tinyxml.h>

#include <QString>
#include <cctype>
#include <charconv>

#include "core/xml/xml_reader.h"

namespace {

// Turns board text into numbers, point lists and records. Splitting a record, reading its number
// and reading an erase stroke search the raw text for markers, while the point transform goes
// through an XML tree because it has to write the object back. The transform and the erase reader
// share one list reader, so both stop at the same malformed pair. Nothing is kept between calls.
constexpr std::string_view kBoardNumberTag = "<board-number ";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// Skips white space, reads the leading number and ignores what follows, so 2"/ gives 2. No digits,
// or a value too large for int, gives 0.
int LeadingInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  int value = 0;
  const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
  return result.ec == std::errc() ? value : 0;
}

// Reports failure through ok, since a returned 0 may also be a real coordinate.
float LeadingFloat(std::string_view text, bool* ok) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  float value = 0;
  const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
  *ok = result.ec == std::errc();
  return *ok ? value : 0;
}

// "x,y x,y …" as numbers; a pair that does not read ends the list.
std::vector<std::pair<float, float>> ReadPointList(std::string_view list) {
  std::vector<std::pair<float, float>> points;
  size_t at = 0;
  while (at < list.size()) {
    while (at < list.size() && list[at] == ' ') ++at;
    if (at >= list.size()) break;
    const size_t end = std::min(list.find(' ', at), list.size());
    // The cut at spaces comes before the cut at the comma, so 10,20 30, 40 yields only (10,20):
    // the second piece is "30," with no y.
    const std::string_view pair = list.substr(at, end - at);
    const size_t comma = pair.find(',');
    if (comma == std::string_view::npos) break;
    bool okX = false, okY = false;
    const float x = LeadingFloat(pair.substr(0, comma), &okX);
    const float y = LeadingFloat(pair.substr(comma + 1), &okY);
    if (!okX || !okY) break;
    points.emplace_back(x, y);
    at = end;
  }
  return points;
}

}  // namespace

int ReadBoardNumber(std::string_view text) {
  const size_t tag = text.find(kBoardNumberTag);
  if (tag == std::string_view::npos) return 0;
  std::string_view rest = text.substr(tag + kBoardNumberTag.size());
  // Cutting at the closing bracket keeps a quote in later text out of the search below.
  rest = rest.substr(0, std::min(rest.find('>'), rest.size()));
  const size_t quote = rest.find('"');
  return LeadingInt(quote == std::string_view::npos ? rest : rest.substr(quote + 1));
}

CBoardRecord SplitBoardRecord(std::string_view text) {
  CBoardRecord record;
  record.erase = StartsWithNoCase(text, "<erase ");
  const size_t tag = text.find(kBoardNumberTag);
  // Without the tag, substr receives npos and the whole text becomes the object.
  record.objectXml = std::string(text.substr(0, tag));
  record.boardNumber = ReadBoardNumber(text);
  return record;
}

std::optional<std::string> TransformBoardPoints(std::string_view objectXml,
                                                const std::function<void(float*, float*)>& transform) {
  TiXmlDocument document;
  if (FAILED(ParseXmlString(document, objectXml))) return std::nullopt;
  TiXmlElement* root = GetXmlRootElement(&document);
  std::string list;
  if (!root || FAILED(GetXmlAttributeA(root, "points", list))) return std::nullopt;
  const std::vector<std::pair<float, float>> points = ReadPointList(list);
  if (points.empty()) return std::nullopt;
  QString written;
  for (auto [x, y] : points) {
    transform(&x, &y);
    // One decimal is kept, so 10.26 becomes 10.3. The space after the last pair does no harm, as
    // ReadPointList skips it.
    written += QString::number(x, 'f', 1) + u',' + QString::number(y, 'f', 1) + u' ';
  }
  root->SetAttribute("points", written.toStdString());
  TiXmlPrinter printer;
  // Stream printing leaves out line breaks and indentation.
  printer.SetStreamPrinting();
  root->Accept(&printer);
  return std::string(printer.CStr());
}

CEraseStroke ReadEraseStroke(std::string_view text) {
  CEraseStroke stroke;
  if (const size_t width = text.find("stroke-width="); width != std::string_view::npos) {
    // 13 is the length of the marker just found; the quote after it is optional.
    std::string_view rest = text.substr(width + 13);
    if (!rest.empty() && rest.front() == '"') rest.remove_prefix(1);
    bool ok = false;
    const float value = LeadingFloat(rest, &ok);
    // The fraction is dropped, so 12.7 gives 12; an unreadable width leaves -1.
    if (ok) stroke.strokeWidth = static_cast<int>(value);
  }
  if (const size_t points = text.find("points=\""); points != std::string_view::npos) {
    std::string_view rest = text.substr(points + 8);
    stroke.points = ReadPointList(rest.substr(0, std::min(rest.find('"'), rest.size())));
  }
  return stroke;
}
