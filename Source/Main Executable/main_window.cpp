// The main window: creation, command routing, keys, closing, documents and the document's host.
#include "Source/Main Executable/main_window.h"

#include <QtGlobal>
#include <cstring>
#include <utility>

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/frame_host_hooks.h"
#include "Source/Main Executable/frame_keys.h"
#include "Source/Main Executable/frame_layout.h"
#include "Source/Main Executable/frame_view_requests.h"
#include "Source/Main Executable/full_screen_tool_bar.h"
#include "Source/Main Executable/mapi_mail.h"
#include "Source/Main Executable/menu_bar.h"
#include "Source/Main Executable/menu_mnemonics.h"
#include "Source/Main Executable/placeholder_view.h"
#include "Source/Main Executable/moveable_toolbar.h"
#include "Source/Main Executable/running_viewer.h"
#include "Source/Main Executable/side_bar.h"
#include "Source/Main Executable/toolbar_state.h"
#include "core/files/file_system.h"
#include "core/lang/gui_lang.h"
#include "core/lang/resource_manager.h"
#include "core/lang/ui_language.h"
#include "core/stats/stat_collector.h"
#include "core/ui/message_box.h"
#include "dialogs/progress_wnd.h"
#include "dialogs/tool_menu.h"
#include "document/pagora_document.h"
#include "page/tools/drawing_tool.h"
#include "page/tools/tool_manager.h"
#include "platform/capture/capture_files.h"
#include "platform/capture/capture_simulator.h"
#include "platform/print/printing.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/dialog.h"
#include "platform/win/clock.h"
#include "platform/win/display_facts.h"
#include "platform/win/errors.h"
#include "platform/win/gdi.h"
#include "platform/ui/resources.h"
#include "platform/win/resources.h"
#include "platform/win/text.h"

namespace {

// The Draw menu's tool commands (and their keys Ctrl+1 to Ctrl+7) with the kind of tool each makes
// current. The pens' button would give the highlighter's kind while it shows the highlighter; until
// the toolbar tells which it shows, the command gives the pen.
struct ToolCommand {
  // The command id is the key: OnToolCommand walks the whole table and acts on the row whose id
  // matches, so the rows need no particular order but each id should appear once.
  UINT id;
  LONG kind;
};
// OnToolCommand looks a command up here, but the id must also be routed to it by a CommandRange
// entry in OnCommandMap. A new tool command needs both; with only one of them, choosing it selects
// nothing.
constexpr ToolCommand kToolCommands[] = {
    {cmd::kSelectTool, TOOLKIND_SELECTION},
    {cmd::kPensTool, TOOLKIND_PEN},
    {cmd::kCreativePensTool, TOOLKIND_FANCY_PEN},
    {cmd::kErasersTool, TOOLKIND_ERASER},
    {cmd::kLinesTool, TOOLKIND_CONNECTOR},
    {cmd::kShapesTool, TOOLKIND_SHAPE},
    {cmd::kTextToolButton, TOOLKIND_TEXT},
};

// Set by the constructor and cleared by the destructor only while it still points at the window
// being destroyed, so a later window's entry survives the end of an earlier one. MainWindow() can
// therefore return null.
CMainWindow* g_mainWindow = nullptr;
const QString kUntitled = QStringLiteral("Untitled");

// Without a resource manager the English text itself is returned, so callers can build messages
// even when no language is loaded. The same text is the key for the lookup, so changing its
// wording changes which translation is found.
QString Tr(const char* english) {
  IKavraResourceManager* manager = GetResourceManager();
  return manager ? manager->Translate(english) : QString::fromUtf8(english);
}

// "Ctrl+Z" with the modifier's name in the UI language, as the menu bar shows it.
QString TrKeys(const char* keys) {
  const QString text = KeyDisplayText(QString::fromLatin1(keys));
  IKavraResourceManager* manager = GetResourceManager();
  return manager ? manager->TranslateKeyNames(text) : text;
}

// An event logged while there is no collector is dropped, so callers need no test of their own.
void LogStat(int event, const char* letters, const char* text, int value) {
  if (IStatCollector* collector = GetStatCollector()) collector->Log(event, letters, text, value);
}

// The delay before the gallery pane is made. PAGORA_TEST_GALLERY_START_MS, a number of
// milliseconds, replaces it for the start-up benchmark, which puts the pane off beyond its
// measurement to time the start without the gallery beside the start with it; anything else in
// it keeps the delay.
UINT GalleryStartDelayMs() {
  bool given = false;
  // Qt sets the flag only when the whole value parses as an integer. "250" gives 250 ms and "0"
  // gives no delay; "abc" leaves the flag false and "-5" fails the sign test, so both fall back to
  // kGalleryStartDelayMs.
  const int ms = qEnvironmentVariableIntValue("PAGORA_TEST_GALLERY_START_MS", &given);
  return given && ms >= 0 ? static_cast<UINT>(ms) : kGalleryStartDelayMs;
}

}  // namespace

CMainWindow* MainWindow() { return g_mainWindow; }

QString ComposeFrameTitle(bool hasDocument, const QString& displayName, bool modified, bool mustSaveAs,
                          bool readOnly) {
  // The marks are appended in a fixed order. A modified, read-only document named Plan becomes
  // "Plan * (Read-Only) - " followed by the viewer's name; without a document the title is empty,
  // not the bare viewer name.
  if (!hasDocument) return QString();
  QString title = displayName;
  if (modified) title += QStringLiteral(" *");
  if (mustSaveAs) title += QStringLiteral(" (Recovered)");
  if (readOnly) title += QStringLiteral(" (Read-Only)");
  return title + QStringLiteral(" - ") + kViewerName;
}

CMainWindow::CMainWindow(const CExchangeTables& exchange, std::unique_ptr<IWhiteboardView> view)
    : m_exchange(exchange),
      m_view(std::move(view)),
      m_menuBar(std::make_unique<CMenuBar>()),
      m_toolbarState(std::make_unique<CMainToolbarState>()),
      m_toolbar(std::make_unique<CMoveableToolbar>()),
      m_viewRequests(std::make_unique<CFrameViewRequests>(*this)),
      m_hostHooks(std::make_unique<CFrameHostHooks>(*this, m_exchange.frame)),
      m_myContent(CreateMyContentCollections()) {
  // A null view is replaced here, so code that runs between construction and destruction, such as
  // OnCreate and OnShowAllLinks, can use m_view without a test.
  if (!m_view) m_view = std::make_unique<CPlaceholderView>();
  g_mainWindow = this;
}

