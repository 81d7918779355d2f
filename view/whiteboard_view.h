// CWhiteboardView: the window in which the current page (or two pages side by side) is shown and
// written on. It owns the page object, the board connection, the back buffer and the page scroll
// bars, turns mouse, key and board messages into page calls, and serves the page as its host
// through its CViewPageParent.
//
// Rules: the view owns the page alone and ends it with Destroy; before every Destroy the member
// is null and the command helper unbound, so nothing reaches a page that is going. Rebuilds wait
// for the page-change lock, scripts for the script lock (CViewDeferrals). Painting draws the
// update rectangle into the retained back buffer and copies it in one transfer. Without a page
// object, painting fills white and input does nothing. The document, the command helper and the
// host are the shell's and outlive their use here. UI thread only.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/files/path.h"
#include "core/lang/gui_lang.h"
#include "exchange/interfaces/drop_import.h"
#include "flash/interfaces/page_navigator.h"
#include "platform/board/kbsdk.h"
#include "platform/com/hresult.h"
#include "platform/ui/wnd.h"
#include "view/display_plan.h"
#include "view/interfaces/view_locks.h"
#include "view/interfaces/whiteboard_view_host.h"
#include "view/kept_page_painter.h"
#include "view/view_deferrals.h"
#include "view/view_geometry.h"

class CAnnProp;
class CPagoraDocument;
class ZDBitmap;
class IKAVRAInkRecognizer;
struct IAnnotation4Base;
struct IFileConverter;
struct IMyContentCollections;
struct ISoundPlayer;
struct ILastUsedFolders;
struct IDataObject;
struct IDropTarget;
class CScrollBar;
class CTextEditorHost;
class CViewPageParent;
class CViewScriptConnections;
class ZDBackingStore;
class ZDGraphicsContext;
struct INotePageController;
struct INotePageModel;
struct IPlatformServices;
struct IToolManager;
struct IWhiteboardPage3;

// The two translated texts the page object shows: [0] out of memory, [1] "Extend Page".
struct CPageTexts {
  QString memory;
  QString extendPage;
};

// The pages of a dual display, in the order the dual object takes them.
struct CDualPages {
  std::vector<INotePageModel*> models;
  std::vector<INotePageController*> controllers;
  std::vector<QString> names;
};

// What the sound dialog is handed and answers.
struct CSoundChoice {
  QString file;         // the sound reference now, or the chosen file's path
  LONG launchMode = 0;  // the dialog's launch-mode answer (negated into property 12)
  CFilePath resolved;   // the current reference's full path
  bool wholeObjectTaken = false;
};

// What the Insert Link dialog is handed (link, launch area, whether the whole object already
// launches a sound or a video) and answers on OK (also a file to copy into the attachments).
struct CLinkChoice {
  QString link;
  QString displayName;
  LONG launchArea = 0;
  bool wholeObjectTaken = false;
  CFilePath fileToCopy;
};

