// The dialogs, exporters and converters of the clipboard, import and export subsystem as the
// shell reaches them: one table of calls that the subsystem fills (ClipboardDocumentExports,
// defined in exchange/document_exports.cpp). The program's start-up hands it to the application
// object (CExchangeTables), which hands it on to the main window's document commands.
//
// Rules: the shell may not include the subsystem, so it calls through this table. An empty entry
// means the piece is not there: a dialog counts as cancelled (IDCANCEL), an export or a
// conversion fails (E_NOTIMPL), a question answers false. Texts handed in are translated by the
// caller. UI thread only.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/files/path.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

class CWnd;
struct IPagoraDocument;
struct IConverterUi;

// What the print dialog answered after IDOK; the device mode is a copy of the dialog's own
// (empty: none), valid after the dialog has gone.
struct CPrintDialogChoice {
  QString printer;
  QString port;
  std::vector<BYTE> devMode;
  QString pageRange;
  int pagesPerSheet = 1;
  int copies = 1;
};

// The save-as dialog's answer: the filter index (1, 2, 3) and the chosen path.
struct CSaveAsChoice {
  int filterIndex = 1;
  QString path;
};

// The external converter programs by their install values (empty: not installed).
struct CConverterPrograms {
  QString boardmere;
  QString legacy;
  QString sound;
  QString video;
  QString powerPoint;
};

struct CDocumentExports {
  // The print dialog with the stored copies and pages per sheet; IDOK or IDCANCEL.
  INT_PTR(*runPrintDialog)
  (CWnd* parent, int copies, int pageCount, int pagesPerSheet, CPrintDialogChoice* choice) = nullptr;
  // The save-as dialog over the three document formats, opening in the folder with the name;
  // the filter index goes in preselected and comes back chosen. IDOK or IDCANCEL.
  INT_PTR(*runSaveAsDialog)
  (CWnd* parent, const QString& initialFolder, const QString& initialName, CSaveAsChoice* choice) = nullptr;
  // The hidden wait until the Flash objects have written their state (1 all written, 3 timed out).
  INT_PTR (*runFlashSaveDialog)(CWnd* parent, const std::vector<IUnknown*>& flashObjects) = nullptr;
  // The web-page export with the eight translated texts.
  HRESULT(*exportHtml)
  (IPagoraDocument* document, const QString& targetPath, const QString& programFolder,
   const std::vector<QString>& texts, bool rightToLeft, LANGID language) = nullptr;
  // One picture name per page in the folder; E_FAIL when the folder cannot be used.
  HRESULT(*makePageImageFileNames)
  (IPagoraDocument* document, const QString& extension, const CFolderPath& folder,
   std::vector<QString>* names) = nullptr;
  HRESULT (*exportPagesAsImages)(IPagoraDocument* document, const std::vector<QString>& names, int width) = nullptr;
  // The presentation program and its macro support.
  bool (*isPowerPointInstalled)() = nullptr;
  bool (*canImportPowerPoint)() = nullptr;
  bool (*isPowerPointVbaEnabled)() = nullptr;
  HRESULT (*exportPowerPoint)(IPagoraDocument* document, const QString& targetPath) = nullptr;
  // False for a failure the export has reported itself already.
  bool (*needsExportFailureMessage)(HRESULT hr) = nullptr;
  // Our presentation program, installed under its ProgIDs and serving its class while the owner
  // it answers lives (null when it cannot be installed); the program keeps the owner until exit.
  std::shared_ptr<void> (*startPresentationProgram)() = nullptr;
  // One page of the document, by name, written as a gallery item file.
  HRESULT(*savePageAsGalleryItem)
  (IPagoraDocument* document, const QString& pageName, const QString& targetPath) = nullptr;
  // What the program put on the clipboard outlives its document.
  void (*renderClipboardOnExit)(HWND window) = nullptr;
  // A presentation or another vendor's board file converted into a document package.
  HRESULT(*convertFile)
  (IConverterUi* ui, const CConverterPrograms& programs, const CFilePath& input, const CFilePath& output) = nullptr;
};

// The subsystem's own dialogs, exporters and converters.
CDocumentExports ClipboardDocumentExports();