CMainWindow::~CMainWindow() {
  // The window's icons are its own (not shared): they go with it.
  for (HICON icon : {m_bigIcon, m_smallIcon})
    if (icon) DestroyIcon(icon);
  // The tool manager outlives the frame; the view's last tool changes are not shown.
  if (m_toolManager) m_toolManager->SetCurrentToolObserver(nullptr);
  // The floating toolbar reads the document and asks the view until it goes.
  m_fullScreenToolBar.reset();
  // A frame deleted without DestroyWindow still gives its tools back.
  DeleteToolSubmenus();
  // Destroying a window also destroys the menu attached to it, so the handle may already be dead
  // here and IsMenu must be asked first. In full screen the bar is detached and kept in
  // m_savedMenu; when both names hold the same handle, the second test finds it gone and it is not
  // destroyed twice.
  if (m_menuBar->bar && ::IsMenu(m_menuBar->bar)) ::DestroyMenu(m_menuBar->bar);
  if (m_savedMenu && ::IsMenu(m_savedMenu)) ::DestroyMenu(m_savedMenu);
  // The side bar and the view end before the document they show goes.
  m_sideBar.reset();
  m_view.reset();
  if (m_document) m_document->DeleteDocument();
  m_document = nullptr;
  if (g_mainWindow == this) g_mainWindow = nullptr;
}

BOOL CMainWindow::CreateFrame() {
  const CAppSettings& settings = AppSettings();
  RECT rect = settings.placement.rcNormalPosition;
  // A saved placement without width or height, such as all zeros before anything was stored, would
  // give an unusable window. It is replaced by one of 770 by 565 pixels at (5, 10).
  if (rect.right <= rect.left || rect.bottom <= rect.top) rect = {5, 10, 775, 575};
  // The class another instance looks for (with the answer to WM_USER + 99).
  static const bool registered = [] {
    // The static initialiser runs this once per process, since registering the same class name a
    // second time would fail. If it does fail, Create below gets a null class name instead.
    WNDCLASSEXW wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = u"PagoraUniqueClass";
    return RegisterClassExW(&wc) != 0;
  }();
  // A window refused in OnCreate is destroyed at once and the frame deletes itself with it; one
  // never made deletes its frame here, so that a frame whose window fails is always gone.
  bool deleted = false;
  // The flag lives on this stack frame because the object itself may be deleted during Create.
  // PostNcDestroy writes through the pointer, and the local can still be read afterwards when no
  // member can.
  m_deletedWhileCreating = &deleted;
  if (Create(registered ? u"PagoraUniqueClass" : nullptr, u"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
             rect)) {
    // The pointer must not outlive the local it points to: when the window closes much later,
    // PostNcDestroy would otherwise write into a stack frame that is long gone.
    m_deletedWhileCreating = nullptr;
    return TRUE;
  }
  // After this line the object is gone on either path, so nothing below may touch a member, and a
  // caller that gets FALSE must drop its pointer.
  if (!deleted) delete this;
  return FALSE;
}

void CMainWindow::PostNcDestroy() {
  // This has to come before the base call, which ends the object's life; afterwards the member
  // could no longer be read. In an ordinary close the pointer is null and nothing is noted.
  if (m_deletedWhileCreating) *m_deletedWhileCreating = true;
  CFrameWnd::PostNcDestroy();
}

// Returning -1 from any step makes Windows abandon the creation, which leads back to the failure
// path in CreateFrame. The children are made in the order toolbar, view, side bar, and the title
// timer starts only when all three exist.
int CMainWindow::OnCreate(LPCREATESTRUCTW cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  RegisterCaptureDriverMessage();
  if (!CreateToolbar()) return -1;
  // The view's scroll bar goes on the left unless the side bar is docked on the right. This only
  // sets the starting side; OnResize tells the view when the side bar changes sides later.
  const DWORD exStyle = AppSettings().dockedOnRight ? 0 : WS_EX_LEFTSCROLLBAR;
  // The rectangle is only provisional. RecalcLayout gives the view its real place, and it does
  // nothing until there is a document.
  if (!m_view->CreateView(this, RECT{0, 0, 0, 100}, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                          exStyle)) {
    return -1;
  }
  if (!CreateSideBar()) {
    // Without its side bar the program cannot run: say so rather than start without it.
    ShowErrorMessageBox(m_hWnd, kViewerName,
                        Tr("Pagora software couldn't create the %1 object.  %2")
                            .arg(QStringLiteral("SidePageSorter"),
                                 Tr("If this problem persists, try reinstalling Pagora software.")),
                        Tr("OK"));
    return -1;
  }
  SetWindowIcons();
  // Once a second OnTimer compares the document's modified state with m_modifiedCache, so the
  // title's asterisk can lag behind a change by up to a second.
  SetTimer(kTitleTimer, 1000);
  return 0;
}

bool CMainWindow::CreateSideBar() {
  m_sideBar = std::make_unique<CSideBar>();
  if (m_sideBar->Create(this, this)) return true;
  // A side bar that failed to create must not stay in the member: the other methods take a
  // non-null m_sideBar as a sign that it is usable.
  m_sideBar.reset();
  return false;
}

void CMainWindow::SetWindowIcons() {
  HINSTANCE module = GetModuleHandleW(nullptr);
  const auto load = [module](int size) {
    // Without LR_SHARED each load makes an icon that belongs to the caller, which is why the
    // destructor destroys both. A size that fails to load gives null and is not set on the window.
    return static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(kWindowIcon), IMAGE_ICON, size, size, 0));
  };
  m_bigIcon = load(32);
  m_smallIcon = load(16);
  if (m_bigIcon) SetIcon(m_bigIcon, TRUE);
  if (m_smallIcon) SetIcon(m_smallIcon, FALSE);
}

