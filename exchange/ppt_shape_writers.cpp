// The shape writers of CPPTExporter: one per kind of page object, each reading the object into its
// working record (ppt_export_info.h), making the shape through the wrappers and finishing it with
// the object's link picture and sound.
//
// Rules: automation errors are caught only around the rotation of pictures, texts and rendered
// pen strokes, around the RTF text (which falls back to plain text) and in ExportSound; any other
// one leaves the writer and ends the export. The slide, its list and its shapes are fetched again
// for every object, as the program's object model asks.
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "annotations/text/text_annotation.h"
#include "annotations/text/text_properties.h"
#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/zd/image_files.h"
#include "core/zd/zd_image.h"
#include "document/pagora_document.h"
#include "exchange/ppt_exporter.h"
#include "platform/win/modules.h"
#include "platform/win/resources.h"

namespace {

// The numbers below are values of the presentation program's own object model, handed to it or
// compared with what it answers. They must stay as they are, whatever this program calls the same
// things.
constexpr LONG kOvalShape = 9;
constexpr LONG kHorizontalText = 1;
constexpr LONG kPictureFill = 6;
constexpr LONG kHyperlinkAction = 7;
constexpr char kFlashControlClass[] = "ShockwaveFlash.ShockwaveFlash.1";
// Asked of the new control before any property is put, so that only a control which answers this
// interface is given a movie.
constexpr IID kFlashControlInterface = platform::MakeGuid("{D27CDB6C-AE6D-11CF-96B8-444553540000}");

// The link pictures, by the kind of link: web and mail addresses, files, pages and page scripts.
struct LinkPicture {
  UINT resource;
  const char* scratchBase;
  QColor color;
};
// The kinds ClassifyLinkTarget gives back, as far as this file tells them apart. PictureForLink
// gives the page picture to any other value, and ExportLinkIcon sets no address for one.
constexpr BYTE kWebLink = 0;
constexpr BYTE kFileLink = 1;
constexpr BYTE kPageLink = 6;

// Web links and files share a scratch name but not a picture. Everything that is neither takes the
// last line, so a new kind gets the page picture until it has a case of its own.
LinkPicture PictureForLink(BYTE kind) {
  if (kind == kWebLink) return {1024, "fileLink", QColor(40, 110, 200)};
  if (kind == kFileLink) return {1018, "fileLink", QColor(200, 140, 30)};
  return {752, "pageLink", QColor(40, 160, 80)};
}

// Our own artwork for a link picture, registered once under its resource id when the program's
// resources do not hold it.
void EnsureLinkPicture(const LinkPicture& picture) {
  // A bitmap without width counts as missing, just like none at all, so the drawing below runs in
  // both cases.
  std::unique_ptr<ZDBitmap> existing(LoadPngResource(picture.resource));
  if (existing && existing->GetWidth() > 0) return;
  // The disc runs from 1.5 to 16.5 in an 18 pixel square, which leaves room for the outline and
  // its smoothed edge. The white arrow is a shaft from x 6 to x 12 with two strokes meeting at its
  // tip.
  QImage art(18, 18, QImage::Format_ARGB32);
  art.fill(Qt::transparent);
  QPainter painter(&art);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(picture.color.darker(), 1.5));
  painter.setBrush(picture.color);
  painter.drawEllipse(QRectF(1.5, 1.5, 15, 15));
  painter.setPen(QPen(Qt::white, 2));
  painter.drawLine(QPointF(6, 9), QPointF(12, 9));
  painter.drawLine(QPointF(9.5, 6), QPointF(12, 9));
  painter.drawLine(QPointF(9.5, 12), QPointF(12, 9));
  // The painter has to let go of the image before it is encoded.
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  art.save(&buffer, "PNG");
  platform::RegisterResource(GetModuleHandleW(nullptr), u"PNG", MAKEINTRESOURCEW(static_cast<WORD>(picture.resource)),
                             bytes);
}

