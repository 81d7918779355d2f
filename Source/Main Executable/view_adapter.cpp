// The main window's whiteboard view over CWhiteboardView, and the frame's view host.
#include "Source/Main Executable/view_adapter.h"

#include "Source/Main Executable/main_window.h"
#include "Source/Main Executable/interfaces/document_parent.h"
#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/frame_host_hooks.h"
#include "Source/Main Executable/frame_view_requests.h"
#include "Source/Main Executable/toolbar_state.h"
#include "Source/Main Executable/running_viewer.h"
#include "Source/Main Executable/working_dir_folders.h"
#include "core/settings/settings_store.h"
#include "core/win/board_tools_launcher.h"
#include "document/pagora_document.h"
#include "exchange/interfaces/frame_exchange.h"
#include "flash/interfaces/flash_communication.h"
#include "gallery/interfaces/gallery_side_pane.h"
#include "flash/interfaces/script_host.h"
#include "page/commands/whiteboard_command_helper.h"
#include "page/interfaces/whiteboard_page3.h"
#include "platform/shell/shell_execute.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"
#include "view/whiteboard_view.h"

void CFrameViewHost::RunCommand(UINT id) {
  // SendMessage returns only after the frame has handled the command, so its effects are in place
  // when the view goes on. MAKEWPARAM keeps the low 16 bits of the id, and the zero high word
  // marks a menu command.
  if (m_frame && m_frame->m_hWnd) m_frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

DWORD CFrameViewHost::LastMessageTime() { return ::GetMessageTime(); }

void CFrameViewHost::PrintPages(int mode, int first, int last) {
  if (auto* frame = dynamic_cast<CMainWindow*>(m_frame)) frame->PrintDocument(mode, first, last);
}

void CFrameViewHost::SetPageTitle(const QString& page) {
  if (auto* parent = dynamic_cast<IDocumentParent*>(m_frame)) parent->SetPageTitle(page);
}

// Worked out afresh at each request. dynamic_cast gives null for no frame as well as for a parent
// of another class, so one test in the callers covers both.
CMainWindow* CFrameViewHost::Main() const { return dynamic_cast<CMainWindow*>(m_frame); }

bool CFrameViewHost::ShowAllLinksWhenPageOpens() { return Main() && Main()->ShowsLinksOnOpen(); }

void CFrameViewHost::ShowAllLinks() {
  if (CMainWindow* main = Main()) main->ShowAllLinks();
}

void CFrameViewHost::StopLinkMarkTimer() {
  if (CMainWindow* main = Main()) main->ViewRequests().StopLinkMarks();
}

bool CFrameViewHost::IsShowAllLinksEnabled() { return Main() && Main()->GetDocument(); }

void CFrameViewHost::ShowNextPage() {
  if (CMainWindow* main = Main()) main->ViewRequests().ShowNextPage();
}

void CFrameViewHost::ShowPreviousPage() {
  if (CMainWindow* main = Main()) main->ViewRequests().ShowPreviousPage();
}

void CFrameViewHost::ClearCurrentPage() {
  if (CMainWindow* main = Main()) main->ViewRequests().ClearCurrentPage();
}

void CFrameViewHost::InsertPageAfterCurrent() {
  if (CMainWindow* main = Main()) main->ViewRequests().InsertPageAfterCurrent();
}

bool CFrameViewHost::PasteClipboardBitmap() { return Main() && Main()->ViewRequests().PasteClipboardBitmap(); }

void CFrameViewHost::HandNewPageToOtherInstance(int withPage) {
  HWND own = MainWindow();
  // An unset program names nothing to start; a viewer already running may still take it.
  const QString program = AppSettings().viewerProgram;
  // The result of the start is not looked at: the search below runs whether or not the program
  // came up, and the wait gives it time to open a window that can be found.
  if (!program.isEmpty()) ::ShellExecuteW(own, u"open", platform::WStr(program), nullptr, nullptr, SW_SHOWNORMAL);
  ::Sleep(kHandOffWaitMs);
  HWND other = CBoardToolsLauncher().FindOtherInstanceWindow(own);
  if (!other || other == own) return;
  ::PostMessageW(other, BoardNewPageMessage(), 0, static_cast<LPARAM>(withPage));
  ::Sleep(kHandOffWaitMs);
}

bool CFrameViewHost::ConvertFile(const QString& source, const QString& destination) {
  return Main() && Main()->ViewRequests().ConvertMediaFile(CFilePath(source), CFilePath(destination));
}

void CFrameViewHost::SetFeedbackTracking(bool on) {
  if (CMainWindow* main = Main()) main->HostHooks().SetFeedbackTracking(on);
}

void CFrameViewHost::StartScreenCapture() {
  if (CMainWindow* main = Main()) main->HostHooks().StartScreenCapture();
}

void CFrameViewHost::InsertFromScanner() {
  if (CMainWindow* main = Main()) main->HostHooks().InsertFromScanner();
}

void CFrameViewHost::CheckForUpdates() {
  if (CMainWindow* main = Main()) main->HostHooks().CheckForUpdates();
}

void CFrameViewHost::DeletePageFromSorter(const QString& page) {
  if (CMainWindow* main = Main()) main->HostHooks().DeletePageFromSorter(page);
}

void CFrameViewHost::SelectDefaultTool(LONG kind) {
  if (CMainWindow* main = Main()) main->HostHooks().SelectDefaultTool(kind);
}

void CFrameViewHost::SetScreenShadeChecked(bool checked) {
  if (CMainWindow* main = Main()) main->ToolbarState().SetScreenShadeChecked(checked);
}

void CFrameViewHost::ShowColorButtonColors(LONG outline, LONG fill) {
  if (CMainWindow* main = Main()) main->ToolbarState().ShowColors(outline, fill);
}

bool CFrameViewHost::GetColorButtonChoice(LONG* outline, LONG* fill) {
  // A choice handed over before the command, else the colours the toolbar's button holds.
  CMainWindow* main = Main();
  // The order matters: the main window is asked only when the toolbar state gives no choice.
  // GetChosenColors leaves both outputs alone when it answers false, so the second call gets them
  // as the caller passed them.
  return main && (main->ToolbarState().GetChosenColors(outline, fill) || main->GetColorButtonChoice(outline, fill));
}

bool CFrameViewHost::IsToolbarAtBottom() { return Main() && Main()->HostHooks().IsToolbarAtBottom(); }

bool CFrameViewHost::IsSideBarOnRight() { return Main() && Main()->HostHooks().IsSideBarOnRight(); }

COLORREF* CFrameViewHost::CustomColors() { return Main() ? Main()->HostHooks().CustomColors() : nullptr; }

void CFrameViewHost::ShowAttachmentCopyFailed() {
  if (CMainWindow* main = Main()) main->ReportLinkFileNotCopied();
}

CWhiteboardViewAdapter::CWhiteboardViewAdapter(IPlatformServices* platform, IToolManager* tools,
                                               const CDropImportCalls& drops, const CFrameExchangeCalls& exchange)
    : m_tools(tools),
      m_classifyClipboard(exchange.classifyClipboard),
      m_host(std::make_unique<CFrameViewHost>()),
      m_folders(std::make_unique<CWorkingDirFolders>(&AppSettings().lastUsedFolders)),
      m_myContent(CreateMyContentCollections()) {
  // The view gets plain pointers to m_host, m_folders and m_myContent, which stay owned here. They
  // are initialised before this body runs and must outlive m_view.
  CViewServices services;
  services.platform = platform;
  services.tools = tools;
  services.host = m_host.get();
  services.dropImport = drops;
  services.lastUsedFolders = m_folders.get();
  services.myContent = m_myContent.get();
  services.captureToolInstalled = CBoardToolsLauncher().IsCaptureToolInstalled();
  services.obtainFlashHub = &GetFlashCommunicationHub;
  services.registerScriptServices = &RegisterScriptServices;
  // Reads the setting at each call, so an address changed after construction is used; the lambda
  // captures nothing and does not depend on the adapter's life.
  services.productPageAddress = [] { return ProductPageAddress(QString::fromStdString(AppSettings().updateAddress)); };
  // The folder of the product-update program's shortcut, as its installer records it.
  services.productUpdateFolder = [] {
    return GetSettingString(0, QString::fromUtf16(kProductUpdateKey), QStringLiteral("ExePath"), QString());
  };
  m_view = std::make_unique<CWhiteboardView>(std::move(services));
}

CWhiteboardViewAdapter::~CWhiteboardViewAdapter() {
  // The view ends its page and window before the host it reports to and the command helper go.
  m_view.reset();
  // The view was given this helper as a plain pointer, so it may go only now; the remaining
  // members follow after the body, in reverse order of declaration.
  m_commands.reset();
}

BOOL CWhiteboardViewAdapter::CreateView(CWnd* parent, const RECT& rect, DWORD, DWORD exStyle) {
  // Set before the window is made, so a request the view sends while its window is being created
  // already finds the frame. The caller's style is ignored and the view gets 0.
  m_host->SetFrame(parent);
  // The extended style puts the scroll bar on the side bar's side from the start.
  return m_view->CreateView(parent, rect, 0, exStyle);
}

void CWhiteboardViewAdapter::OnLanguageChanged(bool rightToLeft) { m_view->OnLanguageChanged(rightToLeft); }

void CWhiteboardViewAdapter::OnSideBarSideChanged() { m_view->ApplyLayoutDirection(); }

CWnd* CWhiteboardViewAdapter::Window() { return m_view.get(); }

// Checks the document's class, builds a new helper, hands both to the view and only then replaces
// m_commands. A null document is allowed: the view gets a null model and helper, and
// GetCommandState answers disabled from then on.
HRESULT CWhiteboardViewAdapter::SetDocument(IPagoraDocument* document) {
  auto* model = dynamic_cast<CPagoraDocument*>(document);
  // Refused before anything has changed, so the view and m_commands still serve the previous
  // document.
  if (document && !model) return E_INVALIDARG;
  std::unique_ptr<CWhiteboardCommandHelper> commands;
  if (model) {
    // Captures a copy of the function pointer, not this, so the callback does not depend on the
    // adapter's life; with no function it answers 0.
    auto clipboard = [classify = m_classifyClipboard](DWORD soundMask) { return classify ? classify(soundMask) : 0; };
    commands = std::make_unique<CWhiteboardCommandHelper>(model, m_tools, GetSoundFormatMask(), model->GetUIState(),
                                                          clipboard);
  }
  const HRESULT hr = m_view->SetDocument(model, commands.get());
  // This assignment destroys the previous helper, so it must come after the view's SetDocument,
  // during which the old one may still be in use. It happens on a failed hr too, so m_commands is
  // the helper last passed to the view.
  m_commands = std::move(commands);
  return hr;
}

void CWhiteboardViewAdapter::RebuildWhiteboard() { m_view->RebuildWhiteboard(); }

void CWhiteboardViewAdapter::RelayoutWhiteboard() { m_view->RelayoutWhiteboard(); }

void CWhiteboardViewAdapter::InvalidateWholePage() {
  // Without a window there is nothing to repaint. FALSE asks for the repaint without erasing the
  // background first.
  if (m_view->m_hWnd) m_view->Invalidate(FALSE);
}

void CWhiteboardViewAdapter::InvalidatePageArea(const RECT& rect) {
  if (m_view->m_hWnd) m_view->InvalidatePageRect(rect);
}

void CWhiteboardViewAdapter::OnVisiblePartChanged(const RECT&) { m_view->OnVisiblePartChanged(); }

void CWhiteboardViewAdapter::SetBoardMouseEvents(int toolKind, int contact) {
  m_view->SetBoardMouseEvents(toolKind, contact);
}

bool CWhiteboardViewAdapter::IsEditingText() {
  IWhiteboardPage3* page = m_view->GetWhiteboard();
  return page && page->IsEditingText();
}

void CWhiteboardViewAdapter::EndTextEditing() { m_view->FinishTextEditing(); }

bool CWhiteboardViewAdapter::HasTextEditObject() { return IsEditingText(); }

bool CWhiteboardViewAdapter::Undo() {
  IWhiteboardPage3* page = m_view->GetWhiteboard();
  return page && page->Undo();
}

bool CWhiteboardViewAdapter::Redo() {
  IWhiteboardPage3* page = m_view->GetWhiteboard();
  return page && page->Redo();
}

bool CWhiteboardViewAdapter::HasSelection() {
  IWhiteboardPage3* page = m_view->GetWhiteboard();
  return page && page->GetSelectionCount() > 0;
}

bool CWhiteboardViewAdapter::IsFlashObjectSelected() {
  IWhiteboardPage3* page = m_view->GetWhiteboard();
  return page && page->GetSelectionCount() > 0 && page->SelectionContainsFlashObject();
}

bool CWhiteboardViewAdapter::IsBoardConnected() { return m_view->IsBoardConnected(); }

BOOL CWhiteboardViewAdapter::RouteCommand(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  // Without a window the command is reported as not handled, so the caller's routing can go on to
  // its next target.
  return m_view->m_hWnd ? m_view->OnCmdMsg(id, code, extra, info) : FALSE;
}

int CWhiteboardViewAdapter::GetCommandState(int code) {
  return m_commands ? m_commands->GetCommandState(code) : kCommandDisabled;
}

// Narrowed to int, the type HandNewPageToOtherInstance widens to LPARAM when it posts its request.
void CWhiteboardViewAdapter::OnBoardNewPage(LPARAM request) { m_view->OnBoardNewPage(static_cast<int>(request)); }

namespace {

// Keeps the order and the number of the paths, empty ones included, so the view sees the same list
// in its own path type.
std::vector<CFilePath> FilePaths(const std::vector<QString>& paths) {
  std::vector<CFilePath> files;
  files.reserve(paths.size());
  for (const QString& path : paths) files.emplace_back(path);
  return files;
}

}  // namespace

int CWhiteboardViewAdapter::InsertDroppedFiles(const std::vector<QString>& paths) {
  return m_view->InsertDroppedFiles(FilePaths(paths));
}

int CWhiteboardViewAdapter::InsertFilesOnCurrentPage(const std::vector<QString>& paths) {
  std::vector<LONG> ids;
  // A failed insert counts as 0 even if ids were already collected; otherwise three ids give 3.
  if (!m_view->InsertFiles(FilePaths(paths), &ids)) return 0;
  return static_cast<int>(ids.size());
}

// Counts like InsertFilesOnCurrentPage but goes through InsertFilesAsStep, so the undo step is not
// left to the caller.
int CWhiteboardViewAdapter::InsertGalleryItems(const std::vector<QString>& paths) {
  std::vector<LONG> ids;
  if (!m_view->InsertFilesAsStep(FilePaths(paths), &ids)) return 0;
  return static_cast<int>(ids.size());
}

HRESULT CWhiteboardViewAdapter::ActivateContentById(LONG objectId) {
  IWhiteboardPage3* page = m_view->GetWhiteboard();
  // S_FALSE is also a success code, so SUCCEEDED cannot tell the two answers apart; compare with
  // S_OK to learn whether the page took the id.
  return page && page->PauseObjectSound(objectId) ? S_OK : S_FALSE;
}

void CWhiteboardViewAdapter::OnActivateApp(bool active) { m_view->OnAppActivate(active); }

// The tick must not be 0, the value StopLinkAnimation passes to hide the marks. The first redraw
// is asked for here, so the marks need not wait for StepLinkAnimation.
void CWhiteboardViewAdapter::StartLinkAnimation(DWORD tick) {
  IWhiteboardPage3* page = m_view->GetWhiteboard();
  if (!page) return;
  page->ShowAllLinks(tick);
  page->InvalidateLinkMarks();
}

void CWhiteboardViewAdapter::StepLinkAnimation() {
  if (IWhiteboardPage3* page = m_view->GetWhiteboard()) page->InvalidateLinkMarks();
}

void CWhiteboardViewAdapter::StopLinkAnimation() {
  IWhiteboardPage3* page = m_view->GetWhiteboard();
  if (!page) return;
  // Turned off before the redraw is requested, so the repaint finds the marks hidden.
  page->ShowAllLinks(0);
  page->InvalidateLinkMarks();
}
