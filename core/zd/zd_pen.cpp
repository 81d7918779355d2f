/*
 * Keeps brushes, line-end caps and pens as settings in native structs, and turns those settings
 * into Qt brushes, strokes and filled areas. MakeQBrush and StrokePath build the Qt brush and pen
 * anew at each call, so a changed setting shows at the next drawing. A pen copies the brush or cap
 * it is given, and a cap copies its paths, so later changes to the source do not reach the copy. A
 * constructor that refuses its arguments leaves a null native object, and setters of the native
 * data then fail with InvalidParameter kept as the last status.
 */
#include "core/zd/zd_pen.h"

#include <QLinearGradient>
#include <QPainterPathStroker>
#include <cmath>

#include "core/zd/zd_geometry.h"
#include "core/zd/zd_image.h"
#include "core/zd/zd_internal.h"

using namespace Gdiplus;
using namespace zd_internal;

namespace {

std::unique_ptr<ZDNativeBrush> SolidFill(ARGB color) {
  auto native = std::make_unique<ZDNativeBrush>();
  native->type = BrushTypeSolidColor;
  native->color = color;
  return native;
}

// Gives a refused constructor something to hold: methods can then ask m_native for IsNull and keep
// a status in it without first testing the pointer.
std::unique_ptr<ZDNativeBrush> NullBrush(Status status) {
  auto native = std::make_unique<ZDNativeBrush>();
  native->MakeNull(status);
  return native;
}

// An ordered-dither threshold for each pixel of the tile: the first n thresholds spread n
// pixels as evenly as an 8 x 8 tile allows, which makes the percentage styles.
constexpr int kThreshold[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

// The remainder in the range 0 to b - 1 for a positive b. The % operator alone keeps the sign of
// a, so Mod(-3, 8) is 5 where -3 % 8 is -3.
int Mod(int a, int b) { return ((a % b) + b) % b; }

// Whether the pixel (x, y) of the tile (0 to 7, top left first) is foreground in the style. The
// downward diagonals run from the top left to the bottom right; each upward style is its
// downward style mirrored.
bool HatchPixel(int style, int x, int y) {
  // Both distances wrap at 8, so a diagonal that leaves the tile on one side goes on in the
  // neighbouring tile without a break.
  const int down = Mod(x - y, 8);    // 0 on the downward diagonal through the corner
  const int up = Mod(7 - x - y, 8);  // 0 on the upward diagonal through (7, 0)
  // The table holds each value from 0 to 63 once, so exactly the given number of the 64 pixels is
  // foreground: percent(16) sets 16 of them, which is 25 percent. Each denser style also contains
  // the pixels of the sparser ones.
  auto percent = [&](int pixels) { return kThreshold[y][x] < pixels; };
  switch (style) {
    case HatchStyleHorizontal: return y == 0;
    case HatchStyleVertical: return x == 0;
    case HatchStyleForwardDiagonal: return down == 0;
    case HatchStyleBackwardDiagonal: return up == 0;
    case HatchStyleCross: return x == 0 || y == 0;
    case HatchStyleDiagonalCross: return down == 0 || up == 0;
    case HatchStyle05Percent: return percent(3);
    case HatchStyle10Percent: return percent(6);
    case HatchStyle20Percent: return percent(13);
    case HatchStyle25Percent: return percent(16);
    case HatchStyle30Percent: return percent(19);
    case HatchStyle40Percent: return percent(26);
    case HatchStyle50Percent: return percent(32);
    case HatchStyle60Percent: return percent(38);
    case HatchStyle70Percent: return percent(45);
    case HatchStyle75Percent: return percent(48);
    case HatchStyle80Percent: return percent(51);
    case HatchStyle90Percent: return percent(58);
    case HatchStyleLightDownwardDiagonal: return down % 4 == 0;
    case HatchStyleLightUpwardDiagonal: return up % 4 == 0;
    case HatchStyleDarkDownwardDiagonal: return down % 4 < 2;
    case HatchStyleDarkUpwardDiagonal: return up % 4 < 2;
    case HatchStyleWideDownwardDiagonal: return down < 3;
    case HatchStyleWideUpwardDiagonal: return up < 3;
    case HatchStyleLightVertical: return x % 4 == 0;
    case HatchStyleLightHorizontal: return y % 4 == 0;
    case HatchStyleNarrowVertical: return x % 2 == 0;
    case HatchStyleNarrowHorizontal: return y % 2 == 0;
    case HatchStyleDarkVertical: return x % 4 < 2;
    case HatchStyleDarkHorizontal: return y % 4 < 2;
    case HatchStyleDashedDownwardDiagonal: return down % 4 == 0 && y < 4;
    case HatchStyleDashedUpwardDiagonal: return up % 4 == 0 && y < 4;
    case HatchStyleDashedHorizontal: return (y == 0 && x < 4) || (y == 4 && x >= 4);
    case HatchStyleDashedVertical: return (x == 0 && y < 4) || (x == 4 && y >= 4);
    case HatchStyleSmallConfetti: {
      // One pixel in every row and every column, scattered.
      constexpr int column[8] = {1, 5, 3, 7, 0, 6, 2, 4};
      return x == column[y];
    }
    case HatchStyleLargeConfetti: {
      // Squares of 2 x 2 pixels, scattered.
      constexpr int corners[4][2] = {{0, 0}, {5, 1}, {2, 4}, {6, 6}};
      // Mod keeps out pixels to the left of or above a corner: for x = 0 and the corner at 5, the
      // plain difference -5 would pass the test below 2, while Mod gives 3.
      for (const auto& c : corners)
        if (Mod(x - c[0], 8) < 2 && Mod(y - c[1], 8) < 2) return true;
      return false;
    }
    case HatchStyleZigZag: {
      // The row of the line in each column. Because y is taken modulo 4, the line appears twice in
      // the tile, four rows apart, and columns 0 and 7 share a height so that neighbouring tiles
      // join.
      constexpr int height[8] = {0, 1, 2, 3, 3, 2, 1, 0};
      return y % 4 == height[x];
    }
    case HatchStyleWave: {
      constexpr int height[8] = {0, 0, 1, 2, 2, 2, 1, 0};
      return y % 4 == height[x];
    }
    // The course is the diagonal x + y = 7. The joint takes the pixels (3, 4) to (6, 7): it starts
    // on the course and its next step, (7, 8), is pixel (7, 0) of the tile below, on that tile's
    // course.
    case HatchStyleDiagonalBrick:
      // Upward courses, joined by downward joints from one course to the next.
      return up == 0 || (x - y == -1 && x >= 3);
    // Two courses of bricks, four rows high, with the joint of the lower course moved by half a
    // tile: at x = 0 in the upper one and at x = 4 in the lower one.
    case HatchStyleHorizontalBrick: return y == 0 || y == 4 || (x == 0 && y < 4) || (x == 4 && y > 4);
    case HatchStyleWeave: {
      // Threads over and under: a horizontal one in two quadrants, a vertical one in the others.
      return ((x / 4 + y / 4) % 2 == 0) ? y % 4 == 1 : x % 4 == 1;
    }
    case HatchStylePlaid: return (x < 2 && y < 2) || ((x < 2 || y < 2) && (x + y) % 2 == 0);
    case HatchStyleDivot:
      // Small chevrons, one pointing right and one pointing left.
      return (x == 2 && (y == 1 || y == 3)) || (x == 3 && y == 2) || (x == 6 && (y == 5 || y == 7)) ||
             (x == 5 && y == 6);
    case HatchStyleDottedGrid: return (y == 0 && x % 2 == 0) || (x == 0 && y % 2 == 0);
    case HatchStyleDottedDiamond: return x % 2 == 0 && (x == y || Mod(x + y, 8) == 0);
    case HatchStyleShingle:
      // Overlapping courses: a flat top that slopes down into the next one.
      return (y == 0 && x < 4) || (x >= 4 && y == x - 3);
    case HatchStyleTrellis: return y % 2 == 0 && Mod(x + y, 4) < 2;
    case HatchStyleSphere: {
      // Balls lit from the top left: the space between them and their shaded lower right.
      const double dx = x - 3.5, dy = y - 3.5, d = std::sqrt(dx * dx + dy * dy);
      return d > 3.0 || (d > 1.6 && x + y > 7);
    }
    case HatchStyleSmallGrid: return x % 4 == 0 || y % 4 == 0;
    case HatchStyleSmallCheckerBoard: return (x + y) % 2 == 0;
    case HatchStyleLargeCheckerBoard: return (x / 4 + y / 4) % 2 == 0;
    // The second line uses x + y rather than the value in up, so the two lines cross on the pixels
    // (0, 0) and (4, 4). With up they would pass between pixels, as in the diagonal cross.
    case HatchStyleOutlinedDiamond: return down == 0 || Mod(x + y, 8) == 0;
    // Twice the distance from the tile's centre at 3.5, which keeps the sum in whole numbers.
    // Column 1 gives 5, so only rows 3 and 4 (1 each) fit within 6; column 0 gives 7 and stays
    // background.
    case HatchStyleSolidDiamond: return std::abs(2 * x - 7) + std::abs(2 * y - 7) <= 6;
    // A style without a case gives a tile of background only.
    default: return false;
  }
}

// Renders one 8 x 8 period of the style, which a texture brush then repeats. The new image starts
// with undefined pixels, so the loops must write all 64 of them.
QImage HatchTile(int style, ARGB foreground, ARGB background) {
  QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
  // The tile's format holds premultiplied colours, and the pixels are written straight into its
  // memory, so a translucent colour must be converted first.
  const QRgb fg = qPremultiply(foreground), bg = qPremultiply(background);
  for (int y = 0; y < 8; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
    for (int x = 0; x < 8; ++x) line[x] = HatchPixel(style, x, y) ? fg : bg;
  }
  return tile;
}

// Builds the unit that plain repetition needs to look mirrored: a 10 x 6 picture flipped in x
// gives a 20 x 6 tile, the picture followed by its mirror image. Modes without a flip return the
// picture itself.
QImage TextureTile(const QImage& image, WrapMode mode) {
  const bool flipX = mode == WrapModeTileFlipX || mode == WrapModeTileFlipXY;
  const bool flipY = mode == WrapModeTileFlipY || mode == WrapModeTileFlipXY;
  if (!flipX && !flipY) return image;
  QImage tile(image.width() * (flipX ? 2 : 1), image.height() * (flipY ? 2 : 1), QImage::Format_ARGB32_Premultiplied);
  tile.fill(Qt::transparent);
  QPainter p(&tile);
  // Source mode copies colour and alpha as they are instead of blending them with what the tile
  // holds.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(0, 0, image);
  if (flipX) p.drawImage(image.width(), 0, image.mirrored(true, false));
  if (flipY) p.drawImage(0, image.height(), image.mirrored(false, true));
  if (flipX && flipY) p.drawImage(image.width(), image.height(), image.mirrored(true, true));
  return tile;
}

// Mixes the two colours channel by channel, alpha included: f = 0 gives a, f = 1 gives b, and f =
// 0.25 between 0 and 200 gives 50. A factor from 0 to 1 keeps each channel in its range.
QColor Blend(ARGB a, ARGB b, double f) {
  auto mix = [f](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * f)); };
  return QColor(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)), mix(qAlpha(a), qAlpha(b)));
}

