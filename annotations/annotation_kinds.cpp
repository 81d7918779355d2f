// The built-in kinds: each kind adds one row here naming the function that makes it, so that the
// kind's code is linked wherever the factory is.
#include "annotations/annotation_kinds.h"

std::span<const BuiltInAnnotationKind> BuiltInAnnotationKinds() {
  // One row per kind as the kinds land, e.g. {ANNKIND_PEN, &CreatePenAnnotation}.
  static constexpr BuiltInAnnotationKind kKinds[] = {
      {0, nullptr},  // no kind has code 0; the row keeps the table from being empty
  };
  return kKinds;
}
