/*
 * Holds one raster picture and reads, draws, saves and animates it. With a temp file manager the
 * image is looked up by m_token; without one it comes from m_image, loaded from m_privateCopy.
 * ReadSvg sets the frame first, then the source, then the frame delays, which need the source.
 * SetActive with an observer starts a timer; when it fires, PictureFrameTimerProc finds the
 * picture in a shared map and StepFrame advances m_currentFrame, asks for a redraw and sets the
 * next timer. Drawing and writing both move the image's active frame, so each selects the frame it
 * needs.
 */
#include "annotations/media/picture_annotation.h"

#include <tinyxml.h>

#include <cmath>
#include <map>

#include "annotations/annotation_utils.h"
#include "annotations/media/frame_timer.h"
#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "core/zd/image_files.h"
#include "core/zd/zd_geometry.h"
#include "core/zd/zd_graphics.h"
#include "document/interfaces/temp_file_manager.h"
#include "page/interfaces/redraw_advise.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

const QString kTempBase = QStringLiteral("PGRImageTemp");
constexpr LONG kPictureLineColor = 0x7F7F7F;
// A count rather than a flag, so scopes can nest: with two alive, ending the inner one leaves 1
// and Active() still answers true.
int g_trustedReaders = 0;

// The running frame timers and their pictures, for the timer procedure.
std::map<UINT_PTR, CoAnnotationRasterImage*>& PictureTimerMap() {
  // The map holds plain pointers without references. StopFrameTimer removes the entry and the
  // destructor calls it, so no entry outlives its picture.
  static std::map<UINT_PTR, CoAnnotationRasterImage*> map;
  return map;
}

void PictureFrameTimerProc(UINT_PTR timerId) {
  auto& map = PictureTimerMap();
  const auto found = map.find(timerId);
  // An id that is no longer in the map is ignored, which covers a timer that fires after it was
  // stopped. StepFrame erases this entry, so the iterator must not be used after the call.
  if (found != map.end()) found->second->StepFrame();
}

bool ExtensionIs(const QString& extension, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (extension.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The text after the last separator of either kind.
QString FileNameOf(const QString& path) {
  // "images/a.png" gives "a.png". With neither separator both searches give -1 and the whole text
  // is returned.
  const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  return path.mid(cut + 1);
}

}  // namespace

CTrustedPicturePaths::CTrustedPicturePaths() { ++g_trustedReaders; }
CTrustedPicturePaths::~CTrustedPicturePaths() { --g_trustedReaders; }
bool CTrustedPicturePaths::Active() { return g_trustedReaders > 0; }

CoAnnotationRasterImage::CoAnnotationRasterImage(ITempFileManager* files) : CAnnotationBase(files) {
  // Set directly, since SetProperty of this class refuses ANNPROP_COLOR.
  SetColorValue(kPictureLineColor);
}

CoAnnotationRasterImage::~CoAnnotationRasterImage() {
  // An owner may release a picture that is still active: its timer must not outlive it.
  StopFrameTimer();
  // An image may keep its source file open, so it is destroyed before the private copy is deleted.
  m_image.reset();
  if (!m_privateCopy.ToString().isEmpty()) DeleteFileForced(m_privateCopy);
}

IAnnotation4Base* MakePictureAnnotation(ITempFileManager* files) { return new CoAnnotationRasterImage(files); }

// Each interface is a separate base with its own address, so the cast must name the one asked for.
// The AddRef at the end counts only for the two ids handled here; other ids return straight from
// the base class.
HRESULT CoAnnotationRasterImage::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IAnnotation4ActiveContent::kIID) {
    *ppv = static_cast<IAnnotation4ActiveContent*>(this);
  } else if (riid == IFileBasedAnnotation::kIID) {
    *ppv = static_cast<IFileBasedAnnotation*>(this);
  } else {
    return CAnnotationBase::QueryInterface(riid, ppv);
  }
  AddRef();
  return S_OK;
}