// Only the ends Qt can draw itself are translated. The others become flat, because EndAreas
// supplies their shapes separately.
Qt::PenCapStyle QtCap(LineCap cap) {
  switch (cap) {
    case LineCapSquare: return Qt::SquareCap;
    case LineCapRound: return Qt::RoundCap;
    default: return Qt::FlatCap;
  }
}

Qt::PenJoinStyle QtJoin(LineJoin join) {
  switch (join) {
    case LineJoinBevel: return Qt::BevelJoin;
    case LineJoinRound: return Qt::RoundJoin;
    case LineJoinMiterClipped: return Qt::MiterJoin;
    default: return Qt::SvgMiterJoin;  // a miter beyond the limit becomes a bevel
  }
}

// Lengths of dash and gap in turn, in units of the pen width, as Qt expects them: {3, 1} with a
// pen 2 wide draws 6 and leaves 2 free. An empty list means a solid line to StrokePath.
QList<qreal> DashPattern(DashStyle style) {
  switch (style) {
    case DashStyleDash: return {3, 1};
    case DashStyleDot: return {1, 1};
    case DashStyleDashDot: return {3, 1, 1, 1};
    case DashStyleDashDotDot: return {3, 1, 1, 1, 1, 1};
    default: return {};
  }
}

// The valid values form two separate ranges, the simple caps and the anchors. LineCapCustom lies
// outside both, so SetCap cannot select it without a cap object; SetCustomCap does that.
bool IsLineCap(LineCap cap) {
  return (cap >= LineCapFlat && cap <= LineCapTriangle) || (cap >= LineCapNoAnchor && cap <= LineCapArrowAnchor);
}

