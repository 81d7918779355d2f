// A category heading of a gallery display: its name, how many tiles it has, where it lies and
// whether its tiles are hidden.
#pragma once

#include <QString>

#include "core/zd/zd_types.h"

struct CGalleryCategoryHeading {
  CGalleryCategoryHeading(QString headingName, int id) : name(std::move(headingName)), categoryId(id) {}
  QString name;
  int count = 0;
  Gdiplus::RectF rect{0, 0, 0, 0};
  int categoryId;
  bool collapsed = false;
};
