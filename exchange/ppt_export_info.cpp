/*
 * Turns the properties of one page object into the record a slide shape is made from. The Fill
 * functions are chains of small Read functions that ask the object for a property and fall back to
 * a default, so a missing property is no error. Rectangles reach the record in points, while
 * outlines stay in pixels up to MakePointArray. Order matters where one field comes from another,
 * as line ends do from the scaled rectangle. RenderAnnotationToTempImage instead draws the object
 * into a picture file and records its path.
 */
#include "exchange/ppt_export_info.h"

#include <cmath>

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "annotations/text/text_properties.h"
#include "core/files/path.h"
#include "core/files/temp_files.h"
#include "core/zd/image_files.h"
#include "core/zd/zd_backing_store.h"
#include "core/zd/zd_geometry.h"
#include "core/zd/zd_graphics.h"
#include "document/interfaces/temp_file_manager.h"
#include "exchange/ppt_automation.h"

namespace {

// The fallback initialises the property and is also the answer for any status but S_OK, S_FALSE
// included. T is deduced from it, so callers write LONG{0} where a plain 0 would give int.
template <class Prop, class T>
T Read(IAnnotation4Base* annotation, LONG id, T fallback) {
  Prop value(id, fallback);
  return annotation->GetProperty(value) == S_OK ? value.Value() : fallback;
}

QString ResolvedPath(ITempFileManager* files, const QString& reference) {
  if (reference.isEmpty() || !files) return QString();
  return files->ResolveFileLink(reference).ToString();
}

// The points of the object's outline, untransformed (the program mirrors and turns the shape).
std::vector<QPointF> OutlinePoints(IAnnotation4Base* annotation) {
  std::vector<Gdiplus::PointF> raw;
  annotation->GetPoints(0, &raw, 0);
  std::vector<QPointF> points;
  points.reserve(raw.size());
  for (const Gdiplus::PointF& p : raw) points.emplace_back(p.X, p.Y);
  return points;
}

// A filled shape's own description: its outline (closed) or the oval flag, and its fill colour.
void ReadFilledOutline(IAnnotation4Base* shape, FilledExportInfo* info) {
  info->fillColor = Read<CColorProp>(shape, ANNPROP_FILL_COLOR, kColorUnset);
  // Type 1 is also the fallback, so an object without the property is sent as a point outline. Any
  // other type leaves the points empty.
  if (Read<CLongProp>(shape, ANNPROP_SHAPE_TYPE, LONG{1}) == 1) {
    std::vector<QPointF> points = OutlinePoints(shape);
    // Repeating the first point closes the outline: a triangle travels as four points. The test
    // guards front(), which is undefined on an empty vector.
    if (!points.empty()) points.push_back(points.front());
    info->points = MakePointArray(points);
  } else {
    info->oval = true;
  }
}

}  // namespace

QString AttachmentFileName(const QString& name) {
  // Both separators become one first, so "a\b/c.txt" gives "c.txt". A name that ends in a
  // separator has an empty last part and ends up as "attachment".
  QString file = QString(name).replace(u'\\', u'/').section(u'/', -1);
  file = RemoveCharsOfSet(file).trimmed();
  // Tested after the removal and trimming, because those steps can themselves leave nothing, "."
  // or "..".
  if (file.isEmpty() || file == u"." || file == u"..") file = QStringLiteral("attachment");
  return file;
}

LONG MapDashStyle(LONG dash) {
  switch (dash) {
    case DASH_DASH: return 4;
    case DASH_DOT: return 2;
    case DASH_DASH_DOT: return 5;
    case DASH_DASH_DOT_DOT: return 6;
    default: return 1;
  }
}

LONG MapLineCap(LONG cap) {
  switch (cap) {
    case 1:
    case 17:
    case 19: return 5;
    case 2:
    case 18: return 6;
    case 3:
    case 20: return 2;
    // ReadStartCap and ReadEndCap pass 255 for a missing property, which ends here as no
    // arrowhead.
    default: return 1;
  }
}

LONG MapLinkAction(const QString& link) {
  struct Script {
    const char* text;
    LONG action;
  };
  static constexpr Script kScripts[] = {
      {"nextPage();", 1}, {"previousPage();", 2}, {"firstPage();", 3}, {"lastPage();", 4}};
  // Tested first, since an empty link would otherwise pass all the scripts and come out as 7.
  if (link.isEmpty()) return 0;
  for (const Script& script : kScripts) {
    // The comparison is exact: "nextPage()" without the semicolon is an ordinary link, 7.
    if (link == QLatin1String(script.text)) return script.action;
  }
  return 7;
}

