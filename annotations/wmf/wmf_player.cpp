// Plays Windows-metafile records through the WMF reader (see wmf_player.h for its rules).
#include "annotations/wmf/wmf_player.h"

#include <QPainterPath>
#include <QTransform>
#include <cmath>

#include "annotations/wmf/wmf_reader.h"
#include "platform/win/errors.h"
#include "platform/win/metafiles.h"

namespace {

// Logical picture units to device pixels.
QTransform PictureToDevice(HDC hdc, const CWmfReader& reader) {
  POINT viewportOrigin{};
  GetViewportOrgEx(hdc, &viewportOrigin);
  QTransform t;
  // QTransform applies the step added last to a point first, so the code reads backwards: a point
  // loses the window origin, is scaled, then moves by the viewport origin. With window origin 100,
  // scale 0.5 and viewport origin 20, x 300 becomes (300 - 100) * 0.5 + 20 = 120.
  t.translate(viewportOrigin.x, viewportOrigin.y);
  const int mode = GetMapMode(hdc);
  if (mode == MM_ANISOTROPIC || mode == MM_ISOTROPIC) {
    SIZE window{reader.windowExtentX, reader.windowExtentY};
    // One zero extent is enough to drop the picture's pair and take both from the device context.
    if (window.cx == 0 || window.cy == 0) GetWindowExtEx(hdc, &window);
    SIZE viewport{};
    GetViewportExtEx(hdc, &viewport);
    // The device context's extents can be 0 too; the scale then stays 1 and nothing is divided by
    // zero.
    if (window.cx != 0 && window.cy != 0) {
      double sx = static_cast<double>(viewport.cx) / window.cx, sy = static_cast<double>(viewport.cy) / window.cy;
      if (mode == MM_ISOTROPIC) {
        // The smaller scale serves both axes so that shapes keep their proportions, and each axis
        // keeps its own sign so that a mirrored picture stays mirrored: 2 and -0.5 become 0.5 and
        // -0.5.
        const double s = std::min(std::abs(sx), std::abs(sy));
        sx = std::copysign(s, sx);
        sy = std::copysign(s, sy);
      }
      t.scale(sx, sy);
    }
  }
  t.translate(-reader.windowOriginX, -reader.windowOriginY);
  return t;
}

POINT ToDevice(const QTransform& t, double x, double y) {
  const QPointF p = t.map(QPointF(x, y));
  return {static_cast<LONG>(std::lround(p.x())), static_cast<LONG>(std::lround(p.y()))};
}

std::vector<POINT> ToDevice(const QTransform& t, const QPolygonF& polygon) {
  std::vector<POINT> points;
  points.reserve(static_cast<size_t>(polygon.size()));
  for (const QPointF& p : polygon) points.push_back(ToDevice(t, p.x(), p.y()));
  return points;
}

// Drawn with LineTo, so the brush plays no part. A single point only moves the current position
// and paints nothing.
void DrawOpen(HDC hdc, const std::vector<POINT>& points) {
  if (points.empty()) return;
  MoveToEx(hdc, points.front().x, points.front().y, nullptr);
  for (size_t i = 1; i < points.size(); ++i) LineTo(hdc, points[i].x, points[i].y);
}

void DrawClosed(HDC hdc, const std::vector<POINT>& points) {
  // Polygon joins the last point to the first itself and needs at least two points, so smaller
  // figures are skipped.
  if (points.size() >= 2) Polygon(hdc, points.data(), static_cast<int>(points.size()));
}

// An arc or a pie outline as a path in picture units: counter-clockwise from the start point's
// angle to the end point's, as the records draw it.
QPainterPath ArcPath(const CWmfShape& s) {
  // The record's corners may come in either order; normalizing gives the box a positive width and
  // height.
  const QRectF box = QRectF(QPointF(s.boxLeft, s.boxTop), QPointF(s.boxRight, s.boxBottom)).normalized();
  const QPointF c = box.center();
  // Qt counts angles counter-clockwise with y upwards, hence the minus sign: a point straight
  // above the centre, with a smaller y, gives 90. The point need not lie on the curve, as only its
  // direction counts.
  auto angle = [&](POINT p) { return std::atan2(-(p.y - c.y()), p.x - c.x()) * 180.0 / M_PI; };
  const double from = angle(s.start);
  double sweep = angle(s.end) - from;
  // The difference lies between -360 and 360, so one addition makes it positive. From 90 to 0
  // gives -90 and then 270; equal angles give the full 360.
  if (sweep <= 0) sweep += 360;
  QPainterPath edge;
  // This helper path serves only to find the point where the curve begins. Without a move to it,
  // arcTo would draw a line from the path's current position to the arc.
  edge.arcMoveTo(box, from);
  QPainterPath path;
  if (s.pie) {
    path.moveTo(c);
    path.lineTo(edge.currentPosition());
  } else {
    path.moveTo(edge.currentPosition());
  }
  path.arcTo(box, from, sweep);
  if (s.pie) path.closeSubpath();
  return path;
}

// Draws shapes one at a time with a pen and brush made for each. The device context is borrowed:
// its own pen and brush are remembered on construction and selected again on destruction, so it
// has to outlive the painter.
class CShapePainter {
 public:
  CShapePainter(HDC hdc, const QTransform& t) : m_dc(hdc), m_t(t) {}
  ~CShapePainter() {
    // The old objects go back in first, because GDI does not delete a pen or brush that is still
    // selected.
    SelectObject(m_dc, m_oldPen);
    SelectObject(m_dc, m_oldBrush);
    if (m_pen) DeleteObject(m_pen);
    if (m_brush) DeleteObject(m_brush);
  }

