// The table of exchange/interfaces/document_exports.h filled with this subsystem's dialogs,
// exporters and converters.
#include "exchange/interfaces/document_exports.h"

#include "document/page_list.h"
#include "document/page_model.h"
#include "document/pagora_document.h"
#include "exchange/clipboard_holder.h"
#include "exchange/file_convert.h"
#include "exchange/file_save_as_dialog.h"
#include "exchange/flash_save_dialog.h"
#include "exchange/html_export.h"
#include "exchange/page_image_export.h"
#include "exchange/pagora_print_dialog.h"
#include "exchange/ppt_exporter.h"
#include "exchange/pptx_writer.h"
#include "platform/office/presentation_server.h"
#include "platform/win/text.h"

namespace {

INT_PTR RunPrintDialog(CWnd* parent, int copies, int pageCount, int pagesPerSheet, CPrintDialogChoice* choice) {
  CPagoraPrintDialog dialog(copies, pageCount, pagesPerSheet, parent);
  // Cancelling leaves the caller's choice untouched; every field is written after this point.
  if (dialog.DoModal() != IDOK) return IDCANCEL;
  choice->printer = dialog.CurrentPrinter().name;
  choice->port = dialog.CurrentPrinter().port;
  choice->devMode.clear();
  if (const DEVMODEW* mode = dialog.GetDevMode()) {
    const auto* bytes = reinterpret_cast<const BYTE*>(mode);
    // A DEVMODEW is followed in memory by the driver's private data, so its length is the sum of
    // both fields, not sizeof: 220 and 1000 make 1220 bytes. The bytes are copied because the
    // choice outlives the dialog. Without a mode devMode stays empty.
    choice->devMode.assign(bytes, bytes + mode->dmSize + mode->dmDriverExtra);
  }
  choice->pageRange = dialog.PageRange();
  choice->pagesPerSheet = dialog.PagesPerSheet();
  choice->copies = dialog.Copies();
  return IDOK;
}

INT_PTR RunSaveAsDialog(CWnd* parent, const QString& initialFolder, const QString& initialName, CSaveAsChoice* choice) {
  CFileSaveAsDialog dialog(initialName, parent);
  // Room for a name longer than a path may be here: the caller shortens it.
  std::u16string file(4096, u'\0');
  // At most 4095 of the 4096 units are filled, so the last one stays zero and the name is ended
  // even when it had to be cut.
  std::copy(initialName.utf16(), initialName.utf16() + std::min<qsizetype>(initialName.size(), 4095), file.begin());
  // The dialog works in this buffer, so file must live and keep its size until the path has been
  // read back.
  dialog.m_ofn.lpstrFile = reinterpret_cast<LPWSTR>(file.data());
  dialog.m_ofn.nMaxFile = static_cast<DWORD>(file.size());
  // The folder is held in a local because the dialog keeps only a pointer to its characters, which
  // must stay valid through DoModal.
  const std::u16string folder = initialFolder.toStdU16String();
  if (!initialFolder.isEmpty()) dialog.m_ofn.lpstrInitialDir = reinterpret_cast<LPCWSTR>(folder.c_str());
  // The filter index goes both ways: the caller's value selects the first filter, and the person's
  // selection is returned after OK.
  dialog.m_ofn.nFilterIndex = static_cast<DWORD>(choice->filterIndex);
  if (dialog.DoModal() != IDOK) return IDCANCEL;
  choice->filterIndex = static_cast<int>(dialog.m_ofn.nFilterIndex);
  choice->path = dialog.GetPathName();
  return IDOK;
}

INT_PTR RunFlashSaveDialog(CWnd* parent, const std::vector<IUnknown*>& objects) {
  CFlashSaveDialog dialog(objects, parent);
  return dialog.DoModal();
}

HRESULT ExportHtml(IPagoraDocument* document, const QString& targetPath, const QString& programFolder,
                   const std::vector<QString>& texts, bool rightToLeft, LANGID language) {
  CHtmlExportRequest request;
  request.targetPath = targetPath;
  request.programFolder = programFolder;
  request.texts = texts;
  // This is fixed for every export made through the table; its callers cannot choose otherwise.
  request.tolerateMissingFolder = true;
  request.rightToLeft = rightToLeft;
  request.language = language;
  return ExportDocumentAsHtml(document, request);
}

HRESULT MakeNames(IPagoraDocument* document, const QString& extension, const CFolderPath& folder,
                  std::vector<QString>* names) {
  // MakePageImageFileNames also reports whether a file exists already, but the table's signature
  // has no place for that, so the answer is dropped.
  bool anyExists = false;
  return MakePageImageFileNames(document, extension, folder, names, &anyExists, QString());
}

HRESULT ExportPowerPoint(IPagoraDocument* document, const QString& targetPath) {
  CPPTExporter exporter;
  return exporter.Export(document, targetPath);
}

// The presentation program the export drives: its ProgIDs name its class, and this process serves
// the class, saving through the package writer, until the owner goes.
class CPresentationProgram {
 public:
  // The ProgIDs are fetched once and kept, so the destructor uninstalls exactly the list that
  // Start installed.
  CPresentationProgram() : m_ids(platform::office::DefaultPresentationProgIds()) {}
  ~CPresentationProgram() {
    // The teardown runs in the reverse order of Start: the class goes first, then the names that
    // lead to it. It also runs after a Start that failed, whichever step failed.
    m_server.RevokeClass();
    platform::office::CPresentationServer::Uninstall(m_ids);
  }
  CPresentationProgram(const CPresentationProgram&) = delete;
  CPresentationProgram& operator=(const CPresentationProgram&) = delete;
  // The class is registered only when the ProgIDs were installed.
  bool Start() { return platform::office::CPresentationServer::Install(m_ids) && SUCCEEDED(m_server.RegisterClass()); }

