// Clipboard content without a file form made into page objects: serialized ink into pen
// strokes, plain or rich text into a text object.
//
// Serialized ink is read only through the system's Tablet PC ink objects. This platform has
// none, so creating the ink collector fails as it does on a machine without them and ink is not
// pasted (the caller passes the failure on); the program's own strokes travel in its private
// format instead.
#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "annotations/font_info.h"
#include "annotations/text/text_annotation.h"
#include "core/files/links.h"
#include "exchange/clipboard_formats.h"
#include "exchange/data_object_formats.h"
#include "platform/win/gdi.h"
#include "platform/win/rtf.h"
#include "platform/win/text.h"

namespace {

// The rich-edit mask bits of face, size and character set, which a pasted text's font sets.
constexpr DWORD kPastedFontMask = 0xA8000000;

bool IsRtfFormat(UINT format) {
  return format == GetRtfFormat() || format == GetRtfWithoutObjectsFormat() ||
         format == GetRichEditTextAndObjectsFormat();
}

IAnnotation4Base* TextObjectOf(const QString& text, ITempFileManager* services) {
  CFontInfo font(QStringLiteral("Times New Roman"), 0, 20, false, false, false, 0);
  font.mask = kPastedFontMask;
  IAnnotation4Base* annotation = CreateTextAnnotation(text, font, services, 800, 400, true);
  // A pasted address alone becomes a link of its own.
  if (annotation && HasUrlSchemeAndTarget(text) && !text.contains(u' ')) {
    annotation->SetProperty(CStringProp(ANNPROP_LINK, text));
    annotation->SetProperty(CLongProp(ANNPROP_LINK_AREA, 0));
  }
  return annotation;
}

}  // namespace

void HimetricToPixels(const POINT& in, POINT* out) {
  HDC screen = GetDC(nullptr);
  out->x = MulDiv(in.x, GetDeviceCaps(screen, LOGPIXELSX), 2540);
  out->y = MulDiv(in.y, GetDeviceCaps(screen, LOGPIXELSY), 2540);
  ReleaseDC(nullptr, screen);
}

HRESULT CreateInkAnnotationsFromDataObject(DWORD, std::vector<IAnnotation4Base*>* annotations, IDataObject* object) {
  if (!annotations || !object) return E_POINTER;
  // No ink collector class is registered here.
  return REGDB_E_CLASSNOTREG;
}

HRESULT CreateTextAnnotationFromDataObject(void* services, IDataObject* object, IAnnotation4Base** annotation) {
  if (!annotation) return E_POINTER;
  *annotation = nullptr;
  auto* files = static_cast<ITempFileManager*>(services);
  const UINT format = GetRichTextFormat(object);
  IAnnotation4Base* made = nullptr;
  if (format == CF_TEXT || format == CF_UNICODETEXT) {
    made = TextObjectOf(GetRichTextFromDataObject(format, object), files);
  } else if (IsRtfFormat(format)) {
    std::string rtf;
    if (!GetDataObjectText(object, format, &rtf)) return E_INVALIDARG;
    // Other programs' RTF sizes are points, which are the sizes our Fonts box shows.
    made = CreateTextAnnotationFromRtf(
        RescaleRtfFontSizes(rtf, kRtfSizeFromOtherPrograms.numerator, kRtfSizeFromOtherPrograms.denominator), 0, files);
  } else {
    return E_INVALIDARG;
  }
  if (!made) return E_FAIL;
  *annotation = made;
  return S_OK;
}
