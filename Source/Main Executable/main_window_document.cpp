// The main window's current document: making one current, the title, opening, saving, closing,
// the command line, and the document's host (IDocumentParent) and view-state notifiers.
#include <QFileInfo>
#include <utility>

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/captured_pages.h"
#include "Source/Main Executable/full_screen_tool_bar.h"
#include "Source/Main Executable/main_window.h"
#include "Source/Main Executable/menu_bar.h"
#include "Source/Main Executable/side_bar.h"
#include "core/files/file_system.h"
#include "core/lang/resource_manager.h"
#include "core/ui/message_box.h"
#include "dialogs/progress_wnd.h"
#include "document/interfaces/temp_file_manager.h"
#include "document/pagora_document.h"
#include "exchange/interfaces/document_exports.h"
#include "flash/interfaces/flash_integration.h"
#include "platform/capture/capture_simulator.h"
#include "platform/print/printing.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/dialog.h"
#include "platform/win/text.h"

namespace {

QString Tr(const char* english) {
  IKavraResourceManager* manager = GetResourceManager();
  return manager ? manager->Translate(english) : QString::fromUtf8(english);
}

const QString kDocumentFilter = QStringLiteral("All KAVRA Pagora Files (*.pagora;*.vqk;*.pgr)|*.pagora;*.vqk;*.pgr");
const QString kAllFilesFilter = QStringLiteral("All Files (*.*)|*.*");
const QString kLastUsedDocuments = QStringLiteral("Last Used VQK");

int Ask(HWND owner, const QString& text, const QString& first, const QString& second, const QString& third) {
  return ShowCustomMessageBox(owner, platform::WStr(kViewerName), platform::WStr(text), kMessageBoxQuestionIcon, first,
                              second, third, QString());
}

void Warn(HWND owner, const QString& text) { ShowWarningMessageBox(owner, kViewerName, text, Tr("OK")); }

}  // namespace

// ---- the current document ------------------------------------------------------------------------

HRESULT CMainWindow::SetDocument(IPagoraDocument* document, bool mustSaveAs) {
  if (!document) return E_INVALIDARG;
  if (document->GetPageListModel() && document->GetPageListModel()->GetPageCount() == 0 &&
      document->GetPageListController()) {
    document->GetPageListController()->AddPage(0);
  }
  // The view takes the document first: a document it refuses leaves the current one in place.
  if (m_view) {
    const HRESULT hr = m_view->SetDocument(document);
    if (FAILED(hr)) {
      if (m_document && m_view) m_view->SetDocument(m_document);
      return hr;
    }
  }
  IPagoraDocument* previous = m_document;
  m_document = document;
  m_mustSaveAs = mustSaveAs;
  m_document->SetDocumentParent(this);
  // The side bar lets go of the document before it is deleted: what the view and the view
  // state announce from here on reaches the new document's pages.
  if (m_sideBar && previous != document) m_sideBar->SetDocument(m_document);
  if (m_fullScreenToolBar) m_fullScreenToolBar->SetDocument(m_document);
  if (previous && previous != document) previous->DeleteDocument();
  m_modifiedCache = m_document->IsModified();
  // A lesson with a movie starts opening the movie player now, from the event loop, so the
  // movie is ready sooner once its page shows; lessons without one never load the player.
  if (ITempFileManager* files = m_document->GetTempFileManager(); files && files->HoldsFlashMovies())
    PreloadFlashPlayer();

  if (IDocumentUIState* state = UIState()) {
    // The view state learns its document (its page moves need the page list); a current page
    // the document already names stays current.
    QString named;
    state->GetCurrentPageName(&named);
    state->Attach(m_document, state->GetZoom());
    if (!named.isEmpty() && m_document->GetPageListModel() && m_document->GetPageListModel()->ContainsPage(named))
      state->SetCurrentPage(named, false);
    state->SetObservers(this, this, this, this, this, this);
    if (AppSettings().lastZoom != -1 && AppSettings().lastZoom != 0) state->SetZoom(AppSettings().lastZoom);
    // A document opened or made anew has no current page yet: the view shows its first.
    QString current;
    state->GetCurrentPageName(&current);
    QString first;
    if (current.isEmpty() && m_document->GetPageListModel() &&
        SUCCEEDED(m_document->GetPageListModel()->GetPageNameAt(0, &first)))
      state->SetCurrentPage(first, false);
  }
  if (m_view) m_view->RebuildWhiteboard();
  if (m_sideBar) m_sideBar->SetDocument(m_document);

  if (m_hWnd) {
    UpdateTitle();
    // With "StartInFullScreen" a document already in full screen keeps its layout; the rest of
    // the steps (its export timer, the recent files) still run.
    if (!(AppSettings().startInFullScreen && IsFullScreen())) {
      if (IDocumentUIState* state = UIState()) state->SetFullScreen(state->IsFullScreen());
      RecalcLayout();
    }
    KillTimer(kAutoExportTimer);
    const int interval = m_document->GetAutoExportInterval();
    if (interval > 0) SetTimer(kAutoExportTimer, static_cast<UINT>(interval) * 60000u);
    Invalidate();
  }
  AddCurrentToRecentFiles();
  return S_OK;
}