// The file path can be read but not set. Opacity is refused for an animated picture, in step with
// Draw, which ignores it there.
HRESULT CoAnnotationRasterImage::SetProperty(const CAnnProp& value) {
  const LONG id = value.GetId();
  if (id == ANNPROP_COLOR || id == ANNPROP_FILL_COLOR || id == ANNPROP_IMAGE_FILE_PATH) return E_NOTIMPL;
  if (id == ANNPROP_OPACITY && IsAnimated()) return E_NOTIMPL;
  return CAnnotationBase::SetProperty(value);
}

// E_NOTIMPL says the picture does not have the property now, E_INVALIDARG that the value object
// has the wrong type for it. Ids not settled here go on to the base class, among them the opacity
// of a still picture.
HRESULT CoAnnotationRasterImage::GetProperty(CAnnProp& value) {
  switch (value.GetId()) {
    case ANNPROP_COLOR:
    case ANNPROP_FILL_COLOR: return E_NOTIMPL;
    case ANNPROP_OPACITY:
      if (IsAnimated()) return E_NOTIMPL;
      break;
    case ANNPROP_IMAGE_IS_FORMAT_4:
      if (auto* flag = dynamic_cast<CBoolProp*>(&value)) {
        flag->SetValue(IsAnimated());
        return S_OK;
      }
      return E_INVALIDARG;
    case ANNPROP_FILE_TOKEN:
      if (m_token.isEmpty()) return E_NOTIMPL;
      if (auto* text = dynamic_cast<CStringProp*>(&value)) {
        text->SetValue(m_token);
        return S_OK;
      }
      return E_INVALIDARG;
    case ANNPROP_IMAGE_FILE_PATH: {
      // The private copy comes first; the token is resolved only when there is no copy.
      QString path = m_privateCopy.ToString();
      if (path.isEmpty() && GetTempFileManager() && !m_token.isEmpty())
        path = GetTempFileManager()->ResolveFileLink(m_token).ToString();
      if (path.isEmpty()) return E_NOTIMPL;
      if (auto* text = dynamic_cast<CStringProp*>(&value)) {
        text->SetValue(path);
        return S_OK;
      }
      return E_INVALIDARG;
    }
    case ANNPROP_IMAGE_FORMAT:
      if (auto* number = dynamic_cast<CLongProp*>(&value)) {
        number->SetValue(m_format);
        return S_OK;
      }
      return E_INVALIDARG;
    default: break;
  }
  return CAnnotationBase::GetProperty(value);
}

// An unknown extension leaves the format as it was. A GIF starts as a still one and is raised to
// PICTURE_FORMAT_ANIMATED_GIF later, once its frames have been counted.
void CoAnnotationRasterImage::SetFormatFromExtension(const QString& extension) {
  if (ExtensionIs(extension, {".jpg", ".jpeg"})) {
    m_format = PICTURE_FORMAT_JPEG;
  } else if (ExtensionIs(extension, {".png", ".bmp", ".dib"})) {
    m_format = PICTURE_FORMAT_PNG_OR_BITMAP;
  } else if (ExtensionIs(extension, {".gif"})) {
    m_format = PICTURE_FORMAT_GIF;
  } else if (ExtensionIs(extension, {".tif", ".tiff"})) {
    m_format = PICTURE_FORMAT_TIFF;
  }
}

HRESULT CoAnnotationRasterImage::LoadFromFile(const CFilePath& path) {
  // Tested before the old private copy is deleted, so a missing file changes nothing.
  if (!FileExists(path)) return E_INVALIDARG;
  if (!m_privateCopy.ToString().isEmpty()) DeleteFileForced(m_privateCopy);
  // The copy keeps the extension of the source, because the format is worked out from the copy's
  // name below.
  m_privateCopy = MakeUniqueTempPath(path.GetExtension(), kTempBase);
  if (!CopyFilePath(path, m_privateCopy, false)) return E_FAIL;
  ZDImage* image = nullptr;
  if (FAILED(LoadImageFile(&image, m_privateCopy))) return E_INVALIDARG;
  m_image.reset(image);
  const QString extension = m_privateCopy.GetExtension();
  SetFormatFromExtension(extension);
  // Frames are looked for only in GIFs here, so a TIFF with several pages loaded this way stays a
  // still picture.
  if (ExtensionIs(extension, {".gif"})) {
    if (GetImageFrameDimension(m_image.get(), &m_frameDimension) > 1) m_format = PICTURE_FORMAT_ANIMATED_GIF;
    GetAnimationFrameDelays(m_image.get(), &m_frameDelays);
  }
  return S_OK;
}