void ReadMirrorFlags(IAnnotation4Base* annotation, ShapeExportInfo* info) {
  info->mirroredHorizontally = Read<CBoolProp>(annotation, ANNPROP_MIRROR_H, false);
  info->mirroredVertically = Read<CBoolProp>(annotation, ANNPROP_MIRROR_V, false);
}

void ReadLineColor(IAnnotation4Base* annotation, StrokeExportInfo* info) {
  info->lineColor = Read<CColorProp>(annotation, ANNPROP_COLOR, info->lineColor);
}

void ReadLineWeight(IAnnotation4Base* annotation, StrokeExportInfo* info) {
  const float width = static_cast<float>(Read<CLongProp>(annotation, ANNPROP_LINE_WIDTH, LONG{0}));
  const float drawn = Read<CFloatProp>(annotation, ANNPROP_DRAWN_WIDTH, 0.0f);
  // The drawn width acts as a factor: 4 with 1.5 gives 6. Zero, also the value for a missing
  // property, means no factor, as multiplying by it would wipe out the weight.
  info->lineWeight = drawn != 0 ? width * drawn : width;
}

// Opacity runs from 0 to 255 and is inverted: 255 gives 0, 51 gives 0.8 and 0 gives 1.
void ReadTransparency(IAnnotation4Base* annotation, float* transparency) {
  *transparency = 1.0f - static_cast<float>(Read<CLongProp>(annotation, ANNPROP_OPACITY, LONG{255})) / 255.0f;
}

void ReadDashStyle(IAnnotation4Base* annotation, StrokeExportInfo* info) {
  info->dashStyle = MapDashStyle(Read<CDashStyleProp>(annotation, ANNPROP_DASH_STYLE, LONG{DASH_MIXED}));
}

void ReadStartCap(IAnnotation4Base* annotation, LineExportInfo* info) {
  info->startArrowStyle = MapLineCap(Read<CLineCapProp>(annotation, ANNPROP_START_CAP, LONG{255}));
}

void ReadEndCap(IAnnotation4Base* annotation, LineExportInfo* info) {
  info->endArrowStyle = MapLineCap(Read<CLineCapProp>(annotation, ANNPROP_END_CAP, LONG{255}));
}

void ReadLinkAction(IAnnotation4Base* annotation, ShapeExportInfo* info) {
  info->linkText = Read<CStringProp>(annotation, ANNPROP_LINK, QString());
  info->linkAction = MapLinkAction(info->linkText);
}

void ReadSoundPath(IAnnotation4Base* annotation, ITempFileManager* files, ShapeExportInfo* info) {
  info->soundPath = ResolvedPath(files, Read<CStringProp>(annotation, ANNPROP_SOUND, QString()));
}

// The four values are edges, not a width and height. At 96 pixels per inch the factor is 0.75, so
// an edge at 200 becomes 150.
void ScaleRectToPoints(float left, float top, float right, float bottom, ShapeExportInfo* info) {
  const float factor = GetPointsPerPixel();
  info->left = left * factor;
  info->top = top * factor;
  info->right = right * factor;
  info->bottom = bottom * factor;
}

void GetAnnotationRectInPoints(IAnnotation4Base* annotation, ShapeExportInfo* info) {
  float left = 0, top = 0, right = 0, bottom = 0;
  annotation->GetRect(&left, &top, &right, &bottom);
  ScaleRectToPoints(left, top, right, bottom, info);
}