int CMainWindow::ShowAtStartup(int showCommand) {
  BuildMenuBar();
  const bool maximized = AppSettings().wasZoomed != 0 || showCommand == SW_SHOWMAXIMIZED;
  // A request to start minimised wins over the saved maximised state; otherwise either the saved
  // state or the show command is enough to maximise.
  ShowWindow(showCommand == SW_MINIMIZE ? SW_SHOWMINIMIZED : maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  // UIState() is null until a document is attached, so starting in full screen takes effect only
  // if one is already open when this runs.
  if (AppSettings().startInFullScreen && UIState()) UIState()->SetFullScreen(true);
  SetForegroundWindow();
  // The gallery pane is made from a timer so that the window can show and answer first. Until then
  // Gallery() may be null, and the code that uses it has to test for that.
  SetTimer(kGalleryStartTimer, GalleryStartDelayMs());
  return 1;
}

void CMainWindow::BuildMenuBar() {
  // The old bar is remembered because it is still attached to the window. It may be destroyed only
  // after SetMenu has put the new one in its place; destroying it earlier would leave the window
  // with a dead handle.
  HMENU old = m_menuBar->bar;
  CMenuBarOptions options{IsMailAvailable(), !AppSettings().GetVideoFilePatterns(false).isEmpty()};
  options.appendToolItems = [this](HMENU draw) { BuildToolSubmenus(draw); };
  *m_menuBar = ::BuildMenuBar(options);
  ::SetMenu(m_hWnd, m_menuBar->bar);
  if (old && ::IsMenu(old)) ::DestroyMenu(old);
  // The keys are rebuilt together with the menu because both come from the same BuildMenuBar
  // result. The old table is freed first, as the member is about to lose its only handle.
  if (m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
  m_hAccelTable = CreateAcceleratorTableFromList(m_menuBar->accelerators);
  // The toolbar's buttons follow the language too; their pushed states stay with the buttons.
  if (::IsWindow(m_toolbar->GetSafeHwnd())) {
    m_toolbar->CreateButtons(this);
    RecalcLayout();
  }
}

IDocumentUIState* CMainWindow::UIState() const {
  // The cast gives null when there is no document and also when the document is of another class,
  // so callers have to test the result before using it.
  auto* document = dynamic_cast<CPagoraDocument*>(m_document);
  return document ? document->GetUIState() : nullptr;
}

// ---- routing ------------------------------------------------------------------------------------

BOOL CMainWindow::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  // Only plain commands are counted, not update requests or queries for a handler. This happens
  // before routing, so a command is logged even if nobody takes it in the end.
  if (id > 1 && id < 60000 && code == CN_COMMAND && !extra && !info)
    LogStat(4, "si", "Sys Message", static_cast<int>(id));
  // The order is side bar, view, frame, application, and the first taker ends the search. A
  // non-null info means the caller only asks who would handle the command, so the side bar, which
  // would carry it out, is left out and no route is noted.
  if (!info && RouteToSideBar(id, code, extra)) {
    Route("side bar", id);
    return TRUE;
  }
  // A command the view hands back to the frame while it is offered it (its Undo is the frame's)
  // goes past the view, which would only hand it back again, without end.
  if (m_view && !(code == CN_COMMAND && id == m_commandInView)) {
    // The previous value is kept so that nesting works. While the view is offered Undo, it may
    // send Undo back here: the test above skips the view and the frame's OnEditUndo runs. If it
    // sends a different command instead, that one is still offered to the view, and the outer id
    // is restored afterwards.
    const UINT outer = code == CN_COMMAND ? std::exchange(m_commandInView, id) : m_commandInView;
    const BOOL taken = m_view->RouteCommand(id, code, extra, info);
    m_commandInView = outer;
    if (taken) {
      if (!info) Route("view", id);
      return TRUE;
    }
  }
  if (OnCommandMap(id, code, extra, info)) {
    if (!info) Route("frame", id);
    return TRUE;
  }
  // The application comes last, so the frame's own entries win over the application's for the same
  // id.
  CWinApp* app = AfxGetApp();
  if (app && app->OnCmdMsg(id, code, extra, info)) {
    if (!info) Route("application", id);
    return TRUE;
  }
  return FALSE;
}

void CMainWindow::OnToolCommand(UINT id) {
  for (const ToolCommand& tool : kToolCommands) {
    if (tool.id != id) continue;
    // A non-zero kind from ToolKindOfCommand wins and the table's kind is the fallback. The
    // drop-down is then shown for the same kind, even when no tool manager is attached to select
    // the tool.
    const LONG kind = ToolKindOfCommand(id) ? ToolKindOfCommand(id) : tool.kind;
    if (m_toolManager) m_toolManager->SelectDefaultToolOfKind(kind);
    ShowToolDropDown(id, kind);
  }
}

BOOL CMainWindow::OnCommandMap(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  using M = CCommandMap<CMainWindow>;
  // The map is built on the first call and shared by later ones. It holds member pointers and no
  // object, which is why Dispatch is given this window. An id without an entry goes on to
  // CFrameWnd's map.
  static const M map{
      M::Command(cmd::kFileNew, &CMainWindow::OnFileNew),
      M::Command(cmd::kFileOpen, &CMainWindow::OnFileOpen),
      M::Command(cmd::kFileSave, &CMainWindow::OnFileSaveCommand),
      M::Command(cmd::kFileSaveAs, &CMainWindow::OnFileSaveAs),
      M::Command(cmd::kFileImport, &CMainWindow::OnFileImportCommand),
      M::Command(cmd::kFilePrint, &CMainWindow::OnFilePrint),
      M::Command(cmd::kMailRecipient, &CMainWindow::OnMailRecipient),
      M::Command(cmd::kSubmitFeatureRequest, &CMainWindow::OnSubmitFeatureRequest),
      M::Command(cmd::kTimedSaves, &CMainWindow::OnTimedSaves),
      M::Command(cmd::kExportImageFiles, &CMainWindow::OnExportImageFiles),
      M::Command(cmd::kExportWebPage, &CMainWindow::OnExportWebPage),
      M::Command(cmd::kExportPdf, &CMainWindow::OnExportPdf),
      M::Command(cmd::kExportPowerPoint, &CMainWindow::OnExportPowerPoint),
      M::Command(cmd::kSavePageAsGalleryItem, &CMainWindow::OnSavePageAsGalleryItem),
      M::Update(cmd::kExportWebPage, &CMainWindow::OnUpdateNeedsDocument),
      M::Update(cmd::kExportPdf, &CMainWindow::OnUpdateNeedsDocument),
      M::Update(cmd::kExportPowerPoint, &CMainWindow::OnUpdateNeedsDocument),
      M::Update(cmd::kSavePageAsGalleryItem, &CMainWindow::OnUpdateNeedsDocument),
      M::Command(cmd::kAddPageToGallery, &CMainWindow::OnAddPageToGallery),
      M::Update(cmd::kAddPageToGallery, &CMainWindow::OnUpdateAddPageToGallery),
      M::Command(cmd::kExit, &CMainWindow::OnExit),
      M::Command(cmd::kUndo, &CMainWindow::OnEditUndo),
      M::Command(cmd::kUndoAlternate, &CMainWindow::OnEditUndo),
      M::Command(cmd::kRedo, &CMainWindow::OnEditRedo),
      M::Command(cmd::kRedoAlternate, &CMainWindow::OnEditRedo),
      M::Update(cmd::kUndo, &CMainWindow::OnUpdateEditUndo),
      M::Update(cmd::kRedo, &CMainWindow::OnUpdateEditRedo),
      M::Command(cmd::kFullScreen, &CMainWindow::OnToggleFullScreen),
      M::Command(cmd::kFullScreenToggle, &CMainWindow::OnToggleFullScreen),
      M::Command(cmd::kLeaveFullScreen, &CMainWindow::OnLeaveFullScreen),
      M::Command(cmd::kShowAllLinks, &CMainWindow::OnShowAllLinks),
      M::Command(cmd::kShowLinksOnOpen, &CMainWindow::OnToggleShowLinksOnOpen),
      M::Update(cmd::kShowLinksOnOpen, &CMainWindow::OnUpdateShowLinksOnOpen),
      M::Update(cmd::kFileSave, &CMainWindow::OnUpdateAlwaysEnabled),
      M::Update(cmd::kFilePrint, &CMainWindow::OnUpdateAlwaysEnabled),
      M::Command(cmd::kMoveToolbar, &CMainWindow::OnMoveToolbar),
      M::Command(cmd::kPageSorter, &CMainWindow::OnShowPageSorter),
      M::Command(cmd::kAttachments, &CMainWindow::OnShowAttachments),
      M::Command(cmd::kGallery, &CMainWindow::OnShowGallery),
      M::Command(cmd::kAutoHide, &CMainWindow::OnToggleAutoHide),
      M::Update(cmd::kPageSorter, &CMainWindow::OnUpdateSideBarTab),
      M::Update(cmd::kAttachments, &CMainWindow::OnUpdateSideBarTab),
      M::Update(cmd::kGallery, &CMainWindow::OnUpdateSideBarTab),
      M::Update(cmd::kAutoHide, &CMainWindow::OnUpdateAutoHide),
      M::CommandRange(cmd::kSelectTool, cmd::kSelectTool, &CMainWindow::OnToolCommand),
      M::Update(cmd::kSelectTool, &CMainWindow::OnUpdateSelectTool),
      M::CommandRange(cmd::kPensTool, cmd::kCreativePensTool, &CMainWindow::OnToolCommand),
      M::CommandRange(cmd::kErasersTool, cmd::kErasersTool, &CMainWindow::OnToolCommand),
      M::CommandRange(cmd::kLinesTool, cmd::kLinesTool, &CMainWindow::OnToolCommand),
      M::CommandRange(cmd::kShapesTool, cmd::kShapesTool, &CMainWindow::OnToolCommand),
      M::CommandRange(cmd::kTextToolButton, cmd::kTextToolButton, &CMainWindow::OnToolCommand),
      M::CommandRange(cmd::kToolMenuFirst, cmd::kToolCustomize, &CMainWindow::OnToolMenuCommand),
  };
  return map.Dispatch(this, id, code, extra, info) || CFrameWnd::OnCommandMap(id, code, extra, info);
}

BOOL CMainWindow::PreTranslateMessage(MSG* msg) {
  // The gallery pane's properties window takes its dialog keys before anyone else.
  if (m_sideBar && m_sideBar->Gallery() && m_sideBar->Gallery()->FilterMessage(msg)) return TRUE;
  // The side bar's focused pane takes its keys before the text filters and the accelerators.
  if (msg->message == WM_KEYDOWN && m_sideBar && m_sideBar->HasFocus() &&
      m_sideBar->OnKeyDown(static_cast<UINT>(msg->wParam)))
    return TRUE;
  // Without a view the state keeps its defaults. With one it tells RouteFrameKey whether text is
  // being edited, something is selected or a Flash object is selected, since the same key can then
  // belong to the object and not to a menu command.
  CFrameKeyState state;
  if (m_view) {
    state.editingText = m_view->IsEditingText();
    state.hasSelection = m_view->HasSelection();
    state.flashSelected = m_view->IsFlashObjectSelected();
  }
  switch (RouteFrameKey(state, msg->message, msg->wParam)) {
    case CFrameKeyRoute::Handled: return TRUE;
    // FALSE means not consumed: the message goes on to normal translation and dispatch, so the
    // focused window still gets the key. TRUE from the case above swallows it.
    case CFrameKeyRoute::NoAccelerators: return FALSE;
    case CFrameKeyRoute::TryAccelerators: break;
  }
  if (m_hAccelTable && TranslateAcceleratorW(m_hWnd, m_hAccelTable, msg)) {
    // TranslateAcceleratorW sends the command before it returns, so it has already run by now. The
    // number logged is the message's wParam, the key pressed, and not the command's id; that one
    // is logged by OnCmdMsg.
    LogStat(5, "si", "Accelerator", static_cast<int>(msg->wParam));
    return TRUE;
  }
  return FALSE;
}

// ---- window messages -----------------------------------------------------------------------------

LRESULT CMainWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Another instance recognises the main window by this answer.
  if (message == WM_USER + 99) return 0x30000;
  // This only takes note of the click. The message is not consumed and still reaches the command
  // routing through the base class below.
  if (message == WM_COMMAND) NoteToolButtonClick(wParam, lParam);
  if (m_viewRequests->OnPostedMessage(message)) return 0;
  // A file another instance was started with (a double click in a file manager).
  if (message == WM_COPYDATA) return AcceptHandedFile(this, lParam);
  // Opening has its own message, apart from WM_COPYDATA, whose sender stays blocked until it is
  // answered. Work done here does not hold up the instance that handed the file over.
  if (message == HandedFileMessage()) {
    OpenHandedFiles(this);
    return 0;
  }
  // The board's new-page request another viewer handed over.
  if (message == BoardNewPageMessage()) {
    if (m_view) m_view->OnBoardNewPage(lParam);
    return 0;
  }
  if (message == 0x0243) return 0;
  // Windows gives the same number to every process that registers the same text, which is how
  // separate programs agree on a message. The number stays the same for the session, so it is
  // asked for once and kept.
  static const UINT captureColor = ::RegisterWindowMessageW(platform::capture::kColorMessage);
  // The first test matters when registration failed and the member is 0: message 0 is WM_NULL,
  // which would otherwise be taken for a message from the driver.
  if (m_captureDriverMessage && message == m_captureDriverMessage) return OnCaptureDriverMessage(wParam);
  if (message == captureColor) return OnCaptureColorMessage(wParam);
  static const UINT languageChanged = ::RegisterWindowMessageW(u"ACTIVATEOTHERLANGUAGE");
  if (message == languageChanged) {
    OnLanguageChanged();
    return 0;
  }
  return CFrameWnd::WindowProc(message, wParam, lParam);
}

