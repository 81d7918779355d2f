// What the stroked kinds' tests share: an owning pointer for page objects and a parse of one
// element's SVG text into an object (null when the factory refuses it).
#pragma once

#include <memory>
#include <string>

#include "annotations/annotation_factory.h"

struct Released {
  void operator()(IAnnotation4Base* a) const {
    if (a) a->Release();
  }
};
using Object = std::unique_ptr<IAnnotation4Base, Released>;

inline Object Parse(const std::string& text) {
  IAnnotation4Base* object = nullptr;
  ParseAnnotationFromSvgText(text, nullptr, &object);
  return Object(object);
}