// The outline of a line-end style in cap space (unit: the pen width; +y away from the line).
QPainterPath UnitCapShape(int style) {
  QPainterPath path;
  switch (style) {
    case LineCapSquareAnchor: path.addRect(QRectF(-0.5, -0.5, 1, 1)); break;
    case LineCapRoundAnchor: path.addEllipse(QRectF(-0.5, -0.5, 1, 1)); break;
    case LineCapDiamondAnchor: path.addPolygon(QPolygonF({{0, -0.5}, {-0.5, 0}, {0, 0.5}, {0.5, 0}, {0, -0.5}})); break;
    case LineCapArrowAnchor: path.addPolygon(QPolygonF({{-0.5, -0.5}, {0, 0.5}, {0.5, -0.5}, {-0.5, -0.5}})); break;
    default: break;
  }
  return path;
}

// Maps cap space to world space at the end point, with +y along the outward direction.
QTransform CapSpace(QPointF end, QPointF direction, double scale) {
  // The cap's x axis goes along the normal and its y axis along the direction, which must have
  // length 1. With the end at (10, 5), direction (1, 0) and scale 4, the cap point (0, 0.5) lands
  // on (12, 5) and (0.5, 0) on (10, 7).
  const QPointF normal(-direction.y(), direction.x());
  return QTransform(normal.x() * scale, normal.y() * scale, direction.x() * scale, direction.y() * scale, end.x(), end.y());
}

// The area a simple cap adds beyond the end of a line drawn with flat ends.
QPainterPath CapArea(LineCap cap, QPointF end, QPointF direction, double width) {
  const double h = width / 2;
  const QPointF n(-direction.y(), direction.x());
  QPainterPath area;
  switch (cap) {
    // With width 4, the end at (10, 0) and direction (1, 0), the corners are (10, 2), (12, 2),
    // (12, -2) and (10, -2): half a pen width is added beyond the end.
    case LineCapSquare: area.addPolygon(QPolygonF({end + n * h, end + n * h + direction * h, end - n * h + direction * h, end - n * h})); break;
    case LineCapRound: area.addEllipse(end, h, h); break;
    case LineCapTriangle: area.addPolygon(QPolygonF({end + n * h, end + direction * h, end - n * h})); break;
    case LineCapSquareAnchor:
    case LineCapRoundAnchor:
    case LineCapDiamondAnchor:
    // Anchors are twice as wide as the line and centred on its end: a pen 4 wide gets a shape 8
    // across, reaching 4 beyond the end point.
    case LineCapArrowAnchor: area = CapSpace(end, direction, 2 * width).map(UnitCapShape(cap)); break;
    // Flat ends and LineCapNoAnchor add nothing, so the area stays empty.
    default: break;
  }
  area.closeSubpath();
  return area;
}