// A file on disk: into the working folder with a document, into the private copy without one.
void CoAnnotationRasterImage::TakeFile(const CFilePath& path) {
  if (ITempFileManager* files = GetTempFileManager()) {
    QString token;
    // The token changes only when the file was taken in; after a failure the former one stays.
    if (SUCCEEDED(files->AddFile(path, Comment(), &token, true))) m_token = token;
  } else {
    LoadFromFile(path);
  }
}

// The order of the tests decides the source: embedded data first, then a token, and a path on disk
// last and only while CTrustedPicturePaths is active. An href that fits none of these leaves the
// source as it was.
void CoAnnotationRasterImage::ReadHref(const std::string& href) {
  const QString value = QString::fromUtf8(href.data(), static_cast<qsizetype>(href.size()));
  SetFormatFromExtension(CFilePath(value).GetExtension());
  if (IsDataUri(href)) {
    CFilePath decoded;
    if (SUCCEEDED(SaveDataUriToTempFile(href, &decoded, QString()))) {
      TakeFile(decoded);
      // TakeFile has by now stored the content in the working folder or the private copy, so the
      // decoded file is no longer needed.
      DeleteFileForced(decoded);
    }
  } else if (value.left(6).compare(QLatin1String("images"), Qt::CaseInsensitive) == 0) {
    // Just the first six characters are compared, in any case, so "Images/a.png" is kept as a
    // token too. Whether the file exists is not checked here.
    m_token = value;
  } else if (CTrustedPicturePaths::Active()) {
    TakeFile(CFilePath(value));
  }
  // Any other path comes from a page this process did not write: it is not followed.
}

void CoAnnotationRasterImage::ReadFramesFromDocument() {
  ITempFileManager* files = GetTempFileManager();
  // Without a manager or a token there is nothing to ask, and the early return keeps the delays
  // that LoadFromFile may have read. The image is borrowed: it is not deleted here.
  ZDImage* image = files && !m_token.isEmpty() ? files->GetImage(m_token) : nullptr;
  if (!image) return;
  GetAnimationFrameDelays(image, &m_frameDelays);
  if (GetImageFrameDimension(image, &m_frameDimension) > 1) m_format = PICTURE_FORMAT_ANIMATED_GIF;
}

HRESULT CoAnnotationRasterImage::ReadSvg(const TiXmlElement* element) {
  if (!element) return E_INVALIDARG;
  int fixedRatio = 0;
  // Optional: when the attribute cannot be read, the present setting stays.
  if (SUCCEEDED(GetXmlIntAttribute(element, "fixedratio", fixedRatio))) SetFixedRatio(fixedRatio != 0);
  CAnnotationBase::ReadSvg(element);
  float box[4] = {};
  const char* names[4] = {"x", "y", "width", "height"};
  for (int i = 0; i < 4; ++i) {
    // All four numbers are required, and the first that cannot be read ends the reading before the
    // rect or the source is touched.
    const HRESULT hr = GetXmlFloatAttribute(element, names[i], box[i]);
    if (FAILED(hr)) return hr;
  }
  // The element gives a size, SetRect takes edges: x 10, y 20, width 100, height 50 become 10, 20,
  // 110, 70.
  SetRect(box[0], box[1], box[0] + box[2], box[1] + box[3]);
  std::string href;
  // When xlink:href is present, even empty, cachedfile is not looked at.
  if (element->Attribute("xlink:href")) {
    GetXmlAttributeA(element, "xlink:href", href);
    ReadHref(href);
  } else if (element->Attribute("cachedfile") && CTrustedPicturePaths::Active()) {
    GetXmlAttributeA(element, "cachedfile", href);
    LoadFromFile(CFilePath(QString::fromUtf8(href.data(), static_cast<qsizetype>(href.size()))));
  }
  // Must follow the href, because it looks the image up by the token stored there.
  ReadFramesFromDocument();
  return S_OK;
}

