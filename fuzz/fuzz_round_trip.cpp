// The round-trip check shared by the page element targets.
#include "fuzz/fuzz_round_trip.h"

#include <cctype>
#include <cstdio>
#include <string_view>

#include "annotations/annotation_factory.h"
#include "fuzz/fuzz_support.h"

namespace fuzz {

std::string WriteAnnotation(IAnnotation4Base* annotation) {
  std::string text;
  Check(WriteAnnotationToSvgString(annotation, &text, 0) == S_OK, "a parsed object does not write");
  return text;
}

namespace {

// Parses the text back into an object; a text the factory wrote itself must parse.
std::string Rewrite(const std::string& text) {
  IAnnotation4Base* again = nullptr;
  Check(ParseAnnotationFromSvgText(text, nullptr, &again) == S_OK && again, "written text does not parse");
  std::string written = WriteAnnotation(again);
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

}  // namespace

void CheckAnnotationRoundTrip(IAnnotation4Base* annotation) {
  const std::string first = WriteAnnotation(annotation);
  const std::string second = Rewrite(first);
  const std::string third = Rewrite(second);
  const LONG kind = annotation->GetKind();
  const auto comparable = [kind](const std::string& text) {
    return WithoutMarkerNumbers(kind == ANNKIND_TEXT ? WithoutTransforms(text) : text);
  };
  const bool same = comparable(second) == comparable(third);
  if (!same) std::fprintf(stderr, "second write:\n%s\nthird write:\n%s\n", second.c_str(), third.c_str());
  Check(same, "a written object does not write the same bytes once parsed again");
}

}  // namespace fuzz