// Joins up to three parts at one end: the base cap, the cap's filled path and its stroked path.
// Both paths are laid out in units of the pen width times the width scale; the base cap follows
// the pen width alone.
QPainterPath CustomCapArea(const ZDNativeCustomCap& cap, QPointF end, QPointF direction, double width) {
  const QTransform space = CapSpace(end, direction, width * cap.widthScale);
  QPainterPath area = CapArea(cap.baseCap, end, direction, width);
  if (cap.fillPath) area.addPath(space.map(*cap.fillPath));
  if (cap.strokePath) {
    QPainterPathStroker stroker;
    // The path is mapped before it is stroked, so the width scale changes the size of the shape
    // but not the thickness of its outline. A pen 2 wide with scale 1.25 turns a unit square into
    // one of side 2.5, outlined 2 thick.
    stroker.setWidth(width);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setCapStyle(Qt::FlatCap);
    area.addPath(stroker.createStroke(space.map(*cap.strokePath)));
  }
  return area;
}

QPointF Unit(QPointF v) {
  const double length = std::hypot(v.x(), v.y());
  // A vector without length has no direction; returning zero avoids dividing by zero.
  return length > 0 ? v / length : QPointF(0, 0);
}

// Calls visit(first, next, previous, last) for every open figure of the path: the indexes of its
// end points and of the points that give their directions.
template <class Visit>
void ForEachOpenFigure(const QPainterPath& path, Visit visit) {
  // Walks the path's flat element list, in which each figure starts with a MoveTo. Elements M L L
  // M L give the figures [0, 2] and [3, 4], visited as (0, 1, 1, 2) and (3, 4, 3, 4).
  const int count = path.elementCount();
  int first = 0;
  while (first < count) {
    int last = first + 1;
    while (last < count && path.elementAt(last).type != QPainterPath::MoveToElement) ++last;
    --last;  // the figure is [first, last]
    const QPointF a = path.elementAt(first), b = path.elementAt(last);
    // Lone points have no direction, and a figure that returns to its starting point counts as
    // closed; neither gets caps.
    if (last > first && a != b) {
      // Points that coincide with the end are skipped, since they would give a zero direction. For
      // a curve the neighbour is a control point, which gives the tangent at the end. The search
      // must succeed, as a and b differ.
      int next = first + 1;
      while (next < last && QPointF(path.elementAt(next)) == a) ++next;
      int previous = last - 1;
      while (previous > first && QPointF(path.elementAt(previous)) == b) --previous;
      visit(first, next, previous, last);
    }
    first = last + 1;
  }
}

// The end areas of every open figure of the path.
QPainterPath EndAreas(const QPainterPath& path, const ZDNativePen& pen) {
  QPainterPath areas;
  // Winding fill matters where shapes overlap, such as a base cap under a custom shape: odd-even
  // filling would leave places covered twice empty.
  areas.setFillRule(Qt::WindingFill);
  const double w = pen.width;
  ForEachOpenFigure(path, [&](int first, int next, int previous, int last) {
    const QPointF a = path.elementAt(first), b = path.elementAt(last);
    // Both directions point away from the line, from the neighbouring point to the end, as
    // CapSpace and CapArea require.
    const QPointF startDir = Unit(a - QPointF(path.elementAt(next)));
    const QPointF endDir = Unit(b - QPointF(path.elementAt(previous)));
    // A custom cap takes precedence over the simple one, which is why SetCap must clear it.
    areas.addPath(pen.customStartCap ? CustomCapArea(*pen.customStartCap, a, startDir, w) : CapArea(pen.startCap, a, startDir, w));
    areas.addPath(pen.customEndCap ? CustomCapArea(*pen.customEndCap, b, endDir, w) : CapArea(pen.endCap, b, endDir, w));
  });
  return areas;
}

// The path with its ends drawn back by the base insets of the custom caps, so that the line stops
// short of the caps.
QPainterPath InsetEnds(const QPainterPath& path, const ZDNativePen& pen) {
  const double start = pen.customStartCap ? pen.customStartCap->baseInset * pen.width : 0;
  const double end = pen.customEndCap ? pen.customEndCap->baseInset * pen.width : 0;
  if (start <= 0 && end <= 0) return path;
  QPainterPath body = path;
  // Moves one end towards its neighbour, but never past it: an inset of 2 on a segment of 10 moves
  // it by a fifth, and an inset of 12 stops at the neighbour. Positions are read from the
  // untouched path, so pulling the start does not change the length measured for the end. Control
  // points of a curve stay in place.
  auto pull = [&](int index, int towards, double distance) {
    const QPointF from = path.elementAt(index), to = path.elementAt(towards);
    const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF moved = from + (to - from) * (length > 0 ? std::min(1.0, distance / length) : 0.0);
    body.setElementPositionAt(index, moved.x(), moved.y());
  };
  ForEachOpenFigure(path, [&](int first, int next, int previous, int last) {
    if (start > 0) pull(first, next, start);
    if (end > 0) pull(last, previous, end);
  });
  return body;
}

}  // namespace

