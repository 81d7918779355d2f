// Pieces of the selection drawing that kinds with their own selection look reuse.
#pragma once

#include "annotations/annotation_base.h"

// The 16 x 16 pixel menu button at the position (in the context's current units), keeping its
// screen size at the zoom: a bevelled gradient face with a triangle, or the cloner or lock icon.
void DrawMenuHandleButton(CAnnotationBase& object, ZDGraphicsContext* context, const Gdiplus::PointF& position,
                          float zoom);
