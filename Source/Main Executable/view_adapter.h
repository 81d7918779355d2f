// CWhiteboardViewAdapter: the main window's IWhiteboardView over the real whiteboard view
// (CWhiteboardView), with the frame's side of the view's host requests (CFrameViewHost).
//
// Rules: the adapter owns the view and its host; the view's window is a child of the frame and
// is destroyed with the adapter. The document handed in must be the document model's own
// (CPagoraDocument); any other is refused. Application commands the view asks for reach the
// frame as WM_COMMAND, so they take the frame's routing (view, frame, application). A board
// request for a new page that this viewer cannot serve goes to another running viewer, started
// first; its waits run on the platform's clock. The command helper sees the clipboard through the
// clipboard subsystem's check handed in (nothing to paste without one). Each
// document handed in gets a new command helper; the one before goes once the view has let go of
// it. UI thread only.
#pragma once

#include <memory>

#include "Source/Main Executable/whiteboard_view_interface.h"
#include "exchange/interfaces/drop_import.h"
#include "exchange/interfaces/frame_exchange.h"
#include "exchange/interfaces/my_content_collections.h"
#include "view/interfaces/whiteboard_view_host.h"

class CWhiteboardCommandHelper;
class CWorkingDirFolders;
class CWhiteboardView;
struct IPlatformServices;
struct IToolManager;

class CMainWindow;

// The frame's answers to the view: commands go to the view's parent window; the other requests
// to the operations of the same names of the main window's view requests and host hooks, or of
// the window itself (none when the parent is another window).
class CFrameViewHost final : public IWhiteboardViewHost {
 public:
  void SetFrame(CWnd* frame) { m_frame = frame; }
  void RunCommand(UINT id) override;
  DWORD LastMessageTime() override;
  // The board's print request: the main window prints the pages.
  void PrintPages(int mode, int first, int last) override;
  HWND MainWindow() override { return m_frame ? m_frame->m_hWnd : nullptr; }
  void SetPageTitle(const QString& page) override;
  bool ShowAllLinksWhenPageOpens() override;
  void ShowAllLinks() override;
  void StopLinkMarkTimer() override;
  bool IsShowAllLinksEnabled() override;
  void ShowNextPage() override;
  void ShowPreviousPage() override;
  void ClearCurrentPage() override;
  void InsertPageAfterCurrent() override;
  bool PasteClipboardBitmap() override;
  // Starts the viewer program of the settings, waits a second, and posts the request to another
  // viewer's main window when one is found (not this frame), then waits another second.
  void HandNewPageToOtherInstance(int withPage) override;
  static constexpr DWORD kHandOffWaitMs = 1000;
  bool ConvertFile(const QString& source, const QString& destination) override;
  // The frame's commands, its toolbar's state and sides, and its messages.
  void SetFeedbackTracking(bool on) override;
  void StartScreenCapture() override;
  void InsertFromScanner() override;
  void CheckForUpdates() override;
  void DeletePageFromSorter(const QString& page) override;
  void SelectDefaultTool(LONG kind) override;
  void SetScreenShadeChecked(bool checked) override;
  void ShowColorButtonColors(LONG outline, LONG fill) override;
  bool GetColorButtonChoice(LONG* outline, LONG* fill) override;
  bool IsToolbarAtBottom() override;
  bool IsSideBarOnRight() override;
  COLORREF* CustomColors() override;
  void ShowAttachmentCopyFailed() override;

 private:
  CMainWindow* Main() const;
  CWnd* m_frame = nullptr;
};

class CWhiteboardViewAdapter final : public IWhiteboardView {
 public:
  // The drop calls go to the view, the clipboard check to each document's command states; empty
  // tables: nothing is dropped, dragged out or put on the clipboard, and nothing can be pasted.
  CWhiteboardViewAdapter(IPlatformServices* platform, IToolManager* tools, const CDropImportCalls& drops = {},
                         const CFrameExchangeCalls& exchange = {});
  ~CWhiteboardViewAdapter() override;

  CWhiteboardView* View() const { return m_view.get(); }

  BOOL CreateView(CWnd* parent, const RECT& rect, DWORD style, DWORD exStyle) override;
  CWnd* Window() override;
  HRESULT SetDocument(IPagoraDocument* document) override;
  void RebuildWhiteboard() override;
  void RelayoutWhiteboard() override;
  void InvalidateWholePage() override;
  void InvalidatePageArea(const RECT& rect) override;
  void OnVisiblePartChanged(const RECT& rect) override;
  void SetBoardMouseEvents(int toolKind, int contact) override;
  void OnResize(SIZE) override {}
  void OnLanguageChanged(bool rightToLeft) override;
  void OnSideBarSideChanged() override;
  bool IsEditingText() override;
  void EndTextEditing() override;
  bool HasTextEditObject() override;
  bool HasSelection() override;
  bool IsFlashObjectSelected() override;
  bool IsBoardConnected() override;
  BOOL RouteCommand(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  // The current document's command helper answers (3 without a document).
  int GetCommandState(int code) override;
  // The page's own undo and redo (the text editor's history while a text is edited); false when
  // the page did not take it, so the frame falls back to the document's.
  bool Undo() override;
  bool Redo() override;
  HRESULT ActivateContentById(LONG objectId) override;
  void OnActivateApp(bool active) override;
  void OnBoardNewPage(LPARAM request) override;
  int InsertDroppedFiles(const std::vector<QString>& paths) override;
  int InsertFilesOnCurrentPage(const std::vector<QString>& paths) override;
  int InsertGalleryItems(const std::vector<QString>& paths) override;
  // The marks of the page's links: shown from the tick on, redrawn at each step, hidden at the
  // end (the last rectangle is kept, so the redraw erases them).
  void StartLinkAnimation(DWORD tick) override;
  void StepLinkAnimation() override;
  void StopLinkAnimation() override;

 private:
  IToolManager* m_tools;
  int (*m_classifyClipboard)(DWORD soundMask);
  std::unique_ptr<CFrameViewHost> m_host;
  // The Insert Link dialog's last-used folders, over the application settings' helper.
  std::unique_ptr<CWorkingDirFolders> m_folders;
  // Where content dropped or pasted on the page sends its collection files (the gallery).
  std::unique_ptr<IMyContentCollections> m_myContent;
  // The command states of the current document, bound by the view to the page it shows.
  std::unique_ptr<CWhiteboardCommandHelper> m_commands;
  std::unique_ptr<CWhiteboardView> m_view;
};