namespace zd_internal {

QBrush MakeQBrush(const ZDNativeBrush& brush, const QTransform& deviceTransform) {
  switch (brush.type) {
    case BrushTypeHatchFill: {
      QBrush b(brush.texture);
      // Qt applies the painter's transform to brushes too. The inverse cancels it, so the pattern
      // keeps its size of 8 device pixels at any zoom: under a scale of 2 the brush is scaled by
      // one half.
      b.setTransform(deviceTransform.inverted());
      return b;
    }
    case BrushTypeTextureFill: {
      QBrush b(TextureTile(brush.texture, brush.wrapMode));
      b.setTransform(brush.transform);
      return b;
    }
    case BrushTypeLinearGradient: {
      QLinearGradient gradient(brush.start, brush.end);
      // Beyond its start and end the gradient begins again rather than holding the last colour.
      gradient.setSpread(QGradient::RepeatSpread);
      if (brush.blend.empty()) {
        gradient.setColorAt(0, ToQColor(brush.color));
        gradient.setColorAt(1, ToQColor(brush.color2));
      } else {
        // A blend replaces the plain run between the two colours: each stop is a mix, with the
        // factor as the second colour's share.
        for (const auto& [position, factor] : brush.blend) gradient.setColorAt(position, Blend(brush.color, brush.color2, factor));
      }
      QBrush b(gradient);
      // In Qt's order the left matrix acts first: gradient space is mapped to brush space, then
      // the brush's own transform is applied.
      b.setTransform(brush.gradientSpace * brush.transform);
      return b;
    }
    default: return QBrush(ToQColor(brush.color));
  }
}

// Takes one of three routes. Ends that Qt knows are left to Qt; otherwise the line is drawn with
// flat ends and the caps are added as filled areas, either in a second fill or merged with the
// line into one.
void StrokePath(QPainter& painter, const QPainterPath& path, const ZDNativePen& pen) {
  const QBrush brush = MakeQBrush(pen.fill, painter.combinedTransform());
  QPen qpen(brush, pen.width, Qt::SolidLine, Qt::FlatCap, QtJoin(pen.lineJoin));
  qpen.setMiterLimit(pen.miterLimit / 2);  // Qt measures from the join point
  const QList<qreal> dashes = DashPattern(pen.dashStyle);
  if (!dashes.isEmpty()) qpen.setDashPattern(dashes);
  // Qt would put its cap on every dash as well, so a dashed line leaves this route: its dashes
  // stay flat and only the ends of the figure get caps. Qt also has a single cap for both ends, so
  // they must be equal.
  const bool simpleEnds = !pen.customStartCap && !pen.customEndCap && pen.startCap == pen.endCap &&
                          pen.startCap <= LineCapRound && dashes.isEmpty();
  // Cap areas are scaled by the pen width and would vanish at width 0, which Qt draws as a line
  // one pixel wide.
  if (simpleEnds || pen.width <= 0) {
    qpen.setCapStyle(QtCap(pen.startCap));
    painter.strokePath(path, qpen);
    return;
  }
  // The caps are placed at the ends of the path as given; only the line itself is drawn back by
  // the insets.
  const QPainterPath ends = EndAreas(path, pen);
  const QPainterPath body = InsetEnds(path, pen);
  // Painting an opaque colour twice does not show, so the costlier union of the outlines can be
  // left out.
  if (pen.fill.type == BrushTypeSolidColor && qAlpha(pen.fill.color) == 255) {
    painter.strokePath(body, qpen);
    painter.fillPath(ends, brush);
    return;
  }
  // Translucent: one area, so that the ends do not darken where they meet the line.
  QPainterPathStroker stroker(qpen);
  painter.fillPath(stroker.createStroke(body).united(ends), brush);
}

}  // namespace zd_internal

// --- brushes ---

ZDBrush::~ZDBrush() = default;
// The answer for a brush kind without a colour setter of its own. It touches no native object, so
// no status is kept.
HRESULT ZDBrush::SetColor(ARGB) { return E_FAIL; }
HRESULT ZDBrush::TranslateTransform(REAL, REAL) { return E_FAIL; }

ZDSolidBrush::ZDSolidBrush(ARGB color) : m_native(SolidFill(color)) {}

ZDSolidBrush::ZDSolidBrush(const ZDNativeBrush* native)
    : m_native(native ? std::make_unique<ZDNativeBrush>(*native) : NullBrush(InvalidParameter)) {}

ZDSolidBrush::~ZDSolidBrush() = default;

HRESULT ZDSolidBrush::SetColor(ARGB color) {
  if (m_native->IsNull()) return m_native->Result(InvalidParameter);
  m_native->color = color;
  return S_OK;
}

ZDHatchBrush::ZDHatchBrush(int style, ARGB foreground, ARGB background) {
  if (style < HatchStyleHorizontal || style >= HatchStyleTotal) {
    m_native = NullBrush(InvalidParameter);
  } else {
    m_native = std::make_unique<ZDNativeBrush>();
    m_native->type = BrushTypeHatchFill;
    m_native->hatchStyle = style;
    m_native->color = foreground;
    m_native->background = background;
    // The tile is rendered once, here, and MakeQBrush paints from it alone. Code that changes the
    // colours or the style later must render it again.
    m_native->texture = HatchTile(style, foreground, background);
  }
}

ZDHatchBrush::~ZDHatchBrush() = default;

// Takes its own copy of the pixels, so drawing on the picture afterwards does not change the
// brush. A missing or null picture, or a wrap mode out of range, gives a null brush.
ZDTextureBrush::ZDTextureBrush(ZDImage* image, WrapMode wrapMode) {
  auto native = image ? image->GetNativeImage() : nullptr;
  if (!native || native->IsNull() || wrapMode < WrapModeTile || wrapMode > WrapModeClamp) {
    m_native = NullBrush(InvalidParameter);
    return;
  }
  m_native = std::make_unique<ZDNativeBrush>();
  m_native->type = BrushTypeTextureFill;
  // Indexed pictures tile as their colours.
  m_native->texture = native->image.format() == QImage::Format_Indexed8
                          ? native->image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                          : native->image.copy();
  m_native->wrapMode = wrapMode;
}