void CMainWindow::OnClose() { CloseApplication(true); }

// ---- print capture ----------------------------------------------------------------------------------

namespace {

// The name of the capture driver's own message as its printer's settings carry it (a text at
// byte 1850 of the device mode, read no further than the block's end); the driver's usual name
// when the printer is not there or names none.
QString CaptureDriverMessageName(const QString& printer) {
  const QString usual = QString::fromUtf16(platform::capture::kCaptureDriverMessage);
  HANDLE handle = nullptr;
  // No handle is open on this path, so returning without ClosePrinter leaks nothing. Past this
  // line each route must reach the ClosePrinter call.
  if (printer.isEmpty() || !OpenPrinterW(platform::WStr(printer), &handle, nullptr)) return usual;
  QString name;
  constexpr size_t kOffset = platform::capture::kCaptureMessageNameOffset;
  // Called with mode 0 and no buffers, DocumentPropertiesW returns the bytes needed for the device
  // mode including the driver's private part, which differs between drivers. With the text at byte
  // 1850, a block of 1852 bytes or fewer is not read at all.
  const LONG size = DocumentPropertiesW(nullptr, handle, platform::WStr(printer), nullptr, nullptr, 0);
  if (size > 0 && static_cast<size_t>(size) > kOffset + sizeof(char16_t)) {
    std::vector<BYTE> mode(static_cast<size_t>(size));
    if (DocumentPropertiesW(nullptr, handle, platform::WStr(printer), reinterpret_cast<DEVMODEW*>(mode.data()),
                            nullptr, DM_OUT_BUFFER) == IDOK) {
      // The bound requires both bytes of a unit to lie in the block. With 1857 bytes the units at
      // 1850, 1852 and 1854 can be read; the one at 1856 would need byte 1857 and the loop ends,
      // even if no terminating zero was found.
      for (size_t at = kOffset; at + sizeof(char16_t) <= mode.size(); at += sizeof(char16_t)) {
        char16_t unit = 0;
        // The bytes are copied, not read through a cast pointer, because the byte buffer holds no
        // char16_t objects and the offset promises no alignment.
        std::memcpy(&unit, mode.data() + at, sizeof unit);
        if (unit == 0) break;
        name += QChar(unit);
      }
    }
  }
  ClosePrinter(handle);
  return name.isEmpty() ? usual : name;
}

}  // namespace

