// Feeds attribute texts to the stroked kinds' attribute codecs: "points" and "d" (with their
// bounds and in-place simplification), the dash pattern and line-end marker references, the
// transform reader, and CPathSegment::Parse on the text itself.
//
// Checks that a list that reads writes a text that reads to the same number of points or segments
// and writes the same bytes again; that a segment that parses writes, parses back and writes the
// same bytes; that dash codes and marker styles stay in their ranges; and that the transform's
// outputs hold a read angle or their initial values.
#include <tinyxml.h>

#include <string>
#include <string_view>

#include "annotations/ink/path_data.h"
#include "annotations/ink/svg_point_attributes.h"
#include "annotations/transform_routines.h"
#include "fuzz/fuzz_support.h"

namespace {

// One list attribute's round trip: what reads writes a text that reads to as many items and
// writes the same bytes again; then the bounds and the simplification run on the written element.
template <typename List>
void CheckList(const TiXmlElement& element, const char* name, HRESULT (*read)(const TiXmlElement*, List&),
               void (*write)(TiXmlElement*, const List&), HRESULT (*bounds)(const TiXmlElement*, CFloatBounds&),
               HRESULT (*simplify)(TiXmlElement*, const CFloatBounds&)) {
  List items;
  if (read(&element, items) != S_OK) return;
  TiXmlElement written(element.Value());
  write(&written, items);
  List again;
  fuzz::Check(read(&written, again) == S_OK, "a written list does not read");
  fuzz::Check(again.size() == items.size(), "a written list reads as another count");
  TiXmlElement rewritten(element.Value());
  write(&rewritten, again);
  fuzz::Check(std::string(rewritten.Attribute(name)) == written.Attribute(name), "a list read back writes other bytes");
  CFloatBounds box;
  bounds(&element, box);
  simplify(&written, box);
}

void CheckSegment(std::string_view text) {
  CPathSegment segment;
  if (segment.Parse(text) != S_OK) return;
  std::string written;
  fuzz::Check(segment.Write(written) == S_OK, "a parsed segment does not write");
  CPathSegment again;
  fuzz::Check(again.Parse(written) == S_OK, "a written segment does not parse");
  std::string rewritten;
  again.Write(rewritten);
  fuzz::Check(rewritten == written, "a segment parsed back writes other bytes");
}

void CheckStyles(const TiXmlElement& element) {
  LONG dash = 0;
  if (ReadDashStyleAttribute(&element, "stroke-dasharray", dash) == S_OK)
    fuzz::Check(dash >= 1 && dash <= 4, "a dash pattern read as a code outside 1 to 4");
  for (const char* name : {"marker-start", "marker-end"}) {
    LONG style = 0;
    if (ReadLineEndMarkerAttribute(&element, name, style) == S_OK)
      fuzz::Check(style >= 17 && style <= 20, "a marker reference read as a style outside 17 to 20");
  }
  float angle = 1;
  bool mirrorX = true;
  bool mirrorY = true;
  if (ParseTransformAttribute(&element, "transform", &angle, &mirrorX, &mirrorY) != S_OK)
    fuzz::Check(angle == 0 || angle == 1, "a failed transform reading changed the angle");
  NormalizeSnapAngle(angle);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::ScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::AsBytes(data, size);
  // An attribute value ends at a zero byte, as it would in a parsed document.
  const std::string text(bytes.substr(0, bytes.find('\0')));
  TiXmlElement element("path");
  for (const char* name : {"points", "d", "stroke-dasharray", "marker-start", "marker-end", "transform"})
    element.SetAttribute(name, text.c_str());
  CheckList<PointFList>(element, "points", ReadPointsAttribute, WritePointsAttribute, ReadPointsBounds,
                        SimplifyPointsAttribute);
  CheckList<CPathData>(element, "d", ReadPathData, WritePathData, ReadPathBounds, SimplifyPathAttribute);
  CheckSegment(bytes);
  CheckStyles(element);
  return 0;
}
