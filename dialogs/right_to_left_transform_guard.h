// CRightToLeftTransformGuard: multiplies a graphics context's transform by a mirror matrix for
// the lifetime of the object and puts the saved transform back at its end.
//
// Rules: a null context makes both steps nothing; the guard takes ownership of the matrix (which
// may be null: nothing is multiplied).
#pragma once

#include <memory>

#include "core/zd/zd_geometry.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_text.h"

class CRightToLeftTransformGuard {
 public:
  CRightToLeftTransformGuard(CZDMatrix* mirror, ZDGraphicsContext* context) : m_mirror(mirror), m_context(context) {
    if (!m_context) return;
    m_context->GetTransform(&m_saved);
    if (m_mirror) m_context->MultiplyTransform(m_mirror.get());
  }
  // The mirror of a language's direction for the span [left, right] of the rectangle.
  CRightToLeftTransformGuard(const RECT& span, ZDGraphicsContext* context)
      : CRightToLeftTransformGuard(CreateRightToLeftMatrix(span), context) {}
  ~CRightToLeftTransformGuard() {
    if (m_context) m_context->SetTransform(&m_saved);
  }
  CRightToLeftTransformGuard(const CRightToLeftTransformGuard&) = delete;
  CRightToLeftTransformGuard& operator=(const CRightToLeftTransformGuard&) = delete;

 private:
  CZDMatrix m_saved;
  std::unique_ptr<CZDMatrix> m_mirror;
  ZDGraphicsContext* m_context;
};