// The picture saved to a new scratch file; empty when it cannot be.
QString SaveLinkPicture(const LinkPicture& picture) {
  // This has to come before the load below: a picture known only as our own artwork cannot be
  // found until it is registered.
  EnsureLinkPicture(picture);
  std::unique_ptr<ZDBitmap> bitmap(LoadPngResource(picture.resource));
  // Each call takes a new path, so two links of the same kind on one slide do not write over each
  // other's file.
  const CFilePath path = MakeUniqueTempPath(QStringLiteral(".png"), QString::fromLatin1(picture.scratchBase));
  const QString png = QStringLiteral("image/png");
  // The bitmap is tested first, since SaveImageFile would otherwise be handed a null pointer. The
  // empty answer makes ExportLinkIcon leave the link out.
  if (!bitmap || FAILED(SaveImageFile(bitmap.get(), path, &png))) return QString();
  return path.ToString();
}

// Flip takes 0 for left to right and 1 for top to bottom; with both flags set the shape is flipped
// twice. The writers call this before FinishShape, so the link picture and the sound that join
// later are not mirrored with the object.
void Mirror(PptShape& shape, const ShapeExportInfo& info) {
  if (info.mirroredHorizontally) shape.Flip(0);
  if (info.mirroredVertically) shape.Flip(1);
}

// -1 (no colour) hides the outline; the record's arrowheads go only to lines and ink.
void SetOutline(PptLine line, const StrokeExportInfo& info) {
  line.SetDashStyle(info.dashStyle);
  line.SetWeight(info.lineWeight);
  if (info.lineColor < 0)
    line.SetVisible(0);
  else
    line.GetForeColor().SetRgb(info.lineColor);
  // Set for a hidden outline too, where it has no visible effect.
  line.SetTransparency(info.transparency);
}

// Used for line objects. Ink sets its two arrow styles itself and passes on none of the A and B
// values.
void SetArrowheads(PptLine line, const LineExportInfo& info) {
  line.SetBeginArrowStyle(info.startArrowStyle);
  line.SetEndArrowStyle(info.endArrowStyle);
  line.SetEndArrowA(info.endArrowA);
  line.SetBeginArrowA(info.startArrowA);
  line.SetBeginArrowB(info.startArrowB);
  line.SetEndArrowB(info.endArrowB);
}

// A font size scaled to the text box: up to the next point below 10, down above.
float ScaledFontSize(float size, float factor) {
  // The small tolerance keeps rounding noise from costing a whole point: 9.00005 stays 9 instead
  // of going up to 10. Otherwise 12 times 0.8 gives 9.6 and becomes 10, while 18 times 0.75 gives
  // 13.5 and becomes 13.
  const double scaled = static_cast<double>(size) * factor;
  return static_cast<float>(scaled < 10 ? std::ceil(scaled - 1e-4) : std::floor(scaled + 1e-4));
}

void SetRotationIgnoringErrors(PptShape& shape, float degrees) {
  try {
    shape.SetRotation(degrees);
  } catch (const COleException&) {
    // The program may refuse to turn some shapes; the shape stays as it is.
  }
}

// Puts a property of the movie control through its own dispatch interface, by name.
void PutControlProperty(IDispatch* control, const char16_t* name, VARIANT value) {
  // GetIDsOfNames takes names that are not const but only reads them, hence the cast. A control
  // that does not know the name is left as it was.
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  if (FAILED(control->GetIDsOfNames(GUID_NULL, names, 1, 0, &id))) return;
  // Automation wants the value of a property put passed as a named argument with this reserved id,
  // so the call has one argument and one name.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&value, &named, 1, 1};
  // The result is not read, so a put the control refuses does not stop the export.
  control->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

// Without a document the record readers get a null file manager.
ITempFileManager* FilesOf(IPagoraDocument* document) { return document ? document->GetTempFileManager() : nullptr; }

}  // namespace