void FillLineExportInfo(IAnnotation4Base* annotation, ITempFileManager* files, LineExportInfo* info) {
  ReadSoundPath(annotation, files, info);
  ReadMirrorFlags(annotation, info);
  ReadLineColor(annotation, info);
  ReadLineWeight(annotation, info);
  ReadTransparency(annotation, &info->transparency);
  ReadLinkAction(annotation, info);
  ReadDashStyle(annotation, info);
  ReadStartCap(annotation, info);
  ReadEndCap(annotation, info);
  info->rotation = annotation->GetRotation();
  GetAnnotationRectInPoints(annotation, info);
  // The diagonal the line runs along: from top-left, top-right, bottom-left or bottom-right.
  const float l = info->left, t = info->top, r = info->right, b = info->bottom;
  // Uses the edges already scaled, so it must stay after GetAnnotationRectInPoints. With edges 10,
  // 20, 110 and 70, direction 3 runs from (10, 70) to (110, 20). A missing direction leaves both
  // ends as the record had them.
  switch (Read<CLongProp>(annotation, ANNPROP_LINE_DIRECTION, LONG{0})) {
    case 1: info->x1 = l, info->y1 = t, info->x2 = r, info->y2 = b; break;
    case 2: info->x1 = r, info->y1 = t, info->x2 = l, info->y2 = b; break;
    case 3: info->x1 = l, info->y1 = b, info->x2 = r, info->y2 = t; break;
    case 4: info->x1 = r, info->y1 = b, info->x2 = l, info->y2 = t; break;
    default: break;
  }
}

bool FillInkExportInfo(IAnnotation4Base* annotation, ITempFileManager* files, bool highlighter, InkExportInfo* info) {
  ReadSoundPath(annotation, files, info);
  ReadMirrorFlags(annotation, info);
  ReadLineColor(annotation, info);
  ReadLineWeight(annotation, info);
  // A highlighter's own opacity is not read: it is half transparent whatever the object says.
  if (highlighter)
    info->transparency = 0.5f;
  else
    ReadTransparency(annotation, &info->transparency);
  ReadDashStyle(annotation, info);
  ReadStartCap(annotation, info);
  ReadEndCap(annotation, info);
  info->rotation = annotation->GetRotation();
  GetAnnotationRectInPoints(annotation, info);
  ReadLinkAction(annotation, info);
  std::vector<QPointF> points = OutlinePoints(annotation);
  if (points.empty()) return false;
  // A line needs two ends, so a single dot at (5, 5) gets a second point at (6, 6).
  if (points.size() == 1) points.emplace_back(points[0].x() + 1, points[0].y() + 1);
  info->points = MakePointArray(points);
  return true;
}

void FillShapeExportInfo(IAnnotation4Base* annotation, ITempFileManager* files, FilledExportInfo* info) {
  ReadSoundPath(annotation, files, info);
  ReadMirrorFlags(annotation, info);
  ReadLineColor(annotation, info);
  ReadLineWeight(annotation, info);
  ReadDashStyle(annotation, info);
  ReadTransparency(annotation, &info->transparency);
  info->rotation = annotation->GetRotation();
  GetAnnotationRectInPoints(annotation, info);
  ReadLinkAction(annotation, info);
  ReadFilledOutline(annotation, info);
}

bool FillPictureExportInfo(IAnnotation4Base* annotation, ITempFileManager* files, PictureExportInfo* info) {
  ReadSoundPath(annotation, files, info);
  ReadMirrorFlags(annotation, info);
  const QString token = Read<CStringProp>(annotation, ANNPROP_FILE_TOKEN, QString());
  if (token.isEmpty()) return false;
  info->picturePath = ResolvedPath(files, token);
  ReadTransparency(annotation, &info->transparency);
  info->rotation = annotation->GetRotation();
  GetAnnotationRectInPoints(annotation, info);
  ReadLinkAction(annotation, info);
  // True promises a token, not a file: without a file manager picturePath is empty.
  return true;
}

void FillTextExportInfo(IAnnotation4Base* annotation, ITempFileManager* files, TextExportInfo* info) {
  ReadSoundPath(annotation, files, info);
  ReadMirrorFlags(annotation, info);
  CTextPropertiesPtr text;
  // The object hands out a copy of its text, which the record keeps.
  if (annotation->GetProperty(text) == S_OK) info->text.reset(text.Value());
  info->rotation = annotation->GetRotation();
  GetAnnotationRectInPoints(annotation, info);
  ReadLinkAction(annotation, info);
  CTextShape frame(ANNPROP_TEXT_SHAPE);
  // On this way out hasFrame stays false and the layout values keep their defaults, so the flag
  // must be tested before the frame is used.
  if (annotation->GetProperty(frame) != S_OK || !frame.Shape()) return;
  info->layoutX = frame.layoutX;
  info->layoutY = frame.layoutY;
  info->layoutWidth = frame.layoutWidth;
  info->layoutHeight = frame.layoutHeight;
  info->hasFrame = true;
  IAnnotation4Base* shape = frame.Shape();
  // The frame's own rotation, mirroring and link stay at their defaults; those values are read
  // from the text object into the outer record.
  GetAnnotationRectInPoints(shape, &info->frame);
  ReadFilledOutline(shape, &info->frame);
  // The text object carries the frame's line width; the framing shape its dash, colour and opacity.
  ReadLineWeight(annotation, &info->frame);
  ReadDashStyle(shape, &info->frame);
  ReadLineColor(shape, &info->frame);
  ReadTransparency(shape, &info->frame.transparency);
}