ZDTextureBrush::ZDTextureBrush(const ZDNativeBrush* native)
    : m_native(native ? std::make_unique<ZDNativeBrush>(*native) : NullBrush(InvalidParameter)) {}

ZDTextureBrush::~ZDTextureBrush() = default;

HRESULT ZDTextureBrush::TranslateTransform(REAL dx, REAL dy) {
  if (m_native->IsNull()) return m_native->Result(InvalidParameter);
  // The shift is put before the existing transform, so it counts in the brush's own coordinates:
  // under a scale of 2, a shift of 5 moves the texture by 10.
  m_native->transform = QTransform::fromTranslate(dx, dy) * m_native->transform;
  return S_OK;
}

HRESULT ZDTextureBrush::ResetTransform() {
  if (!m_native) return E_FAIL;
  if (m_native->IsNull()) return m_native->Result(InvalidParameter);
  m_native->transform.reset();
  return S_OK;
}

// Takes ownership of a brush made with new and destroys the one held before. When it answers null
// nothing was taken, and the caller still owns the argument.
ZDNativeBrush* ZDTextureBrush::SetNativeBrush(ZDNativeBrush* native) {
  if (!native || native->type != BrushTypeTextureFill) return nullptr;
  m_native.reset(native);
  return native;
}

ZDLinearGradientBrush::ZDLinearGradientBrush(const RectF& rect, ARGB color1, ARGB color2, LinearGradientMode mode) {
  // The mode is used as an index into the tables of four points below, so the range check must
  // come first. A rectangle without area is refused as well.
  if (rect.Width <= 0 || rect.Height <= 0 || mode < LinearGradientModeHorizontal || mode > LinearGradientModeBackwardDiagonal) {
    m_native = NullBrush(InvalidParameter);
    return;
  }
  m_native = std::make_unique<ZDNativeBrush>();
  m_native->type = BrushTypeLinearGradient;
  m_native->color = color1;
  m_native->color2 = color2;
  // A gradient over the unit square, stretched over the rectangle: the diagonal modes keep their
  // colour lines parallel to the other diagonal.
  static const QPointF starts[] = {{0, 0}, {0, 0}, {0, 0}, {1, 0}};
  static const QPointF ends[] = {{1, 0}, {0, 1}, {1, 1}, {0, 1}};
  m_native->start = starts[mode];
  m_native->end = ends[mode];
  // Maps the unit square to the rectangle: at (10, 20) with size 100 x 50, the forward diagonal
  // from (0, 0) to (1, 1) runs from (10, 20) to (110, 70).
  m_native->gradientSpace = QTransform(rect.Width, 0, 0, rect.Height, rect.X, rect.Y);
}

ZDLinearGradientBrush::ZDLinearGradientBrush(PointF point1, PointF point2, ARGB color1, ARGB color2) {
  if (point1 == point2) {
    m_native = NullBrush(InvalidParameter);
    return;
  }
  m_native = std::make_unique<ZDNativeBrush>();
  m_native->type = BrushTypeLinearGradient;
  m_native->color = color1;
  m_native->color2 = color2;
  // These points already lie in brush space, so gradientSpace stays the identity.
  m_native->start = ToQPoint(point1);
  m_native->end = ToQPoint(point2);
}

ZDLinearGradientBrush::~ZDLinearGradientBrush() = default;

Status ZDLinearGradientBrush::SetBlend(const REAL* factors, const REAL* positions, INT count) {
  // The order of the tests matters: the pointers and the count are checked before the first and
  // last positions are read. A refused call leaves the previous blend in place.
  if (m_native->IsNull() || !factors || !positions || count < 2 || positions[0] != 0.0f || positions[count - 1] != 1.0f)
    return m_native->Keep(InvalidParameter);
  m_native->blend.clear();
  for (INT i = 0; i < count; ++i) m_native->blend.emplace_back(positions[i], factors[i]);
  return Ok;
}

Status ZDLinearGradientBrush::SetSigmaBlend(REAL focus, REAL scale) {
  if (m_native->IsNull() || focus < 0 || focus > 1 || scale < 0 || scale > 1) return m_native->Keep(InvalidParameter);
  // A bell: the second colour's share rises along a normal distribution's integral to the focus
  // and falls the same way after it.
  constexpr int kSteps = 32;
  constexpr double k = 4.0;
  // Dividing by erf(k / 2) makes the curve run exactly from 0 at t = 0 through 0.5 in the middle
  // to 1 at t = 1, since erf by itself never reaches 1.
  auto rise = [](double t) { return (std::erf(k * (t - 0.5)) + std::erf(k / 2)) / (2 * std::erf(k / 2)); };
  m_native->blend.clear();
  if (focus > 0)
    for (int i = 0; i <= kSteps; ++i) {
      const double t = static_cast<double>(i) / kSteps;
      m_native->blend.emplace_back(static_cast<float>(t * focus), static_cast<float>(scale * rise(t)));
    }
  if (focus < 1)
    for (int i = focus > 0 ? 1 : 0; i <= kSteps; ++i) {
      const double t = static_cast<double>(i) / kSteps;
      m_native->blend.emplace_back(static_cast<float>(focus + t * (1 - focus)), static_cast<float>(scale * rise(1 - t)));
    }
  return Ok;
}

