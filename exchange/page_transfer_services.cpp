// The shell's table of page transfers filled with this subsystem's data objects, clipboard, drop
// source, format tests and content importer.
//
// Rules: every import runs one importer of its own, in a scratch folder that is gone when the
// call returns; what it reads goes into the document's working folder. The converters report to
// the window the sorter names.
#include "Source/Main Executable/interfaces/page_transfer.h"
#include "core/files/temp_files.h"
#include "core/lang/resource_manager.h"
#include "core/ui/message_box.h"
#include "document/pagora_document.h"
#include "exchange/clipboard_adapter_in.h"
#include "exchange/clipboard_holder.h"
#include "exchange/co_generic_drop_source.h"
#include "exchange/data_object_formats.h"
#include "exchange/drop_content_importer.h"
#include "exchange/file_convert.h"
#include "exchange/interfaces/page_transfer_install.h"
#include "exchange/pagora_data_object.h"
#include "platform/ui/dialog.h"
#include "platform/win/errors.h"
#include "view/view_import_destination.h"

namespace {

QString Translated(const QString& english) {
  IKavraResourceManager* manager = GetResourceManager();
  return manager ? manager->Translate(english.toStdString()) : english;
}

// The converters' boxes, owned by the window of the operation. Sound and video conversions
// need a progress window the sorter has none of, so they are answered as not converted.
class CWindowConverterUi final : public IConverterUi {
 public:
  explicit CWindowConverterUi(HWND owner) : m_owner(owner) {}
  void ShowError(const QString& caption, const QString& text, bool lastError) override {
    ShowErrorMessageBox(m_owner, Translated(caption), Translated(text), Translated(QStringLiteral("OK")),
                        lastError ? HRESULT_FROM_WIN32(GetLastError()) : 0);
  }
  void ShowWarning(const QString& text) override {
    ShowWarningMessageBox(m_owner, Translated(QStringLiteral("KAVRA Pagora Interactive Viewer")), Translated(text),
                          Translated(QStringLiteral("OK")));
  }
  int RunProgress(CConvertFiles&) override { return IDNO; }

 private:
  HWND m_owner;
};

CConverterPaths PathsOf(const CPageImportSetup& setup) {
  CConverterPaths paths;
  paths.boardmere = setup.boardmereConverter;
  paths.legacy = setup.legacyConverter;
  paths.sound = setup.soundConverter;
  paths.video = setup.videoConverter;
  paths.powerPoint = setup.powerPointConverter;
  return paths;
}

HRESULT ImportAsPages(IPagoraDocument* document, IDataObject* data, DWORD flags, POINT pagePoint, int index,
                      HWND window, const CPageImportSetup& setup) {
  auto* target = dynamic_cast<CPagoraDocument*>(document);
  if (!target || !data) return E_INVALIDARG;
  CWindowConverterUi ui(window);
  CFileConvert converter(&ui, PathsOf(setup));
  CDropContentImporter importer(setup.boardConnected, setup.soundMask, setup.videoMask);
  CClipboardAdapterIn reader(data);
  // Each import has a folder of its own, which its importer removes.
  const CFolderPath scratch = MakePrivateTempFolder(QStringLiteral("PGRScratch"));
  if (scratch.IsEmpty()) return E_FAIL;
  const HRESULT hr = importer.ImportFromClipboard(target->GetTempFileManager(), scratch, &reader, &converter);
  if (FAILED(hr)) return hr;
  CViewImportDestination destination(target, setup.myContent);
  return importer.InsertAsPages(static_cast<int>(flags), static_cast<float>(pagePoint.x),
                                static_cast<float>(pagePoint.y), &destination, index);
}

HRESULT CreateDropSource(IDropSource** source) { return CreateGenericDropSource(source); }

}  // namespace

void InstallPageTransferServices() {
  CPageTransferServices& services = PageTransferServices();
  services.createDataObjectForPages = &CreateDataObjectForPages;
  services.setClipboardDataObject = &SetClipboardDataObject;
  services.isFromThisProcess = &IsFromThisProcess;
  services.privatePageFormatIfSameProcess = &GetPrivatePageFormatIfSameProcess;
  services.createDropSource = &CreateDropSource;
  services.richTextFormat = &GetRichTextFormat;
  services.importAsPages = &ImportAsPages;
}