void CMainWindow::RegisterCaptureDriverMessage() {
  const QString name = CaptureDriverMessageName(FindCapturePrinterName());
  m_captureDriverMessage = ::RegisterWindowMessageW(platform::WStr(name));
  // Failure is reported but does not stop the window's creation: OnCreate ignores it, and
  // WindowProc then matches no driver message. The colour message is registered separately and
  // keeps working.
  if (m_captureDriverMessage) return;
  ShowErrorMessageBox(m_hWnd, kViewerName,
                      Tr("Pagora software couldn't register with the Black Ice driver.  %1")
                          .arg(Tr("If this problem persists, try reinstalling Pagora software.")),
                      Tr("OK"), HRESULT_FROM_WIN32(GetLastError()));
}

void CMainWindow::ShowInsertingPrintedPagesProgress() {
  const QString title = Tr("Inserting Printed Pages");
  // An open progress window is reused with its title set again, so a job that starts while
  // another's window is still up does not open a second one.
  if (m_captureProgress) {
    m_captureProgress->SetWindowText(title);
  } else {
    // The bar runs from 0 to 100.
    m_captureProgress = std::make_unique<CProgressWnd>(this, title, 101, 0);
  }
  m_captureProgress->SetPosition(kCaptureProgressStarted);
}

void CMainWindow::CloseCaptureProgress() {
  if (!m_captureProgress) return;
  m_captureProgress->SetPosition(100);
  m_captureProgress.reset();
}

// The driver's job runs through wParam: 1 starts it, 2 reports a page and 4 ends it.
// m_pendingGroupFile is the state between messages; while it is empty, page and end messages are
// answered with 0 and change nothing.
LRESULT CMainWindow::OnCaptureDriverMessage(WPARAM wParam) {
  if (wParam == 1) {
    m_capturedPageCount = 0;
    m_pendingGroupFile.clear();
    const auto group = platform::capture::DriverGroupFile(platform::capture::CaptureFolder(), FindCapturePrinterName());
    // A group file seen before is a job already taken.
    if (group && std::find(m_takenGroupFiles.begin(), m_takenGroupFiles.end(), *group) == m_takenGroupFiles.end()) {
      // The file is recorded when the job starts, not when its pages are inserted. If a second
      // start message names the same file, nothing becomes pending, so its page and end messages
      // are ignored and the pages are not inserted twice.
      m_takenGroupFiles.push_back(*group);
      m_pendingGroupFile = *group;
      ShowInsertingPrintedPagesProgress();
    }
    return 0;
  }
  if (m_pendingGroupFile.isEmpty()) return 0;
  if (wParam == 2) {
    ++m_capturedPageCount;
    if (m_captureProgress) m_captureProgress->SetStatusText(Tr("Printing page %1...").arg(m_capturedPageCount));
    return 0;
  }
  if (wParam == 4) {
    // The name is copied and the member cleared before the insertion, so the job counts as
    // finished from here on. A repeated end message finds nothing pending and inserts nothing.
    const QString group = m_pendingGroupFile;
    m_pendingGroupFile.clear();
    InsertCapturedPages(group, m_capturedPageCount);
    return 1;
  }
  return 0;
}

LRESULT CMainWindow::OnCaptureColorMessage(WPARAM wParam) {
  // Only 0 may open a job; any other message without one is answered with 1 and not counted. A 0
  // in the middle of a job is accepted and starts the page count again.
  if (!m_colorJobRunning && wParam != 0) return 1;
  switch (wParam) {
    case 0:
      m_capturedPageCount = 0;
      m_colorJobRunning = true;
      ShowInsertingPrintedPagesProgress();
      return 0;
    case 3: ++m_capturedPageCount; return 0;
    case 1: {
      m_colorJobRunning = false;
      // Unlike the driver's job, which looks for its group file at the start, this one looks for
      // it only when the job ends. The file therefore has to be in the capture folder by the time
      // message 1 arrives.
      const auto group = platform::capture::ColorGroupFile(platform::capture::CaptureFolder());
      if (group) InsertCapturedPages(*group, m_capturedPageCount);
      return 1;
    }
    default: return 0;
  }
}

