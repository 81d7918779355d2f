// CClipboardContent: copied objects or a page and their private payloads.
#include "exchange/clipboard_content.h"

#include <algorithm>
#include <cmath>

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "core/files/file_system.h"
#include "core/files/path.h"
#include "core/files/temp_files.h"
#include "core/win/dib.h"
#include "core/xml/xml_writer.h"
#include "core/zd/image_files.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "core/zd/zd_pen.h"
#include "document/page_model.h"
#include "document/page_preview.h"
#include "platform/com/com_ptr.h"

namespace {

// The picture other programs get of a copied page.
constexpr int kPreviewWidth = 800;
// Both sizes are used as the bitmap's dimensions and as the limits of the scale in
// RenderPreviewPicture, so changing one here changes the whole layout.
constexpr int kPreviewHeight = 600;

// The page scaled to fit the picture, centred on white: other programs get one size for every page.
ZDBitmap* RenderPreviewPicture(INotePageModel* page) {
  // The caller owns the returned bitmap; the page constructor hands it to m_preview.
  auto* picture = new ZDBitmap(kPreviewWidth, kPreviewHeight, Gdiplus::PixelFormat32bppARGB);
  ZDGraphicsContext context(picture);
  ZDSolidBrush white(0xFFFFFFFF);
  context.FillRectangleI(&white, 0, 0, kPreviewWidth, kPreviewHeight);
  // A page height of zero counts as 1, which keeps the division below finite.
  const double height = std::max<LONG>(page->GetPageHeight(), 1);
  // The smaller ratio wins, so neither side overflows the picture. If kPageWidth were 1000 and the
  // height 1500, the ratios would be 0.8 and 0.4, and the page would be drawn 400 by 600.
  const double scale = std::min(static_cast<double>(kPreviewWidth) / kPageWidth, kPreviewHeight / height);
  const LONG width = std::lround(kPageWidth * scale), high = std::lround(height * scale);
  // Half of the unused space goes before the page on each axis: a page drawn 400 by 600 moves
  // right by 200 and down by 0.
  context.TranslateTransform(static_cast<float>(kPreviewWidth - width) / 2,
                             static_cast<float>(kPreviewHeight - high) / 2);
  DrawPageModel(&context, page, width, high, false);
  return picture;
}

// A property that cannot be read counts as no shape, so such a text object is still treated as
// plain text.
bool HasFramingShape(IAnnotation4Base* text) {
  CTextShape shape(ANNPROP_TEXT_SHAPE);
  return SUCCEEDED(text->GetProperty(shape)) && shape.Shape() != nullptr;
}

}  // namespace

// Takes one reference for each pointer, which the destructor gives back, so no entry may be null.
// An empty list is allowed and gives a content without payloads.
CClipboardContent::CClipboardContent(const std::vector<IAnnotation4Base*>& annotations) : m_annotations(annotations) {
  for (IAnnotation4Base* annotation : m_annotations) annotation->AddRef();
  // The size test comes first because it guards the access to element 0.
  m_bSingleText =
      m_annotations.size() == 1 && m_annotations[0]->GetKind() == ANNKIND_TEXT && !HasFramingShape(m_annotations[0]);
  if (m_annotations.size() == 1 && m_annotations[0]->GetKind() == ANNKIND_PICTURE) TakePicture(m_annotations[0]);
}

// Every early return leaves the members set so far as they are. The bitmap is stored before the
// file is written, so HasPicture can be true while PictureFile is empty.
void CClipboardContent::TakePicture(IAnnotation4Base* picture) {
  CStringProp path(ANNPROP_IMAGE_FILE_PATH);
  if (FAILED(picture->GetProperty(path)) || path.Value().isEmpty()) return;
  auto image = std::make_unique<ZDBitmap>(path.Value());
  // A bitmap without width or height has nothing to show, so m_preview stays null.
  if (image->GetWidth() == 0 || image->GetHeight() == 0) return;
  m_preview = std::move(image);
  // Other programs keep a dropped file after the drag: a copy of our own, never the document's.
  const CFilePath file = MakeUniqueTempPath(QStringLiteral(".png"), QStringLiteral("pgrpicture"));
  if (file.IsEmpty()) return;
  // Listed before it is written, so that the destructor also removes a file whose saving failed
  // halfway.
  m_temporaryFiles.push_back(file);
  if (SUCCEEDED(SaveImageFile(m_preview.get(), file, nullptr))) m_pictureFile = file;
}

