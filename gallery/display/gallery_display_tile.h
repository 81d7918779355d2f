// One laid-out tile of a gallery display (one shown node) and the display attributes its
// node's format gives it.
//
// Rules: the node is borrowed; selected is set exactly while the tile is in its display's
// selection.
#pragma once

#include <QString>
#include <cstdint>

#include "core/zd/zd_types.h"

struct CGalleryObject;

// The format information of an item's MIME type that decides how its tile looks.
struct CGalleryDisplayAttributes {
  int32_t kind = 0;
  int32_t backdrop = 0;  // 1 dog-ear page, 2 template, 3 movie bars, 4 coil binding
  int32_t link = 0;      // 1 page, 2 web, 3 shortcut
  int32_t category = 0;  // the browse display's heading ids
  uint8_t flash = 0;
  uint8_t sound = 0;
};

struct CGalleryDisplayTile {
  Gdiplus::RectF bounds{0, 0, 0, 0};
  Gdiplus::RectF label{0, 0, 0, 0};
  QString title;
  CGalleryObject* node = nullptr;
  bool selected = false;
  CGalleryDisplayAttributes attributes;
};
