// Pieces of the selection drawing that kinds with their own selection look reuse.
#pragma once

#include "annotations/annotation_base.h"

// The 16 x 16 pixel menu button at the position (in the context's current units), keeping its
// screen size at the zoom: a bevelled gradient face with a triangle, or the cloner or lock icon.
void DrawMenuHandleButton(CAnnotationBase& object, ZDGraphicsContext* context, const Gdiplus::PointF& position,
                          float zoom);

// A highlight that converges onto the rectangle and then fades: for its first 0.75 seconds a
// frame in the colour (its own alpha) shrinks from 20 units around the rectangle onto it; then
// the rectangle is filled faintly and outlined in the colour's RGB, fading out over the last
// 0.75 of its 2.5 seconds; after that nothing is drawn. Offered for callers; the page uses the
// link-mark animation instead.
HRESULT DrawConvergingHighlight(ZDGraphicsContext* context, Gdiplus::ARGB colour, float zoom, DWORD startTick, float x,
                                float y, float width, float height);