// Everything is made here because no pointer to the page is kept. A null page gives an empty
// content for which IsPage is false.
CClipboardContent::CClipboardContent(INotePageModel* page, const QString& itemName) : m_bPage(page != nullptr) {
  if (!page) return;
  CComPtr<IKAVRAXMLWriter> writer;
  IKAVRAXMLWriter* made = nullptr;
  CreateXmlStringWriter(&made);
  // Attach takes over the reference that came with the new writer; assigning it instead would add
  // a second one and leak the writer.
  writer.Attach(made);
  if (SUCCEEDED(page->WritePage(writer, SVGMODE_DOCUMENT, 0))) m_pagePayload = writer->GetString();
  // What other programs and other instances take: the page as a file our importer reads as a
  // page, and a picture of it.
  const QString base = RemoveCharsOfSet(itemName).trimmed();
  // A name of only spaces is trimmed to nothing and falls back to "pagora".
  const CFilePath file =
      MakeUniqueTempPath(QStringLiteral(".galleryitem"), base.isEmpty() ? QStringLiteral("pagora") : base);
  if (!file.IsEmpty()) {
    m_temporaryFiles.push_back(file);
    // The path is published only after a successful export, so a reader of PageFile never gets the
    // name of a failed one.
    if (SUCCEEDED(page->ExportAsGalleryItem(file))) m_pageFile = file;
  }
  // The bitmap stays in memory for PreviewDib even when the PNG below cannot be written.
  m_preview.reset(RenderPreviewPicture(page));
  const CFilePath picture = MakeUniqueTempPath(QStringLiteral(".png"), QStringLiteral("pgrpreviewimage"));
  if (m_preview && !picture.IsEmpty()) {
    m_temporaryFiles.push_back(picture);
    if (SUCCEEDED(SaveImageFile(m_preview.get(), picture, nullptr))) m_previewFile = picture;
  }
}

CClipboardContent::~CClipboardContent() {
  for (IAnnotation4Base* annotation : m_annotations) annotation->Release();
  // Paths handed out by PageFile, PreviewFile and PictureFile stop being usable here, so the
  // content must outlive whoever still reads those files.
  for (const CFilePath& file : m_temporaryFiles) DeleteFileForced(file);
}

// The empty list is refused first, since the loop alone would answer true for it.
bool CClipboardContent::AllPenStrokes() const {
  if (m_annotations.empty()) return false;
  for (IAnnotation4Base* annotation : m_annotations)
    if (annotation->GetKind() != ANNKIND_PEN) return false;
  return true;
}

// Built on the first call and kept; an empty string is the mark for "not built yet". The returned
// reference is valid only as long as the content.
const std::string& CClipboardContent::ObjectPayload() {
  if (m_objectPayload.empty() && !m_annotations.empty()) {
    CComPtr<IKAVRAXMLWriter> writer;
    IKAVRAXMLWriter* made = nullptr;
    CreateXmlStringWriter(&made);
    writer.Attach(made);
    writer->StartElement("svg");
    for (IAnnotation4Base* annotation : m_annotations) annotation->WriteSvg(SVGMODE_DOCUMENT, writer, 0);
    writer->EndElement("svg");
    m_objectPayload = writer->GetString();
  }
  return m_objectPayload;
}

const std::string& CClipboardContent::PagePayload() { return m_pagePayload; }

HGLOBAL CClipboardContent::PreviewDib() const {
  if (!m_preview) return nullptr;
  HBITMAP bitmap = nullptr;
  // Opaque white is the background for transparent pixels, which the resulting bitmap would
  // otherwise blend with another colour.
  if (FAILED(m_preview->GetHBITMAP(Gdiplus::MakeARGB(255, 255, 255, 255), &bitmap)) || !bitmap) return nullptr;
  HGLOBAL dib = BitmapToGlobalDIB(bitmap, nullptr);
  // The DIB is a separate block, so the GDI bitmap is deleted here whether or not the conversion
  // succeeded.
  DeleteObject(bitmap);
  return dib;
}

// m_bSingleText implies exactly one element, which makes the access to element 0 valid.
QString CClipboardContent::PlainText() const {
  if (!m_bSingleText) return QString();
  CStringProp text(ANNPROP_PLAIN_TEXT);
  return SUCCEEDED(m_annotations[0]->GetProperty(text)) ? text.Value() : QString();
}