// What the view is built with; the shell hands in its own, tests their fakes.
struct CViewServices {
  IPlatformServices* platform = nullptr;
  IToolManager* tools = nullptr;
  IWhiteboardViewHost* host = nullptr;  // null: a host that does nothing
  // Makes a single page (default CreateWhiteboardPage) and a dual page object (default
  // CreateDualWhiteboard).
  std::function<IWhiteboardPage3*(const CPageTexts&)> createPage;
  std::function<IWhiteboardPage3*(const CPageTexts&)> createDualPage;
  // The clipboard subsystem's side of drag and drop, cut, copy and paste
  // (exchange/interfaces/drop_import.h), handed in by whoever builds the view; with empty entries
  // nothing is taken from a drop, dragged out, put on the clipboard or imported.
  CDropImportCalls dropImport;
  // The content importer's setup for drops: the converter (null: none) and the application's
  // convertible sound and video masks.
  IFileConverter* converter = nullptr;
  DWORD soundMask = 0;
  DWORD videoMask = 0;
  // The gallery's My Content, which takes the collections a drop made (null: they are dropped).
  IMyContentCollections* myContent = nullptr;
  // The picture transparency dialog over an image: the new image's path on OK, else nothing.
  std::function<std::optional<CFilePath>(const CFilePath&)> chooseTransparency;
  // The folder text of the product-update program ("ExePath" of its settings key).
  std::function<QString()> productUpdateFolder;
  // The sound dialog: the choice on OK, nothing on Cancel.
  std::function<std::optional<CSoundChoice>(const CSoundChoice&)> chooseSound;
  // The dialogs of the view's host services; empty entries get the real dialogs
  // (view/view_dialogs.h). The Insert Link dialog: its answer on OK.
  std::function<std::optional<CLinkChoice>(const CLinkChoice&)> chooseLink;
  // The properties dialog over the objects, placed in the rectangle: true on OK with the changed
  // values appended (the caller frees them).
  std::function<bool(const std::vector<IAnnotation4Base*>&, const RECT&, std::vector<CAnnProp*>*)> editProperties;
  // The colour popup at a screen point: the chosen colour; nothing when it was closed without one.
  // The kind is the popup's No Fill flag (1 fill colours).
  std::function<std::optional<LONG>(POINT, LONG current, BYTE kind)> chooseColor;
  // One sound file's player; null when the file cannot be opened.
  std::function<ISoundPlayer*(const CFilePath&)> createSoundPlayer;
  // The Insert menu's file dialog for its command (picture, Flash, Flash video, gallery item).
  std::function<std::vector<CFilePath>(UINT command)> chooseInsertFiles;
  // Whether the board software's screen-capture program was found when the view was built.
  bool captureToolInstalled = false;
  // The maker's product web page ("Learn More...").
  std::function<QString()> productPageAddress;
  // The application's last-used folders, for the Insert Link dialog's file browsing (null:
  // the dialog opens where the file dialog opens by itself). The shell's; outlives the view.
  ILastUsedFolders* lastUsedFolders = nullptr;
  // Builds the Flash messaging (the communication hub and its components) if it is not built
  // yet; the view's constructor calls it once. Null: no Flash messaging (the view's tests).
  std::function<void()> obtainFlashHub;
  // Registers the script services with the broker (RegisterScriptServices); called once, after
  // the Flash messaging. Null: the view connects to whatever the broker already has.
  std::function<void()> registerScriptServices;
};