Status ZDLinearGradientBrush::SetTransform(const ZDNativeMatrix* matrix) {
  // A matrix that cannot be inverted is refused, since painting has to map device pixels back into
  // the gradient.
  if (m_native->IsNull() || !matrix || matrix->IsNull() || !matrix->m.isInvertible()) return m_native->Keep(InvalidParameter);
  m_native->transform = matrix->m;
  return Ok;
}

Status ZDLinearGradientBrush::SetLinearBlend(REAL focus, REAL scale) {
  if (m_native->IsNull() || focus < 0 || focus > 1 || scale < 0 || scale > 1) return m_native->Keep(InvalidParameter);
  m_native->blend.clear();
  // A triangle of up to three stops: focus 0.3 and scale 0.8 give (0, 0), (0.3, 0.8) and (1, 0).
  // An outer stop is left out when the focus lies on it, as two stops cannot share a position.
  if (focus > 0) m_native->blend.emplace_back(0.0f, 0.0f);
  m_native->blend.emplace_back(focus, scale);
  if (focus < 1) m_native->blend.emplace_back(1.0f, 0.0f);
  return Ok;
}

Status ZDLinearGradientBrush::RotateTransform(REAL angle, MatrixOrder order) {
  if (m_native->IsNull() || (order != MatrixOrderPrepend && order != MatrixOrderAppend)) return m_native->Keep(InvalidParameter);
  QTransform rotation;
  rotation.rotate(angle);
  // Prepending turns the brush in its own coordinates, appending turns it after its transform.
  // With a shift of (10, 0) and 90 degrees, the point (1, 0) goes to (10, 1) when prepended and to
  // (0, 11) when appended.
  m_native->transform = order == MatrixOrderPrepend ? rotation * m_native->transform : m_native->transform * rotation;
  return Ok;
}

// --- custom caps ---

ZDCustomLineCap::ZDCustomLineCap(ZDGraphicsPath* fillPath, ZDGraphicsPath* strokePath, LineCap baseCap, REAL baseInset)
    : m_native(std::make_unique<ZDNativeCustomCap>()) {
  ZDNativePath* fill = fillPath ? fillPath->GetNativePath() : nullptr;
  ZDNativePath* stroke = strokePath ? strokePath->GetNativePath() : nullptr;
  // At least one path is required, and the base cap must be a simple one; anchors are refused.
  if ((!fill && !stroke) || (fill && fill->IsNull()) || (stroke && stroke->IsNull()) || baseCap > LineCapTriangle ||
      baseCap < LineCapFlat) {
    m_native->MakeNull(InvalidParameter);
    return;
  }
  if (fill) m_native->fillPath = fill->path;
  if (stroke) m_native->strokePath = stroke->path;
  m_native->baseCap = baseCap;
  // Counted in pen widths: InsetEnds multiplies it by the width, so 0.5 on a pen 4 wide draws the
  // line back by 2.
  m_native->baseInset = baseInset;
}

ZDCustomLineCap::~ZDCustomLineCap() = default;

HRESULT ZDCustomLineCap::SetWidthScale(REAL scale) {
  if (m_native->IsNull()) return m_native->Result(InvalidParameter);
  m_native->widthScale = scale;
  return S_OK;
}

REAL ZDCustomLineCap::GetWidthScale() {
  if (m_native->IsNull()) {
    m_native->Keep(InvalidParameter);
    return 0;
  }
  return m_native->widthScale;
}

ZDNativeCustomCap* ZDCustomLineCap::GetNativeCap() { return m_native.get(); }

// Makes a custom cap in the shape of an anchor; the caller owns it, and other styles give null.
// The coordinates are in cap space, with +y pointing away from the line, so the arrow's tip is (0,
// 0.5).
ZDCustomLineCap* CreateLineCap(int style) {
  if (style < LineCapSquareAnchor || style > LineCapArrowAnchor) return nullptr;
  ZDGraphicsPath path;
  switch (style) {
    case LineCapSquareAnchor: path.AddRectangle(RectF(-0.5f, -0.5f, 1, 1)); break;
    case LineCapRoundAnchor: path.AddEllipse(-0.5f, -0.5f, 1, 1); break;
    case LineCapDiamondAnchor: {
      const PointF points[] = {{0, -0.5f}, {-0.5f, 0}, {0, 0.5f}, {0.5f, 0}};
      path.AddPolygon(points, 4);
      break;
    }
    default: {
      const PointF points[] = {{-0.5f, -0.5f}, {0, 0.5f}, {0.5f, -0.5f}};
      path.AddPolygon(points, 3);
      break;
    }
  }
  // Passed as the stroke path, the shape is drawn as an outline as thick as the pen. For a pen 4
  // wide the round anchor is a circle of diameter 5, which the outline widens to 9.
  auto* cap = new ZDCustomLineCap(nullptr, &path, LineCapFlat, 0);
  cap->SetWidthScale(style == LineCapArrowAnchor ? 1.0f : 1.25f);
  return cap;
}

// --- ZDPen ---

