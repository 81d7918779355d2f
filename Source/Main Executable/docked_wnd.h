// CDockedWnd: the side bar of the main window, docked against its left or right edge below or
// above the toolbar. It holds the page sorter, the attachments pane and the gallery pane, one
// shown at a time and chosen with the tabs of a 30-pixel strip along its outer edge; it can be
// collapsed to the strip in auto-hide mode (the expanded bar then lies over the view), and it
// switches tabs while something is dragged over it. The gallery's tab, the third, shows once
// its pane exists (the panes make it after the frame's first paint).
//
// Rules:
// - The panes are the caller's windows (ISideBarPanes); the bar shows, hides and places them.
// - Each tab keeps its own width (AppSettings().pageSorterWidth, attachmentsWidth), snapped and
//   clamped by the rules of docked_wnd_geometry.h; the side and auto-hide live in AppSettings().
// - The bar collapses only in auto-hide mode, when the whiteboard is activated.
// - The mouse resizes it by the splitter along its inner edge and moves it to the other side by
//   a drag of the tab strip (dropped within 200 pixels of the host's other edge) or a click on
//   the dock-side icon; both capture the mouse until the release.
// - UI thread only.
#pragma once

#include <QString>
#include <memory>

#include "Source/Main Executable/docked_drop_helper.h"
#include "Source/Main Executable/resize_notify.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/wnd.h"

class ZDBitmap;

// What the bar asks of its two panes.
struct ISideBarPanes {
  virtual ~ISideBarPanes() = default;
  virtual HWND GetPageSorterWindow() = 0;
  virtual HWND GetAttachmentsWindow() = 0;
  // Before the Attachments tab is shown: its rows by name, ascending.
  virtual void SortAttachmentsByName() = 0;
  // The panes' windows, made as children of the bar when the bar is made.
  virtual void CreatePanes(CWnd* /*bar*/) {}
  // The Attachments tab was shown: its list takes the focus when its window exists.
  virtual void FocusAttachments() {}
  // The gallery pane's window, null while there is none (the bar then shows no gallery tab).
  virtual HWND GetGalleryWindow() { return nullptr; }
  // A gallery file handed to the gallery pane; 0 when not handled.
  virtual int OpenGalleryFile(const QString&) { return 0; }
};

// The Attachments tab's icon for a number of attachments: 1131 none, 1134 up to 4, 1133 more.
UINT AttachmentsTabIcon(int count);

class CDockedWnd : public CWnd, public IDockedTabs {
 public:
  static constexpr UINT kControlId = 759;
  static constexpr UINT kAutoHideId = 1125;
  static constexpr UINT kPageSorterCommand = 563;
  static constexpr UINT kAttachmentsCommand = 30111;
  static constexpr UINT kAutoHideCommand = 30459;

  CDockedWnd();
  ~CDockedWnd() override;

  // 0 without a parent, a resize notify or panes.
  int Create(CWnd* parent, IResizeNotify* notify, ISideBarPanes* panes);
  // Places the bar in the frame's rectangle and takes its part off it (nothing for an empty one;
  // hidden: the bar is hidden and the rectangle stays).
  void PlaceInFrame(RECT& rect, bool hidden);
  void ShowPageSorter() override;
  void ShowAttachments() override;
  void ShowGallery() override;
  bool IsAttachmentsTabCurrent() const { return m_tab == kAttachmentsTab; }
  bool IsGalleryTabCurrent() const { return m_tab == kGalleryTab; }
  bool HasGalleryTab() const { return m_panes && m_panes->GetGalleryWindow(); }
  // The gallery pane now exists: its tab appears.
  void OnGalleryPaneCreated();
  void ToggleAutoHide();
  bool IsAutoHide() const;
  void CollapseIfAutoHide();
  bool IsExpanded() const { return m_expanded != 0; }
  // The width a drag of the inner edge to the screen x gives.
  void SetWidthFromScreenX(int x);
  void OnAttachmentCountChanged(int count);
  UINT AttachmentsIcon() const { return m_attachmentsIcon; }
  // A gallery file goes to the gallery pane; 0 without one (not handled).
  int OpenGalleryFile(const QString& path) { return m_panes ? m_panes->OpenGalleryFile(path) : 0; }
  // The bar's width now.
  int Width() const;
  int CurrentPaneWidth() const;

  // The tabs' labels and the check box's text in the UI language now.
  void OnLanguageChanged();
  bool IsResizing() const { return m_resizing != 0; }
  bool IsMoving() const { return m_moving != 0; }
  // Where the two tabs lie on the strip now (client coordinates).
  RECT PageSorterTabRect();
  RECT AttachmentsTabRect();
  RECT GalleryTabRect();
  // The dock-side icon's hit rectangle of the last paint.
  RECT DockIconHitRect() const { return m_iconHit; }

  // IDockedTabs
  HWND GetBarWindow() override { return m_hWnd; }
  int TabAt(POINT client) override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnDestroy() override;
  void OnPaint() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;

 private:
  void PaintStrip(HDC dc, const RECT& client);
  void PaintTab(HDC dc, const RECT& tab, bool active, int which);
  void PaintGrip(HDC dc, const RECT& client);
  void PaintDockIcon(HDC dc);
  // Where the dock-side icon goes under the Attachments tab; its picture (null without one).
  std::unique_ptr<ZDBitmap> UpdateIconHit();
  // The XOR outline of a resize line (x) or a drag rectangle on the screen; twice removes it.
  void DrawResizeLine(int screenX);
  void DrawDragRect(const RECT& screen);
  void BeginMouseMode();
  void EndMouseMode();
  void FlipSide();
  void FocusCurrentPane();
  void ActivateTab(int tab);
  void ShowTab(int tab);
  void LayoutChildren();
  HWND CurrentPane() const;

  IResizeNotify* m_notify = nullptr;
  ISideBarPanes* m_panes = nullptr;
  CButton m_autoHide;
  int m_expanded = 1;
  int m_tab = kPageSorterTab;
  int m_sorterPaneWidth;
  int m_attachmentsPaneWidth;
  int m_galleryPaneWidth;
  UINT m_attachmentsIcon = 1131;
  CDockedDropHelper* m_dropHelper = nullptr;
  int m_lastX = 0;  // screen x of the resize line or the drag, while one runs
  int m_resizing = 0;
  int m_moving = 0;
  RECT m_dragRect{};
  RECT m_iconHit{};
};
