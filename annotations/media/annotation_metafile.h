// CoAnnotationMetafile: a vector picture made of child objects (shapes, lines, text, pictures) that
// came from a metafile, handled by the user as one picture.
//
// Rules: it is a compound whose children the user cannot reach; children of no size (a line whose
// ends meet) are dropped when it is read. Opacity and the hatch and reveal properties are handed
// to every child, the fill colour to the children filled with a picture fill; its own colour has
// no meaning. Its children keep its unrotated frame in the file, and its rotation goes in its own
// transform attribute.
#pragma once

#include "annotations/annotation_compound.h"

class CoAnnotationMetafile final : public CCompoundAnnotation {
 public:
  explicit CoAnnotationMetafile(ITempFileManager* files) : CCompoundAnnotation(files) {}

  HRESULT SetProperty(const CAnnProp& value) override;
  HRESULT GetProperty(CAnnProp& value) override;
  HRESULT ReadSvg(const TiXmlElement* element) override;
  HRESULT WriteSvg(int mode, IKAVRAXMLWriter* writer, int page) override;
  LONG GetKind() override { return ANNKIND_METAFILE; }
};

IAnnotation4Base* CreateMetafileAnnotation(ITempFileManager* files);
