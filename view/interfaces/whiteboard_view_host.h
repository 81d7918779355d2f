// What the whiteboard view asks of the window that holds it (the main frame) and of the command
// states it is handed with the document.
//
// Rules: both are the shell's and outlive the view; every operation has a harmless default, so a
// host that does not care about one leaves it out. UI thread only.
#pragma once

#include <QString>

#include "platform/win/types.h"

struct IWhiteboardPage3;

struct IWhiteboardViewHost {
  virtual ~IWhiteboardViewHost() = default;
  // "Show All Links When Page Opens" and the frame's show-all-links command.
  virtual bool ShowAllLinksWhenPageOpens() { return false; }
  virtual void ShowAllLinks() {}
  // A press in the view stops the frame's link-mark animation (its timer 8).
  virtual void StopLinkMarkTimer() {}
  // The frame's print of the pages first to last (1-based) in the mode.
  virtual void PrintPages(int mode, int first, int last) { (void)mode, (void)first, (void)last; }
  // The tick of the last message the frame pre-translated (the age of a board move).
  virtual DWORD LastMessageTime() { return 0; }
  // Runs an application command as the menu bar would; a context-menu choice the view carries out.
  virtual void RunCommand(UINT id) { (void)id; }
  // The board's Next, Previous and Clear buttons.
  virtual void ShowNextPage() {}
  virtual void ShowPreviousPage() {}
  virtual void ClearCurrentPage() {}
  // Follows a link the page asked for; false leaves it to the document.
  virtual bool FollowLink(const QString& target) { return (void)target, false; }
  virtual bool IsShowAllLinksEnabled() { return false; }
  // The board's new-page request: a page after the current one (nothing on a blank page), the
  // clipboard's bitmap pasted onto the page (false when it holds none), and the request handed
  // to another running viewer.
  virtual void InsertPageAfterCurrent() {}
  virtual bool PasteClipboardBitmap() { return false; }
  virtual void HandNewPageToOtherInstance(int withPage) { (void)withPage; }
  // The sound and video converter (the document parent's); false on failure.
  virtual bool ConvertFile(const QString& source, const QString& destination) {
    return (void)source, (void)destination, false;
  }
  // The frame's own commands that the view's table forwards: feedback tracking on and off, the
  // board software's screen-capture program, the scanner insertion, the verbose update check,
  // deleting a page through the page sorter and making a tool kind's default tool current.
  virtual void SetFeedbackTracking(bool on) { (void)on; }
  virtual void StartScreenCapture() {}
  virtual void InsertFromScanner() {}
  virtual void CheckForUpdates() {}
  virtual void DeletePageFromSorter(const QString& page) { (void)page; }
  virtual void SelectDefaultTool(LONG kind) { (void)kind; }
  // The main toolbar: the screen-shade button's check, the colour button's colours (shown and
  // chosen; false when it has none to give) and whether the toolbar sits at the bottom.
  virtual void SetScreenShadeChecked(bool checked) { (void)checked; }
  virtual void ShowColorButtonColors(LONG outline, LONG fill) { (void)outline, (void)fill; }
  virtual bool GetColorButtonChoice(LONG* outline, LONG* fill) { return (void)outline, (void)fill, false; }
  virtual bool IsToolbarAtBottom() { return false; }
  // Whether the docked side bar sits at the right edge of the main window.
  virtual bool IsSideBarOnRight() { return false; }
  // The application's sixteen custom colours for the colour dialogs (null: none kept).
  virtual COLORREF* CustomColors() { return nullptr; }
  // The main window: its handle (owner and placement of the view's dialogs, null: the view),
  // the page title it shows, and its message for an attachment that could not be copied.
  virtual HWND MainWindow() { return nullptr; }
  virtual void SetPageTitle(const QString& page) { (void)page; }
  virtual void ShowAttachmentCopyFailed() {}
};

// The command-state object handed in with the document: it answers command states of the page
// the view binds to it.
struct IWhiteboardCommandHelper {
  virtual ~IWhiteboardCommandHelper() = default;
  virtual void SetWhiteboard(IWhiteboardPage3* page) = 0;
  // 0 enabled, 1 checked, 2 radio-checked, 3 disabled.
  virtual int GetCommandState(int code) = 0;
  // The selection's outline and fill colours (-2 where they differ) and the colour button's state.
  virtual int GetSelectionColors(LONG* outline, LONG* fill) {
    *outline = *fill = -2;
    return 3;
  }
};