void CMainWindow::AddCurrentToRecentFiles() {
  if (!m_document || m_mustSaveAs || m_printMode == kPrintDefault || m_printMode == kPrintTo) return;
  QString path;
  m_document->GetFilePath(&path);
  if (path.isEmpty()) return;
  if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(path);
}

void CMainWindow::UpdateTitle() {
  QString name;
  if (m_document) m_document->GetDisplayName(&name);
  SetWindowText(ComposeFrameTitle(m_document != nullptr, name, m_document && m_document->IsModified(), m_mustSaveAs,
                                  m_document && m_document->IsReadOnly()));
}

bool CMainWindow::OpenDocument(const QString& path) {
  if (!QueryCloseDocument()) return false;
  IPagoraDocument* document = CreateDocumentFromFile(path);
  if (!document) return false;
  if (FAILED(SetDocument(document))) {
    // The current document stays; only the new one goes.
    document->DeleteDocument();
    return false;
  }
  if (path.endsWith(QStringLiteral(".pgr"), Qt::CaseInsensitive)) {
    if (IDocumentUIState* state = UIState()) state->SetFullScreen(false);
  }
  return true;
}

bool CMainWindow::QueryCloseDocument() {
  if (!m_document) return true;
  if (m_view) m_view->EndTextEditing();
  if (!m_document->IsModified()) return true;
  QString name;
  m_document->GetDisplayName(&name);
  const int answer =
      Ask(m_hWnd, Tr("Do you want to save the changes to %1?").arg(name), Tr("Save"), Tr("Don't Save"), Tr("Cancel"));
  if (answer == IDYES) return OnFileSave();
  return answer == IDNO;
}

bool CMainWindow::ShowOpenDialog() {
  const bool fullScreen = IsFullScreen();
  const QString filter = QStringLiteral("%1|%2||").arg(kDocumentFilter, kAllFilesFilter);
  CFileDialog dialog(TRUE, u"vqk", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     platform::WStr(filter), this);
  const QString folder = AppSettings().lastUsedFolders.GetFolder(kLastUsedDocuments);
  if (!folder.isEmpty()) dialog.m_ofn.lpstrInitialDir = platform::WStr(folder);
  if (dialog.DoModal() != IDOK) {
    DrawMenuBar();
    return false;
  }
  const QString path = dialog.GetPathName();
  if (!FileExists(CFilePath(path))) {
    Warn(m_hWnd, Tr("Could not find the specified file."));
    return false;
  }
  if (!OpenDocument(path)) return false;
  AppSettings().lastUsedFolders.SetFolderFromPath(kLastUsedDocuments, path);
  if (fullScreen) {
    if (IDocumentUIState* state = UIState()) state->SetFullScreen(true);
  }
  DrawMenuBar();
  return true;
}

