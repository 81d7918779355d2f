// The round-trip check shared by the page element targets.
#include "fuzz/fuzz_round_trip.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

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

// A text with every transform attribute's value cut out, and those values in order.
struct CSplitTransforms {
  std::string rest;
  std::vector<std::string> transforms;
};

CSplitTransforms SplitTransforms(const std::string& text) {
  constexpr std::string_view kName = " transform=\"";
  CSplitTransforms split;
  size_t copied = 0;
  for (size_t at = text.find(kName); at != std::string::npos; at = text.find(kName, at)) {
    const size_t start = at + kName.size();
    const size_t end = text.find('"', start);
    if (end == std::string::npos) break;
    split.rest.append(text, copied, start - copied);
    split.transforms.push_back(text.substr(start, end - start));
    copied = at = end;
  }
  split.rest.append(text, copied, std::string::npos);
  return split;
}

// The numbers of a transform list and the text around them ("matrix(1 0 0 1 12 30)" gives
// "matrix(# # # # # #)" and six numbers), with which numbers place the object: a translation's,
// and a matrix's last two.
struct CTransformNumbers {
  std::string shape;
  std::vector<double> numbers;
  std::vector<bool> placement;
};

CTransformNumbers ReadTransform(const std::string& value) {
  CTransformNumbers read;
  std::string function;
  int argument = 0;
  for (size_t at = 0; at < value.size();) {
    const char c = value[at];
    if (std::isalpha(static_cast<unsigned char>(c))) {
      function.clear();
      while (at < value.size() && std::isalpha(static_cast<unsigned char>(value[at]))) function += value[at++];
      read.shape += function;
      argument = 0;
      continue;
    }
    double number = 0;
    // Read as the writer writes, whatever the locale.
    const auto [end, error] = std::from_chars(value.data() + at, value.data() + value.size(), number);
    if (error == std::errc() && end != value.data() + at) {
      read.numbers.push_back(number);
      read.placement.push_back(function == "translate" || (function == "matrix" && argument >= 4));
      read.shape += '#';
      ++argument;
      at = static_cast<size_t>(end - value.data());
      continue;
    }
    read.shape += c;
    ++at;
  }
  return read;
}

// Two transforms that say the same: a text's placement may move by its whole-pixel rounding (one
// pixel), every other number only within its last printed digit.
bool SameTransform(const std::string& a, const std::string& b, bool text) {
  if (a == b) return true;
  const CTransformNumbers x = ReadTransform(a), y = ReadTransform(b);
  if (x.shape != y.shape || x.numbers.size() != y.numbers.size()) return false;
  for (size_t i = 0; i < x.numbers.size(); ++i) {
    const double tolerance = text && x.placement[i] ? 1.001 : 1e-4 * std::max(1.0, std::fabs(x.numbers[i]));
    if (!(std::fabs(x.numbers[i] - y.numbers[i]) <= tolerance)) return false;
  }
  return true;
}

// Whether the two writes are the same but for the allowances above.
bool SameWrite(const std::string& a, const std::string& b, bool text) {
  const CSplitTransforms x = SplitTransforms(WithoutMarkerNumbers(a)), y = SplitTransforms(WithoutMarkerNumbers(b));
  if (x.rest != y.rest || x.transforms.size() != y.transforms.size()) return false;
  for (size_t i = 0; i < x.transforms.size(); ++i) {
    if (!SameTransform(x.transforms[i], y.transforms[i], text)) return false;
  }
  return true;
}

}  // namespace

void CheckAnnotationRoundTrip(IAnnotation4Base* annotation) {
  const std::string first = WriteAnnotation(annotation);
  const std::string second = Rewrite(first);
  const std::string third = Rewrite(second);
  const bool same = SameWrite(second, third, annotation->GetKind() == ANNKIND_TEXT);
  if (!same) std::fprintf(stderr, "second write:\n%s\nthird write:\n%s\n", second.c_str(), third.c_str());
  Check(same, "a written object does not write the same bytes once parsed again");
}

}  // namespace fuzz