void CMainWindow::OnLanguageChanged() {
  if (!m_document) return;
  // The language is reloaded first because the menu bar, the default document name and the title
  // below are all made from translated texts. Without a document the whole change is skipped.
  ReloadUILanguage();
  BuildMenuBar();
  m_document->SetDefaultDisplayName(Tr("Untitled"));
  UpdateTitle();
  if (IKavraResourceManager* manager = GetResourceManager()) {
    LogStat(1, "si", "Lang", static_cast<int>(manager->GetLanguageId()));
  }
  if (m_sideBar) {
    m_sideBar->Bar().OnLanguageChanged();
    m_sideBar->Attachments().OnLanguageChanged();
  }
  if (m_view) m_view->OnLanguageChanged(IsGUILangRightToLeft());
  RecalcLayout();
  Invalidate();
}

void CMainWindow::OnSysCommand(UINT id, LPARAM lParam) {
  // Windows uses the low four bits of a system command for itself, so they are masked off before
  // comparing: 0xF063 becomes 0xF060, which is SC_CLOSE. Without the mask some ways of closing
  // would miss CloseApplication.
  if ((id & 0xFFF0) == SC_CLOSE) {
    CloseApplication(true);
    return;
  }
  IStatCollector* collector = GetStatCollector();
  // The command is recorded only while the base class handles it, which can take long since
  // moving, sizing and the menu run their own message loops. Clearing it afterwards keeps later
  // events from being tied to it.
  if (collector) collector->SetSysCommand(static_cast<int>(id));
  CFrameWnd::OnSysCommand(id, lParam);
  if (collector) collector->SetSysCommand(0);
}

// The answer goes back to Windows: FALSE refuses the end of the session, so a document whose
// closing is refused keeps the user logged on.
BOOL CMainWindow::OnQueryEndSession() { return QueryCloseDocument(); }

void CMainWindow::OnActivateApp(BOOL active, DWORD threadId) {
  CFrameWnd::OnActivateApp(active, threadId);
  if (m_document && m_view) m_view->OnActivateApp(active != FALSE);
}

void CMainWindow::StartGalleryPane() {
  if (!m_sideBar) return;
  CGallerySidePaneHost host;
  // The callbacks capture this window and read the board state and settings when called, so later
  // changes are seen. The two format masks below are plain values, fixed at the moment the pane is
  // made.
  host.isBoardConnected = [this] { return IsBoardConnected(); };
  host.toolbarAtBottom = [] { return AppSettings().toolbarOnBottom; };
  host.insertFiles = [this](const std::vector<QString>& paths) -> HRESULT {
    if (!m_view || !m_document) return E_FAIL;
    // One inserted item is enough for success: if three paths are given and only one can be
    // inserted, the gallery still gets S_OK. Only when none goes in is it told of a failure.
    return m_view->InsertGalleryItems(paths) > 0 ? S_OK : E_FAIL;
  };
  host.soundMask = GetSoundFormatMask();
  host.videoMask = GetVideoFormatMask();
  host.administrator = [] { return AppSettings().admin; };
  if (m_sideBar->CreateGalleryPane(std::move(host)) && !m_pendingGalleryFile.isEmpty())
    m_sideBar->Bar().OpenGalleryFile(std::exchange(m_pendingGalleryFile, QString()));
}

void CMainWindow::OnTimer(UINT_PTR id) {
  // This is handled ahead of the document test because the pane is made even when nothing is open.
  // Windows timers repeat, so it is stopped first and the pane is made once.
  if (id == kGalleryStartTimer) {
    KillTimer(kGalleryStartTimer);
    StartGalleryPane();
    return;
  }
  // The remaining timers work on the document. Without one their ticks are ignored but the timers
  // keep running, so they resume when a document is attached.
  if (!m_document) return;
  switch (id) {
    case kTitleTimer:
      // The flag keeps a tick that arrives while the title is being updated from starting a second
      // update inside the first.
      if (m_inTitleTimer) return;
      m_inTitleTimer = true;
      if (m_document->IsModified() != m_modifiedCache) {
        m_modifiedCache = m_document->IsModified();
        UpdateTitle();
      }
      m_inTitleTimer = false;
      break;
    case kAutoExportTimer:
      // Without a type the timer has nothing left to do.
      if (m_document->GetAutoExportType() == 0) {
        KillTimer(kAutoExportTimer);
      } else {
        RunAutoExport();
      }
      break;
    case kLinkMarkTimer:
      m_view->StepLinkAnimation();
      // The unsigned subtraction stays right when the tick count wraps to 0 after about 49.7 days:
      // a start at 0xFFFFFF00 and a tick at 0x100 give 0x200, that is 512 ms. Comparing against a
      // precomputed end time would break there.
      if (::GetTickCount() - m_linkMarkStart > kLinkMarkDurationMs) {
        m_view->StopLinkAnimation();
        KillTimer(kLinkMarkTimer);
      }
      break;
    default: break;
  }
}

// As a frame hands the focus to its view: the view hands it on to a text being edited, so the
// keys after a dialog or a menu reach the text again (the frame itself takes none while it is).
void CMainWindow::OnSetFocus(CWnd* old) {
  CWnd* view = m_view ? m_view->Window() : nullptr;
  if (view && view->m_hWnd)
    view->SetFocus();
  else
    CFrameWnd::OnSetFocus(old);
}

void CMainWindow::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // Tiny and minimised sizes leave no room to lay out and are ignored. m_relayout stops a size
  // message caused by the layout or the immediate redraw below from starting another layout inside
  // this one.
  if (type == SIZE_MINIMIZED || cx < 10 || cy < 10 || !m_hWnd || m_relayout) return;
  m_relayout = true;
  RecalcLayout();
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  m_relayout = false;
}

