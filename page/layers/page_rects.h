// Small sums of page rectangles (page units) that the layers share: emptiness, union and overlap.
//
// Rules: a rectangle is empty when it has no width or no height; an empty rectangle adds nothing
// to a union, and the union of two empty ones is the second. Edges that only touch do not meet.
#pragma once

#include <algorithm>

#include "platform/win/types.h"

inline bool IsEmptyPageRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

inline RECT UnitePageRects(const RECT& a, const RECT& b) {
  if (IsEmptyPageRect(a)) return b;
  if (IsEmptyPageRect(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

inline bool PageRectsMeet(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
