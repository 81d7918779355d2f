// CGalleryDisplayWnd: the item view in the lower part of the gallery pane. It shows one gallery
// node at a time through one display (a browsed folder, search results, no results, not
// connected, conversion, the wait message), scrolls it, hands it mouse, wheel, key and focus
// input, hosts it (IGalleryDisplayWnd), takes drops on the shown node, drags selected items out
// and follows the gallery's events.
//
// Rules:
// - Exactly one display (or none) lives at a time; showing a node deletes the old one first.
// - Display space is client space moved down by the vertical scroll position; the horizontal
//   offset is always 0.
// - Repaint requests made while a mouse message is handled are gathered into one update.
// - Gallery events from any thread arrive as kGalleryEventMessage, sent to the window, so the
//   handlers run on the UI thread while the sender waits. UI thread only otherwise.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "gallery/display/gallery_display_wnd.h"
#include "gallery/pane/dialogs/gallery_rename_host.h"
#include "gallery/pane/dialogs/gallery_rename_inline.h"
#include "gallery/pane/gallery_drop_target.h"
#include "gallery/pane/gallery_pane_host.h"
#include "platform/ui/wnd.h"

class CGalleryBrowseDisplay;
class CGalleryConvertDisplay;
class CGalleryDisplay;
class CGalleryUnsuccessfulOnlineDisplay;
class CGalleryUnsuccessfulSearchDisplay;
class CGalleryWaitDisplay;
class ZDImage;
struct CGalleryFolderList;
struct CGalleryItemList;

// The scroll position a wheel turn of delta (120 a notch, 20 pixels each) gives, within
// 0 .. maximum - page.
int GalleryWheelTarget(int position, int delta, int maximum, int page);

class CGalleryDisplayWnd final : public CWnd,
                                 public IGalleryDisplayWnd,
                                 public IGalleryObserver,
                                 public IGalleryDropClient,
                                 public IGalleryRenameHost {
 public:
  static constexpr UINT kSpinnerTimer = 0;
  static constexpr UINT kSpinnerInterval = 84;
  static constexpr int kLineStep = 10;
  static constexpr int kWheelNotch = 120;
  static constexpr int kWheelStep = 20;

  CGalleryDisplayWnd();
  ~CGalleryDisplayWnd() override;

  bool Create(const RECT& rect, CWnd* parent, IGalleryPaneHost* pane);
  void ShowNode(CGalleryObject* node);
  void ShowWaitMessage(const QString& title, const QString& message);
  void Clear();
  void UpdateNode(CGalleryObject* item);
  HRESULT SelectNodes(const CGalleryNodeList& list);
  void CollectNodes(CGalleryNodeList& list, bool itemsOnly);
  void Activate();
  bool HasFocus() const;
  // The context of the commands: the browse page, the search page or none.
  int CommandContext() const;
  // The command states of the shown node and the selection.
  CGalleryCommandStates GetCommandStates() const;
  // Renames the current display's rename target in place.
  void BeginRenameSelection();
  CGalleryRenameInline* RenameEditor() const { return m_rename.get(); }

  // Keys the pane routes here while the view has the focus.
  bool KeyDown(UINT key);
  bool Home();
  bool End();
  bool PageUp();
  bool PageDown();
  bool Enter();
  bool SelectAll();

  CGalleryObject* GetShownNode() const { return m_shownNode; }
  CGalleryDisplay* GetCurrentDisplay() const { return m_current; }
  bool IsWaitShown() const;
  bool IsBrowseShown() const;
  bool IsSearchShown() const;
  bool IsNoResultsShown() const;
  bool IsConvertShown() const;
  const CGalleryNodeList& GetPendingSelection() const { return m_pendingSelection; }
  int GetScrollPosition() const { return GetScrollPos(SB_VERT); }
  int GetContentHeight() const { return m_contentHeight; }

  // IGalleryDisplayWnd
  void InvalidateDisplayRect(float x, float y, float width, float height) override;
  void OpenNode(CGalleryObject* node) override;
  void InsertItem(CGalleryItem* item) override;
  void ShowContextMenu(const Gdiplus::PointF& point, CGalleryObject* node) override;
  void OnSelectionChanged(CGalleryObject* node) override;
  void SetCursorShape(int kind) override;
  void SearchFor(const QString& text) override;
  void ExecuteLink(const QString& target, const QString& arguments) override;
  void OpenControlPanel(const QString& arguments) override;
  bool GetHostFlag() override { return false; }
  void BeginRename(CGalleryObject* node, const Gdiplus::RectF& rect) override;
  void UpdateLayout() override { Layout(); }

  // IGalleryObserver
  HRESULT OnGalleryEvent(int event, const CGalleryNodeList& nodes) override;

  // IGalleryDropClient
  HRESULT OnDragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT OnDragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT OnDragLeave() override;
  HRESULT OnDrop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

  // IGalleryRenameHost
  void OnNodeRenamed(CGalleryObject* node) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnDestroy() override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnSize(UINT type, int cx, int cy) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnRButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
  void OnChar(UINT ch, UINT repeat, UINT flags) override;
  void OnKillFocus(CWnd* next) override;
  BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
  void OnTimer(UINT_PTR id) override;

 private:
  void HandleGalleryEvent(int event, const CGalleryNodeList& nodes);
  // The display becomes the current one and the view's host; the view lays out, scrolls to the
  // top and repaints.
  void ShowDisplay(CGalleryDisplay* display);
  void ShowSearchResults(CGalleryObject* node, ZDImage* icon);
  void ShowBrowseResults(CGalleryObject* node, ZDImage* icon);
  void Layout();
  void ScrollTo(int target);
  void ScrollToSelection(bool alignTop);
  void MoveSelection(int code);
  Gdiplus::PointF ToDisplay(CPoint point) const;
  Gdiplus::RectF ViewRect() const;
  void BeginBatch() { ++m_batchDepth; }
  void EndBatch();
  void ReleaseLists();

  IGalleryPaneHost* m_pane = nullptr;
  std::unique_ptr<CGalleryBrowseDisplay> m_browseDisplay;
  std::unique_ptr<CGalleryBrowseDisplay> m_searchDisplay;
  std::unique_ptr<CGalleryUnsuccessfulSearchDisplay> m_noResultsDisplay;
  std::unique_ptr<CGalleryUnsuccessfulOnlineDisplay> m_notConnectedDisplay;
  std::unique_ptr<CGalleryWaitDisplay> m_waitDisplay;
  std::unique_ptr<CGalleryConvertDisplay> m_convertDisplay;
  CGalleryDisplay* m_current = nullptr;
  CGalleryItemList* m_items = nullptr;
  CGalleryFolderList* m_folders = nullptr;
  CGalleryObject* m_shownNode = nullptr;
  unsigned m_batchDepth = 0;
  bool m_showing = false;
  CGalleryNodeList m_pendingSelection;
  DWORD m_dropEffect = DROPEFFECT_NONE;
  int m_contentHeight = 0;
  CGalleryDropTarget m_dropTarget{this};
  std::unique_ptr<CGalleryRenameInline> m_rename;  // made on the first rename
};
