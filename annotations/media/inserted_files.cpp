/*
 * Builds the page objects along two routes. A movie or video is measured, written out as a single
 * XML element and handed to the annotation parser, so it is made just as if it came from a page. A
 * link or sound becomes a text object that gets one property afterwards. Both routes check and
 * clear the out pointer before any work starts.
 */
#include "annotations/media/inserted_files.h"

#include "annotations/annotation_factory.h"
#include "annotations/font_info.h"
#include "annotations/text/text_annotation.h"
#include "core/files/flash_probes.h"
#include "core/xml/xml_writer.h"

namespace {

CFontInfo InsertedTextFont() { return CFontInfo(QStringLiteral("Times New Roman"), 0, 20, false, false, false, 0); }

HRESULT ParseMediaElement(const char* name, SIZE size, const QString& reference, ITempFileManager* files,
                          IAnnotation4Base** annotation) {
  IKAVRAXMLWriter* writer = nullptr;
  HRESULT hr = CreateXmlStringWriter(&writer);
  // A success code without a writer becomes E_OUTOFMEMORY, so success is not reported when nothing
  // was built.
  if (FAILED(hr) || !writer) return FAILED(hr) ? hr : E_OUTOFMEMORY;
  writer->StartElement(name);
  writer->WriteIntAttribute("x", 0);
  writer->WriteIntAttribute("y", 0);
  writer->WriteIntAttribute("width", size.cx);
  writer->WriteIntAttribute("height", size.cy);
  writer->WriteAttributeW("xlink:href", reference);
  writer->EndElement(name);
  // Copied into a string of its own because the writer is released before the text is parsed.
  const std::string text = writer->GetString();
  writer->Release();
  return ParseAnnotationFromSvgText(text, files, annotation);
}

// A text object of the text whose property (link or sound) is set to the value.
HRESULT MakeTextWith(LONG property, const QString& value, const QString& text, ITempFileManager* files, bool keepOnPage,
                     IAnnotation4Base** annotation) {
  if (!annotation) return E_POINTER;
  *annotation = nullptr;
  // The reference held here is either released when the property is refused or handed to the
  // caller.
  IAnnotation4Base* made = CreateTextAnnotation(text, InsertedTextFont(), files, 800, 400, true);
  if (!made) return E_FAIL;
  const HRESULT hr = made->SetProperty(CStringProp(property, value));
  if (FAILED(hr)) {
    made->Release();
    return hr;
  }
  RECT bounds{};
  // Bounds can reach further left than the rect. With bounds starting at -30 and a rect 200 wide,
  // the rect is set from 30 to 230; top and bottom stay.
  if (keepOnPage && SUCCEEDED(made->GetBounds(&bounds, true, 1.0f)) && bounds.left < 0) {
    float left = 0, top = 0, right = 0, bottom = 0;
    made->GetRect(&left, &top, &right, &bottom);
    const float x = static_cast<float>(-bounds.left);
    made->SetRect(x, top, x + (right - left), bottom);
  }
  *annotation = made;
  return S_OK;
}

}  // namespace

// 1600 by 900 becomes 800 by 450, and 790 by 400 grows to 800 by 405. Widths up to 780, zero
// included, return early, so the division never meets zero; the product is taken in 64 bits.
SIZE InsertedMovieSize(SIZE movie) {
  if (movie.cx <= 780) return movie;
  return SIZE{800, static_cast<LONG>(static_cast<long long>(movie.cy) * 800 / movie.cx)};
}

HRESULT CreateFlashAnnotationForFile(const QString& moviePath, const QString& fileReference, ITempFileManager* files,
                                     IAnnotation4Base** annotation) {
  if (!annotation) return E_POINTER;
  *annotation = nullptr;
  // The size is read from moviePath, while the element carries fileReference.
  return ParseMediaElement("flash", InsertedMovieSize(GetSwfFrameSize(CFilePath(moviePath))), fileReference, files,
                           annotation);
}

HRESULT CreateVideoAnnotationForFile(const QString& videoPath, const QString& fileReference, ITempFileManager* files,
                                     IAnnotation4Base** annotation) {
  if (!annotation) return E_POINTER;
  *annotation = nullptr;
  return ParseMediaElement("video", InsertedMovieSize(GetFlvVideoSize(CFilePath(videoPath))), fileReference, files,
                           annotation);
}

HRESULT CreateLinkTextAnnotation(const QString& link, const QString& text, ITempFileManager* files,
                                 IAnnotation4Base** annotation) {
  return MakeTextWith(ANNPROP_LINK, link, text, files, true, annotation);
}

HRESULT CreateSoundTextAnnotation(const QString& soundToken, const QString& text, ITempFileManager* files,
                                  IAnnotation4Base** annotation) {
  return MakeTextWith(ANNPROP_SOUND, soundToken, text, files, true, annotation);
}

HRESULT CreateSelfLinkTextAnnotation(const QString& text, ITempFileManager* files, IAnnotation4Base** annotation) {
  // The text is its own link target, and it is left where it was created even when its bounds
  // start left of the page.
  return MakeTextWith(ANNPROP_LINK, text, text, files, false, annotation);
}

HRESULT CreateLinkGroupForFile(const QString& path, ITempFileManager* files, IAnnotation4Base** annotation) {
  static const QString kScheme = QStringLiteral("file://");
  const QString link = path.startsWith(kScheme) ? path : kScheme + path;
  // "C:\a\b.txt" shows as "b.txt". Without a backslash lastIndexOf gives -1, so the whole path is
  // the name.
  const QString name = path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
  return CreateLinkTextAnnotation(link, name, files, annotation);
}
