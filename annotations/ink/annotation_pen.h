// The two everyday ink kinds: the pen (kind 2), smooth strokes with a soft edge (the halo on
// screen), dash styles and line ends; and the highlighter (kind 9), wide strokes drawn with the
// mask pen so that they darken what lies beneath and never cover it.
//
// Rules: screen-only effects (the pen's halo, the highlighter's mask pen) are drawn only when the
// draw-always flag is clear; images and prints get plain strokes. While a stroke is created only
// its newest segment is drawn (DrawLiveSegment), and TakeLiveDamage tells the caller the device
// rectangle to show, so the cost per point does not depend on what is on the page. Both kinds are
// written as "polyline" with points "%.1f,%.1f ".
#pragma once

#include "annotations/ink/annotation_inkbased.h"

class CoAnnotationPen final : public CAnnotationInkbased {
 public:
  explicit CoAnnotationPen(ITempFileManager* files) : CAnnotationInkbased(files) {}

  HRESULT WriteSvg(int mode, IKAVRAXMLWriter* writer, int currentPage) override;
  HRESULT Draw(ZDGraphicsContext* context, float clipX, float clipY, float clipWidth, float clipHeight, bool drawAlways,
               float zoom) override;
  LONG GetKind() override { return ANNKIND_PEN; }
  void DrawLiveSegment(ZDGraphicsContext* context, float zoom) override;
  IAnnotation4Base* MakeStrokeFromPoints(const std::vector<Gdiplus::PointF>& points, bool first, bool last) override;
};

class CoAnnotationHilighter final : public CAnnotationInkbased {
 public:
  explicit CoAnnotationHilighter(ITempFileManager* files);

  HRESULT WriteSvg(int mode, IKAVRAXMLWriter* writer, int currentPage) override;
  HRESULT Draw(ZDGraphicsContext* context, float clipX, float clipY, float clipWidth, float clipHeight, bool drawAlways,
               float zoom) override;
  LONG GetKind() override { return ANNKIND_HIGHLIGHTER; }
  void DrawLiveSegment(ZDGraphicsContext* context, float zoom) override;
  IAnnotation4Base* MakeStrokeFromPoints(const std::vector<Gdiplus::PointF>& points, bool first, bool last) override;

 protected:
  HRESULT GetKindProperty(CAnnProp& value) override;
  HRESULT SetKindProperty(const CAnnProp& value) override;

 private:
  // The live segment is drawn alone: the context's clip becomes (replacing what it was) the
  // segment's box on the device, which the next segment replaces in turn.
  static void ClipToSegment(ZDGraphicsContext* context, const Gdiplus::PointF& from, const Gdiplus::PointF& to,
                            float penWidth);
};

IAnnotation4Base* CreatePenAnnotation(ITempFileManager* files);
IAnnotation4Base* CreateHighlighterAnnotation(ITempFileManager* files);

// An ARGB colour of a model colour (0x00BBGGRR) and an alpha.
Gdiplus::ARGB ModelColorToArgb(LONG colour, BYTE alpha);