// Picks the writer by the kind of object. A null object and a kind without a case make nothing and
// add no name. Groups come back here for each child with a name list of their own, so nested
// groups are built from the inside out.
void CPPTExporter::ExportAnnotation(IAnnotation4Base* annotation, LONG slideId, std::vector<QString>* names) {
  if (!annotation) return;
  QString name;
  switch (annotation->GetKind()) {
    case ANNKIND_TEXT: name = ExportTextAnnotation(annotation, slideId); break;
    case ANNKIND_PEN: name = ExportInkAnnotation(annotation, slideId, false); break;
    case ANNKIND_SHAPE: name = ExportShapeAnnotation(annotation, slideId); break;
    case ANNKIND_LINE: name = ExportLineAnnotation(annotation, slideId); break;
    case ANNKIND_GROUP:
    case ANNKIND_METAFILE: name = ExportGroupAnnotation(annotation, slideId); break;
    case ANNKIND_PICTURE: name = ExportImageAnnotation(annotation, slideId); break;
    case ANNKIND_FLASH:
    case ANNKIND_FLASH_VIDEO: name = ExportFlashAnnotation(annotation, slideId); break;
    case ANNKIND_HIGHLIGHTER: name = ExportInkAnnotation(annotation, slideId, true); break;
    case ANNKIND_FANCY_PEN: name = ExportFancyPenAnnotation(annotation, slideId); break;
    default: break;
  }
  // An empty name means the writer made no shape. Keeping it out matters to ExportGroupAnnotation,
  // which groups by exactly these names.
  if (names && !name.isEmpty()) names->push_back(name);
}

// Looks the slide up by its identifier, which stays the same when slides are added or moved, while
// the position does not. The presentation must be open.
PptShapeList CPPTExporter::ShapesOf(LONG slideId) {
  return m_presentation->GetSlides().FindBySlideId(slideId).GetShapes();
}

// The last step of nearly every writer. The shape passed in may end up inside a new group, so
// callers must go on with the name answered here and not with the one the shape had before.
QString CPPTExporter::FinishShape(LONG slideId, PptShape shape, const ShapeExportInfo& info, float decorationLeft,
                                  float decorationTop, bool rotate, bool guardRotation) {
  const float s = DecorationSize();
  const QString link = ExportLinkIcon(slideId, info, decorationLeft, decorationTop, s, s);
  // The sound moves right by one decoration only if there is a link picture. If the size were 20
  // and the left edge 100, it would stand at 120 beside a link and at 100 without one.
  const QString sound = ExportSound(slideId, info, decorationLeft + (link.isEmpty() ? 0 : s), decorationTop, s, s);
  if (!link.isEmpty() || !sound.isEmpty()) {
    std::vector<QString> names;
    if (!link.isEmpty()) names.push_back(link);
    if (!sound.isEmpty()) names.push_back(sound);
    // The object itself joins its decorations, so there are two or three names, enough for a
    // group.
    names.push_back(shape.GetName());
    PptShapeList shapes = ShapesOf(slideId);
    // From here on the variable stands for the group, so both the rotation and the name answered
    // below are the group's.
    shape = GroupShapesByName(shapes, names);
  }
  // Turning comes after grouping, so that the decorations turn together with the object. A
  // rotation of 0 or less leaves the shape as it is.
  if (rotate && info.rotation > 0) {
    if (guardRotation)
      SetRotationIgnoringErrors(shape, info.rotation);
    else
      shape.SetRotation(info.rotation);
  }
  return shape.GetName();
}

// A line is placed by its two end points, not by a rectangle, so its direction and the ends its
// arrowheads belong to are kept.
QString CPPTExporter::ExportLineAnnotation(IAnnotation4Base* annotation, LONG slideId) {
  LineExportInfo info;
  FillLineExportInfo(annotation, FilesOf(m_document), &info);
  PptShapeList shapes = ShapesOf(slideId);
  PptShape shape = shapes.AddLine(info.x1, info.y1, info.x2, info.y2);
  Mirror(shape, info);
  PptLine line = shape.GetLine();
  line.SetDashStyle(info.dashStyle);
  // The arrowheads go through a second wrapper of the same outline, passed by value; the first one
  // stays in use for the settings that follow.
  SetArrowheads(shape.GetLine(), info);
  line.SetWeight(info.lineWeight);
  if (info.lineColor == -1)
    line.SetVisible(0);
  else
    line.GetForeColor().SetRgb(info.lineColor);
  line.SetTransparency(info.transparency);
  // The decorations sit on the line's middle.
  const float s = DecorationSize();
  // Half a decoration is taken off so that the picture is centred: for a line from (10, 20) to
  // (110, 60) the middle is (60, 40), and a size of 20 would put the corner at (50, 30).
  return FinishShape(slideId, std::move(shape), info, (info.x1 + info.x2) / 2 - s / 2, (info.y1 + info.y2) / 2 - s / 2,
                     true, false);
}