void CMainWindow::ShutDown() {
  CAppSettings& settings = AppSettings();
  if (m_hWnd) {
    WINDOWPLACEMENT placement;
    placement.length = sizeof(WINDOWPLACEMENT);
    if (::GetWindowPlacement(m_hWnd, IsFullScreen() ? &m_savedPlacement : &placement) && !IsFullScreen()) {
      settings.placement = placement;
    }
    settings.wasZoomed = ::IsZoomed(m_hWnd) ? 1 : 0;
  }
  settings.Save();
  // What the viewer still owns on the clipboard becomes plain data, and its copies' scratch files go.
  if (m_exchange.exports.renderClipboardOnExit) m_exchange.exports.renderClipboardOnExit(m_hWnd);
  PostQuitMessage(0);
  if (m_hWnd) ShowWindow(SW_HIDE);
}

// ---- commands ---------------------------------------------------------------------------------------

void CMainWindow::OnFileOpen() { ShowOpenDialog(); }
void CMainWindow::OnExit() { CloseApplication(true); }

// ---- the command line --------------------------------------------------------------------------------

QString FindCapturePrinterName() {
  DWORD needed = 0;
  DWORD count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  if (needed == 0) return QString();
  std::vector<BYTE> buffer(needed);
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) return QString();
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    if (printers[i].pDriverName &&
        platform::QStr(printers[i].pDriverName) == QString::fromUtf16(platform::capture::kCaptureDriverName)) {
      return printers[i].pPrinterName ? platform::QStr(printers[i].pPrinterName) : QString();
    }
  }
  return QString();
}

HRESULT CMainWindow::ProcessCommandLine(const QString& commandLine, bool* openedFile) {
  *openedFile = false;
  const CCommandLineRequest request =
      ParseViewerCommandLine(commandLine, FindCapturePrinterName(), platform::capture::CaptureFolder());
  if (FAILED(request.result)) return request.result;
  m_printMode = request.printMode;
  m_printerDriver = request.driver;
  m_printerDevice = request.printer;
  m_printerPort = request.port;
  if (request.invalid) Warn(m_hWnd, Tr("The command line (%1) is invalid.").arg(request.invalidText));

  const bool blank = request.path.isEmpty() || request.kind != CStartFileKind::Document;
  IPagoraDocument* document = CreateDocumentFromFile(blank ? QString() : request.path);
  if (!document) return E_UNEXPECTED;
  const HRESULT hr = SetDocument(document);
  if (FAILED(hr)) {
    document->DeleteDocument();
    return hr;
  }
  if (request.path.isEmpty()) {
    if (request.printMode == kPrintCaptureGroup && !request.groupFile.isEmpty()) {
      InsertCapturedPages(request.groupFile, 0);
      *openedFile = true;
    }
    return hr;
  }
  if (request.printMode == kPrintNone) *openedFile = true;
  if (request.kind == CStartFileKind::GalleryItem) {
    m_view->InsertDroppedFiles({request.path});
  } else if (request.kind == CStartFileKind::GalleryCollection) {
    AddGalleryFile(request.path);
  } else if (request.kind == CStartFileKind::Document &&
             (request.printMode == kPrintDefault || request.printMode == kPrintTo)) {
    // The document prints, then the program ends.
    PrintDocument(request.printMode);
    CloseApplication(true);
    return E_ABORT;
  }
  return hr;
}

void CMainWindow::AddGalleryFile(const QString& path) {
  // The gallery's pane adds the collection to My Content once the gallery has loaded; the pane
  // is made a moment after the start.
  m_pendingGalleryFile = path;
  if (m_sideBar && m_sideBar->Gallery()) m_sideBar->Bar().OpenGalleryFile(std::exchange(m_pendingGalleryFile, QString()));
}

