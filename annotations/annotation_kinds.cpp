// The built-in kinds: each kind adds one row here naming the function that makes it, so that the
// kind's code is linked wherever the factory is.
#include "annotations/annotation_kinds.h"

#include "annotations/ink/annotation_line.h"
#include "annotations/ink/annotation_pen.h"
#include "annotations/ink/annotation_shape.h"

std::span<const BuiltInAnnotationKind> BuiltInAnnotationKinds() {
  // One row per kind as the kinds land, e.g. {ANNKIND_PEN, &CreatePenAnnotation}.
  static constexpr BuiltInAnnotationKind kKinds[] = {
      {0, nullptr},  // no kind has code 0; the row keeps the table from being empty
      {ANNKIND_PEN, &CreatePenAnnotation},
      {ANNKIND_HIGHLIGHTER, &CreateHighlighterAnnotation},
      {ANNKIND_LINE, &CreateLineAnnotation},
      {ANNKIND_SHAPE, &CreateShapeAnnotation},
  };
  return kKinds;
}
