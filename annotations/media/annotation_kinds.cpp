// The built-in kinds: each kind adds one row here naming the function that makes it, so that the
// kind's code is linked wherever the factory is. It lives in media, the highest folder of kinds it
// names, because every kind's folder stands over the factory's.
#include "annotations/annotation_kinds.h"

#include "annotations/annotation_collection.h"
#include "annotations/ink/annotation_fancy_pen.h"
#include "annotations/ink/annotation_line.h"
#include "annotations/ink/annotation_pen.h"
#include "annotations/ink/annotation_shape.h"
#include "annotations/media/annotation_metafile.h"
#include "annotations/media/flash_annotation.h"
#include "annotations/media/picture_annotation.h"
#include "annotations/text/text_annotation.h"
#include "annotations/wmf/wmf_player.h"

void StartBuiltInKinds() { InstallWmfMetafilePlayer(); }

std::span<const BuiltInAnnotationKind> BuiltInAnnotationKinds() {
  static constexpr BuiltInAnnotationKind kKinds[] = {
      {0, nullptr},  // no kind has code 0; the row keeps the table from being empty
      {ANNKIND_TEXT, &MakeTextAnnotation},
      {ANNKIND_PEN, &CreatePenAnnotation},
      {ANNKIND_HIGHLIGHTER, &CreateHighlighterAnnotation},
      {ANNKIND_LINE, &CreateLineAnnotation},
      {ANNKIND_SHAPE, &CreateShapeAnnotation},
      {ANNKIND_PICTURE, &MakePictureAnnotation},
      {ANNKIND_FLASH, &CreateFlashAnnotation},
      {ANNKIND_FLASH_VIDEO, &CreateFlashVideoAnnotation},
      {ANNKIND_GROUP, &CreateGroupAnnotation},
      {ANNKIND_METAFILE, &CreateMetafileAnnotation},
      {ANNKIND_FANCY_PEN, &CreateFancyPenAnnotation},
  };
  return kKinds;
}
