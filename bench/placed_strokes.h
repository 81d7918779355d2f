// Pen and highlighter strokes placed on a page model, as the page and view benchmarks fill their
// pages.
//
// Rules: the object goes on top of the page under a new id; the model keeps the one reference.
#pragma once

#include <vector>

#include "annotations/annotation_props.h"
#include "annotations/ink/annotation_inkbased.h"
#include "annotations/ink/annotation_pen.h"
#include "core/zd/zd_types.h"
#include "document/page_model.h"

namespace bench_support {

// A pen (or highlighter) object of the points (page units) on top of the page.
inline void PlaceStroke(CNotePageModel* model, const std::vector<Gdiplus::PointF>& points, LONG colour, LONG width,
                        bool highlighter = false) {
  IAnnotation4Base* object = highlighter ? CreateHighlighterAnnotation(nullptr) : CreatePenAnnotation(nullptr);
  object->SetPoints(points);
  object->SetProperty(CColorProp(ANNPROP_COLOR, colour));
  object->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, width));
  model->InsertAnnotationId(model->RegisterAnnotation(object), -1);
  object->Release();
}

}  // namespace bench_support
