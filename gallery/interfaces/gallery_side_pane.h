// The gallery pane as the viewer's side bar holds it: made by CreateGallerySidePane, a child
// window of the bar that shows the gallery (My Content, the collections, the search) and starts
// the gallery's model when it is created.
//
// Rules: UI thread only. The shell reaches the gallery only through this header; what the pane
// asks of the viewer comes in CGallerySidePaneHost. Create the pane off the first paint's path:
// its creation starts loading the collections on a background task.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/ui/winuser.h"

struct IMyContentCollections;
struct IPagoraDocument;

struct CGallerySidePaneHost {
  // A board is connected (the pane then offers its on-screen keyboard button).
  std::function<bool()> isBoardConnected;
  // The application's toolbar sits at the bottom of the main window (the search row follows it).
  std::function<bool()> toolbarAtBottom;
  // Inserts gallery item files into the open document; the main window's result.
  std::function<HRESULT(const std::vector<QString>&)> insertFiles;
  // The converters' sound and video format masks, for content dropped on a gallery folder.
  DWORD soundMask = 0;
  DWORD videoMask = 0;
  // The viewer was started with "/admin" (the options menu then offers the content locations to a
  // user who may write the machine store).
  std::function<bool()> administrator;
};

class IGallerySidePane {
 public:
  virtual ~IGallerySidePane() = default;
  // The pane's window as a child of parent; false when a window cannot be made.
  virtual bool Create(HWND parent, const RECT& rect) = 0;
  virtual HWND GetWindow() const = 0;
  virtual void SetDocument(IPagoraDocument* document) = 0;
  // A gallery file to add to My Content once the gallery has loaded; 0.
  virtual int SetPendingFile(const QString& path) = 0;
  // Offered each message first by the main window; true when the pane took it.
  virtual bool FilterMessage(MSG* msg) = 0;
  // One of the pane's windows has the keyboard focus.
  virtual bool HasFocus() const = 0;
  // A WM_KEYDOWN while the pane has the focus; true when the pane took it.
  virtual bool KeyDown(UINT key) = 0;
  virtual void ApplyLanguage() = 0;
  // The document's current page becomes an item of My Content (an error box tells of a failure).
  virtual HRESULT AddCurrentPageToMyContent() = 0;
};

std::unique_ptr<IGallerySidePane> CreateGallerySidePane(CGallerySidePaneHost host);

// Where dropped and pasted content's collection files go: My Content, once the gallery has it
// (before that nothing is added). Holds no state; any number may be made.
std::unique_ptr<IMyContentCollections> CreateMyContentCollections();
