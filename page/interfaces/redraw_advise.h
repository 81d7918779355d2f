// IRedrawAdvise: the page engine's foreground-layer observer through which an object with live
// content (picture animation, Flash) asks for its own repaint.
//
// Rules: handed to an active object while the layer paints it and replaced by null to deactivate
// it; the object keeps it without a reference. The page engine implements it.
#pragma once

#include "platform/win/types.h"

struct IRedrawAdvise {
  // Redraws the object's bounds at the current zoom while the object with that id is on the page;
  // otherwise deactivates and forgets the object.
  virtual void RedrawObject(LONG objectId) = 0;

 protected:
  ~IRedrawAdvise() = default;
};