class CWhiteboardView : public CWnd,
                        public CKBSDK2EventHandler,
                        public IWhiteboardChangePageLock,
                        public IScriptExecutionLock,
                        public CGUILangChangeWindowObserver {
 public:
  explicit CWhiteboardView(CViewServices services);
  ~CWhiteboardView() override;

  // The extended style may put the scroll bar on the left (WS_EX_LEFTSCROLLBAR).
  BOOL CreateView(CWnd* parent, const RECT& rect, UINT id, DWORD exStyle = 0);

  // Document and page object.
  HRESULT SetDocument(CPagoraDocument* document, IWhiteboardCommandHelper* commands);
  // The view's handwriting recognizer, made on first use and kept; null when no engine loads.
  IKAVRAInkRecognizer* InkRecognizer();
  void RebuildWhiteboard();
  void RelayoutWhiteboard();
  void FinishTextEditing();
  IWhiteboardPage3* GetWhiteboard() const { return m_whiteboard; }
  CPagoraDocument* GetDocument() const { return m_document; }
  bool IsBoardConnected() const;
  // The application went active or inactive: going inactive ends every contact in progress
  // (the release may never reach the view), then the page hears it.
  void OnAppActivate(bool active);
  CKBSDK2* GetBoard() const { return m_board.get(); }

  // Display modes.
  void ShowSinglePage();
  void ShowDualPages();
  void TogglePinPage();
  bool IsDualDisplay() const { return m_dualDisplay; }
  bool IsPinned() const { return m_pinPage; }
  // The command-state object's answer for a code; 3 (disabled) without one or without a page.
  int CommandState(int code) const;
  // The selection's colours and the colour button's state from the command-state object.
  int CommandColors(LONG* outline, LONG* fill) const;
  int GetSecondPageIndex() const { return m_secondIndex; }

  // Locks and scripts.
  void Lock() override { m_deferrals.LockPageChanges(); }
  void Unlock() override { m_deferrals.UnlockPageChanges(); }
  IScriptExecutionLock* ScriptLock() { return &m_scriptLock; }

  // The script services' page work (view_scripts.cpp). A requested script runs at once, or
  // when the script lock is released; the page moves and changes are the view's own commands,
  // each change with the undo step the command records.
  void OnScriptRequest(const QString& script) { m_deferrals.QueueScript(script); }
  // Shows the page of that identifier; an identifier that names no page changes nothing.
  void OnDisplayPage(const tagPAGEID& page);
  tagPAGEID GetCurrentPageId() const;
  void OnNextPage();
  void OnPreviousPage();
  void OnFirstPage();
  void OnLastPage();
  void OnInsertPage() { InsertBlankPage(); }
  void OnDeletePage() { DeleteCurrentPage(); }
  void OnClearPage();
  // Gives the current page this title, as one undo step; the same title changes nothing.
  void OnSetPageName(const QString& name);
  QString GetCurrentPageName() const;

  // Coordinates (the current visible rectangle and the page's zoom).
  CViewGeometry Geometry() const;
  POINT ClientToPage(LONG x, LONG y) const { return Geometry().ClientToPage(x, y); }
  POINT PageToClient(LONG x, LONG y) const { return Geometry().PageToClient(x, y); }
  // A change of the page's content in the page rectangle: its pixels are drawn again.
  void InvalidatePageRect(const RECT& pageRect);
  // The window shows the page again as it is (another part of it, or the page just turned to).
  void ShowVisiblePart();
  // The device pixel ratio of the window's screen.
  double DeviceRatio() const;
  void UpdateScrollBars();
  void ResetScrollBars();
  void SetHorizontalScrolling(bool on);
  void SetScrollInfoFraction(float pageFraction, float positionFraction, const RECT& bar, int axis);
  float GetScrollFraction(int axis) const;
  void OnVisiblePartChanged();

  // Drops onto the view (its registered target's events; points on the screen).
  HRESULT OnDragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect);
  HRESULT OnDragOver(DWORD keyState, POINTL point, DWORD* effect);
  HRESULT OnDragLeave();
  HRESULT OnDrop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect);
  // Drags the objects out of the page; true only when a view of this program took them as a move.
  bool StartDragOut(const std::vector<IAnnotation4Base*>& objects);
  // The sound of the selected objects through the sound dialog; false on Cancel or when the
  // chosen file cannot be converted.
  bool AttachSoundToSelection();
  // A chosen sound file as a reference of the working folder: other formats than MP3 are
  // converted into its "sound" folder first. Empty on failure.
  QString ImportSoundFile(const CFilePath& file);
  // A new sound object on the page from the file the sound dialog chooses; false on Cancel.
  bool InsertSoundObject();
  // The files as new objects at the end of the current page; their ids are appended. The files
  // stay where they are: the page takes copies (they are the person's own, opened from the
  // desktop or chosen in a dialog).
  bool InsertFiles(const std::vector<CFilePath>& files, std::vector<LONG>* ids);
  // The same as one undo step of its own (the Insert menu's commands).
  bool InsertFilesAsStep(const std::vector<CFilePath>& files, std::vector<LONG>* ids);
  // Files the main window hands over (opened into the lesson, scanned, captured): on a new page
  // after the current one unless that page is blank, as one undo step; the count of objects made.
  int InsertDroppedFiles(const std::vector<CFilePath>& files);
  // Dropped or pasted data as new objects at the page point on the current page, as one undo step
  // of the kind; the new objects' ids.
  std::vector<LONG> InsertData(IDataObject* data, POINT pagePoint, int undoKind);
  // Where the objects the view last copied stood (page units): a paste goes beside them.
  POINT PasteOrigin() const { return m_pasteOrigin; }
  void SetPasteOrigin(POINT origin) { m_pasteOrigin = origin; }
  // Shows the next page (round the document) that holds text, announcing the change once; false
  // when the page of that name comes round first.
  bool FindNextPageWithText(const QString& stopPage);
  // The board's new-page request: a page after the current one (withPage), and the clipboard's
  // bitmap pasted onto it; while one is served, or without a document, another viewer takes it.
  void OnBoardNewPage(int withPage);
  // Timer 3: the product-update shortcut, started hidden when it exists.
  void LaunchProductUpdate();
  // The colour popup anchored at a screen point; true with the chosen colour written. The kind
  // offers "No Fill" (1, fill colours) or not (0, outline and text colours).
  bool ShowColorPopup(POINT at, LONG current, BYTE kind, LONG* chosen);
  // The page object shows another page: the main window's title follows and the view's page
  // model and controller are that page's.
  void OnPageDisplayed(const QString& pageName);
  // A new UI language: the page's texts, the scroll bars' side, and the page laid out again.
  void OnLanguageChanged(bool rightToLeft) override;
  // The vertical scroll bar goes to the side bar's side: mirrored exactly when the language's
  // direction equals the side bar's place at the right edge. The page itself is never mirrored.
  void ApplyLayoutDirection();

  // Page operations of the commands, the board and the script components.
  void ToggleScreenShade();
  void InsertBlankPage();
  void DeleteCurrentPage();
  // The Insert menu's file commands: the files chosen for the command inserted on the page.
  void InsertChosenFiles(UINT command);
  // "Background Color...": the colour popup at the cursor for the page's background.
  void ChooseBackgroundColor();
  // The stored screen-shade mark of the command state (starts at 0).
  int& ScreenShadeMark() { return m_screenShadeMark; }
  CViewServices& Services() { return m_services; }
  LONG GetDropKind() const { return m_dropKind; }
  LONG GetDragOutKind() const { return m_dragOutKind; }

  // The view's commands first (its command table), then the window's own handlers; the main
  // window offers every command and command-state query here before its own.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

  // Board mouse events for a contact (the main window's call).
  void SetBoardMouseEvents(int mode, int contact);

  // The page's host.
  CViewPageParent* PageParent() const { return m_pageParent.get(); }
  // The in-place text editor's host: it makes the editor and knows it while it lives.
  CTextEditorHost* TextEditors() const { return m_textEditors.get(); }
  IWhiteboardViewHost* Host() const { return m_host; }
  // Stored for the page engine; -1 none.
  LONG m_storedIndex = -1;

  // Board events.
  void OnXYDown(int x, int y, int z, int pointerId) override;
  void OnXYMove(int x, int y, int z, int pointerId) override;
  void OnXYUp(int x, int y, int z, int pointerId) override;
  void OnXYCancel(int pointerId) override;
  void OnXYNonProjectedDown(int x, int y, int z, int pointerId) override;
  void OnXYNonProjectedMove(int x, int y, int z, int pointerId) override;
  void OnXYNonProjectedUp(int x, int y, int z, int pointerId) override;
  void OnXMLAnnotW(LPCWSTR xml) override;
  void OnXMLToolChangeW(int pointerId, LPCWSTR xml) override;
  void OnPrint(int board) override;
  void OnNext(int board) override;
  void OnPrevious(int board) override;
  void OnClear(int board) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  int OnCreate(LPCREATESTRUCTW cs) override;
  void OnDestroy() override;
  void OnPaint() override;
  void PaintBesideThePage(HDC dc, const RECT& area, const CViewGeometry& geometry) const;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
  void OnChar(UINT ch, UINT repeat, UINT flags) override;
  void OnSetFocus(CWnd* old) override;
  void OnKillFocus(CWnd* next) override;
  void OnCaptureChanged(CWnd* gaining) override;
  void OnTimer(UINT_PTR id) override;

 private:
  friend class CViewPageParent;
  class CScriptLock final : public IScriptExecutionLock {
   public:
    explicit CScriptLock(CViewDeferrals* deferrals) : m_deferrals(deferrals) {}
    void Lock() override { m_deferrals->LockScripts(); }
    void Unlock() override { m_deferrals->UnlockScripts(); }

   private:
    CViewDeferrals* m_deferrals;
  };

  // Takes the page out of the view (null member, helper unbound) and destroys it.
  void DropWhiteboard(bool relayout);
  CPageTexts MakePageTexts() const;
  bool BindSecondPage(int index);
  CDualPages DualPagesFor(const CDisplayPlan& plan, const QString& currentName) const;
  void RunScripts(const std::vector<QString>& scripts);
  void ScrollTo(int bar, LONG start);
  void CaptureForPress(LONG request);
  // Ends the contact without its release, on the page and in the view's capture and clip.
  void CancelContact(LONG contact);
  void ReplayErase(int board, const std::vector<std::pair<float, float>>& points, int strokeWidth);
  void AddBoardObject(const std::string& xml);
  bool FeedPenOrTouch(UINT message, WPARAM wParam);
  // A drop onto an object that takes content (true when it took it).
  bool DropOntoObject(IDataObject* data, POINT client);
  CDropImportSetup ImportSetup() const;
  INotePageModel* CurrentPageModel() const { return m_pageModel; }
  // The page as the kept page painter shows it now.
  CKeptPagePainter::CShown Shown() const;
  // One step of a first draw in progress (the timer's).
  void ContinueKeptDrawing();

  CViewServices m_services;
  IWhiteboardViewHost* m_host;
  IWhiteboardPage3* m_whiteboard = nullptr;
  INotePageModel* m_pageModel = nullptr;
  INotePageController* m_pageController = nullptr;
  INotePageModel* m_secondModel = nullptr;
  INotePageController* m_secondController = nullptr;
  int m_secondIndex = -1;
  bool m_dualDisplay = false;
  bool m_pinPage = false;
  CPagoraDocument* m_document = nullptr;
  IWhiteboardCommandHelper* m_commands = nullptr;
  std::unique_ptr<ZDBackingStore> m_backingStore;
  CKeptPagePainter m_keptPainter;
  bool m_painting = false;
  bool m_horizontalScrolling = false;
  POINT m_lastPress{0, 0};
  // Set while the page handles a key or a character: one that comes back round meanwhile (from
  // the page's own editor) is dropped, so no key runs through the page twice.
  bool m_handlingKey = false;
  POINT m_pasteOrigin{0, 0};
  std::unique_ptr<CKBSDK2> m_board;
  bool m_replayingBoardInk = false;
  // The mouse's press holds the capture: losing it before the release cancels the press.
  bool m_mouseCaptured = false;
  bool m_busyCursor = false;
  bool m_dualScrollToggle = false;
  LONG m_dropKind = 0;
  LONG m_dragOutKind = 7;
  bool m_prefersCopy = false;
  int m_screenShadeMark = 0;
  IDropTarget* m_dropTarget = nullptr;
  CViewDeferrals m_deferrals;
  CScriptLock m_scriptLock{&m_deferrals};
  std::unique_ptr<CViewPageParent> m_pageParent;
  std::unique_ptr<CTextEditorHost> m_textEditors;
  std::unique_ptr<IKAVRAInkRecognizer> m_recognizer;
  bool m_recognizerMade = false;
  std::unique_ptr<CScrollBar> m_pageBars[2];
  std::unique_ptr<CViewScriptConnections> m_scriptConnections;
};

// The process-wide "Dual Page Display" flag the view starts with and the display commands set.
bool IsDualPageDisplayChosen();
void SetDualPageDisplayChosen(bool dual);