void CMainWindow::RecalcLayout() {
  // Without a document nothing is placed, so the children keep their earlier positions until a
  // later call finds one.
  if (!m_document || !m_view || !m_view->Window()) return;
  CRect client;
  GetClientRect(&client);
  // Space is handed out in turn: the toolbar first, then the side bar from what is left, and the
  // view gets the remainder. Changing the order would make the panes overlap.
  const CFrameLayoutResult layout =
      CFrameLayout::Layout(client, IsFullScreen(), AppSettings().toolbarOnBottom, 0, AppSettings().dockedOnRight);
  PlaceToolbar(layout.toolbar, layout.toolbarShown);
  RECT view = layout.view;
  if (m_sideBar) {
    // The side bar takes its part of what the toolbar leaves; the view keeps its black frame.
    RECT rest = layout.rest;
    m_sideBar->Bar().PlaceInFrame(rest, IsFullScreen());
    // The view is inset by one pixel on each side: a rest of {200, 40, 800, 600} after the side
    // bar gives a view of {201, 41, 799, 599}. OnPaint draws the black frame in the gap.
    view = RECT{rest.left + 1, rest.top + 1, rest.right - 1, rest.bottom - 1};
  }
  m_view->Window()->MoveWindow(&view, TRUE);
}

// ---- the side bar ----------------------------------------------------------------------------------

void CMainWindow::OnResizeDone() {
  RecalcLayout();
  Invalidate();
}

void CMainWindow::OnResize(int focusView) {
  // The side bar may have gone to the other side: the view's scroll bar goes with it.
  if (m_view) m_view->OnSideBarSideChanged();
  RecalcLayout();
  Invalidate();
  // The focus moves only when the side bar asks for it, so a plain resize leaves it where the user
  // had it.
  if (focusView && m_view && m_view->Window()) m_view->Window()->SetFocus();
}

void CMainWindow::OnWhiteboardActivated() {
  if (m_sideBar) m_sideBar->Bar().CollapseIfAutoHide();
}

void CMainWindow::OnAttachmentsChanged() {
  if (m_sideBar) m_sideBar->OnAttachmentsChanged();
}

void CMainWindow::OnPageListChanged() {
  if (m_sideBar) m_sideBar->OnPageListChanged();
}

void CMainWindow::OnShowPageSorter() {
  if (m_sideBar) m_sideBar->Bar().ShowPageSorter();
}

void CMainWindow::OnShowAttachments() {
  if (m_sideBar) m_sideBar->Bar().ShowAttachments();
}

void CMainWindow::OnToggleAutoHide() {
  if (m_sideBar) m_sideBar->Bar().ToggleAutoHide();
}

void CMainWindow::OnShowGallery() {
  if (m_sideBar) m_sideBar->Bar().ShowGallery();
}

void CMainWindow::OnAddPageToGallery() {
  if (m_document && m_sideBar && m_sideBar->Gallery()) m_sideBar->Gallery()->AddCurrentPageToMyContent();
}

void CMainWindow::OnUpdateAddPageToGallery(CCmdUI* ui) {
  // These are the same conditions that OnAddPageToGallery tests, so the item is enabled only when
  // it would act. Keep the two in step.
  ui->Enable(m_document && m_sideBar && m_sideBar->Gallery());
}

void CMainWindow::OnUpdateSideBarTab(CCmdUI* ui) {
  // The page sorter is the default and the tests below override it, so exactly one of the three
  // tabs counts as current and gets the radio mark, even without a side bar.
  UINT current = cmd::kPageSorter;
  if (m_sideBar && m_sideBar->Bar().IsAttachmentsTabCurrent()) current = cmd::kAttachments;
  if (m_sideBar && m_sideBar->Bar().IsGalleryTabCurrent()) current = cmd::kGallery;
  // The gallery's tab is there once its pane has been made, a moment after the start.
  ui->Enable(m_sideBar != nullptr && (ui->m_nID != cmd::kGallery || m_sideBar->Bar().HasGalleryTab()));
  ui->SetRadio(ui->m_nID == current);
}

void CMainWindow::OnUpdateAutoHide(CCmdUI* ui) {
  ui->Enable(m_sideBar != nullptr);
  ui->SetCheck(m_sideBar && m_sideBar->Bar().IsAutoHide() ? 1 : 0);
}

bool CMainWindow::RouteToSideBar(UINT id, int code, void* extra) {
  // Only edit commands can go to the side bar. A false from here or from its own handlers sends
  // the command on to the view, so an edit command the side bar does not take still acts on the
  // page.
  if (!m_sideBar || !CSideBar::IsEditCommand(id)) return false;
  if (code == CN_COMMAND && !extra) return m_sideBar->RouteCommand(id);
  if (code == CN_UPDATE_COMMAND_UI && extra) {
    bool enabled = false;
    if (!m_sideBar->CommandState(id, &enabled)) return false;
    static_cast<CCmdUI*>(extra)->Enable(enabled);
    return true;
  }
  return false;
}

void CMainWindow::OnGetMinMaxInfo(MINMAXINFO* info) {
  // Windows caps a window's size by these limits, and the default ones are meant for a framed
  // window. In full screen they are set to exactly the monitor's size, taken from
  // m_fullScreenRect.
  if (IsFullScreen()) {
    const LONG width = m_fullScreenRect.right - m_fullScreenRect.left;
    const LONG height = m_fullScreenRect.bottom - m_fullScreenRect.top;
    info->ptMaxSize = {width, height};
    info->ptMaxTrackSize = {width, height};
    return;
  }
  CFrameWnd::OnGetMinMaxInfo(info);
  const SIZE minimum = CFrameLayout::MinimumTrackSize({info->ptMinTrackSize.x, info->ptMinTrackSize.y});
  info->ptMinTrackSize = {minimum.cx, minimum.cy};
}

void CMainWindow::OnPaint() {
  // The paint object is made even when nothing is drawn, because its BeginPaint marks the area as
  // painted. If the method returned before it, Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (!m_document || !m_view || !m_view->Window()) return;
  PaintToolbarFrame(dc);
  CRect view;
  m_view->Window()->GetWindowRect(&view);
  ScreenToClient(&view);
  // Growing the view's rectangle by one pixel reaches the gap that RecalcLayout left around it, so
  // the black line lies outside the view and is not painted over by it.
  view.InflateRect(1, 1);
  dc.Draw3dRect(&view, RGB(0, 0, 0), RGB(0, 0, 0));
}

// ---- full screen -----------------------------------------------------------------------------------

bool CMainWindow::IsFullScreen() const {
  IDocumentUIState* state = UIState();
  return state && state->IsFullScreen();
}

