// The built-in kinds: each kind adds one line here naming the function that makes it, so that the
// kind's code is linked wherever the factory is.
#include "annotations/annotation_factory.h"

void RegisterBuiltInAnnotationKinds() {
  // As the kinds land, e.g. RegisterAnnotationKind(ANNKIND_PEN, &CreatePenAnnotation);
}
