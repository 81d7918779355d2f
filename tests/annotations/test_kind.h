// A minimal annotation kind for testing the base: kind code 0 (no properties of its own), a
// frame-filling body, and a WriteSvg that writes a "rect" element with the common attributes.
#pragma once

#include "annotations/annotation_base.h"

class CTestAnnotation final : public CAnnotationBase {
 public:
  explicit CTestAnnotation(ITempFileManager* files = nullptr, LONG kind = 0) : CAnnotationBase(files), m_kind(kind) {}

  HRESULT WriteSvg(int, IKAVRAXMLWriter*, int) override { return S_OK; }
  HRESULT Draw(ZDGraphicsContext*, float, float, float, float, bool, float) override { return S_OK; }
  LONG GetKind() override { return m_kind; }

  using CAnnotationBase::SetFixedRatio;
  using CAnnotationBase::SetScript;
  using CAnnotationBase::SetStrokeMargin;

 private:
  LONG m_kind;
};
