// Feeds picture elements to the element factory: "image" elements (pictures embedded as data URIs,
// working-folder tokens or refused paths) and the animated-picture groups, each as the root and as
// children of a page, through ParseAnnotationFromSvgText and ReadAnnotationElement.
//
// Checks that an object that was made round-trips (fuzz_round_trip.h: it writes, the text parses
// again, and the second and third writes agree) and that nothing is written anywhere but the
// temporary root: decoding an embedded picture writes a private copy there, and a reference to a
// path outside must never make or change a file. What one input left there is removed before the
// next one runs.
#include <tinyxml.h>

#include <string>

#include "annotations/annotation_factory.h"
#include "core/xml/xml_reader.h"
#include "fuzz/fuzz_round_trip.h"
#include "fuzz/fuzz_support.h"

namespace {

void Read(const std::string& text) {
  IAnnotation4Base* annotation = nullptr;
  if (ParseAnnotationFromSvgText(text, nullptr, &annotation) == S_OK && annotation) {
    fuzz::CheckAnnotationRoundTrip(annotation);
    annotation->Release();
  }
  TiXmlDocument document;
  if (ParseXmlString(document, text) != S_OK) return;
  const TiXmlElement* root = GetXmlRootElement(&document);
  if (!root) return;
  CAnnotationArray children;
  ReadAnnotationElement(children, root, nullptr);
  for (IAnnotation4Base* child : children) {
    fuzz::Check(child != nullptr, "the element reader handed back a null object");
    child->Release();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::ScratchFolder();
  fuzz::StartGui();  // pictures are decoded and drawn with QtGui
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto temp = fuzz::ScratchSubfolder("temp");
  fuzz::CheckConfined({temp}, [&] { Read(std::string(reinterpret_cast<const char*>(data), size)); });
  fuzz::ClearFolder(temp);
  return 0;
}