int CMainWindow::InsertCapturedPages(const QString& groupFile, int count) {
  if (groupFile.isEmpty() || !m_document) return 0;
  // A group file named on the command line comes without a job start: its progress shows here.
  if (!m_captureProgress) ShowInsertingPrintedPagesProgress();
  m_captureProgress->SetPosition(kCaptureProgressInserting);
  const QString folder = platform::capture::CaptureFolder();
  const CCapturedPagesResult result = InsertCapturedPageFiles(
      folder, groupFile, count,
      [this](const QString& status) {
        if (m_captureProgress) m_captureProgress->SetStatusText(status);
      },
      [this](const QString& png) { return m_view->InsertDroppedFiles({png}) > 0; });
  CloseCaptureProgress();
  // A page that did not go in stays in the capture folder, and the user learns where.
  if (!result.kept.empty()) {
    Warn(m_hWnd, Tr("%1 printed pages could not be inserted. They are kept in %2.")
                     .arg(static_cast<int>(result.kept.size()))
                     .arg(folder));
  }
  return 1;
}

bool CMainWindow::RunStartupDialogs(bool noFile) {
  if (noFile && !ShowOpenDialog()) CloseApplication(true);
  // The silent check: the service is asked only when the check is due, and only an available
  // update is shown. Not when the viewer is already ending: its quit request waits in the queue,
  // and an offer's message box would take it.
  if (!m_closing) {
    CAppUpdateSettings settings(AppSettings());
    RunUpdateCheck(this, settings, false);
  }
  return true;
}

// ---- view-state notifiers ----------------------------------------------------------------------------

void CMainWindow::OnCurrentPageChanged(const QString& newPage, const QString& previousPage) {
  if (!m_document) return;
  if (m_view) m_view->RebuildWhiteboard();
  if (m_sideBar) m_sideBar->OnCurrentPageChanged(newPage, previousPage);
  if (m_showLinksOnOpen) OnShowAllLinks();
  if (m_document->GetAutoExportType() != 0 && m_document->GetAutoExportInterval() == -1) RunAutoExport();
}

void CMainWindow::OnZoomChanged(int zoom) {
  AppSettings().lastZoom = zoom;
  // The page is laid out for the new zoom at once (its shown part, the scroll bars), not at the
  // window's next resize.
  if (m_view) m_view->RelayoutWhiteboard();
  if (m_view) m_view->InvalidateWholePage();
}

void CMainWindow::OnVisiblePartChanged(LONG left, LONG top, LONG right, LONG bottom) {
  if (m_view) m_view->OnVisiblePartChanged(RECT{left, top, right, bottom});
}

int CMainWindow::OnFinishTextEditing() { return m_view && m_view->HasTextEditObject() ? 1 : 0; }

// ---- IDocumentParent ------------------------------------------------------------------------------------

void CMainWindow::GetCurrentPageName(QString* pageName) {
  pageName->clear();
  if (IDocumentUIState* state = UIState()) state->GetCurrentPageName(pageName);
}

void CMainWindow::SetCurrentPageName(const QString& pageName) {
  if (IDocumentUIState* state = UIState()) state->SetCurrentPage(pageName, true);
}

void CMainWindow::SetPageTitle(const QString& pageName) {
  if (m_sideBar) m_sideBar->RedrawPage(pageName);
}

LONG CMainWindow::RedrawPageRect(LONG left, LONG top, LONG right, LONG bottom) {
  if (m_view) m_view->InvalidatePageArea(RECT{left, top, right, bottom});
  return 0;
}

void CMainWindow::RelayoutView() {
  if (m_view) m_view->RelayoutWhiteboard();
}

HRESULT CMainWindow::OpenDocumentFile(const CFilePath& path) {
  OpenDocument(path.ToString());
  return S_OK;
}

HRESULT CMainWindow::OpenDocumentFiles(const std::vector<CFilePath>& paths) {
  for (const CFilePath& path : paths) OpenDocument(path.ToString());
  return S_OK;
}

HRESULT CMainWindow::ActivateContentById(LONG objectId) {
  return m_view ? m_view->ActivateContentById(objectId) : S_FALSE;
}

int CMainWindow::ConfirmOpenProgramFile(const QString& fileName) {
  const int answer =
      Ask(m_hWnd, Tr("%1 is a program file. Do you want to start it?").arg(fileName), Tr("Yes"), Tr("No"), QString());
  // The document asks before it hands a program link over: the open that follows asks no more.
  m_approvedProgram = answer == IDYES ? fileName : QString();
  return answer == IDYES ? IDYES : IDNO;
}