// Pen and highlighter strokes share this writer; the flag only changes how the record is filled.
// When the record cannot be filled, nothing is made and the name is empty.
QString CPPTExporter::ExportInkAnnotation(IAnnotation4Base* annotation, LONG slideId, bool highlighter) {
  InkExportInfo info;
  if (!FillInkExportInfo(annotation, FilesOf(m_document), highlighter, &info)) return QString();
  PptShapeList shapes = ShapesOf(slideId);
  PptShape shape = shapes.AddPolyline(info.points);
  Mirror(shape, info);
  // A polyline can carry a fill even when it is open, so the fill is made fully transparent and
  // just the stroke shows.
  shape.GetFill().SetTransparency(1.0f);
  PptLine line = shape.GetLine();
  line.SetDashStyle(info.dashStyle);
  line.SetWeight(info.lineWeight);
  line.SetBeginArrowStyle(info.startArrowStyle);
  line.SetEndArrowStyle(info.endArrowStyle);
  if (info.lineColor == -1)
    line.SetVisible(0);
  else
    line.GetForeColor().SetRgb(info.lineColor);
  line.SetTransparency(info.transparency);
  // The decorations stand inside the lower left corner, with their bottom edge on the object's.
  return FinishShape(slideId, std::move(shape), info, info.left, info.bottom - DecorationSize(), true, false);
}

// Makes the bare shape without decorations or rotation, because a text frame needs it as well and
// is finished only together with its text. An oval comes from the rectangle, with a negative width
// or height raised to 0; anything else comes from the point list.
PptShape CPPTExporter::AddFilledShape(PptShapeList& shapes, const FilledExportInfo& info) {
  PptShape shape = info.oval ? shapes.AddShape(kOvalShape, info.left, info.top, std::max(0.0f, info.right - info.left),
                                               std::max(0.0f, info.bottom - info.top))
                             : shapes.AddPolyline(info.points);
  Mirror(shape, info);
  PptFill fill = shape.GetFill();
  // Below 0: no fill (none, or never set).
  if (info.fillColor < 0) {
    fill.SetVisible(0);
  } else {
    // Fill and outline get the same transparency, the outline's in SetOutline below.
    fill.GetForeColor().SetRgb(info.fillColor);
    fill.SetTransparency(info.transparency);
  }
  SetOutline(shape.GetLine(), info);
  return shape;
}

QString CPPTExporter::ExportShapeAnnotation(IAnnotation4Base* annotation, LONG slideId) {
  FilledExportInfo info;
  FillShapeExportInfo(annotation, FilesOf(m_document), &info);
  PptShapeList shapes = ShapesOf(slideId);
  PptShape shape = AddFilledShape(shapes, info);
  return FinishShape(slideId, std::move(shape), info, info.left, info.bottom - DecorationSize(), true, false);
}

QString CPPTExporter::ExportImageAnnotation(IAnnotation4Base* annotation, LONG slideId) {
  PictureExportInfo info;
  // Without a usable picture nothing is made, and the empty name keeps the object out of its
  // group.
  if (!FillPictureExportInfo(annotation, FilesOf(m_document), &info)) return QString();
  PptShapeList shapes = ShapesOf(slideId);
  // The arguments 0 and -1 mean not linked but stored in the presentation, so the slide does not
  // depend on the picture file afterwards.
  PptShape shape =
      shapes.AddPicture(info.picturePath, 0, -1, info.left, info.top, info.right - info.left, info.bottom - info.top);
  Mirror(shape, info);
  shape.GetFill().SetTransparency(info.transparency);
  return FinishShape(slideId, std::move(shape), info, info.left, info.bottom - DecorationSize(), true, true);
}

