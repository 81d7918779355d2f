// CSpatialIndex: where the objects of one page lie, in a grid of square cells, so that an eraser
// step or a repaint visits only the objects near its box instead of every object of the page.
//
// Rules: the index answers for the drawing order it was built from; it rebuilds itself when it
// was told it is stale or when the order's version (the page model's count of order changes) is
// another, so objects added or removed behind the controller's back are still found. Bounds are
// those of the build (as the caller's BoundsOf measured them, at whatever zoom it chose), grown by
// a margin: an object that shrank (erased ink) is visited needlessly, never missed; an object
// whose geometry changes must be reported by Invalidate (the page controller does so at every
// repaint request it makes for a change, and counts them in its geometry version for indexes
// kept elsewhere). Objects beyond the page's edges land in the border cells. Candidates come in
// drawing order; callers that need exact bounds test them again. UI thread only.
#pragma once

#include <functional>
#include <vector>

#include "core/zd/zd_types.h"
#include "platform/win/types.h"

class CSpatialIndex {
 public:
  // The bounds of the object of an id; false when there is no such object.
  using BoundsOf = std::function<bool(LONG id, RECT* bounds)>;

  void Invalidate() { m_valid = false; }
  // The ids of the order whose bounds meet the box, bottom-most first.
  void Candidates(const std::vector<LONG>& order, unsigned orderVersion, const BoundsOf& boundsOf,
                  const Gdiplus::RectF& box, std::vector<LONG>* ids);

 private:
  void Rebuild(const std::vector<LONG>& order, const BoundsOf& boundsOf);
  // The cell range a rectangle covers, clamped to the grid.
  void CellRange(float left, float top, float right, float bottom, int* c0, int* r0, int* c1, int* r1) const;

  bool m_valid = false;
  unsigned m_orderVersion = 0;
  std::vector<LONG> m_order;
  std::vector<RECT> m_bounds;  // by place in m_order; empty for objects without bounds
  std::vector<std::vector<int>> m_cells;
  std::vector<unsigned> m_seen;  // by place: the query that last visited it
  unsigned m_query = 0;
};
