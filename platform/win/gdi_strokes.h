// Antialiased strokes of polylines with round joins and round caps in one solid colour, drawn
// straight into 32-bit pixels: the common case of ink, which the general stroker and rasterizer
// of the painter handle several times slower (outline building, round joins as curves, a
// scan converter, a span blender and a worker hand-off per stroke).
//
// Rules:
// - Points are in device pixels; pixel (x, y) spans [x, x + 1) x [y, y + 1), its centre at
//   (x + 0.5, y + 0.5), as the painter places pixels.
// - The covered area is the painter's for the same pen: every point within half the width of
//   the polyline (the union of the discs swept along the segments), so joins and caps are round
//   and a translucent stroke does not darken where it crosses itself. A polyline whose points
//   all coincide covers nothing, as with the painter.
// - A pixel's coverage is the part of its square inside the edge's tangent at the point of the
//   polyline nearest its centre: exact area coverage along straight edges, within a few levels
//   of it on round ends. Where pieces of the painter's own outline overlap (joins of short
//   segments, a line crossing itself) the painter counts an edge pixel once per piece; here it
//   counts once.
// - Blending is source-over with the byte arithmetic of the painter's solid fills; opaque
//   (RGB32) surfaces keep an opaque alpha byte.
// - Only pixels inside the clip rectangle (and the image) change. Scratch memory is per thread,
//   so threads may draw into different images (or different clip bands of one image) at once.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>

namespace platform {

// Whether strokes can be drawn into the image this way (premultiplied ARGB32 or RGB32).
bool CanDrawRoundStrokes(const QImage& image);

// Draws the polyline of count points with the width (device pixels) in the premultiplied colour
// into the image, within the clip. Answers false, drawing nothing, for input it does not take:
// an unsuitable image, a width below one pixel or not finite, points that are not finite or
// lie farther than 2^24 pixels out, fewer than two points.
bool DrawRoundStroke(QImage& image, const QRect& clip, const QPointF* points, int count, double width,
                     QRgb premultiplied);

}  // namespace platform