bool CoAnnotationRasterImage::MustWriteAsPicture(int mode) {
  return mode == SVGMODE_LEGACY_2 || CAnnotationBase::MustWriteAsPicture(mode);
}

// Writes the animation as a ring of "set" elements that replace the image's xlink:href in turn.
// With three frames set0 begins at "0;set2.end", set1 at "set0.end" and set2 at "set1.end", so the
// last frame starts the first again. Each lasts its own delay in milliseconds.
HRESULT CoAnnotationRasterImage::WriteAnimationFrames(IKAVRAXMLWriter* writer) {
  ITempFileManager* files = GetTempFileManager();
  ZDImage* image = files ? files->GetImage(m_token) : nullptr;
  if (!image) return E_UNEXPECTED;
  // Attributes have to be written before the first child element opens.
  writer->WriteAttribute("xlink:href", "");
  const int count = static_cast<int>(m_frameDelays.size());
  const QString gif = QStringLiteral("image/gif");
  for (int i = 0; i < count; ++i) {
    writer->StartElement("set");
    writer->WriteAttribute("attributeName", "xlink:href");
    writer->WriteAttribute("id", "set" + std::to_string(i));
    writer->WriteAttribute(
        "begin", i == 0 ? "0;set" + std::to_string(count - 1) + ".end" : "set" + std::to_string(i - 1) + ".end");
    writer->WriteAttribute("dur", std::to_string(m_frameDelays[static_cast<size_t>(i)]) + "ms");
    // SaveImageFile gets no frame number, so the frame to be saved has to be the active one.
    image->SelectActiveFrame(m_frameDimension, static_cast<UINT>(i));
    const CFilePath frame = MakeUniqueTempPath(QStringLiteral(".gif"), kTempBase);
    SaveImageFile(image, frame, &gif);
    WriteFileAsBase64Attribute(frame, "to", writer);
    writer->EndElement("set");
  }
  // The manager's image is also the one Draw uses, so it is put back to the frame on show.
  image->SelectActiveFrame(m_frameDimension, static_cast<UINT>(m_currentFrame));
  return S_OK;
}

HRESULT CoAnnotationRasterImage::WriteSvg(int mode, IKAVRAXMLWriter* writer, int currentPage) {
  if (!writer) return E_INVALIDARG;
  if (MustWriteAsPicture(mode)) return WriteAsPicture(writer);
  WriteHtmlLinkStart(mode, writer, currentPage);
  writer->StartElement("image");
  writer->WriteAttribute("xmlns:xlink", "http://www.w3.org/1999/xlink");
  WriteCommonSvgAttributes(mode, writer);
  const RectF& frame = Frame();
  writer->WriteFloatAttribute("x", frame.X);
  writer->WriteFloatAttribute("y", frame.Y);
  writer->WriteFloatAttribute("width", frame.Width);
  writer->WriteFloatAttribute("height", frame.Height);
  ITempFileManager* files = GetTempFileManager();
  // The picture is written in one of three ways: frame by frame for an animation in HTML, as a
  // link into "images/" for a document in modes other than HTML and SVGMODE_LEGACY_1, and
  // otherwise embedded as base64 from the document's file or the private copy.
  if (mode == SVGMODE_HTML && IsAnimated()) {
    if (!files) return E_UNEXPECTED;
    const HRESULT hr = WriteAnimationFrames(writer);
    if (FAILED(hr)) return hr;
  } else if (files && mode != SVGMODE_LEGACY_1 && mode != SVGMODE_HTML) {
    writer->WriteAttributeW("xlink:href",
                            QStringLiteral("images/") + FileNameOf(files->ResolveFileLink(m_token).ToString()));
  } else {
    WriteFileAsBase64Attribute(files ? files->ResolveFileLink(m_token) : m_privateCopy, "xlink:href", writer);
  }
  writer->EndElement("image");
  WriteHtmlLinkEnd(mode, writer, currentPage);
  return S_OK;
}