  void Draw(const CWmfShape& s);

 private:
  void Use(const CWmfState& state, bool filled);

  HDC m_dc;
  QTransform m_t;
  HGDIOBJ m_pen = nullptr, m_brush = nullptr;
  // These two initializers read m_dc, and members are initialized in the order of declaration, so
  // they must stay below it.
  HGDIOBJ m_oldPen = SelectObject(m_dc, GetStockObject(NULL_PEN));
  HGDIOBJ m_oldBrush = SelectObject(m_dc, GetStockObject(NULL_BRUSH));
};

void CShapePainter::Use(const CWmfState& state, bool filled) {
  // The stock objects push out the previous shape's pen and brush so that these can be deleted.
  // They also stay in force when the state asks for no outline or no fill.
  SelectObject(m_dc, GetStockObject(NULL_PEN));
  SelectObject(m_dc, GetStockObject(NULL_BRUSH));
  if (m_pen) DeleteObject(m_pen);
  if (m_brush) DeleteObject(m_brush);
  m_pen = m_brush = nullptr;
  if (state.penStyle != PS_NULL) {
    // The length of one picture unit along x after mapping. Pen width 20 at scale 0.02 rounds to 0
    // and is raised to 1, so a thin line does not vanish.
    const double scale = std::hypot(m_t.m11(), m_t.m12());
    const int width = std::max(1, static_cast<int>(std::lround(state.penWidth * scale)));
    m_pen = CreatePen(state.penStyle, width, state.penColor & 0xFFFFFF);
    SelectObject(m_dc, m_pen);
  }
  // Brush style 1 leaves the shape unfilled; every other style is painted as a solid colour.
  if (filled && state.brushStyle != 1) {
    m_brush = CreateSolidBrush(state.brushColor & 0xFFFFFF);
    SelectObject(m_dc, m_brush);
  }
}

void CShapePainter::Draw(const CWmfShape& s) {
  switch (s.kind) {
    case EWmfShapeKind::Poly: {
      QPolygonF polygon;
      for (const CWmfPoint& p : s.points) polygon << QPointF(p.x, p.y);
      // An open polyline asks for no brush, since it has no inside to fill.
      Use(s.state, s.closed);
      s.closed ? DrawClosed(m_dc, ToDevice(m_t, polygon)) : DrawOpen(m_dc, ToDevice(m_t, polygon));
      return;
    }
    case EWmfShapeKind::PolyPolygon:
      Use(s.state, true);
      for (const auto& points : s.polygons) {
        QPolygonF polygon;
        for (const CWmfPoint& p : points) polygon << QPointF(p.x, p.y);
        DrawClosed(m_dc, ToDevice(m_t, polygon));
      }
      return;
    case EWmfShapeKind::Rectangle:
    case EWmfShapeKind::Ellipse: {
      const POINT a = ToDevice(m_t, s.left, s.top), b = ToDevice(m_t, s.right, s.bottom);
      Use(s.state, true);
      if (s.rounded) {
        QPainterPath path;
        // The record gives the full width and height of the corner ellipse, while Qt takes radii,
        // hence the halves.
        path.addRoundedRect(QRectF(QPointF(s.left, s.top), QPointF(s.right, s.bottom)).normalized(), s.cornerWidth / 2,
                            s.cornerHeight / 2);
        for (const QPolygonF& polygon : path.toFillPolygons()) DrawClosed(m_dc, ToDevice(m_t, polygon));
      } else if (s.kind == EWmfShapeKind::Rectangle) {
        Rectangle(m_dc, a.x, a.y, b.x, b.y);
      } else {
        Ellipse(m_dc, a.x, a.y, b.x, b.y);
      }
      return;
    }
    case EWmfShapeKind::Arc:
    case EWmfShapeKind::Pie: {
      Use(s.state, s.pie);
      const QPainterPath path = ArcPath(s);
      for (const QPolygonF& polygon : path.toSubpathPolygons())
        s.pie ? DrawClosed(m_dc, ToDevice(m_t, polygon)) : DrawOpen(m_dc, ToDevice(m_t, polygon));
      return;
    }
    // The record is accepted but paints nothing.
    case EWmfShapeKind::ClipRect: return;
  }
}

}  // namespace

BOOL PlayWmfRecords(HDC hdc, const QByteArray& records) {
  if (!hdc) return FALSE;
  CWmfReader reader;
  if (FAILED(ReadWmfData(reader, records))) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  const QTransform t = PictureToDevice(hdc, reader);
  // The painter gives the device context its own pen and brush back when it goes out of scope,
  // after the last shape.
  CShapePainter painter(hdc, t);
  for (const CWmfShape& shape : reader.shapes) painter.Draw(shape);
  return TRUE;
}

void InstallWmfMetafilePlayer() {
  // An empty set is swapped in only to get hold of the current one, which the call returns. The
  // second call puts it back with the Windows player replaced, so between the two calls no player
  // is installed.
  platform::MetafilePlayers players = platform::SetMetafilePlayers({});
  players.windows = PlayWmfRecords;
  platform::SetMetafilePlayers(std::move(players));
}
