// CoAnnotationShape (kind 3): a closed outline with an optional fill, either an ellipse or one or
// more polygons (rectangles, polygons and paths of straight segments all become polygons). The
// polygon points are stored as read and scaled from their own box into the object's frame, so a
// template stretches over whatever rectangle the user pulls open.
//
// Rules: the shape type comes from the element and cannot be set. Without a "stroke" the fill
// colour becomes the stroke colour and the width 0 (a plain fill). A translucent thick outline
// does not overlap its fill: the fill is inset inside the outline's inner edge. The text area
// (ComputeShapeTextArea) is what the text editor places text in; the text annotation asks for it.
#pragma once

#include <vector>

#include "annotations/ink/annotation_linebased.h"
#include "core/zd/geometry_helpers.h"

class CoAnnotationShape final : public CAnnotationLinebased {
 public:
  explicit CoAnnotationShape(ITempFileManager* files) : CAnnotationLinebased(files) {}

  HRESULT ReadSvg(const TiXmlElement* element) override;
  HRESULT WriteSvg(int mode, IKAVRAXMLWriter* writer, int currentPage) override;
  HRESULT GetBounds(RECT* bounds, bool withHandles, float zoom) override;
  HRESULT Draw(ZDGraphicsContext* context, float clipX, float clipY, float clipWidth, float clipHeight, bool drawAlways,
               float zoom) override;
  // selector non-zero: mirrored and rotated as shown; option non-zero: the stored points.
  HRESULT GetPoints(LONG selector, std::vector<Gdiplus::PointF>* points, LONG option) override;
  HRESULT BeginCreate(ZDGraphicsContext* context, float x, float y, LONG value1, LONG value2) override;
  HRESULT ContinueCreate(ZDGraphicsContext* context, float x, float y, LONG keyFlags, LONG value2,
                         RECT* repaint) override;
  HRESULT EndCreate(ZDGraphicsContext* context, float x, float y, LONG value) override;
  HRESULT Reserved24(LONG, LONG) override { return E_NOTIMPL; }
  LONG GetKind() override { return ANNKIND_SHAPE; }
  LONG ToggleOnClick(float x, float y) override;
  LONG HitTestBody(float x, float y, float zoom, DWORD requestFlags) override;
  void DeflateByStroke(Gdiplus::RectF* rect, float zoom) override;
  void InflateByStroke(Gdiplus::RectF* rect, float zoom) override;

  bool IsEllipse() const { return m_type == 0; }
  LONG FillColor() const { return m_fill; }
  bool HatchFlag() const { return m_hatch; }
  bool RevealState() const { return m_reveal; }
  size_t SubPathCount() const { return m_subPaths.size(); }
  const PointFList& SubPathPoints(size_t i) const { return m_subPaths[i].points; }
  // A point of a sub-path at its place in the frame.
  Gdiplus::PointF Shown(const Gdiplus::PointF& stored) const;
  // The fill area inside the inner edge of the outline of a sub-path (in frame positions).
  PointFList BuildInsetPolygon(size_t subPath) const;

  // The path text of a "d": pairs of tokens, 'M' starting a sub-path; repeated points removed and
  // every sub-path turned to positive orientation.
  static std::vector<PointFList> ParsePath(const std::string& text);
  static void RemoveRepeatedPoints(PointFList& points);

 protected:
  HRESULT GetKindProperty(CAnnProp& value) override;
  HRESULT SetKindProperty(const CAnnProp& value) override;

 private:
  struct SubPath {
    PointFList points;
    PointFList inset;  // cache of the inset polygon for filling
  };
  HRESULT ReadByTag(const TiXmlElement* element, const std::string& tag);
  void RebuildPointBox();
  PointFList ShownPoints(const SubPath& subPath) const;
  void FollowPointer(float x, float y);
  LONG HitTestEllipse(float x, float y, float zoom, DWORD flags);
  LONG HitTestPolygon(float x, float y, float zoom, DWORD flags);

  Gdiplus::PointF m_createStart;
  Gdiplus::PointF m_createEnd;
  bool m_keepSquare = false;
  bool m_pictureFill = false;
  LONG m_type = 1;
  std::vector<SubPath> m_subPaths;
  Gdiplus::RectF m_box{0, 0, 0, 0};
  bool m_hatch = false;
  bool m_reveal = false;
  bool m_hatchCommit = false;
  LONG m_fill = kColorNone;
};

IAnnotation4Base* CreateShapeAnnotation(ITempFileManager* files);

// The part of a shape that can hold text, as fractions of its width and height: grown from its
// middle while every corner and edge midpoint stays inside the (unfilled) outline; (0, 0, 1, 1)
// when no such box of a useful size exists.
HRESULT ComputeShapeTextArea(IAnnotation4Base* shape, Gdiplus::RectF* area);