// With a manager its answer is final, even when null: m_image is not used as a substitute. The
// caller must not delete the result.
ZDImage* CoAnnotationRasterImage::CurrentImage() {
  if (ITempFileManager* files = GetTempFileManager()) return files->GetImage(m_token);
  return m_image.get();
}

HRESULT CoAnnotationRasterImage::Draw(ZDGraphicsContext* context, float clipX, float clipY, float clipWidth,
                                      float clipHeight, bool drawAlways, float) {
  if (!context) return E_INVALIDARG;
  if (!drawAlways) {
    // Edges are rounded, not the width: clipX 10.4 with clipWidth 20.3 gives 10 to 31.
    const RECT clip{static_cast<LONG>(std::lround(clipX)), static_cast<LONG>(std::lround(clipY)),
                    static_cast<LONG>(std::lround(clipX + clipWidth)),
                    static_cast<LONG>(std::lround(clipY + clipHeight))};
    // Being out of view is a success with nothing drawn, not an error.
    if (IntersectsRect(clip) == RECT_OUTSIDE) return S_OK;
  }
  const RectF& frame = Frame();
  // Opposite corners: their midpoint is the frame's centre, which the rotation keeps in place.
  PointF first(frame.X, frame.Y), last(frame.X + frame.Width, frame.Y + frame.Height);
  RotatePoint(&first, false);
  RotatePoint(&last, false);
  const PointF centre((first.X + last.X) / 2, (first.Y + last.Y) / 2);
  ITempFileManager* files = GetTempFileManager();
  ZDImage* image = nullptr;
  // With a document, drawAlways takes the preview image, and a missing preview is quietly skipped.
  // In the other cases a missing image is an error.
  if (files && drawAlways) {
    image = files->GetPreviewImage(m_token);
    if (!image) return S_OK;
  } else {
    image = CurrentImage();
    if (!image) return E_UNEXPECTED;
  }
  // The early returns all lie above this line, so each Save meets its Restore.
  context->Save();
  RectF clip(clipX, clipY, clipWidth, clipHeight);
  PrepareDrawTransform(context, &clip);
  // The frame's size laid around the centre: centre (60, 45) and a frame of 100 by 50 give a
  // target starting at (10, 20). The target itself is not rotated.
  const RectF target(centre.X - frame.Width / 2, centre.Y - frame.Height / 2, frame.Width, frame.Height);
  if (files && drawAlways) {
    context->DrawImageRectF(image, target);
  } else {
    // The active frame belongs to the image, and WriteAnimationFrames and SaveFirstFrameAsPng move
    // it, so it is chosen again before drawing.
    if (IsAnimated()) image->SelectActiveFrame(m_frameDimension, static_cast<UINT>(m_currentFrame));
    if (Opacity() != 255 && !IsAnimated()) {
      // The call takes the complement: an opacity of 200 is passed as 55. At 255 the plain draw
      // below is enough.
      DrawImageWithOpacity(context, image, 255 - static_cast<int>(Opacity()), target);
    } else {
      context->DrawImageRectF(image, target);
    }
  }
  context->Restore();
  return S_OK;
}

LONG CoAnnotationRasterImage::HitTestBody(float x, float y, float, DWORD) {
  const RectF& frame = Frame();
  // Left and top edges belong to the picture, right and bottom do not: with X 10 and Width 100, x
  // 10 hits and x 110 misses. Pictures that touch thus never share a point.
  return x >= frame.X && x < frame.X + frame.Width && y >= frame.Y && y < frame.Y + frame.Height ? HIT_BODY : HIT_NONE;
}