void FillFlashExportInfo(IAnnotation4Base* annotation, ITempFileManager* files, FlashExportInfo* info) {
  ReadSoundPath(annotation, files, info);
  ReadMirrorFlags(annotation, info);
  // Taken as the property gives it; unlike sound and picture references, it does not pass through
  // the file manager.
  info->moviePath = Read<CStringProp>(annotation, ANNPROP_FLASH_FILE_PATH, QString());
  info->rotation = annotation->GetRotation();
  GetAnnotationRectInPoints(annotation, info);
  ReadLinkAction(annotation, info);
}

bool RenderAnnotationToTempImage(IAnnotation4Base* annotation, RenderedExportInfo* info) {
  float left = 0, top = 0, right = 0, bottom = 0;
  annotation->GetRect(&left, &top, &right, &bottom);
  // Room for the part of a stroke that lies outside the rectangle: edges 10 and 110 with a margin
  // of 4 become 6 and 114, a bitmap 108 pixels wide.
  const float margin = static_cast<float>(Read<CLongProp>(annotation, ANNPROP_STROKE_MARGIN, LONG{0}));
  left -= margin;
  top -= margin;
  right += margin;
  bottom += margin;
  // Rounded up so that a partly covered last pixel is kept, and at least 1 so that an object
  // without extent still gets a bitmap.
  const int width = std::max(1, static_cast<int>(std::ceil(right - left)));
  const int height = std::max(1, static_cast<int>(std::ceil(bottom - top)));
  ZDBackingStore store(width, height, true);
  ZDGraphicsContext* context = store.GetContext();
  if (!context) return false;
  // The caller sets the background before the call. 0x112233 is filled as 0xFF332211.
  const auto background = static_cast<DWORD>(info->backgroundColor);
  // 0x00BBGGRR made opaque, as 0xAARRGGBB.
  store.FillRect(0xFF000000u | ((background & 0xFF) << 16) | (background & 0xFF00) | ((background >> 16) & 0xFF));
  context->SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  // 98 % about the bitmap's centre, and turned back by the object's rotation about its centre,
  // so that the program's rotation of the picture restores it.
  const float cx = static_cast<float>(width) / 2, cy = static_cast<float>(height) / 2;
  context->TranslateTransform(cx, cy);
  context->ScaleTransform(0.98f, 0.98f);
  context->TranslateTransform(-cx, -cy);
  CZDMatrix turn;
  // The centre is counted from the bitmap's corner, not the page's: for edges 6 and 114 it is 54.
  turn.RotateAt(-annotation->GetRotation(), Gdiplus::PointF((left + right) / 2 - left, (top + bottom) / 2 - top));
  context->MultiplyTransform(&turn);
  context->TranslateTransform(-left, -top);
  // The clip is in page coordinates and rounds outwards, 5.5 to 5 and 20.2 to 21, so that no edge
  // is cut.
  const RECT clip{static_cast<LONG>(std::floor(left)), static_cast<LONG>(std::floor(top)),
                  static_cast<LONG>(std::ceil(right)), static_cast<LONG>(std::ceil(bottom))};
  annotation->DrawClipped(context, &clip, true, 1.0f);
  std::unique_ptr<ZDBitmap> bitmap(store.DetachBitmap());
  if (!bitmap) return false;
  // Saved as PNG, the format the file's name says.
  const CFilePath path = MakeUniqueTempPath(QStringLiteral(".png"), QStringLiteral("PGRTemp"));
  const QString png = QStringLiteral("image/png");
  if (FAILED(SaveImageFile(bitmap.get(), path, &png))) return false;
  // Set only once the save has worked. The file stays on disk, as nothing here deletes it.
  info->imagePath = path.ToString();
  // The rectangle includes the margin, so the picture keeps the object's scale on the slide.
  // Rotation, mirroring and link are not filled here.
  ScaleRectToPoints(left, top, right, bottom, info);
  return true;
}
