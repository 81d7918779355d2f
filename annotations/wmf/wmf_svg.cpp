// Windows Metafile pictures as SVG groups and page objects (see wmf_svg.h for the rules).
#include "annotations/wmf/wmf_svg.h"

#include <cmath>
#include <string>

#include "annotations/annotation_factory.h"
#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "annotations/ink/svg_point_attributes.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "platform/com/com_ptr.h"
#include "platform/win/numbers.h"

using platform::CFormat;

namespace {

// Turns the shapes of a Windows Metafile into SVG text and that text into a page object. An import
// reads the file into a reader, moves and scales its shapes in place, writes them as one group
// into a string, parses the string back and hands the root element to the object factory. Scaling
// has to come between reading and writing, because the writers print coordinates as they find
// them. The plain and the polygon forms run through the same helpers and differ by one flag.
struct CScale {
  float x = 1;
  float y = 1;
  float originX = 0;
  float originY = 0;
  float X(float v) const { return (v - originX) * x; }
  float Y(float v) const { return (v - originY) * y; }
  // The whole-number forms cut the fraction off toward zero: at a scale of 0.5 and origin 0, 15
  // becomes 7, where the float form gives 7.5.
  int X(int v) const { return static_cast<int>((static_cast<float>(v) - originX) * x); }
  int Y(int v) const { return static_cast<int>((static_cast<float>(v) - originY) * y); }
};

void NormalizePoints(std::vector<CWmfPoint>& points, const CScale& s) {
  for (CWmfPoint& p : points) p = {s.X(p.x), s.Y(p.y)};
}

// Scales every geometry field whatever the kind of the shape; fields the kind does not use are
// scaled too, but WriteGeometry does not read them.
void NormalizeShape(CWmfShape& shape, const CScale& s) {
  NormalizePoints(shape.points, s);
  for (auto& polygon : shape.polygons) NormalizePoints(polygon, s);
  shape.left = s.X(shape.left);
  shape.right = s.X(shape.right);
  shape.top = s.Y(shape.top);
  shape.bottom = s.Y(shape.bottom);
  // Corner sizes are lengths, not positions, so the origin is not subtracted. The y scale may be
  // negative for a flipped picture, and a radius must not be.
  shape.cornerWidth *= s.x;
  shape.cornerHeight *= std::fabs(s.y);
  shape.boxLeft = s.X(shape.boxLeft);
  shape.boxRight = s.X(shape.boxRight);
  shape.boxTop = s.Y(shape.boxTop);
  shape.boxBottom = s.Y(shape.boxBottom);
  shape.start = {s.X(static_cast<int>(shape.start.x)), s.Y(static_cast<int>(shape.start.y))};
  shape.end = {s.X(static_cast<int>(shape.end.x)), s.Y(static_cast<int>(shape.end.y))};
  // A thin pen must not vanish when scaled down: width 5 at 96/1440 would be cut to 0 and is
  // raised to 1. Width 0 stays 0, which WritePaint takes as no stroke.
  if (shape.state.penWidth != 0)
    shape.state.penWidth = std::max(1, static_cast<int>(static_cast<float>(shape.state.penWidth) * s.x));
}

// A COLORREF keeps red in its low byte, so 0x0000FF gives "#ff0000".
std::string Color(COLORREF c) { return CFormat("#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c)); }

std::string PointsText(const std::vector<CWmfPoint>& points) {
  std::string text;
  for (const CWmfPoint& p : points) text += CFormat("%.2f,%.2f ", p.x, p.y);
  return text;
}

// The radii are half the sides of the box, and dividing by 2.0 keeps the half unit: a box from 0
// to 15 gives 7.50. The segment holds only the end point, so the path text before it must already
// have moved to the start point.
std::string ArcSegment(const CWmfShape& s) {
  return CFormat("A%.2f,%.2f 0 0,0 %.2f,%.2f ", (s.boxRight - s.boxLeft) / 2.0, (s.boxBottom - s.boxTop) / 2.0,
                 static_cast<double>(s.end.x), static_cast<double>(s.end.y));
}

// The element and geometry of one shape; false for shapes that are not written.
bool WriteGeometry(IKAVRAXMLWriter* w, const CWmfShape& s, bool asPolygons) {
  switch (s.kind) {
    case EWmfShapeKind::Poly:
      // Two points become a line in both forms, even when the shape is closed or polygons are
      // asked for.
      if (s.points.size() == 2) {
        w->StartElement("line");
        w->WriteFloatAttribute("x1", s.points[0].x);
        w->WriteFloatAttribute("y1", s.points[0].y);
        w->WriteFloatAttribute("x2", s.points[1].x);
        w->WriteFloatAttribute("y2", s.points[1].y);
      } else {
        w->StartElement(s.closed || asPolygons ? "polygon" : "polyline");
        w->WriteAttribute("points", PointsText(s.points));
      }
      return true;
    case EWmfShapeKind::PolyPolygon: {
      // Stored last polygon first: written in file order.
      std::string d;
      for (auto polygon = s.polygons.rbegin(); polygon != s.polygons.rend(); ++polygon)
        for (size_t i = 0; i < polygon->size(); ++i)
          d += CFormat("%s%.2f %.2f ", i == 0 ? "M" : "L", (*polygon)[i].x, (*polygon)[i].y);
      w->StartElement("path");
      // With the even-odd rule an outline inside another one cuts a hole, whichever way round the
      // two run.
      w->WriteAttribute("fill-rule", "evenodd");
      w->WriteAttribute("d", d);
      return true;
    }
    case EWmfShapeKind::Ellipse:
      w->StartElement("ellipse");
      w->WriteFloatAttribute("cx", (s.left + s.right) / 2);
      w->WriteFloatAttribute("cy", (s.top + s.bottom) / 2);
      w->WriteFloatAttribute("rx", (s.right - s.left) / 2);
      w->WriteFloatAttribute("ry", (s.bottom - s.top) / 2);
      return true;
    case EWmfShapeKind::Rectangle:
      w->StartElement("rect");
      w->WriteFloatAttribute("x", s.left);
      w->WriteFloatAttribute("y", s.top);
      w->WriteFloatAttribute("width", s.right - s.left);
      w->WriteFloatAttribute("height", s.bottom - s.top);
      // The stored corner sizes are full widths and heights while SVG wants radii: a corner width
      // of 20 gives rx 10.
      if (s.rounded) {
        w->WriteFloatAttribute("rx", s.cornerWidth / 2);
        w->WriteFloatAttribute("ry", s.cornerHeight / 2);
      }
      return true;
    // The outline runs from the centre of the box to the start point, along the arc to the end
    // point, and "z" closes it back to the centre.
    case EWmfShapeKind::Pie:
      w->StartElement("path");
      w->WriteAttribute(
          "d", CFormat("M%.2f,%.2f L%.2f,%.2f ", (s.boxLeft + s.boxRight) / 2.0, (s.boxTop + s.boxBottom) / 2.0,
                       static_cast<double>(s.start.x), static_cast<double>(s.start.y)) +
                   ArcSegment(s) + "z");
      return true;
    case EWmfShapeKind::Arc:
      w->StartElement("path");
      w->WriteAttribute(
          "d", CFormat("M%.2f,%.2f ", static_cast<double>(s.start.x), static_cast<double>(s.start.y)) + ArcSegment(s));
      return true;
    case EWmfShapeKind::ClipRect: return false;
  }
  return false;
}

// Adds attributes to the element WriteGeometry has just opened, so it must run before that element
// is ended.
void WritePaint(IKAVRAXMLWriter* w, const CWmfShape& s) {
  const CWmfState& st = s.state;
  // An open point list gets no fill even when it is written as a polygon, since the test looks at
  // the shape and not at the element name.
  const bool open = s.kind == EWmfShapeKind::Poly && !s.closed;
  w->WriteAttribute("fill", st.brushStyle == 1 || open ? std::string("none") : Color(st.brushColor));
  // Without these attributes SVG draws no outline, because its default stroke is none.
  if (st.penWidth != 0 && st.penStyle != 5) {
    w->WriteAttribute("stroke-width", CFormat("%i", st.penWidth));
    w->WriteAttribute("stroke", Color(st.penColor));
  }
  static constexpr const char* kDashes[] = {nullptr, "4, 2", "1, 2", "4, 4, 1, 4"};
  // The range test keeps the index inside the table and off its null first entry; other pen styles
  // get no dash pattern.
  if (st.penStyle >= 1 && st.penStyle <= 3) w->WriteAttribute("stroke-dasharray", kDashes[st.penStyle]);
}

HRESULT WriteGroup(const CWmfReader& reader, IKAVRAXMLWriter* w, int groupFlag, bool asPolygons) {
  if (!w) return E_INVALIDARG;
  w->StartElement("g");
  w->WriteAttribute("class", groupFlag ? "group" : "metafile");
  for (const CWmfShape& shape : reader.shapes) {
    // A false answer means that no element was opened, so the loop must skip the EndElement below
    // or it would close the group too early.
    if (!WriteGeometry(w, shape, asPolygons)) continue;
    WritePaint(w, shape);
    w->EndElement("");
  }
  return w->EndElement("g");
}

HRESULT Convert(const CFilePath& path, IKAVRAXMLWriter* writer, int groupFlag, bool asPolygons) {
  CWmfReader reader;
  const HRESULT hr = ReadWmfFile(reader, path);
  if (FAILED(hr)) return hr;
  // Works once on a freshly filled reader; running it again would shift and scale the shapes a
  // second time.
  NormalizeWmfShapes(reader);
  WriteGroup(reader, writer, groupFlag, asPolygons);
  return S_OK;
}

HRESULT Import(ITempFileManager* files, const CFilePath& path, IAnnotation4Base** annotation, int groupFlag,
               bool asPolygons) {
  if (!annotation) return E_POINTER;
  *annotation = nullptr;
  CComPtr<IKAVRAXMLWriter> writer;
  HRESULT hr = CreateXmlStringWriter(&writer);
  if (FAILED(hr)) return hr;
  hr = Convert(path, writer, groupFlag, asPolygons);
  if (FAILED(hr)) return hr;
  TiXmlDocument document;
  hr = ParseXmlString(document, writer->GetString());
  if (FAILED(hr)) return hr;
  TiXmlElement* root = document.RootElement();
  if (!root) return E_FAIL;
  // The polygon form skips both steps: an empty group goes on to the factory, and the points stay
  // as written. In the plain form the result of the reduction is not looked at, so a child that
  // cannot be reduced does not stop the import.
  if (!asPolygons) {
    if (!root->FirstChildElement()) return E_FAIL;
    SimplifyImportedPaths(root);
  }
  // The new object is held here and handed out only on success, so the caller's pointer stays null
  // after any error past the first check.
  IAnnotation4Base* made = nullptr;
  hr = CreateAnnotationFromSvgElement(root, files, &made);
  if (FAILED(hr)) return hr;
  made->SetProperty(CStringProp(ANNPROP_COMMENT, path.GetTitle()));
  *annotation = made;
  return S_OK;
}

bool IsPointList(const std::string_view name) { return name == "polyline" || name == "polygon"; }

}  // namespace

void NormalizeWmfShapes(CWmfReader& reader) {
  CScale s;
  // A placeable header of 0 units per inch would divide by zero: such a file keeps 1 unit a pixel.
  if (reader.placeable && reader.placeableHeader.unitsPerInch != 0)
    s.x = 96.0f / static_cast<float>(reader.placeableHeader.unitsPerInch);
  // Only the sign of the extent counts, not its size. With origin y 600, a negative extent and
  // scale 1, y 600 becomes 0 and y 0 becomes 600, which turns an upward axis into the downward one
  // of SVG.
  s.y = reader.windowExtentY < 0 ? -s.x : s.x;
  s.originX = static_cast<float>(reader.windowOriginX);
  s.originY = static_cast<float>(reader.windowOriginY);
  for (CWmfShape& shape : reader.shapes) NormalizeShape(shape, s);
}

HRESULT WriteWmfSvgGroup(const CWmfReader& reader, IKAVRAXMLWriter* writer, int groupFlag) {
  return WriteGroup(reader, writer, groupFlag, false);
}

HRESULT WriteWmfSvgGroupAsPolygons(const CWmfReader& reader, IKAVRAXMLWriter* writer, int groupFlag) {
  return WriteGroup(reader, writer, groupFlag, true);
}

HRESULT ConvertWmfToSvg(const CFilePath& path, IKAVRAXMLWriter* writer, int groupFlag) {
  return Convert(path, writer, groupFlag, false);
}

HRESULT ConvertWmfToSvgAsPolygons(const CFilePath& path, IKAVRAXMLWriter* writer, int groupFlag) {
  return Convert(path, writer, groupFlag, true);
}

HRESULT SimplifyImportedPaths(TiXmlElement* group) {
  if (!group) return E_INVALIDARG;
  // The children are collected first and changed later, because the tolerance needs the finished
  // box; reducing during the walk would measure early children against a partial one.
  std::vector<TiXmlElement*> lists, paths;
  CFloatBounds bounds;
  for (TiXmlElement* child = group->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const std::string_view name = child->Value();
    if (IsPointList(name)) {
      lists.push_back(child);
      ReadPointsBounds(child, bounds);
    } else if (name == "path") {
      paths.push_back(child);
      ReadPathBounds(child, bounds);
    }
  }
  // Point lists are reduced before paths, whatever their order in the group. A failure returns at
  // once and leaves the children already reduced as they are.
  for (TiXmlElement* list : lists) {
    const HRESULT hr = SimplifyPointsAttribute(list, bounds);
    if (FAILED(hr)) return hr;
  }
  for (TiXmlElement* path : paths) {
    const HRESULT hr = SimplifyPathAttribute(path, bounds);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT ImportWmfFile(ITempFileManager* files, const CFilePath& path, IAnnotation4Base** annotation, int groupFlag) {
  return Import(files, path, annotation, groupFlag, false);
}

HRESULT ImportWmfFileAsPolygons(ITempFileManager* files, const CFilePath& path, IAnnotation4Base** annotation,
                                int groupFlag) {
  return Import(files, path, annotation, groupFlag, true);
}
