// The one small interface of the gallery pane's properties windows: the plain item properties
// dialog and the content creator's metadata editor both show one node at a time, apply what was
// changed for it before another node is shown, and take the dialog keys the main window's message
// filter hands them.
#pragma once

#include "platform/ui/winuser.h"

struct CGalleryObject;

class IGalleryItemProperties {
 public:
  virtual ~IGalleryItemProperties() = default;
  // Shows the node's properties, applying the changes made for the node shown before.
  virtual void Open(CGalleryObject* node) = 0;
  // Applies pending changes and closes the window.
  virtual void Close() = 0;
  virtual bool IsOpen() = 0;
  // Dialog navigation for a modeless window; TRUE when the window took the message.
  virtual BOOL PreTranslateMessage(MSG* msg) = 0;
};
