// The object model of our own presentation program, the one the export drives: presentations,
// their slides and the shapes on them, each holding its properties as the automation calls set
// them, and the writer that turns a presentation into a file.
//
// Rules: positions and sizes are points; colours are 0x00BBGGRR; a transparency runs from 0
// (opaque) to 1. The model keeps what it is told and judges nothing: what a value means on a
// slide is the file writer's business. Shapes are owned by their slide, or by their group once
// grouped; a shape's name is unique on its slide ("<kind> <number>").
#pragma once

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <memory>
#include <vector>

#include "platform/com/hresult.h"

namespace platform::office {

enum class ShapeKind { Line, Polyline, Oval, Picture, TextBox, Control, Media, Group };

struct FillFormat {
  bool visible = true;
  LONG color = 0xFFFFFF;
  float transparency = 0;
  // Set by a fill with a picture; the fill is then a picture fill. The program keeps the picture's
  // bytes from the moment it is given, as presentations embed their pictures.
  QString pictureFile;
  QByteArray pictureData;
};

struct LineFormat {
  bool visible = true;
  LONG color = 0;
  float weight = 0.75f;
  float transparency = 0;
  LONG dashStyle = 1;
  LONG beginArrowStyle = 1;
  LONG endArrowStyle = 1;
  LONG beginArrowLength = 2;
  LONG endArrowLength = 2;
  LONG beginArrowWidth = 2;
  LONG endArrowWidth = 2;
};

// One run of text with its own font size.
struct TextRun {
  QString text;
  float fontSize = 18;
};

struct ClickAction {
  LONG action = 0;
  bool hasHyperlink = true;
  QString address;
  QString subAddress;
};

struct Shape {
  ShapeKind kind = ShapeKind::Line;
  QString name;
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;
  // A line's two ends, a polyline's points.
  std::vector<QPointF> points;
  float rotation = 0;
  bool flipH = false;
  bool flipV = false;
  FillFormat fill;
  LineFormat line;
  // Picture and media: the file they were made from and its bytes, read when the shape was made.
  QString file;
  QByteArray data;
  bool transparentBackground = false;
  LONG transparentColor = 0;
  // Text: the runs (paragraphs end with "\r", as the program's text does).
  std::vector<TextRun> runs;
  // Control: its class and the properties put on the control itself.
  QString controlClass;
  QString movie;
  bool embedMovie = false;
  ClickAction click;
  std::vector<std::shared_ptr<Shape>> children;

  QString PlainText() const;
};

struct Slide {
  LONG id = 0;
  LONG layout = 0;
  bool followMasterBackground = true;
  FillFormat background;
  std::vector<std::shared_ptr<Shape>> shapes;
  int nextShapeNumber = 1;
};

struct Presentation {
  LONG sizeKind = 0;
  float slideWidth = 720;
  float slideHeight = 540;
  std::vector<std::shared_ptr<Slide>> slides;
  LONG nextSlideId = 256;
  // The file it was opened from or last saved to.
  QString path;
};

// Writes a presentation as a file; S_OK or the failure that the save then reports.
struct IPresentationFileWriter {
  virtual ~IPresentationFileWriter() = default;
  virtual HRESULT Write(const Presentation& presentation, const QString& path) = 0;
};

}  // namespace platform::office
