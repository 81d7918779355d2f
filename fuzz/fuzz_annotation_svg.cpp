// Feeds page SVG elements to the annotation element factory: the text through
// ParseAnnotationFromSvgText, the parsed root through CreateAnnotationFromSvgElement, and its child
// elements through ReadAnnotationElement, so every registered kind (pen, highlighter, line, shape,
// text) reads what it is given.
//
// Checks that every object read passes the round trip of fuzz_round_trip.h.
#include <tinyxml.h>

#include <string>

#include "annotations/annotation_factory.h"
#include "core/xml/xml_reader.h"
#include "fuzz/fuzz_round_trip.h"
#include "fuzz/fuzz_support.h"

namespace {

void ReadChildren(const TiXmlElement* root) {
  CAnnotationArray children;
  ReadAnnotationElement(children, root, nullptr);
  for (IAnnotation4Base* child : children) {
    fuzz::Check(child != nullptr, "the element reader handed back a null object");
    fuzz::CheckAnnotationRoundTrip(child);
    child->Release();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::ScratchFolder();
  fuzz::StartGui();  // text objects lay themselves out with Qt's fonts
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  IAnnotation4Base* annotation = nullptr;
  if (ParseAnnotationFromSvgText(text, nullptr, &annotation) == S_OK && annotation) {
    fuzz::CheckAnnotationRoundTrip(annotation);
    annotation->Release();
  }

  TiXmlDocument document;
  if (ParseXmlString(document, text) != S_OK) return 0;
  const TiXmlElement* root = GetXmlRootElement(&document);
  if (!root) return 0;
  IAnnotation4Base* made = nullptr;
  if (CreateAnnotationFromSvgElement(root, nullptr, &made) == S_OK && made) made->Release();
  ReadChildren(root);
  return 0;
}