void CMainWindow::OnFullScreenChanged(bool fullScreen) {
  IDocumentUIState* state = UIState();
  // Whether the window is already converted is read from what was saved. The rectangle is tested
  // as well because a window without a menu saves a null one. A repeated notice then only lays out
  // again and does not overwrite the saved placement with the full-screen one.
  const bool already = m_savedMenu != nullptr || (m_fullScreenRect.right > m_fullScreenRect.left);
  if (fullScreen && !already) {
    // GetWindowPlacement needs the length filled in beforehand. The placement is taken before the
    // style and size change, so that leaving full screen can restore the normal or maximised
    // window.
    m_savedPlacement.length = sizeof(WINDOWPLACEMENT);
    ::GetWindowPlacement(m_hWnd, &m_savedPlacement);
    m_savedZoom = state ? state->GetZoom() : 0;
    ModifyStyle(WS_THICKFRAME | WS_CAPTION | WS_SYSMENU, 0);
    // Taking the menu off the window does not destroy it, but the window no longer owns it either:
    // this member has to keep it until it is attached again, or the destructor destroys it.
    m_savedMenu = ::GetMenu(m_hWnd);
    ::SetMenu(m_hWnd, nullptr);
    MONITORINFO monitor;
    monitor.cbSize = sizeof(MONITORINFO);
    GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    // This is stored before MoveWindow because that call makes Windows ask for the size limits,
    // and OnGetMinMaxInfo answers from this rectangle.
    m_fullScreenRect = monitor.rcMonitor;
    MoveWindow(&m_fullScreenRect, TRUE);
    if (state) state->SetZoom(-2);
  } else if (!fullScreen && already) {
    ModifyStyle(0, WS_THICKFRAME | WS_CAPTION | WS_SYSMENU);
    ::SetMenu(m_hWnd, m_savedMenu);
    m_savedMenu = nullptr;
    // Emptying the rectangle together with the saved menu marks the window as normal again, so the
    // next request for full screen is not taken as already done.
    m_fullScreenRect = RECT{};
    ::SetWindowPlacement(m_hWnd, &m_savedPlacement);
    if (state) state->SetZoom(m_savedZoom);
  }
  RecalcLayout();
}

int CMainWindow::GetCommandState(int code) { return m_view ? m_view->GetCommandState(code) : 3; }

void CMainWindow::OnToggleFullScreen() {
  // Only the document's state is changed here. The window's style, menu and size are changed in
  // OnFullScreenChanged, so without a document the command does nothing.
  if (IDocumentUIState* state = UIState()) state->SetFullScreen(!IsFullScreen());
}

void CMainWindow::OnLeaveFullScreen() {
  IDocumentUIState* state = UIState();
  if (!state) return;
  // While the view holds a text-editing object, Esc ends the editing and full screen stays.
  if (state->FinishTextEditing()) return;
  state->SetFullScreen(false);
}

void CMainWindow::OnMoveToolbar() {
  if (::IsWindow(m_toolbar->GetSafeHwnd())) {
    m_toolbar->ToggleTopBottom();  // tells the frame to lay out again
    return;
  }
  // With no toolbar window to move itself, the setting is flipped directly and the layout, which
  // reads it, is run from here.
  AppSettings().toolbarOnBottom = !AppSettings().toolbarOnBottom;
  RecalcLayout();
  Invalidate();
}

// ---- links -------------------------------------------------------------------------------------------

void CMainWindow::OnShowAllLinks() {
  // Choosing the command again while the marks are showing restarts their time, and SetTimer with
  // the same id replaces the running timer, so there is never a second one.
  m_linkMarkStart = ::GetTickCount();
  m_view->StartLinkAnimation(m_linkMarkStart);
  SetTimer(kLinkMarkTimer, kLinkMarkStepMs);
}

void CMainWindow::OnToggleShowLinksOnOpen() {
  m_showLinksOnOpen = !m_showLinksOnOpen;
  // Switching the option on also shows the marks at once. Switching it off does not cut short a
  // running display; that ends in OnTimer when its time is up.
  if (m_showLinksOnOpen) OnShowAllLinks();
}

void CMainWindow::OnUpdateShowLinksOnOpen(CCmdUI* ui) { ui->SetCheck(m_showLinksOnOpen ? 1 : 0); }

void CMainWindow::OnUpdateAlwaysEnabled(CCmdUI* ui) { ui->Enable(TRUE); }

// ---- undo ----------------------------------------------------------------------------------------------

QString CMainWindow::GetUndoCaption() const {
  IUndoRedoManager* undo = m_document ? m_document->GetUndoRedoManager() : nullptr;
  // Without a document the kind is 0, so a caption can still be composed for the menu while the
  // item itself is disabled.
  return UndoCaption(Tr("Undo"), undo ? undo->GetUndoKind() : 0, TrKeys("C+Z"));
}

QString CMainWindow::GetRedoCaption() const {
  IUndoRedoManager* undo = m_document ? m_document->GetUndoRedoManager() : nullptr;
  return UndoCaption(Tr("Redo"), undo ? undo->GetRedoKind() : 0, TrKeys("C+Y"));
}

void CMainWindow::OnEditUndo() {
  if (!m_document) return;
  QString page;
  GetCurrentPageName(&page);
  if (page.isEmpty()) return;
  // The view gets the first chance, and the document's undo list is used only if the view reports
  // that it undid nothing. Calling both would take back two steps for one key press.
  if (!m_view->Undo()) m_document->GetUndoRedoManager()->Undo();
}

void CMainWindow::OnEditRedo() {
  if (!m_document) return;
  QString page;
  GetCurrentPageName(&page);
  if (page.isEmpty()) return;
  if (!m_view->Redo()) m_document->GetUndoRedoManager()->Redo();
}

void CMainWindow::OnUpdateEditUndo(CCmdUI* ui) {
  // m_pMenu is null when the state is asked for something other than a menu item, such as a
  // button, whose text must stay as it is.
  if (ui->m_pMenu) ui->SetText(GetUndoCaption());
  IUndoRedoManager* undo = m_document ? m_document->GetUndoRedoManager() : nullptr;
  ui->Enable(undo && undo->CanUndo());
}

void CMainWindow::OnUpdateEditRedo(CCmdUI* ui) {
  if (ui->m_pMenu) {
    ui->SetText(GetRedoCaption());
    // The two captions came without mnemonics: the Edit menu's letters are chosen again.
    constexpr size_t kEditMenu = 1;
    const HMENU menu = ui->m_pMenu->GetSafeHmenu();
    // The Edit menu is expected at position 1 of the built bar. The size test guards a shorter
    // bar, and comparing handles leaves alone any other menu that happens to contain Redo.
    if (m_menuBar->menus.size() > kEditMenu && menu == m_menuBar->menus[kEditMenu]) ChooseMenuMnemonicsAgain(menu);
  }
  IUndoRedoManager* undo = m_document ? m_document->GetUndoRedoManager() : nullptr;
  ui->Enable(undo && undo->CanRedo());
}