ZDPen::ZDPen(ARGB color, REAL width, bool gdiPen) : m_native(std::make_unique<ZDNativePen>()), m_gdiPen(gdiPen) {
  m_native->fill = *SolidFill(color);
  m_native->width = width;
}

ZDPen::ZDPen(ZDBrush* brush, REAL width, bool gdiPen) : m_native(std::make_unique<ZDNativePen>()), m_gdiPen(gdiPen) {
  ZDNativeBrush* native = brush ? brush->GetNativeBrush() : nullptr;
  if (!native || native->IsNull()) {
    m_native->MakeNull(InvalidParameter);
    return;
  }
  m_native->fill = *native;
  m_native->width = width;
}

ZDPen::~ZDPen() = default;

// The gate for methods that need a working pen: on a null pen it keeps InvalidParameter and
// answers null, and the caller only has to return its failure value.
ZDNativePen* ZDPen::Usable() {
  if (m_native->IsNull()) {
    m_native->Keep(InvalidParameter);
    return nullptr;
  }
  return m_native.get();
}

// Returns a new brush that the caller owns. It is a copy, so changing it affects the pen only
// after SetBrush. Hatch and gradient fills answer null without an error being kept.
ZDBrush* ZDPen::GetBrush() {
  ZDNativePen* n = Usable();
  if (!n) return nullptr;
  if (n->fill.type == BrushTypeSolidColor) return new ZDSolidBrush(&n->fill);
  if (n->fill.type == BrushTypeTextureFill) return new ZDTextureBrush(&n->fill);
  return nullptr;
}

HRESULT ZDPen::SetBrush(ZDBrush* brush) {
  if (!brush) return E_INVALIDARG;
  ZDNativePen* n = Usable();
  if (!n) return E_FAIL;
  ZDNativeBrush* native = brush->GetNativeBrush();
  // The error is kept on the pen, not on the brush, and the pen goes on with its former fill.
  if (!native || native->IsNull()) return n->Result(InvalidParameter);
  n->fill = *native;
  return S_OK;
}

HRESULT ZDPen::SetColor(ARGB color) {
  ZDNativePen* n = Usable();
  if (!n) return E_FAIL;
  // Replaces the whole fill, so a pen made from a texture or gradient becomes a solid one.
  n->fill = *SolidFill(color);
  return S_OK;
}

HRESULT ZDPen::SetGdiPenMode(bool gdiPen) {
  // The flag belongs to the wrapper and not to the native pen, so it can be set on a null pen too.
  m_gdiPen = gdiPen;
  return S_OK;
}

HRESULT ZDPen::SetDashStyle(DashStyle style) {
  ZDNativePen* n = Usable();
  if (!n) return E_FAIL;
  if (style < DashStyleSolid || style > DashStyleCustom) return n->Result(InvalidParameter);
  n->dashStyle = style;
  return S_OK;
}

// Shared by both ends: slot and custom must point to the fields of the same end of this pen.
HRESULT ZDPen::SetCap(LineCap cap, LineCap* slot, std::optional<ZDNativeCustomCap>* custom) {
  ZDNativePen* n = Usable();
  if (!n) return E_FAIL;
  if (!IsLineCap(cap)) return n->Result(InvalidParameter);
  *slot = cap;
  // EndAreas prefers a custom cap, so one left here would hide the new style.
  custom->reset();
  return S_OK;
}

HRESULT ZDPen::SetStartCap(LineCap cap) { return SetCap(cap, &m_native->startCap, &m_native->customStartCap); }
HRESULT ZDPen::SetEndCap(LineCap cap) { return SetCap(cap, &m_native->endCap, &m_native->customEndCap); }

LineJoin ZDPen::GetLineJoin() {
  ZDNativePen* n = Usable();
  return n ? n->lineJoin : LineJoinMiter;
}

HRESULT ZDPen::SetLineJoin(LineJoin join) {
  ZDNativePen* n = Usable();
  if (!n) return E_FAIL;
  if (join < LineJoinMiter || join > LineJoinMiterClipped) return n->Result(InvalidParameter);
  n->lineJoin = join;
  return S_OK;
}

HRESULT ZDPen::SetMiterLimit(REAL limit) {
  ZDNativePen* n = Usable();
  if (!n) return E_FAIL;
  // Limits below 1 are raised to 1 instead of being refused.
  n->miterLimit = limit < 1 ? 1 : limit;
  return S_OK;
}

// Copies the cap, so a width scale set on it later does not reach this pen until the cap is set
// again. On failure the end keeps its former cap.
HRESULT ZDPen::SetCustomCap(ZDCustomLineCap* cap, LineCap* slot, std::optional<ZDNativeCustomCap>* custom) {
  if (!cap) return E_INVALIDARG;
  ZDNativePen* n = Usable();
  if (!n) return E_FAIL;
  ZDNativeCustomCap* native = cap->GetNativeCap();
  if (!native || native->IsNull()) return n->Result(InvalidParameter);
  *custom = *native;
  *slot = LineCapCustom;
  return S_OK;
}

HRESULT ZDPen::SetCustomStartCap(ZDCustomLineCap* cap) {
  return SetCustomCap(cap, &m_native->startCap, &m_native->customStartCap);
}

HRESULT ZDPen::SetCustomEndCap(ZDCustomLineCap* cap) { return SetCustomCap(cap, &m_native->endCap, &m_native->customEndCap); }
