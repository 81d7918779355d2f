// The picture the properties windows show for a node, and how they draw it: an item's
// thumbnail, for other nodes the large folder icon, failing either the fallback thumbnail; drawn
// centred on white inside a soft dark frame.
#pragma once

#include "platform/ui/winuser.h"

class CGalleryDisplayResources;
class ZDBitmap;
struct CGalleryObject;

class CGalleryNodePreview {
 public:
  // Owned by the resources; null without resources or picture.
  static ZDBitmap* Choose(CGalleryDisplayResources* resources, const CGalleryObject* node);
  // Fills the rectangle white, frames it (the button face darkened to a third, five rings, alpha
  // up to 128) and centres the bitmap in it; a null bitmap leaves the white and the frame.
  static void Draw(HDC hdc, const RECT& rect, ZDBitmap* bitmap);
};
