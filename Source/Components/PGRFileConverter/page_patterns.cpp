// Adjusting legacy page patterns before they are copied into a page; see page_patterns.h.
#include "Source/Components/PGRFileConverter/page_patterns.h"

#include <tinyxml.h>

#include <QString>
#include <cmath>
#include <cstdlib>

#include "annotations/annotation.h"
#include "annotations/annotation_factory.h"
#include "core/xml/xml_reader.h"
#include "platform/win/numbers.h"

using platform::CFormat;

namespace {

// An attribute that holds one decimal number, read in the C locale.
bool NumberAttribute(const TiXmlElement* element, const char* name, double* value) {
  const char* text = element->Attribute(name);
  if (!text || !*text) return false;
  size_t used = 0;
  *value = platform::StrToD(text, &used);
  // Text after the number does not make it fail. The value may have been overwritten even when the
  // result is false.
  return used > 0 && std::isfinite(*value);
}

}  // namespace

// Measures the tile by building a temporary object from it, and leaves the pattern alone when that
// fails.
void PadPatternTile(TiXmlElement* pattern) {
  int height = 0;
  TiXmlElement* tile = pattern->FirstChildElement("g");
  if (!tile || FAILED(GetXmlIntAttribute(pattern, "height", height))) return;
  IAnnotation4Base* object = nullptr;
  if (FAILED(CreateAnnotationFromSvgElement(tile, nullptr, &object)) || !object) return;
  float left = 0, top = 0, right = 0, bottom = 0;
  const HRESULT hr = object->GetRect(&left, &top, &right, &bottom);
  object->Release();
  // A difference of up to 2 is tolerated: for a height of 40, a tile 39 tall stays as it is and
  // one 30 tall is padded.
  if (FAILED(hr) || std::fabs(double(bottom - top) - height) <= 2) return;
  // The rectangle has no width and no fill, so it shows nothing, yet it spans the pattern's height
  // from 0.
  TiXmlElement padding("rect");
  padding.SetAttribute("x", "0");
  padding.SetAttribute("y", "0");
  padding.SetAttribute("style", "fill:none;fill-opacity:0.0;");
  padding.SetAttribute("height", CFormat("%d", height).c_str());
  padding.SetAttribute("width", "0");
  tile->InsertEndChild(padding);
}

void RepeatPatternLines(TiXmlElement* pattern) {
  const char* id = pattern->Attribute("id");
  int width = 0;
  TiXmlElement* tile = pattern->FirstChildElement("g");
  // Rejecting widths of 1 and less also keeps the division below from dividing by zero.
  if (!id || QString::fromUtf8(id).compare(QLatin1String("MainPattern"), Qt::CaseInsensitive) != 0 || !tile ||
      FAILED(GetXmlIntAttribute(pattern, "width", width)) || width <= 1 || width >= kLegacyPageWidth)
    return;
  struct CLine {
    TiXmlElement* element;
    double x1, x2;
  };
  // Lines are collected before copying, because copies are appended to the same tile and a direct
  // loop would reach them and copy them again.
  std::vector<CLine> lines;
  for (TiXmlElement* child = tile->FirstChildElement(); child; child = child->NextSiblingElement()) {
    // The limit of 1e6 keeps the later conversions to int in range.
    double x1 = 0, x2 = 0;
    if (NumberAttribute(child, "x1", &x1) && NumberAttribute(child, "x2", &x2) && std::fabs(x1) <= 1e6 &&
        std::fabs(x2) <= 1e6)
      lines.push_back({child, x1, x2});
  }
  // A tile of more lines than real paper has, narrower than real paper is, would be repeated into
  // millions of lines: such a tile stays as it is.
  const long long repeats = (kLegacyPageWidth - 1) / width;
  // On a page 1000 wide, a tile of 300 repeats 3 times, at 300, 600 and 900. The product is taken
  // in 64 bits so that it cannot overflow an int.
  if (static_cast<long long>(lines.size()) * repeats > kMaxRepeatedPatternLines) return;
  for (const auto& [line, x1, x2] : lines) {
    // Copies sit at whole numbers: a line from 10.4 to 20.6 has start 10 and extent 10, so in a
    // tile 50 wide its first copy runs from 60 to 70. The original line keeps its own coordinates.
    const int start = int(x1 + 0.5);
    const int extent = int(x2 - x1 + 0.5);
    for (int offset = width; offset < kLegacyPageWidth; offset += width) {
      TiXmlElement copy(*line);
      copy.SetAttribute("x1", CFormat("%f", double(offset + start)).c_str());
      copy.SetAttribute("x2", CFormat("%f", double(offset + start + extent)).c_str());
      tile->InsertEndChild(copy);
    }
  }
}

// Both steps change the caller's pattern in place. Padding comes first, so it measures the tile
// without the copies. If the pattern cannot be turned into text, nothing is written.
void ConvertPattern(TiXmlElement* pattern, IKAVRAXMLWriter* writer) {
  PadPatternTile(pattern);
  RepeatPatternLines(pattern);
  std::string text;
  if (SUCCEEDED(XmlElementToString(pattern, text))) writer->WriteRawText(text);
}
