// The table of the kinds built into the annotation library: kind code and the function that makes
// an object of the kind. The factory reads it once, before the first object is made.
#pragma once

#include <span>

#include "annotations/annotation_factory.h"

struct BuiltInAnnotationKind {
  LONG kind;
  AnnotationMaker maker;
};

std::span<const BuiltInAnnotationKind> BuiltInAnnotationKinds();
