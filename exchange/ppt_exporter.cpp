/*
 * Writes a document as a presentation by driving the presentation program through automation.
 * Export copies the attachments, starts the program, makes and sizes a presentation, adds a slide
 * per page, writes the objects and saves. Sizing comes before the pages because the height it
 * finds is also the height backgrounds are drawn at. Steps report by HRESULT or by an automation
 * exception, and Export itself catches none, so callers must expect both. The presentation stays
 * open until ClosePresentation, which the destructor calls.
 */
#include "exchange/ppt_exporter.h"

#include <QHash>

#include "annotations/annotation.h"
#include "core/files/file_system.h"
#include "core/files/streams.h"
#include "core/files/temp_files.h"
#include "core/lang/resource_manager.h"
#include "core/ui/message_box.h"
#include "core/zd/image_files.h"
#include "core/zd/zd_backing_store.h"
#include "document/page_preview.h"
#include "document/pagora_document.h"

namespace {

constexpr LONG kExportSlideWidth = 800;
constexpr LONG kBlankLayout = 12;
constexpr LONG kCustomSlideSize = 7;
constexpr LONG kSaveFormat = 1;

QString Translate(const char* english) { return GetResourceManager()->Translate(english); }

// The attachments of the document; only the document object of the program holds them.
IAttachmentsModel* AttachmentsOf(IPagoraDocument* document) {
  auto* pagora = dynamic_cast<CPagoraDocument*>(document);
  return pagora ? pagora->GetAttachmentsModel() : nullptr;
}

// 0x00BBGGRR made opaque as 0xAARRGGBB; -1 (none) is white.
DWORD OpaqueArgb(LONG color) {
  if (color == -1) return 0xFFFFFFFFu;
  const auto c = static_cast<DWORD>(color);
  return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Gives back a COM reference instead of deleting the object, so an AnnotationRef releases it on
// every way out of its scope, exceptions included.
struct CReleased {
  void operator()(IAnnotation4Base* annotation) const {
    if (annotation) annotation->Release();
  }
};
using AnnotationRef = std::unique_ptr<IAnnotation4Base, CReleased>;

}  // namespace

CPPTExporter::CPPTExporter() = default;

// Also closes after an export that failed or raised halfway; the result is dropped.
CPPTExporter::~CPPTExporter() { ClosePresentation(); }

float CPPTExporter::DecorationSize() {
  // At 96 pixels per inch, 18 pixels are 13.5 points.
  static const float size = 18 * GetPointsPerPixel();
  return size;
}

HRESULT CPPTExporter::Export(IPagoraDocument* document, const QString& path) {
  m_document = document;
  m_exportPath = path;
  // The result is not looked at, so a failed copy does not stop the slides. The path must be set
  // by now, because the attachment folder is derived from it.
  ExportAttachments(AttachmentsOf(document));
  if (FAILED(StartPowerPoint())) return E_FAIL;
  HRESULT hr = CreatePresentation();
  if (SUCCEEDED(hr)) hr = SetSlideSize();
  if (SUCCEEDED(hr)) hr = ExportPages(document);
  if (SUCCEEDED(hr)) hr = SaveAs(path);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CPPTExporter::ExportAttachments(IAttachmentsModel* attachments) {
  // Without an export path there is no folder beside it (and none is made from nothing).
  if (!attachments || m_exportPath.isEmpty()) return S_FALSE;
  std::vector<QString> names;
  attachments->GetNames(&names);
  for (const QString& name : names) {
    IPublicAttachmentInfo* info = nullptr;
    if (FAILED(attachments->GetAttachmentInfo(name, &info)) || !info || info->GetKind() != 0) continue;
    QString displayName;
    info->GetName(&displayName);
    // The name comes from the document: it keeps one component, so the copy stays in the folder.
    const CFilePath target = CFolderPath(GetAttachmentFolder()).Combine(AttachmentFileName(displayName));
    CComPtr<IStream> file = CreateFileStream(target);
    // An attachment whose file cannot be created is passed over, while a failed copy further down
    // ends the whole loop.
    if (!file) continue;
    CComPtr<IStream> content;
    attachments->OpenAttachmentStream(std::addressof(content), name);
    if (!content) continue;  // the new file stays empty
    const LONG size = info->GetSize();
    // A negative size would turn into a huge unsigned count, -1 into 2^64 - 1, so it copies
    // nothing instead.
    const ULONGLONG bytes = size > 0 ? static_cast<ULONGLONG>(size) : 0;
    HRESULT hr = content->CopyTo(file, platform::MakeULargeInteger(bytes), nullptr, nullptr);
    // Only a stream that does not implement CopyTo is copied by hand; any other failure is
    // returned.
    if (hr == E_NOTIMPL) hr = platform::CopyStreamTo(content, file, bytes, nullptr, nullptr);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CPPTExporter::StartPowerPoint() {
  m_app = std::make_unique<PptApp>();
  if (!m_app->CreateDispatch(QStringLiteral("Powerpoint.Application"))) {
    // An empty m_app tells ClosePresentation that there is no program to ask or quit.
    m_app.reset();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CPPTExporter::CreatePresentation() {
  PptPresentationList presentations = PptGetPresentations(*m_app);
  m_presentation = std::make_unique<PptPresentation>(presentations.Add(1));
  return S_OK;
}

HRESULT CPPTExporter::SetSlideSize() {
  if (!m_presentation) return E_UNEXPECTED;
  IPageListModel* pages = m_document->GetPageListModel();
  std::vector<QString> names;
  pages->CopyPageNames(&names);
  for (const QString& name : names) {
    // The tallest page sets the height of all slides: pages of 600 and 900 pixels need at least
    // 900. A missing page model does not count.
    if (INotePageModel* page = pages->GetPageModel(name))
      m_slideHeight = std::max(m_slideHeight, page->GetPageHeight());
  }
  const float factor = GetPointsPerPixel();
  PptSlideDimensions setup = m_presentation->GetPageSetup();
  setup.SetSizeKind(kCustomSlideSize);
  setup.SetWidth(static_cast<float>(m_slideWidth) * factor);
  setup.SetHeight(static_cast<float>(m_slideHeight) * factor);
  return S_OK;
}

HRESULT CPPTExporter::ExportPages(IPagoraDocument* document) {
  IPageListModel* pages = document->GetPageListModel();
  std::vector<QString> names;
  pages->CopyPageNames(&names);
  // Every slide exists before any object is written, so that page links find their slides.
  QHash<QString, LONG> slides;
  for (const QString& name : names) {
    LONG slideId = 0;
    // A missing page model still gets an empty slide, so the slides keep in step with the page
    // list.
    const HRESULT hr = ExportPage(pages->GetPageModel(name), &slideId);
    if (FAILED(hr)) return hr;
    slides.insert(name, slideId);
  }
  for (const QString& name : names) {
    INotePageModel* page = pages->GetPageModel(name);
    if (!slides.contains(name) || !page) continue;
    for (int i = 0; i < page->GetAnnotationCount(); ++i) {
      AnnotationRef annotation(page->GetAnnotationAt(i));
      if (annotation) ExportAnnotation(annotation.get(), slides.value(name));
    }
  }
  return S_OK;
}

HRESULT CPPTExporter::ExportPage(INotePageModel* page, LONG* slideId) {
  PptSlideList slides = m_presentation->GetSlides();
  // Positions count from 1, so after three slides the new one goes to 4, the end.
  PptSlide slide = slides.Add(slides.GetCount() + 1, kBlankLayout);
  *slideId = slide.GetSlideId();
  if (page) SetSlideBackground(slide, page);
  return S_OK;
}

void CPPTExporter::SetSlideBackground(PptSlide& slide, INotePageModel* page) {
  // While a slide follows its master it shows the master's background, and the fill set below
  // would not be seen.
  slide.SetFollowMasterBackground(0);
  PptFill fill = slide.GetBackground().GetFill();
  AnnotationRef pattern(page->GetBackgroundPattern());
  AnnotationRef repeating(page->GetRepeatingPattern());
  const LONG color = page->GetBackgroundColor();
  // A plain colour needs no picture. With neither colour nor pattern the picture is drawn too, and
  // comes out white.
  if (!pattern && !repeating && color != -1) {
    fill.GetForeColor().SetRgb(color);
    return;
  }
  // A picture of the whole slide: the colour (white for none) under the patterns.
  ZDBackingStore store(m_slideWidth, std::max<LONG>(m_slideHeight, 1), true);
  if (!store.GetContext()) return;
  store.FillRect(OpaqueArgb(color));
  const RECT area{0, 0, m_slideWidth, m_slideHeight};
  DrawPageBackgroundPatterns(store.GetContext(), area, pattern.get(), repeating.get(), false);
  std::unique_ptr<ZDBitmap> bitmap(store.DetachBitmap());
  const CFilePath file = MakeUniqueTempPath(QStringLiteral(".png"), QStringLiteral("PGRTemp"));
  const QString png = QStringLiteral("image/png");
  const bool saved = bitmap && SUCCEEDED(SaveImageFile(bitmap.get(), file, &png));
  // UserPicture can raise, so the scratch file is deleted on both ways out and the exception is
  // passed on.
  try {
    if (saved) fill.UserPicture(file.ToString());
  } catch (...) {
    DeleteFileForced(file);
    throw;
  }
  DeleteFileForced(file);
}

QString CPPTExporter::GetAttachmentFolder() {
  // Worked out and created at the first call and then kept, so m_exportPath must be set before it.
  if (m_attachmentFolder.isEmpty()) {
    const CFilePath exported(m_exportPath);
    CFolderPath folder = exported.GetFolder();
    folder.Append(exported.GetTitle());
    CreateFolderTree(folder);
    m_attachmentFolder = folder.ToString();
  }
  return m_attachmentFolder;
}

HRESULT CPPTExporter::SaveAs(const QString& path) {
  if (path.isEmpty()) return E_INVALIDARG;
  try {
    m_presentation->SaveAs(path, kSaveFormat, -1);
  } catch (const COleDispatchException&) {
    // The path is put in after the translation, so a translated text has to keep the "%s".
    const QString text = Translate("Unable to create the export file \"%s\".").replace(QLatin1String("%s"), path);
    ShowWarningMessageBox(nullptr, Translate("KAVRA Pagora Interactive Viewer"), text, Translate("OK"));
    return kPptExportSaveFailed;
  }
  return S_OK;
}

HRESULT CPPTExporter::ClosePresentation() {
  HRESULT hr = S_OK;
  try {
    if (m_presentation) {
      // Caught here so that a failed close is noted but the program is still asked to quit below.
      try {
        m_presentation->Close();
      } catch (const COleDispatchException&) {
        hr = E_FAIL;
      }
      m_presentation.reset();
    }
    // A program that still shows other presentations is the user's: it keeps running.
    if (m_app) {
      // Counted after our own presentation is closed, which would otherwise keep the count above
      // zero.
      PptPresentationList open = PptGetPresentations(*m_app);
      if (PptGetCount(open) == 0) PptQuit(*m_app);
    }
  } catch (const COleException&) {
    hr = E_FAIL;
  }
  // An exception can skip the reset above. With both pointers empty, a second call, such as the
  // destructor's after an explicit one, does nothing.
  m_presentation.reset();
  m_app.reset();
  return hr;
}
