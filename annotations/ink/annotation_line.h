// CoAnnotationStraightLine (kind 4): one straight segment between two end points with width,
// colour, opacity, dash style and line ends; pulled open from a start point, optionally snapped
// to the axes and diagonals, and edited by dragging either end.
//
// Rules: a line keeps no rotation and no mirror flags: rotating or mirroring moves its end
// points. Its rectangle is always the bounding box of the two points. It draws its own selection
// (a handle on each end, no frame) and hover glow.
#pragma once

#include "annotations/ink/annotation_linebased.h"

class CoAnnotationStraightLine final : public CAnnotationLinebased {
 public:
  explicit CoAnnotationStraightLine(ITempFileManager* files) : CAnnotationLinebased(files) {}

  HRESULT ReadSvg(const TiXmlElement* element) override;
  HRESULT WriteSvg(int mode, IKAVRAXMLWriter* writer, int currentPage) override;
  HRESULT GetBounds(RECT* bounds, bool withHandles, float zoom) override;
  HRESULT Draw(ZDGraphicsContext* context, float clipX, float clipY, float clipWidth, float clipHeight, bool drawAlways,
               float zoom) override;
  HRESULT BeginCreate(ZDGraphicsContext* context, float x, float y, LONG value1, LONG value2) override;
  HRESULT ContinueCreate(ZDGraphicsContext* context, float x, float y, LONG keyFlags, LONG value2,
                         RECT* repaint) override;
  HRESULT EndCreate(ZDGraphicsContext* context, float x, float y, LONG value) override;
  HRESULT Reserved24(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT DrawSelection(ZDGraphicsContext* context, float zoom, DWORD handleFlags, bool active) override;
  HRESULT DrawHoverGlow(ZDGraphicsContext* context, float zoom) override;
  HRESULT DragHandle(LONG hitCode, float zoom, float x, float y, bool keepAspect, float* distance) override;
  HRESULT SetRect(float left, float top, float right, float bottom) override;
  HRESULT Offset(float dx, float dy) override;
  HRESULT SetRotation(float degrees) override;
  LONG GetKind() override { return ANNKIND_LINE; }
  HRESULT GetLinkIconAnchor(Gdiplus::PointF anchor[2]) override;
  LONG HitTestHandles(float x, float y, float zoom, DWORD requestFlags) override;
  LONG HitTestLinkIcon(DWORD requestFlags, float x, float y, float zoom, QString* text) override;
  LONG HitTestSoundIcon(DWORD requestFlags, float x, float y, float zoom, QString* text) override;
  LONG HitTestBody(float x, float y, float zoom, DWORD requestFlags) override;
  void DeflateByStroke(Gdiplus::RectF* rect, float zoom) override;
  HRESULT GetMenuHandlePos(Gdiplus::PointF* position, float zoom) override;
  HRESULT GetLinkIconRect(Gdiplus::RectF* rect, float zoom) override;
  HRESULT GetSoundIconRect(Gdiplus::RectF* rect, float zoom) override;
  void InflateByStroke(Gdiplus::RectF* rect, float zoom) override;

  const Gdiplus::PointF& Start() const { return m_start; }
  const Gdiplus::PointF& End() const { return m_end; }
  void SetPoints(const Gdiplus::PointF& start, const Gdiplus::PointF& end);

  // The end of a line pulled from the anchor to the pointer: with the snap flag the nearest
  // multiple of 45 degrees; without it only within the axis windows of NormalizeSnapAngle.
  static Gdiplus::PointF SnapEnd(bool snap, const Gdiplus::PointF& anchor, const Gdiplus::PointF& pointer);

 protected:
  HRESULT GetKindProperty(CAnnProp& value) override;
  HRESULT SetKindProperty(const CAnnProp& value) override;

 private:
  LONG Direction() const;
  HRESULT PlaceOnDiagonal(LONG direction);
  void Recompute();
  float StrokeExtent() const;
  ZDPen* MakePen(ZDPen& pen) const;

  Gdiplus::PointF m_start;
  Gdiplus::PointF m_end;
  bool m_dragStart = false;
  bool m_snap = false;
};

IAnnotation4Base* CreateLineAnnotation(ITempFileManager* files);