 private:
  std::vector<QString> m_ids;
  CPptxWriter m_writer;
  // The server holds the writer's address, so it must stay declared after m_writer: members are
  // destroyed in reverse order, and the writer then outlives it.
  platform::office::CPresentationServer m_server{&m_writer};
};

std::shared_ptr<void> StartPresentationProgram() {
  auto program = std::make_shared<CPresentationProgram>();
  // Returning null drops the only reference, so the destructor undoes whatever part of Start had
  // succeeded.
  if (!program->Start()) return nullptr;
  // The shared_ptr<void> still destroys a CPresentationProgram, so the caller needs no knowledge
  // of the type. The program is served until the last copy of the pointer is gone.
  return program;
}

HRESULT SavePageAsGalleryItem(IPagoraDocument* document, const QString& pageName, const QString& targetPath) {
  if (!document || targetPath.isEmpty() || !document->GetPageListModel()) return E_INVALIDARG;
  INotePageModel* page = document->GetPageListModel()->GetPageModel(pageName);
  // A page name the list does not know gives E_FAIL, which keeps it apart from the E_INVALIDARG of
  // a missing document, page list or target path.
  return page ? page->ExportAsGalleryItem(CFilePath(targetPath)) : E_FAIL;
}

HRESULT ConvertWith(IConverterUi* ui, const CConverterPrograms& programs, const CFilePath& input,
                    const CFilePath& output) {
  // The table and the converter use different structs for the same five paths, so a program added
  // to one must be added to the other and copied here.
  CConverterPaths paths;
  paths.boardmere = programs.boardmere;
  paths.legacy = programs.legacy;
  paths.sound = programs.sound;
  paths.video = programs.video;
  paths.powerPoint = programs.powerPoint;
  CFileConvert converter(ui, paths);
  return converter.ConvertFile(input, output);
}

}  // namespace

// Functions whose signatures already fit the table go in directly; the others pass through the
// adapters above. The table is returned by value, so the caller gets its own copy.
CDocumentExports ClipboardDocumentExports() {
  CDocumentExports exports;
  exports.runPrintDialog = RunPrintDialog;
  exports.runSaveAsDialog = RunSaveAsDialog;
  exports.runFlashSaveDialog = RunFlashSaveDialog;
  exports.exportHtml = ExportHtml;
  exports.makePageImageFileNames = MakeNames;
  exports.exportPagesAsImages = ExportPagesAsImages;
  exports.isPowerPointInstalled = IsPowerPointInstalled;
  // The presentation program this platform drives carries its own macro support.
  exports.canImportPowerPoint = [] { return IsPowerPointInstalled(); };
  exports.isPowerPointVbaEnabled = [] { return IsPowerPointInstalled(); };
  exports.exportPowerPoint = ExportPowerPoint;
  exports.needsExportFailureMessage = NeedsExportFailureMessage;
  exports.startPresentationProgram = StartPresentationProgram;
  exports.savePageAsGalleryItem = SavePageAsGalleryItem;
  exports.renderClipboardOnExit = RenderClipboardOnExit;
  exports.convertFile = ConvertWith;
  return exports;
}
