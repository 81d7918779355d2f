// The working records of the presentation export: what one page object becomes on a slide, read
// from the object's properties and mapped to the presentation program's values, and the readers
// that fill them.
//
// Rules: coordinates are points (pixels times GetPointsPerPixel), except the line weight, which
// stays in pixels as the program takes it. Dash codes 1 to 4 (dash, dot, dash-dot,
// dash-dot-dot) become 4, 2, 5, 6, anything else 1 (solid); the line-end codes of the drawing
// layer become arrowhead styles: square ends and the square and diamond anchors 5, round ends
// and the round anchor 6, triangles and the arrow anchor 2, anything else 1 (none). Link actions:
// 0 no link, 1 to 4 the next, previous, first and last page scripts exactly as written, 7 any
// other link. A reader that cannot have a value leaves the record's default.
#pragma once

#include <QPointF>
#include <QString>
#include <memory>
#include <vector>

#include "platform/com/ole_dispatch_driver.h"

struct IAnnotation4Base;
struct ITempFileManager;
class CTextProperties;

struct ShapeExportInfo {
  float rotation = 0;
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
  QString linkText;
  LONG linkAction = 0;
  bool mirroredHorizontally = false;
  bool mirroredVertically = false;
  QString soundPath;
};

struct StrokeExportInfo : ShapeExportInfo {
  float transparency = 0;
  LONG dashStyle = 1;
  float lineWeight = 0;
  LONG lineColor = 0;
};

struct LineExportInfo : StrokeExportInfo {
  LONG startArrowStyle = 1;
  LONG endArrowStyle = 1;
  LONG startArrowB = 2;
  LONG endArrowB = 2;
  LONG startArrowA = 1;
  LONG endArrowA = 1;
  float x1 = 0;
  float y1 = 0;
  float x2 = 0;
  float y2 = 0;
};

struct InkExportInfo : LineExportInfo {
  COleVariant points;
};

struct FilledExportInfo : StrokeExportInfo {
  LONG fillColor = -1;
  COleVariant points;
  bool oval = false;
};

struct PictureExportInfo : ShapeExportInfo {
  float transparency = 0;
  QString picturePath;
};

struct TextExportInfo : ShapeExportInfo {
  std::shared_ptr<const CTextProperties> text;  // the object's copy, ours
  FilledExportInfo frame;
  float layoutX = 0;
  float layoutY = 0;
  float layoutWidth = 1;
  float layoutHeight = 1;
  bool hasFrame = false;
};

struct FlashExportInfo : ShapeExportInfo {
  QString moviePath;
};

struct RenderedExportInfo : ShapeExportInfo {
  QString imagePath;
  LONG backgroundColor = 0x3C3C3C;
};

// The readers, one property (or a few) each.
void ReadMirrorFlags(IAnnotation4Base* annotation, ShapeExportInfo* info);
void ReadLineColor(IAnnotation4Base* annotation, StrokeExportInfo* info);
void ReadLineWeight(IAnnotation4Base* annotation, StrokeExportInfo* info);
void ReadTransparency(IAnnotation4Base* annotation, float* transparency);
void ReadDashStyle(IAnnotation4Base* annotation, StrokeExportInfo* info);
void ReadStartCap(IAnnotation4Base* annotation, LineExportInfo* info);
void ReadEndCap(IAnnotation4Base* annotation, LineExportInfo* info);
void ReadLinkAction(IAnnotation4Base* annotation, ShapeExportInfo* info);
void ReadSoundPath(IAnnotation4Base* annotation, ITempFileManager* files, ShapeExportInfo* info);
void GetAnnotationRectInPoints(IAnnotation4Base* annotation, ShapeExportInfo* info);
void ScaleRectToPoints(float left, float top, float right, float bottom, ShapeExportInfo* info);
// An attachment's name from the document as a file name of its own in the folder beside the
// export: its last component without the characters file names cannot hold ("attachment" for
// what is left empty, "." or "..").
QString AttachmentFileName(const QString& name);
// The mapped values by themselves.
LONG MapDashStyle(LONG dash);
LONG MapLineCap(LONG cap);
LONG MapLinkAction(const QString& link);

// The records of each kind; false when the object gives no shape (an ink stroke without points,
// a picture without a file).
void FillLineExportInfo(IAnnotation4Base* annotation, ITempFileManager* files, LineExportInfo* info);
bool FillInkExportInfo(IAnnotation4Base* annotation, ITempFileManager* files, bool highlighter, InkExportInfo* info);
void FillShapeExportInfo(IAnnotation4Base* annotation, ITempFileManager* files, FilledExportInfo* info);
bool FillPictureExportInfo(IAnnotation4Base* annotation, ITempFileManager* files, PictureExportInfo* info);
void FillTextExportInfo(IAnnotation4Base* annotation, ITempFileManager* files, TextExportInfo* info);
void FillFlashExportInfo(IAnnotation4Base* annotation, ITempFileManager* files, FlashExportInfo* info);

// The object drawn on its background colour into a new scratch PNG, its rectangle grown by the
// stroke margin; the record gets the file and that rectangle in points. False when it cannot be
// drawn or saved.
bool RenderAnnotationToTempImage(IAnnotation4Base* annotation, RenderedExportInfo* info);
