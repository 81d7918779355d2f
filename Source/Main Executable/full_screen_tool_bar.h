// CFullScreenToolBar: the small floating tool window of full-screen mode, with Previous Page, Next
// Page, More Options and Exit Full Screen and the caption "<page> of <count>". The main window
// makes it on entering full screen at the remembered position and deletes it on leaving.
//
// Rules:
// - The window is kept on the frame's monitor: at least its left 77 pixels and a 20-pixel strip
//   stay on it (ClampFullScreenToolBarPosition).
// - Caption and page buttons are refreshed only by timer 0 (200 ms); the caption is set only when
//   its text changed.
// - The host (the main window) answers the command states, shows the More Options menu and gives
//   the tooltips' texts; the document gives the page number and count. Neither is owned. The
//   window's top-left corner outlives the window (its close box destroys it before the main
//   window leaves full screen), so the main window can always keep where it stood. UI thread only.
#pragma once

#include <QString>
#include <array>
#include <memory>

#include "Source/Main Executable/full_screen_tool_bar_host.h"
#include "Source/Main Executable/interfaces/command_ids.h"
#include "dialogs/xp_toolbar_button_od.h"
#include "platform/ui/wnd.h"

struct IPagoraDocument;

// The requested position pulled onto the monitor rectangle.
POINT ClampFullScreenToolBarPosition(POINT requested, const RECT& monitor);
// Where the More Options menu opens for the button's screen rectangle: below it, or above it when
// its bottom edge is at 400 or more.
POINT MoreOptionsMenuPoint(const RECT& buttonOnScreen);

class CFullScreenToolBar : public CWnd {
 public:
  static constexpr UINT kNextPageId = cmd::kNextPage;
  static constexpr UINT kPreviousPageId = cmd::kPreviousPage;
  static constexpr UINT kMoreOptionsId = cmd::kMoreOptions;
  static constexpr UINT kExitFullScreenId = cmd::kFullScreen;
  static constexpr UINT_PTR kRefreshTimer = 0;
  static constexpr UINT kRefreshInterval = 200;
  // The internal commands whose state enables the page buttons.
  static constexpr int kPreviousPageCommand = 8;
  static constexpr int kNextPageCommand = 7;

  // Builds and shows the window at (x, y), clamped to the frame's monitor.
  CFullScreenToolBar(CWnd* frame, int x, int y, IFullScreenToolBarHost* host, IPagoraDocument* document);
  ~CFullScreenToolBar() override;
  CFullScreenToolBar(const CFullScreenToolBar&) = delete;
  CFullScreenToolBar& operator=(const CFullScreenToolBar&) = delete;

  // One refresh of the page buttons and the caption (what the timer does).
  void Refresh();
  // The document whose page and count the caption shows, when another one becomes current.
  void SetDocument(IPagoraDocument* document) { m_document = document; }
  // The window's top-left corner on the screen; once the window is gone, where it last stood.
  POINT TopLeft() const;
  const QString& Caption() const { return m_caption; }
  CXPToolbarButtonOD& Button(UINT id);

 protected:
  void OnTimer(UINT_PTR id) override;
  void OnPaint() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSysCommand(UINT id, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnDestroy() override;

 private:
  struct CButtonRow {
    UINT id;
    RECT rect;
  };
  // The buttons in their member order: Next Page, Previous Page, More Options, Exit Full Screen.
  static const std::array<CButtonRow, 4> kButtons;
  void CreateButtons();

  IFullScreenToolBarHost* m_host;
  IPagoraDocument* m_document;
  QString m_caption;
  POINT m_lastTopLeft{};
  std::array<CXPToolbarButtonOD, 4> m_buttons;
};
