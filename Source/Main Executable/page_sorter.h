// CPagoraSidePageSorter: the page sorter, the pane of the side bar's Page Sorter tab. An
// owner-drawn list box with one item per page in page order: the page's thumbnail with its
// number, the page's name below it, and for the current page a frame and a small menu box. A
// click shows a page, a drag of a thumbnail drags the page, the right button or the menu box
// opens the page menu, and a page is renamed in place (CEditSlideName). A wide pane flows the
// list into columns. Its drop target (CoSideDropTarget) takes pages and objects dragged onto it.
//
// Rules:
// - Items are placeholders: item i paints the page at index i of the document's page list, so
//   the selection follows positions, not pages.
// - A change between one column and several makes the list window again (a single column
//   scrolls vertically, several horizontally); the id stays 1291.
// - Thumbnails of the pages painted are drawn first; the rest are drawn on a timer, a few at a
//   time, so a long document shows its first screen at once (CSorterThumbnails).
// - Without a document nothing is painted, the page menu does not open and a click selects
//   nothing. UI thread only.
#pragma once

#include <QString>
#include <memory>

#include "Source/Main Executable/edit_slide_name.h"
#include "Source/Main Executable/sorter_thumbnails.h"
#include "dialogs/interfaces/side_page_sorter.h"
#include "platform/ui/controls/list_box.h"

class CoSideDropTarget;
struct IPagoraDocument;
struct IDocumentUIState;
struct INotePageModel;

class CPagoraSidePageSorter : public CListBox, public ISidePageSorter, public ISideDropContent {
 public:
  static constexpr UINT kControlId = 1291;
  static constexpr UINT_PTR kThumbnailTimer = 1;
  // Fires once a changed page has stayed unchanged long enough to draw its thumbnail again.
  static constexpr UINT_PTR kSettleTimer = 2;
  static constexpr COLORREF kFrameColor = 0xFF8080;
  static constexpr COLORREF kInsertMarkColor = 0xFF0000;
  // The page menu.
  static constexpr UINT kDeletePage = 30436;
  static constexpr UINT kClearPage = 30437;
  static constexpr UINT kInsertPage = 30438;
  static constexpr UINT kClonePage = 30439;
  static constexpr UINT kRenamePage = 30440;
  static constexpr UINT kScreenShade = 715;
  static constexpr UINT kShowAllLinks = 30546;
  static constexpr UINT kAddToGallery = 30416;
  // The view's Clear Page command, which the page menu's Clear Page hands on.
  static constexpr UINT kViewClearPage = 30038;
  // The page-list undo kind of pasted pages.
  static constexpr DWORD kPastePagesUndo = 47;

  CPagoraSidePageSorter();
  ~CPagoraSidePageSorter() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetDocument(IPagoraDocument* document);
  void OnPageListChanged();
  void OnCurrentPageChanged(const QString& oldName, const QString& newName);
  // The page's thumbnail changed or it was renamed.
  void RedrawPage(const QString& name);

  bool IsRenaming() const { return !m_rename.IsDone(); }
  void CommitRename();
  bool HasEditSelection() const;
  CEditSlideName& RenameBox() { return m_rename; }
  void BeginRename();
  INotePageModel* GetSelectedPageModel();
  bool IsSelectedPageBlank();
  bool CanClonePage() { return !IsSelectedPageBlank(); }
  bool CanCopyPage();
  bool CanCutPage() { return CanCopyPage(); }
  bool CanPaste();
  bool CopyPage();
  // Copies the page, then deletes it (the rename box's text when it has a selection).
  bool CutPage();
  // Pages copied in this program come in after the current page.
  void PastePages();
  void ClonePage();
  int DeletePage(const QString& name);
  // The page under the client point becomes current; false when no item is there.
  bool SelectPageAtPoint(POINT point);
  int ColumnCount() const { return m_columns; }
  // The index of the document's current page, -1 for none.
  int CurrentPageIndex() const;
  // Where the current page's menu box was last painted (client coordinates).
  RECT MenuBoxRect() const { return m_menuBox; }
  const CSorterThumbnails& Thumbnails() const { return m_thumbnails; }
  // Draws missing thumbnails for up to the milliseconds; false when none is missing.
  bool RenderThumbnails(DWORD budgetMs);
  // The page menu at a screen point (the choice, 0 when dismissed).
  UINT ShowPageMenu(POINT screen);
  void RunPageCommand(UINT id);

  // ISidePageSorter
  HWND GetSorterWindow() override { return m_hWnd; }
  int ItemFromPoint(POINT point) override;
  POINT PointToPageCoords(int item, POINT point) override;
  void MoveInsertMark(int oldPosition, int newPosition) override;
  void InvalidateItem(int item) override;
  void DrawDragImageOnItem(int item, ZDBitmap* image, POINT point) override;
  int GetLastVisibleIndex() override;
  int GetLastFullyVisibleIndex();
  void ScrollIndexIntoView(int index, bool step) override;
  int GetItemCount() override { return GetCount(); }
  int GetTopIndex() override { return CListBox::GetTopIndex(); }
  RECT GetItemRect(int item) override;
  IPageListModel* GetPageListModel() override { return m_pages; }
  IPageListController* GetPageListController() override { return m_controller; }
  void SetDroppedHere() override {}
  ISideDropContent* GetDropContent() override { return this; }

  // ISideDropContent
  bool IsFromThisProcess(IDataObject* data) override;
  IDropSource* CreateGenericDropSource() override;
  void ImportAsPages(IDataObject* data, DWORD flags, POINT pagePoint, int targetIndex) override;

 protected:
  int OnCreate(LPCREATESTRUCTW cs) override;
  void OnDestroy() override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnTimer(UINT_PTR id) override;
  BOOL OnReflectedCommand(WORD code) override;
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

 private:
  IDocumentUIState* UIState() const;
  QString PageNameAt(int index) const;
  INotePageModel* PageModelAt(int index) const;
  // The item's thumbnail box (item coordinates).
  static RECT ThumbnailBox(int itemWidth, int itemHeight);
  // Paints item i (its top height pixels) with its top-left corner at the point of the DC.
  void PaintItem(HDC dc, int index, int width, int height, POINT at, bool rememberMenuBox);
  void Recreate(int columns);
  void RebuildItems();
  void StartThumbnailTimer();
  // What a dragged or copied page names the item made of it.
  QString PageItemName(const QString& pageName) const;
  void StartPageDrag();
  bool HasDocument() const { return m_document != nullptr; }

  std::unique_ptr<ZDBitmap> m_itemBitmap;
  IPageListModel* m_pages = nullptr;
  IPagoraDocument* m_document = nullptr;
  IPageListController* m_controller = nullptr;
  int m_columns = 0;
  CWnd* m_parent = nullptr;
  int m_creating = 0;
  CoSideDropTarget* m_dropTarget = nullptr;
  RECT m_menuBox{};
  CEditSlideName m_rename;
  CSorterThumbnails m_thumbnails;
  bool m_recreatePending = false;
  // Ends with the sorter, so that a re-creation still waiting does nothing.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
