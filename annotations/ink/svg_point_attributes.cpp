// Codecs of "points", "d", dash patterns and marker references.
#include "annotations/ink/svg_point_attributes.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "platform/win/numbers.h"

namespace {

// A whole piece as one finite decimal number; blanks around it are allowed, nothing else. A number
// beyond the float range counts as non-finite: it would be stored as infinity and never read back.
bool ParseNumber(std::string_view text, float* value) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  // A piece of blanks alone ends up empty and is refused, so "3," fails on its y instead of
  // reading as zero.
  if (text.empty()) return false;
  size_t consumed = 0;
  const double number = platform::StrToD(text, &consumed);
  // The conversion must use up the whole piece, which refuses "12px". The range is tested while
  // the number is still a double: 1e39 is finite there and would turn into infinity only in the
  // cast below.
  if (consumed != text.size() || !std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max())
    return false;
  *value = static_cast<float>(number);
  return true;
}

// The pieces between single blanks; runs of blanks give no empty pieces.
std::vector<std::string_view> SplitAtBlanks(std::string_view text) {
  // The pieces are views into the caller's text, so that text must outlive them. Only character 32
  // separates; a tab or line break stays inside its piece.
  std::vector<std::string_view> pieces;
  size_t start = 0;
  // For "a  b" the starts are 0, 2 and 3: the second finds a blank at once and adds nothing, the
  // third takes "b" up to the end. The next start is 5, past the size of 4, which ends the loop.
  while (start <= text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// Points are appended as they are read, so a failure leaves the earlier ones in the list;
// ReadPointsAttribute therefore passes a local list.
HRESULT ParsePoints(std::string_view text, PointFList& points) {
  for (std::string_view piece : SplitAtBlanks(text)) {
    const size_t comma = piece.find(',');
    if (comma == std::string_view::npos) continue;
    float x = 0, y = 0;
    // The cut is at the first comma, so "1,2,3" gives "2,3" as its y, which does not read as one
    // number and fails the whole text.
    if (!ParseNumber(piece.substr(0, comma), &x) || !ParseNumber(piece.substr(comma + 1), &y)) return E_FAIL;
    points.emplace_back(x, y);
  }
  return S_OK;
}

// "M1.00 2.00 L3.00 4.00 Z" splits into five pieces and gives three segments. The letter must
// touch its x: in "M 1 2" the text after the letter is empty, which is E_FAIL.
HRESULT ParsePathText(std::string_view text, CPathData& path) {
  const std::vector<std::string_view> pieces = SplitAtBlanks(text);
  for (size_t i = 0; i < pieces.size();) {
    if (pieces[i] == "Z" || pieces[i] == "z") {
      // A default segment already is a 'Z'.
      path.emplace_back();
      ++i;
      continue;
    }
    // This test comes before the command is looked at, so a lone last piece ends the path without
    // an error even when its letter is unknown.
    if (i + 1 >= pieces.size()) break;  // a last piece without its partner
    CPathSegment segment;
    HRESULT hr = segment.SetCommand(pieces[i][0]);
    if (FAILED(hr)) return hr;
    float x = 0, y = 0;
    if (!ParseNumber(pieces[i].substr(1), &x) || !ParseNumber(pieces[i + 1], &y)) return E_FAIL;
    hr = segment.SetPoint(x, y);
    if (FAILED(hr)) return hr;
    path.push_back(segment);
    i += 2;
  }
  return S_OK;
}

}  // namespace

HRESULT ReadPointsAttribute(const TiXmlElement* element, PointFList& points) {
  // Emptied before the attribute is fetched, so that a missing or malformed attribute cannot leave
  // the caller with points of an earlier read.
  points.clear();
  std::string text;
  const HRESULT hr = GetXmlAttributeA(element, "points", text);
  if (FAILED(hr)) return hr;
  PointFList read;
  if (FAILED(ParsePoints(text, read))) return E_FAIL;
  points = std::move(read);
  return S_OK;
}

void AppendSvgPoint(std::string& text, Gdiplus::PointF point, int decimals) {
  platform::AppendFixed(text, point.X, decimals);
  text += ',';
  platform::AppendFixed(text, point.Y, decimals);
  text += ' ';
}

void WritePointsAttribute(TiXmlElement* element, const PointFList& points) {
  if (!element) return;
  std::string text;
  // 14 characters is the length of a point such as "123.45,678.90 "; longer ones only make the
  // string grow.
  text.reserve(points.size() * 14);
  for (const Gdiplus::PointF& p : points) AppendSvgPoint(text, p, 2);
  element->SetAttribute("points", text);
}

HRESULT ReadPathData(const TiXmlElement* element, CPathData& path) {
  path.clear();
  std::string text;
  HRESULT hr = GetXmlAttributeA(element, "d", text);
  if (FAILED(hr)) return hr;
  CPathData read;
  hr = ParsePathText(text, read);
  if (FAILED(hr)) return hr;
  path = std::move(read);
  return S_OK;
}

void WritePathData(TiXmlElement* element, const CPathData& path) {
  if (!element) return;
  std::string text;
  for (const CPathSegment& segment : path) segment.Write(text);
  element->SetAttribute("d", text);
}

HRESULT ReadPointsBounds(const TiXmlElement* element, CFloatBounds& bounds) {
  PointFList points;
  const HRESULT hr = ReadPointsAttribute(element, points);
  if (FAILED(hr)) return hr;
  // The box is not reset first, so a caller can gather several elements in one box.
  for (const Gdiplus::PointF& p : points) bounds.Add(p);
  return S_OK;
}

HRESULT ReadPathBounds(const TiXmlElement* element, CFloatBounds& bounds) {
  CPathData path;
  const HRESULT hr = ReadPathData(element, path);
  if (FAILED(hr)) return hr;
  // A 'Z' has no point of its own; its stored zeros would stretch the box to the origin.
  for (const CPathSegment& s : path)
    if (s.GetCommand() == 'M' || s.GetCommand() == 'L') bounds.Add(s.X(), s.Y());
  return S_OK;
}

namespace {

// Reads the attribute, reduces it with the ink constants and writes it back; the first error
// leaves the attribute as it was.
template <class List, class Read, class Reduce, class Write>
HRESULT SimplifyAttribute(TiXmlElement* element, const CFloatBounds& bounds, Read read, Reduce reduce, Write write) {
  // Each step runs only if the one before succeeded, and the attribute is written last, from a
  // separate list. A box of no width and height makes the reduction use the path's own bounding
  // box.
  List input, reduced;
  HRESULT hr = read(element, input);
  if (SUCCEEDED(hr))
    hr = reduce(input, reduced, kSimplifyMaxCosine, kSimplifyTolerance, bounds.Width(), bounds.Height());
  if (SUCCEEDED(hr)) write(element, reduced);
  return hr;
}

}  // namespace

HRESULT SimplifyPointsAttribute(TiXmlElement* element, const CFloatBounds& bounds) {
  return SimplifyAttribute<PointFList>(element, bounds, ReadPointsAttribute, SimplifyPoints, WritePointsAttribute);
}

HRESULT SimplifyPathAttribute(TiXmlElement* element, const CFloatBounds& bounds) {
  return SimplifyAttribute<CPathData>(element, bounds, ReadPathData, SimplifyPath, WritePathData);
}

HRESULT ReadDashStyleAttribute(const TiXmlElement* element, const char* name, LONG& dashStyle) {
  std::string text;
  const HRESULT hr = GetXmlAttributeA(element, name, text);
  if (FAILED(hr)) return hr;
  int v[6] = {};
  // The count of numbers read decides the code: "3,1" gives 2 with different values, so 1; "1,1"
  // gives 2; "3,1,1,1" gives 3. An empty text makes sscanf return EOF, which falls to the default,
  // and dashStyle keeps its value.
  const int count = std::sscanf(text.c_str(), "%i,%i,%i,%i,%i,%i", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  switch (count) {
    case 2: dashStyle = v[0] == v[1] ? 2 : 1; return S_OK;
    case 4: dashStyle = 3; return S_OK;
    case 6: dashStyle = 4; return S_OK;
    default: return E_FAIL;
  }
}

HRESULT WriteDashStyleAttribute(IKAVRAXMLWriter* writer, const char* name, LONG dashStyle, int unit) {
  if (!writer) return E_INVALIDARG;
  // With a unit of 2, code 3 is written as "6,2,2,2", which ReadDashStyleAttribute turns back into
  // 3 by its four numbers.
  const int u = unit, d = 3 * unit;
  std::string value;
  switch (dashStyle) {
    case 1: value = platform::CFormat("%i,%i", d, u); break;
    case 2: value = platform::CFormat("%i,%i", u, u); break;
    case 3: value = platform::CFormat("%i,%i,%i,%i", d, u, u, u); break;
    case 4: value = platform::CFormat("%i,%i,%i,%i,%i,%i", d, u, u, u, u, u); break;
    default: break;
  }
  return writer->WriteAttribute(name, value);
}

HRESULT ReadLineEndMarkerAttribute(const TiXmlElement* element, const char* name, LONG& lineEndStyle) {
  std::string text;
  const HRESULT hr = GetXmlAttributeA(element, name, text);
  if (FAILED(hr)) return hr;
  if (text.size() < 5) return E_FAIL;
  // Skips the five characters of "url(#", so "url(#ArrowStart3)" is matched from "ArrowStart3)".
  // Start and end arrows both answer 20; which end is meant follows from the attribute the caller
  // names.
  const std::string_view id = std::string_view(text).substr(5);
  if (id.starts_with("Square"))
    lineEndStyle = 17;
  else if (id.starts_with("Circle"))
    lineEndStyle = 18;
  else if (id.starts_with("Arrow"))
    lineEndStyle = 20;
  else if (id.starts_with("Diamond"))
    lineEndStyle = 19;
  else
    return E_FAIL;
  return S_OK;
}
