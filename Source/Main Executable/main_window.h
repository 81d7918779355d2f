// CMainWindow: the viewer's one top-level window. It holds the view, the toolbar and the menu
// bar, keeps the current document, routes every command (view, then its own handlers, then the
// application; a command the view hands back while it is offered it skips the view),
// filters keys before the accelerators, closes in order, and is the host the document reports to
// (IDocumentParent) and whose notifiers the document's view state calls. What its view asks of it
// beyond commands is answered by two parts it owns (CFrameViewRequests, CFrameHostHooks); the bars
// it holds are named here without their headers.
//
// Rules: one instance (MainWindow()); the clipboard, import and export subsystem's tables its
// document commands and scanner dialog call are its owner's, which keeps them while the window
// lives (a temporary cannot be handed in). A document becomes current only through SetDocument,
// and one that fails to become current leaves the current one in place. Closing or replacing a
// modified document asks Save / Don't Save / Cancel. The view is held through IWhiteboardView
// (a placeholder until the view exists). Without a document, layout, painting and the document
// notifications do nothing. UI thread only.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "Source/Main Executable/command_line.h"
#include "Source/Main Executable/full_screen_tool_bar_host.h"
#include "Source/Main Executable/interfaces/document_parent.h"
#include "Source/Main Executable/resize_notify.h"
#include "Source/Main Executable/whiteboard_view_interface.h"
#include "document/ui_state.h"
#include "exchange/interfaces/exchange_tables.h"
#include "exchange/interfaces/my_content_collections.h"
#include "page/tools/tool_manager_interface.h"
#include "platform/ui/app.h"

struct IPagoraDocument;
struct IUnknown;
class CFrameHostHooks;
class CFrameViewRequests;
class CFullScreenToolBar;
class CMainToolbarState;
class CMoveableToolbar;
class CProgressWnd;
struct CMenuBar;

// "name * (Recovered) (Read-Only) - KAVRA Pagora Interactive Viewer"; empty without a document. A
// document opened read-only (its file held by another program) says so: its saves go elsewhere.
QString ComposeFrameTitle(bool hasDocument, const QString& displayName, bool modified, bool mustSaveAs,
                          bool readOnly = false);

// The timers of the frame.
constexpr UINT_PTR kTitleTimer = 1;
constexpr UINT_PTR kAutoExportTimer = 7;
constexpr UINT_PTR kLinkMarkTimer = 8;
// The gallery pane is made this long after the frame is first shown, off its first paint.
constexpr UINT_PTR kGalleryStartTimer = 9;
constexpr UINT kGalleryStartDelayMs = 300;
constexpr DWORD kLinkMarkStepMs = 60;
constexpr DWORD kLinkMarkDurationMs = 2500;
// The program's icon, on the window's title bar and in the task bar.
constexpr WORD kWindowIcon = 13053;
// The capture progress bar's steps: a job started, its pages being inserted.
constexpr int kCaptureProgressStarted = 30;
constexpr int kCaptureProgressInserting = 65;

class CToolManager;
class CToolMenu;
class CSideBar;