namespace {
// The size changes by twice the amount because both sides move: 3 on (10, 10, 100, 50) gives (7,
// 7, 106, 56). A negative amount shrinks the rect, which is how DeflateByStroke undoes
// InflateByStroke.
void Grow(RectF* rect, float by) {
  if (!rect) return;
  rect->X -= by;
  rect->Y -= by;
  rect->Width += 2 * by;
  rect->Height += 2 * by;
}
}  // namespace

void CoAnnotationRasterImage::DeflateByStroke(RectF* rect, float) { Grow(rect, -StrokeMargin()); }

void CoAnnotationRasterImage::InflateByStroke(RectF* rect, float) { Grow(rect, StrokeMargin()); }

// Null deactivates the picture. The observer is kept without a reference, so it must deactivate
// the picture before it goes away.
HRESULT CoAnnotationRasterImage::SetActive(IRedrawAdvise* observer) {
  m_observer = observer;
  // A second activation must not leave the first timer running with no one to kill it.
  StopFrameTimer();
  if (observer) StartFrameTimer();
  return S_OK;
}

void CoAnnotationRasterImage::StartFrameTimer() {
  IFrameTimerSource* source = FrameTimerSource();
  // With fewer than two delays there is no other frame to step to.
  if (m_frameDelays.size() < 2 || !source) return;
  const auto delay = static_cast<UINT>(m_frameDelays[static_cast<size_t>(m_currentFrame)]);
  m_timerId = source->SetFrameTimer(delay, &PictureFrameTimerProc);
  // An id of 0 means that no timer was set; it stays out of the map and the picture rests on its
  // current frame.
  if (m_timerId != 0) PictureTimerMap()[m_timerId] = this;
}

// Can be called at any time, since without a timer it does nothing. The map entry goes even when
// the source has been removed meanwhile, so a late firing no longer reaches this picture.
void CoAnnotationRasterImage::StopFrameTimer() {
  if (m_timerId == 0) return;
  if (IFrameTimerSource* source = FrameTimerSource()) source->KillFrameTimer(m_timerId);
  PictureTimerMap().erase(m_timerId);
  m_timerId = 0;
}

void CoAnnotationRasterImage::StepFrame() {
  StopFrameTimer();
  // Also keeps the modulo below from dividing by zero.
  if (m_frameDelays.empty()) return;
  // Wraps round: with three delays, frame 2 is followed by (2 + 1) % 3 = 0.
  m_currentFrame = (m_currentFrame + 1) % static_cast<LONG>(m_frameDelays.size());
  if (!m_observer) return;
  m_observer->RedrawObject(ObjectId());
  // The observer may have deactivated the picture while redrawing it.
  if (m_observer) StartFrameTimer();
}

// Hands out a new temporary copy, not the document's own file, and nothing here deletes it later.
// The caller's path is written only on success.
HRESULT CoAnnotationRasterImage::GetFilePath(CFilePath* path) {
  if (!path) return E_POINTER;
  ITempFileManager* files = GetTempFileManager();
  if (!files) return E_UNEXPECTED;
  const CFilePath source = files->ResolveFileLink(m_token);
  const CFilePath copy = MakeUniqueTempPath(source.GetExtension(), kTempBase);
  if (source.ToString().isEmpty() || !CopyFilePath(source, copy, false)) {
    // Clears away what making the name or a broken-off copy may have left on disk.
    DeleteFileForced(copy);
    return E_FAIL;
  }
  *path = copy;
  return S_OK;
}

void CoAnnotationRasterImage::SaveFirstFrameAsPng(CFilePath* path) {
  if (!path) return;
  *path = CFilePath();
  ITempFileManager* files = GetTempFileManager();
  ZDImage* image = files ? files->GetImage(m_token) : m_image.get();
  if (!image) return;
  *path = MakeUniqueTempPath(QStringLiteral(".png"), kTempBase);
  // Frame 0 stays active afterwards; Draw selects the current frame of an animated picture again.
  image->SelectActiveFrame(m_frameDimension, 0);
  const QString png = QStringLiteral("image/png");
  SaveImageFile(image, *path, &png);
}