// Builds up to two shapes, the frame and the text box, and groups them before mirroring and
// finishing. The text goes in as RTF first, and its font sizes are then scaled run by run to the
// width of the box.
QString CPPTExporter::ExportTextAnnotation(IAnnotation4Base* annotation, LONG slideId) {
  TextExportInfo info;
  FillTextExportInfo(annotation, FilesOf(m_document), &info);
  PptShapeList shapes = ShapesOf(slideId);
  QString frameName;
  if (info.hasFrame) {
    FilledExportInfo frame = info.frame;
    PptShape frameShape = AddFilledShape(shapes, frame);
    // Kept now, because the frame is later found again by name for the grouping.
    frameName = frameShape.GetName();
    // The text sits in the part of the frame its layout values give.
    const Gdiplus::RectF outer(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
    // The inner rectangle replaces the text's own one in the record. The frame keeps its values in
    // info.frame, which the decorations need further down.
    const Gdiplus::RectF inner =
        MapRelativeRectF(outer, info.layoutX, info.layoutY, info.layoutWidth, info.layoutHeight);
    info.left = inner.X;
    info.top = inner.Y;
    info.right = inner.X + inner.Width;
    info.bottom = inner.Y + inner.Height;
  }
  // The box reaches 5 points beyond the text on both sides: a text from 100 to 300 gets a box at
  // 95 with a width of 210. Position and size are kept from going below 0.
  const float width = std::max(0.0f, info.right - info.left + 10);
  PptShape box = shapes.AddTextbox(kHorizontalText, std::max(0.0f, info.left - 5), std::max(0.0f, info.top - 5), width,
                                   std::max(0.0f, info.bottom - info.top));
  if (info.text) {
    try {
      box.SetRtfText(QString::fromStdString(info.text->GetRtf()));
      const float textWidth = info.text->GetWidth() * GetPointsPerPixel();
      // A text without width has nothing to scale by, and the test also keeps the division below
      // from dividing by 0.
      if (textWidth > 0) {
        // With a box 210 wide and a text 150 wide the factor is 1.4, so a 12 point run becomes
        // 16.8 and is rounded down to 16.
        const float factor = width / textWidth;
        PptText all = box.GetTextFrame().GetTextRange();
        const LONG length = all.GetLength();
        LONG covered = 0;
        // Runs count from 1. Each pass takes one run and adds its length, so a text of 12
        // characters in runs of 5 and 7 ends after two passes.
        for (LONG run = 1; covered < length; ++run) {
          PptText part = all.GetRuns(run, 1);
          const LONG runLength = part.GetLength();
          if (runLength <= 0) break;  // no further run: the lengths never reach the text's
          PptFont font = part.GetFont();
          font.SetSize(ScaledFontSize(font.GetSize(), factor));
          covered += runLength;
        }
      }
    } catch (const COleException&) {
      // Also reached when the scaling fails after the RTF went in; the plain text then replaces
      // all of it.
      box.GetTextFrame().GetTextRange().SetText(info.text->GetPlainText().replace(u'\r', u'\n'));
    }
  }
  PptShape shape = std::move(box);
  // Grouping before Mirror makes the frame and its text flip, and later turn, as one.
  if (info.hasFrame) shape = GroupShapesByName(shapes, {frameName, shape.GetName()});
  Mirror(shape, info);
  const float s = DecorationSize();
  // With a frame the decorations stand inside its lower left corner. Without one they go outside
  // the box, below it and to its left, so they do not cover the text.
  const float decorationLeft = info.hasFrame ? info.frame.left : info.left - s;
  const float decorationTop = info.hasFrame ? info.frame.bottom - s : info.bottom;
  return FinishShape(slideId, std::move(shape), info, decorationLeft, decorationTop, true, true);
}

// The movie is played by an embedded control. The shape is made first and then given its movie,
// and it is finished without rotation.
QString CPPTExporter::ExportFlashAnnotation(IAnnotation4Base* annotation, LONG slideId) {
  FlashExportInfo info;
  FillFlashExportInfo(annotation, FilesOf(m_document), &info);
  PptShapeList shapes = ShapesOf(slideId);
  PptShape shape = shapes.AddOleControl(info.left, info.top, info.right - info.left, info.bottom - info.top,
                                        QString::fromLatin1(kFlashControlClass));
  // The driver takes over the reference it is given and releases it on return.
  COleDispatchDriver control(shape.GetEmbeddedObject().GetObjectDispatch());
  CComPtr<IDispatch> flash;
  // A control that does not answer the movie interface keeps no movie.
  if (control.m_lpDispatch &&
      SUCCEEDED(control.m_lpDispatch->QueryInterface(kFlashControlInterface, reinterpret_cast<void**>(&flash))) &&
      flash) {
    // The path goes in before the control is asked to embed the movie; -1 is the automation value
    // for true.
    PutControlProperty(flash, u"Movie", COleVariant(info.moviePath));
    PutControlProperty(flash, u"EmbedMovie", COleVariant(LONG{-1}, VT_BOOL));
  }
  Mirror(shape, info);
  return FinishShape(slideId, std::move(shape), info, info.left - DecorationSize(), info.bottom, false, false);
}

// The stroke has no native counterpart here and becomes a picture. It is rendered on the slide's
// background colour, and that same colour is then declared transparent, so the two steps must use
// the same value.
QString CPPTExporter::ExportFancyPenAnnotation(IAnnotation4Base* annotation, LONG slideId) {
  RenderedExportInfo info;
  ReadLinkAction(annotation, &info);
  ReadSoundPath(annotation, FilesOf(m_document), &info);
  info.rotation = annotation->GetRotation();
  PptSlide slide = m_presentation->GetSlides().FindBySlideId(slideId);
  // Read before rendering, so the page background must already be on the slide.
  PptFill background = slide.GetBackground().GetFill();
  // The stroke is drawn on the slide's colour, which then drops out; a picture background has
  // none, and the dark default stays.
  if (background.GetType() != kPictureFill) info.backgroundColor = background.GetForeColor().GetRgb();
  if (!RenderAnnotationToTempImage(annotation, &info)) return QString();
  PptShapeList shapes = slide.GetShapes();
  PptShape shape =
      shapes.AddPicture(info.imagePath, 0, -1, info.left, info.top, info.right - info.left, info.bottom - info.top);
  // Without this a fill could show through where the background colour drops out.
  shape.GetFill().SetVisible(0);
  PptPictureOptions options = shape.GetPictureOptions();
  options.SetTransparentBackground(-1);
  options.SetTransparentColor(info.backgroundColor);
  return FinishShape(slideId, std::move(shape), info, info.left, info.bottom - DecorationSize(), true, true);
}

// Exports the children first, each as a finished shape with its own link, sound and rotation, and
// then groups them by name. The group's own mirroring, decorations and rotation go on top of that.
QString CPPTExporter::ExportGroupAnnotation(IAnnotation4Base* annotation, LONG slideId) {
  ShapeExportInfo info;
  GetAnnotationRectInPoints(annotation, &info);
  ReadLinkAction(annotation, &info);
  ReadMirrorFlags(annotation, &info);
  ReadSoundPath(annotation, FilesOf(m_document), &info);
  info.rotation = annotation->GetRotation();
  CAnnotationArrayPtrProp children(ANNPROP_CHILDREN);
  if (annotation->GetProperty(children) != S_OK || !children.Value()) return QString();
  std::vector<QString> names;
  // The children go onto the same slide. Those that make no shape leave no name, so three children
  // may well give two names.
  for (IAnnotation4Base* child : *children.Value()) ExportAnnotation(child, slideId, &names);
  if (names.empty()) return QString();
  // A group needs at least two shapes, so a single one stands for the group under its own name.
  if (names.size() == 1) return names[0];
  PptShapeList shapes = ShapesOf(slideId);
  PptShape group = GroupShapesByName(shapes, names);
  Mirror(group, info);
  return FinishShape(slideId, std::move(group), info, info.left, info.bottom - DecorationSize(), true, false);
}

// Makes the small picture that carries the object's link. An empty name means there is no picture:
// no action, an unknown target or a picture that could not be saved. FinishShape then closes the
// gap.
QString CPPTExporter::ExportLinkIcon(LONG slideId, const ShapeExportInfo& info, float left, float top, float width,
                                     float height) {
  if (info.linkAction == 0) return QString();
  BYTE kind = 0;
  if (ClassifyLinkTarget(info.linkText, &kind)) return QString();  // not a link we know
  const QString file = SaveLinkPicture(PictureForLink(kind));
  if (file.isEmpty()) return QString();
  PptShapeList shapes = ShapesOf(slideId);
  PptShape picture = shapes.AddPicture(file, 0, -1, left, top, width, height);
  // Item 1 holds the settings for a mouse click.
  PptClickAction action = picture.GetActionSettings().Item(1);
  action.SetAction(info.linkAction);
  // Only a hyperlink has an address to fill in; any other action is complete with its number.
  if (info.linkAction != kHyperlinkAction) return picture.GetName();
  PptLink link = action.GetHyperlink();
  if (kind == kWebLink) {
    link.SetAddress(info.linkText);
  } else if (kind == kFileLink) {
    CFilePath linked;
    // A file that exists is linked just as the document names it.
    if (linked.FromFileUrl(info.linkText) && FileExists(linked)) {
      link.SetAddress(info.linkText);
    } else {
      // A link into the attachments names the copy beside the export; one component only.
      static const QString kAttachments = QStringLiteral("file://attachments/");
      QString rest = info.linkText;
      if (rest.startsWith(kAttachments, Qt::CaseInsensitive)) rest = rest.mid(kAttachments.size());
      const CFilePath copy = CFolderPath(GetAttachmentFolder()).Combine(AttachmentFileName(rest));
      // The address is set only if the copy is already there, so the attachments have to be copied
      // before the pages are exported.
      if (FileExists(copy)) link.SetAddress(copy.ToString());
    }
  } else if (kind == kPageLink) {
    const QString pageName = info.linkText.mid(static_cast<qsizetype>(strlen("page://")));
    IPageListModel* pages = m_document->GetPageListModel();
    // The target page is no longer in the document, so the link is taken away and the picture
    // stays.
    if (!pages->ContainsPage(pageName)) {
      link.Delete();
    } else {
      // Pages count from 0 and slides from 1, so page 2 is slide 3. The target slide must already
      // exist, even if it comes after this one.
      PptSlide target = m_presentation->GetSlides().Item(pages->IndexOfPage(pageName) + 1);
      // An empty address means this presentation. The sub address then names the slide by
      // identifier, position and name, as in "258, 3, Slide3".
      link.SetAddress(QString());
      link.SetSubAddress(
          QStringLiteral("%1, %2, %3").arg(target.GetSlideId()).arg(target.GetSlideIndex()).arg(target.GetName()));
    }
  }
  return picture.GetName();
}

// The sound object is made from a copy in the attachment folder, so what the presentation refers
// to lies beside it and not where the document keeps its files.
QString CPPTExporter::ExportSound(LONG slideId, const ShapeExportInfo& info, float left, float top, float width,
                                  float height) {
  if (info.soundPath.isEmpty()) return QString();
  try {
    const CFilePath source(info.soundPath);
    const CFilePath copy = CFolderPath(GetAttachmentFolder()).Combine(source.GetName());
    CopyFilePath(source, copy, false);
    PptShapeList shapes = ShapesOf(slideId);
    return shapes.AddMediaObject(copy.ToString(), left, top, width, height).GetName();
  } catch (const COleException&) {
    // An empty name lets FinishShape go on without the sound, so a sound that cannot be inserted
    // does not end the export.
    return QString();
  }
}
