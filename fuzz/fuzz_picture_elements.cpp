// Feeds picture elements to the element factory: "image" elements (pictures embedded as data URIs,
// working-folder tokens or refused paths) and the animated-picture groups, each as the root and as
// children of a page, through ParseAnnotationFromSvgText and ReadAnnotationElement.
//
// Checks that an object that was made also writes (mode 0) and that the written text parses again.
// Decoding an embedded picture writes a private copy into the temporary root; what one input left
// there is removed before the next one runs.
#include <tinyxml.h>

#include <string>

#include "annotations/annotation_factory.h"
#include "core/xml/xml_reader.h"
#include "fuzz/fuzz_support.h"

namespace {

void CheckWrites(IAnnotation4Base* annotation) {
  std::string text;
  fuzz::Check(WriteAnnotationToSvgString(annotation, &text, SVGMODE_DOCUMENT) == S_OK,
              "a picture that was read does not write");
  IAnnotation4Base* again = nullptr;
  fuzz::Check(ParseAnnotationFromSvgText(text, nullptr, &again) == S_OK && again,
              "a written picture does not parse again");
  again->Release();
}

void Read(const std::string& text) {
  IAnnotation4Base* annotation = nullptr;
  if (ParseAnnotationFromSvgText(text, nullptr, &annotation) == S_OK && annotation) {
    CheckWrites(annotation);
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
  Read(std::string(reinterpret_cast<const char*>(data), size));
  fuzz::ClearFolder(fuzz::ScratchSubfolder("temp"));
  return 0;
}
