// Feeds page SVG elements to the annotation element factory: the text through
// ParseAnnotationFromSvgText, the parsed root through CreateAnnotationFromSvgElement, and its child
// elements through ReadAnnotationElement, so every registered kind (pen, highlighter, line, shape,
// text) reads what it is given.
//
// Checks that an object that parses also writes (mode 0), and that the written text parses again
// to an object that writes the same bytes. A kind may normalise its first write (rounded
// coordinates, defaults filled in), so the invariant compares the second and the third writes.
// Line-end marker ids are numbered afresh on every write, so their numbers are left out of the
// comparison. A text's transform is written with whole-pixel offsets after its rotation and scale,
// so a scaled text's offset may move by a pixel on each round; text transforms are compared out.
#include <tinyxml.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

#include "annotations/annotation_factory.h"
#include "core/xml/xml_reader.h"
#include "fuzz/fuzz_support.h"

namespace {

// The object's mode-0 text; an object that was made must always write.
std::string Write(IAnnotation4Base* annotation) {
  std::string text;
  fuzz::Check(WriteAnnotationToSvgString(annotation, &text, 0) == S_OK, "a parsed object does not write");
  return text;
}

// Parses the text back into an object; a text the factory wrote itself must parse.
std::string Rewrite(const std::string& text) {
  IAnnotation4Base* again = nullptr;
  fuzz::Check(ParseAnnotationFromSvgText(text, nullptr, &again) == S_OK && again, "written text does not parse");
  std::string written = Write(again);
  again->Release();
  return written;
}

// The text with the number after every marker id word dropped ("url(#ArrowEnd12)" becomes
// "url(#ArrowEnd)").
std::string WithoutMarkerNumbers(const std::string& text) {
  std::string result;
  for (size_t at = 0; at < text.size();) {
    bool word = false;
    for (std::string_view name : {"Square", "Circle", "Diamond", "ArrowStart", "ArrowEnd"}) {
      if (text.compare(at, name.size(), name) != 0) continue;
      result.append(name);
      at += name.size();
      while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
      word = true;
      break;
    }
    if (!word) result.push_back(text[at++]);
  }
  return result;
}

// The text with every transform attribute's value emptied.
std::string WithoutTransforms(std::string text) {
  constexpr std::string_view kName = " transform=\"";
  for (size_t at = text.find(kName); at != std::string::npos; at = text.find(kName, at + kName.size())) {
    const size_t end = text.find('"', at + kName.size());
    if (end == std::string::npos) break;
    text.erase(at + kName.size(), end - at - kName.size());
  }
  return text;
}

void CheckRoundTrip(IAnnotation4Base* annotation) {
  const std::string first = Write(annotation);
  const std::string second = Rewrite(first);
  const std::string third = Rewrite(second);
  const LONG kind = annotation->GetKind();
  const auto comparable = [kind](const std::string& text) {
    return WithoutMarkerNumbers(kind == ANNKIND_TEXT ? WithoutTransforms(text) : text);
  };
  const bool same = comparable(second) == comparable(third);
  if (!same) std::fprintf(stderr, "second write:\n%s\nthird write:\n%s\n", second.c_str(), third.c_str());
  fuzz::Check(same, "a written object does not write the same bytes once parsed again");
}

void ReadChildren(const TiXmlElement* root) {
  CAnnotationArray children;
  ReadAnnotationElement(children, root, nullptr);
  for (IAnnotation4Base* child : children) {
    fuzz::Check(child != nullptr, "the element reader handed back a null object");
    CheckRoundTrip(child);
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
    CheckRoundTrip(annotation);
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