class CMainWindow : public CFrameWnd,
                    public ICurrentPageChangedNotifier,
                    public IZoomChangedNotifier,
                    public IVisiblePartOfDocumentChangedNotifier,
                    public IFullScreenChangedNotifier,
                    public IFinishTextEditingNotifier,
                    public ICurrentToolChangedNotifier,
                    public IWhiteboardActivatedObserver,
                    public IResizeNotify,
                    public IFullScreenToolBarHost,
                    public IDocumentParent {
 public:
  // The tool manager the tool commands choose from (the application's; none in some tests); the
  // frame hears its tool changes while it is set.
  void SetToolManager(CToolManager* tools);
  explicit CMainWindow(const CExchangeTables& exchange, std::unique_ptr<IWhiteboardView> view = nullptr);
  CMainWindow(CExchangeTables&&, std::unique_ptr<IWhiteboardView> = nullptr) = delete;
  ~CMainWindow() override;

  // The window with its class, its view and timer 1; false when it cannot be made, and the frame
  // is then gone (deleted with its window, or here).
  BOOL CreateFrame();
  // Builds the menu bar, shows the window and enters full screen when the settings say so.
  int ShowAtStartup(int showCommand);
  // Makes the side bar's gallery pane (the start-up timer's step; tests call it at once).
  void StartGalleryPane();
  // A gallery collection opened with the viewer: added to My Content once the gallery has loaded.
  void AddGalleryFile(const QString& path);
  HRESULT ProcessCommandLine(const QString& commandLine, bool* openedFile);
  bool RunStartupDialogs(bool noFile);

  // Documents.
  IPagoraDocument* GetDocument() const { return m_document; }
  HRESULT SetDocument(IPagoraDocument* document, bool mustSaveAs = false);
  bool OpenDocument(const QString& path);
  bool QueryCloseDocument();
  bool ShowOpenDialog();
  void ShutDown();

  // The document commands (main_window_file_commands.cpp): New, opening by type, Save, Save As
  // in the three formats, Import, the automatic export and the close.
  void OnFileNew();
  // A new document for the file (not yet current), or none: the file was already open, went
  // into the current document, was imported, or could not be opened (said so).
  IPagoraDocument* CreateDocumentFromFile(const QString& path);
  bool OnFileSave();
  // S_FALSE when the person cancels.
  HRESULT SaveDocumentAs();
  HRESULT SaveDocument(const QString& path);
  bool ConfirmOlderFormat();
  // 6 Yes, 7 No, 2 Cancel, or 1 when it did not ask.
  int AskSaveInLatestFormat(const QString& path);
  bool OnFileImport();
  HRESULT ImportConvertedFile(const QString& path);
  void RunAutoExport();
  bool CloseApplication(bool askFirst);
  // The Flash objects of every page that still have state to write (one reference each).
  std::vector<IUnknown*> CollectFlashObjectsToSave();
  // The page (from 1) a page-navigation link points to; S_FALSE for any other link.
  HRESULT ResolveLinkTargetPage(const QString& link, int currentPage, int* page);
  // The view's link editing could not copy a file into the attachments.
  void ReportLinkFileNotCopied();
  // Whether the program may start: asked, unless the person agreed to it just before.
  bool ConfirmProgramOnce(const QString& fileName);
  // Whether the older-format warning is still to be shown for the document made last.
  bool AsksOlderFormat() const { return m_askOlderFormat; }

  // Printing (main_window_print.cpp): mode 0 or 4 the print dialog, 1 the default printer, 2 the
  // printer of the command line, 3 the default printer from..to (from 1).
  void PrintDocument(int mode, int fromPage = 0, int toPage = 0);
  // Mail (main_window_mail.cpp).
  void OnSubmitFeatureRequest();
  void MailDocument(const QString& path, const QString& fileName);
  bool IsFullScreen() const;
  // The floating toolbar of full screen (main_window.cpp): there only while full screen is on.
  CFullScreenToolBar* FullScreenToolBar() const { return m_fullScreenToolBar.get(); }
  // IFullScreenToolBarHost: the view's command states, the More Options menu at a screen point
  // (the chosen command is posted to the frame) and the frame's tooltip texts.
  int GetCommandState(int code) override;
  void ShowFullScreenMenu(POINT screenPoint) override;
  BOOL OnToolTipText(NMHDR* header, LRESULT* result) override;
  bool IsBoardConnected() const { return m_view && m_view->IsBoardConnected(); }
  // Where pages and content imported through the sorter send their collection files (the gallery).
  IMyContentCollections* MyContent() const { return m_myContent.get(); }
  void UpdateTitle();
  void AddCurrentToRecentFiles();
  void BuildMenuBar();
  void RecalcLayout() override;
  QString GetUndoCaption() const;
  // The pages of a capture job's group file, inserted through the view; 1 when there was a job.
  int InsertCapturedPages(const QString& groupFile, int count);
  // The capture driver's two message protocols.
  LRESULT OnCaptureDriverMessage(WPARAM wParam);
  LRESULT OnCaptureColorMessage(WPARAM wParam);
  // The driver's own message, registered under the name its printer's settings give.
  void RegisterCaptureDriverMessage();
  UINT CaptureDriverMessage() const { return m_captureDriverMessage; }
  // The "Inserting Printed Pages" window from a job's start to its last page (made again, or
  // retitled, when a job starts); null meanwhile.
  void ShowInsertingPrintedPagesProgress();
  void CloseCaptureProgress();
  CProgressWnd* CaptureProgress() const { return m_captureProgress.get(); }
  QString GetRedoCaption() const;

  // What the view asks of its frame: the board's page buttons and new page, the clipboard's
  // picture, the converter, the link marks and the link targets (CFrameViewRequests); the frame's
  // commands the view's table forwards and what it asks of the frame's bars (CFrameHostHooks).
  CFrameViewRequests& ViewRequests() { return *m_viewRequests; }
  CFrameHostHooks& HostHooks() { return *m_hostHooks; }
  bool ShowsLinksOnOpen() const { return m_showLinksOnOpen; }
  void ShowAllLinks() { OnShowAllLinks(); }
  // What the view tells the main toolbar and asks of it.
  CMainToolbarState& ToolbarState() { return *m_toolbarState; }
  // The tool manager set last (none in some tests).
  CToolManager* ToolManager() const { return m_toolManager; }

  IWhiteboardView* View() const { return m_view.get(); }
  const CMenuBar& MenuBar() const { return *m_menuBar; }
  bool IsClosing() const { return m_closing; }

  // Who carries a command: every routed command id is recorded here in tests.
  std::function<void(const char* target, UINT id)> routeObserver;

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // ICurrentPageChangedNotifier and the other view-state notifiers.
  void OnCurrentPageChanged(const QString& newPage, const QString& previousPage) override;
  void OnZoomChanged(int zoom) override;
  void OnVisiblePartChanged(LONG left, LONG top, LONG right, LONG bottom) override;
  void OnFullScreenChanged(bool fullScreen) override;
  int OnFinishTextEditing() override;
  void OnWhiteboardActivated() override;

  // The main toolbar (main_window_toolbar.cpp): its window exists with the frame's.
  CMoveableToolbar& Toolbar() { return *m_toolbar; }
  // What the view shows on the toolbar: the Screen Shade button's state and the selection's
  // colours; the colour button's colours when it has some to give; where the toolbar stands.
  void SetScreenShadeChecked(bool checked);
  void ShowColorButtonColors(LONG outline, LONG fill);
  bool GetColorButtonChoice(LONG* outline, LONG* fill);
  // ICurrentToolChangedNotifier: the view adjusts the board, the toolbar pushes the tool's button.
  void OnCurrentToolChanged(LONG kind, LONG contact) override;
  // A tool menu's choice for the kind: 3000 + n makes the kind's tool n current.
  void RunToolMenuCommand(UINT command, LONG kind);

  // The Draw menu's tool submenus (main_window_tool_menus.cpp): one tool menu per kind, made
  // afresh each time the Draw menu is built or opens, and shown by the full-screen menu too.
  // They live until the window is destroyed.
  void BuildToolSubmenus(HMENU menu);
  void DeleteToolSubmenus();
  // Deletes the Draw menu's items from its recorded tool position on and appends them again.
  void RebuildToolItems();
  // The tool submenus go before the window.
  BOOL DestroyWindow() override;

  // The side bar (null until the window exists).
  CSideBar* SideBar() const { return m_sideBar.get(); }
  // IResizeNotify: the side bar changed its width, side or state.
  void OnResizeDone() override;
  void OnResize(int focusView) override;

  // IDocumentParent
  void GetCurrentPageName(QString* pageName) override;
  void SetCurrentPageName(const QString& pageName) override;
  void SetPageTitle(const QString& pageName) override;
  LONG RedrawPageRect(LONG left, LONG top, LONG right, LONG bottom) override;
  void RelayoutView() override;
  void OnAttachmentsChanged() override;
  void OnPageListChanged() override;
  bool ConvertFile(const CFilePath& source, const CFilePath& destination) override;
  HRESULT OpenDocumentFile(const CFilePath& path) override;
  HRESULT OpenDocumentFiles(const std::vector<CFilePath>& paths) override;
  int ConfirmAttachProgramFile(const QString& fileName) override;
  void ReportAttachmentMissing() override;
  int ConfirmOverwriteAttachment(const QString& displayName, bool showToAll) override;
  void ReportAttachmentNameTooLong() override;
  void ReportReadError() override;
  void ReportFileNotWritable() override {}
  void ReportCannotOpenFile(const QString& name, HRESULT code) override;
  void ReportCannotAddAttachment() override;
  void ReportCannotOpen(const QString& name) override;
  int ReportLinkedFileMissing() override;
  int ReportLinkedPageMissing() override;
  int OpenAttachment(const QString& target) override;
  HRESULT ActivateContentById(LONG objectId) override;
  int ConfirmOpenProgramFile(const QString& fileName) override;

 protected:
  int OnCreate(LPCREATESTRUCTW cs) override;
  // Makes the side bar (a test makes it fail); false when it cannot be made.
  virtual bool CreateSideBar();
  // The big (32 by 32) and small (16 by 16) icons of the program's icon.
  void SetWindowIcons();
  void OnClose() override;
  void PostNcDestroy() override;
  // Another program changed the UI language: the menus, the title and the layout follow it.
  void OnLanguageChanged();
  void OnTimer(UINT_PTR id) override;
  void OnSize(UINT type, int cx, int cy) override;
  // The keyboard the frame gets back (a dialog or a menu closed) goes on to its view.
  void OnSetFocus(CWnd* old) override;
  void OnGetMinMaxInfo(MINMAXINFO* info) override;
  void OnPaint() override;
  void OnSysCommand(UINT id, LPARAM lParam) override;
  BOOL OnQueryEndSession() override;
  void OnActivateApp(BOOL active, DWORD threadId) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommandMap(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  // The toolbar's tooltips (TTN_NEEDTEXTW) by control id; everything else the frame's way.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // A change of the system's menu metrics gives the toolbar its button sizes again.
  void OnSettingChange(UINT flags, LPCWSTR section) override;
  // The Draw menu is rebuilt before it opens; an opening tool submenu becomes the one whose
  // commands 3000-3099 are meant and checks the current tool of its kind.
  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) override;

 private:
  CToolManager* m_toolManager = nullptr;
  IDocumentUIState* UIState() const;
  // The toolbar (main_window_toolbar.cpp): made before the view, placed by the layout, its
  // frame lines painted by the frame, its tool buttons' drop-downs shown as tool menus.
  bool CreateToolbar();
  // In full screen the toolbar is hidden and the floating toolbar made at the remembered place;
  // outside it the floating one goes (its place remembered) and the toolbar takes the rectangle.
  void PlaceToolbar(const RECT& rect, bool shown);
  void DeleteFullScreenToolBar();
  void PaintToolbarFrame(CDC& dc);
  // Notes a tool button clicked on its drop-down strip (WM_COMMAND from the button itself).
  void NoteToolButtonClick(WPARAM wParam, LPARAM lParam);
  // The kind a tool button command stands for (the Pens button's tag for 30291); 0 for others.
  LONG ToolKindOfCommand(UINT id);
  // Shows the tool menu of the kind under the button and runs the choice.
  void ShowToolDropDown(UINT id, LONG kind);
  void OnUpdateSelectTool(CCmdUI* ui);
  // Commands 3000-3100 of the tool submenus, for the kind of the one opened last.
  void OnToolMenuCommand(UINT id);
  // The tool submenu of a handle, or null.
  CToolMenu* ToolSubmenuOf(HMENU menu) const;
  HMENU DrawMenu() const;
  // The popup the full-screen menu shows for a kind: the Draw menu's tool submenu, or none.
  HMENU ToolSubmenuHandle(int kind) const;
  void Route(const char* target, UINT id) const {
    if (routeObserver) routeObserver(target, id);
  }

  // Commands of the frame itself.
  void OnFileOpen();
  void OnFileSaveCommand() { OnFileSave(); }
  void OnFileSaveAs();
  void OnFileImportCommand() { OnFileImport(); }
  void OnFilePrint() { PrintDocument(0); }
  void OnMailRecipient();
  void OnTimedSaves();
  void OnExportImageFiles();
  void OnExportWebPage();
  void OnExportPdf();
  void OnExportPowerPoint();
  void OnSavePageAsGalleryItem();
  void OnUpdateNeedsDocument(CCmdUI* ui);
  void OnExit();
  void OnEditUndo();
  void OnEditRedo();
  void OnUpdateEditUndo(CCmdUI* ui);
  void OnUpdateEditRedo(CCmdUI* ui);
  void OnToggleFullScreen();
  void OnLeaveFullScreen();
  void OnShowAllLinks();
  // The Draw menu's tools and their keys: the default tool of the command's kind becomes current.
  void OnToolCommand(UINT id);
  void OnToggleShowLinksOnOpen();
  void OnUpdateShowLinksOnOpen(CCmdUI* ui);
  void OnUpdateAlwaysEnabled(CCmdUI* ui);
  void OnMoveToolbar();
  // The View menu's side bar commands.
  void OnShowPageSorter();
  void OnShowAttachments();
  void OnShowGallery();
  void OnAddPageToGallery();
  void OnUpdateAddPageToGallery(CCmdUI* ui);
  void OnToggleAutoHide();
  void OnUpdateSideBarTab(CCmdUI* ui);
  void OnUpdateAutoHide(CCmdUI* ui);
  // The Edit commands the side bar takes before the view; true when it took the command or
  // answered its state.
  bool RouteToSideBar(UINT id, int code, void* extra);

  // The owner's; read when a command runs, so a table changed since the window was made counts.
  const CExchangeTables& m_exchange;
  std::unique_ptr<IWhiteboardView> m_view;
  std::unique_ptr<CSideBar> m_sideBar;
  // While the window is made: set when the frame deletes itself (its window refused at creation).
  bool* m_deletedWhileCreating = nullptr;
  // A gallery collection named at the start, for the gallery pane once it is made.
  QString m_pendingGalleryFile;
  IPagoraDocument* m_document = nullptr;
  bool m_mustSaveAs = false;
  bool m_modifiedCache = false;
  bool m_inTitleTimer = false;
  bool m_closing = false;
  bool m_showLinksOnOpen = false;
  DWORD m_linkMarkStart = 0;
  int m_printMode = kPrintNone;
  // The printer the command line named (print mode 2).
  QString m_printerDriver, m_printerDevice, m_printerPort;
  // The older-format warning is still to come for the document made last.
  bool m_askOlderFormat = true;
  // The program the person just agreed to start (its file name), for the open that follows.
  QString m_approvedProgram;
  // A capture job under way: its group file (driver protocol), whether a job runs (colour
  // protocol), the pages counted so far, and the group files already taken.
  QString m_pendingGroupFile;
  bool m_colorJobRunning = false;
  int m_capturedPageCount = 0;
  UINT m_captureDriverMessage = 0;
  HICON m_bigIcon = nullptr;
  HICON m_smallIcon = nullptr;
  std::unique_ptr<CProgressWnd> m_captureProgress;
  std::vector<QString> m_takenGroupFiles;
  bool m_relayout = false;
  // Held by pointer so that this header names them without their own headers.
  std::unique_ptr<CMenuBar> m_menuBar;
  // What the view tells the main toolbar and asks of it; the toolbar listens here.
  std::unique_ptr<CMainToolbarState> m_toolbarState;
  std::unique_ptr<CMoveableToolbar> m_toolbar;
  std::unique_ptr<CFrameViewRequests> m_viewRequests;
  std::unique_ptr<CFrameHostHooks> m_hostHooks;
  std::unique_ptr<IMyContentCollections> m_myContent;
  // The tool button whose drop-down strip was clicked, until its command runs (0: none).
  UINT m_toolDropDown = 0;
  // The command the view is being offered, while it is (0: none).
  UINT m_commandInView = 0;
  // Full screen: what is put back when it ends.
  WINDOWPLACEMENT m_savedPlacement{};
  int m_savedZoom = 0;
  HMENU m_savedMenu = nullptr;
  RECT m_fullScreenRect{};
  std::unique_ptr<CFullScreenToolBar> m_fullScreenToolBar;
  // The Draw menu's tool submenus in the menu's order, and the kind of the one opened last,
  // which commands 3000-3099 choose from (0: none opened yet).
  struct CToolSubmenu {
    LONG kind;
    std::unique_ptr<CToolMenu> menu;
  };
  std::vector<CToolSubmenu> m_toolSubmenus;
  LONG m_toolSubmenuKind = 0;
};

// The name of the printer whose driver is the print-capture driver; empty without one.
QString FindCapturePrinterName();

// The one main window, or null.
CMainWindow* MainWindow();
