// The table of the kinds built into the annotation library: kind code and the function that makes
// an object of the kind. The factory reads it once, before the first object is made.
//
// Rules: declared here, below every kind, for the factory; defined in
// annotations/media/annotation_kinds.cpp, which stands above the kinds' folders it names, so the
// factory's folder never includes a kind's header.
#pragma once

#include <span>

#include "annotations/annotation_factory.h"

struct BuiltInAnnotationKind {
  LONG kind;
  AnnotationMaker maker;
};

std::span<const BuiltInAnnotationKind> BuiltInAnnotationKinds();

// Readies what the built-in kinds draw with; the factory calls it once, before the first object
// is made. From then on the core library's metafile rendering plays Windows metafiles through our
// reader.
void StartBuiltInKinds();
