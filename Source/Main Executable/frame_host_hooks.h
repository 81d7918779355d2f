// CFrameHostHooks: the main window's side of the view's remaining requests — feedback tracking on
// and off, the board software's screen-capture program, the scanner's pictures, the verbose update
// check, deleting a page through the page sorter, a tool kind's default tool, the toolbar's and the
// side bar's sides and the application's custom colours — and the pieces of it that need no
// window: where the screen-capture program is, and the product page "Learn More..." opens.
//
// Rules: the window owns its hooks and outlives them; the hooks keep no state. The window-free
// pieces start no program and touch no network. A product page is offered only for an http or
// https address with a host. UI thread only.
#pragma once

#include <QString>

#include "platform/win/types.h"

class CMainWindow;
struct CFrameExchangeCalls;

// The screen-capture program's path in the install folder the machine store records (the
// companion-program launcher's); empty when the board software or the program is missing.
QString ScreenCaptureProgram();
// The maker's product page: the home page of the site the update address names; empty for any
// address that is not http or https.
QString ProductPageAddress(const QString& updateAddress);

class CFrameHostHooks {
 public:
  CFrameHostHooks(CMainWindow& frame, const CFrameExchangeCalls& exchange) : m_frame(frame), m_exchange(exchange) {}
  CFrameHostHooks(const CFrameHostHooks&) = delete;
  CFrameHostHooks& operator=(const CFrameHostHooks&) = delete;

  void SetFeedbackTracking(bool on);
  // False when the program is not there or did not start.
  bool StartScreenCapture();
  // How many of the scanner's pictures went onto the page.
  int InsertFromScanner();
  void CheckForUpdates();
  int DeletePageFromSorter(const QString& page);
  void SelectDefaultTool(LONG kind);
  bool IsToolbarAtBottom() const;
  bool IsSideBarOnRight() const;
  // The settings' own sixteen colours, written in place.
  COLORREF* CustomColors();

 private:
  CMainWindow& m_frame;
  // The window's scanner dialog.
  const CFrameExchangeCalls& m_exchange;
};
