// The grid of the spatial index.
#include "document/spatial_index.h"

#include <algorithm>
#include <cmath>

namespace {

// 800 by 2200 units in cells of 50: small enough that an eraser step meets a handful of cells,
// large enough that a stroke spans few; a 200-unit repaint meets about 25.
constexpr float kCell = 50;
// These follow from the extent and kCell: 800 / 50 = 16 columns and 2200 / 50 = 44 rows, so the
// three constants change together.
constexpr int kColumns = 16, kRows = 44;
// Object bounds are whole units; ink may reach a little beyond them.
constexpr LONG kMargin = 2;

// Touching edges count as meeting, so a box of zero width or height still finds what it lies on.
bool Meets(const RECT& r, const Gdiplus::RectF& box) {
  return r.left <= box.X + box.Width && box.X <= r.right && r.top <= box.Y + box.Height && box.Y <= r.bottom;
}

// Values beyond the grid land in its border cells: with 16 columns, 120 gives cell 2, while 900
// gives 18 and is cut to 15.
int Clamp(float value, int limit) {
  if (!(value > 0)) return 0;  // NaN too
  return std::min(static_cast<int>(value / kCell), limit - 1);
}

}  // namespace

void CSpatialIndex::CellRange(float left, float top, float right, float bottom, int* c0, int* r0, int* c1,
                              int* r1) const {
  *c0 = Clamp(left, kColumns);
  *r0 = Clamp(top, kRows);
  *c1 = Clamp(right, kColumns);
  *r1 = Clamp(bottom, kRows);
}

// Cells hold places in the order, not ids, so that sorting places later restores the drawing
// order.
void CSpatialIndex::Rebuild(const std::vector<LONG>& order, const BoundsOf& boundsOf) {
  m_order = order;
  m_bounds.assign(order.size(), RECT{});
  m_seen.assign(order.size(), 0);
  m_cells.assign(static_cast<size_t>(kColumns * kRows), {});
  for (size_t place = 0; place < order.size(); ++place) {
    RECT bounds{};
    // An object without bounds keeps its place, so places still match the order, but it enters no
    // cell and is never a candidate.
    if (!boundsOf(order[place], &bounds)) continue;
    bounds = RECT{bounds.left - kMargin, bounds.top - kMargin, bounds.right + kMargin, bounds.bottom + kMargin};
    m_bounds[place] = bounds;
    int c0, r0, c1, r1;
    CellRange(static_cast<float>(bounds.left), static_cast<float>(bounds.top), static_cast<float>(bounds.right),
              static_cast<float>(bounds.bottom), &c0, &r0, &c1, &r1);
    // An object is listed in every cell it covers: left 40 and right 110 grow to 38 and 112, which
    // is columns 0 to 2.
    for (int row = r0; row <= r1; ++row)
      for (int column = c0; column <= c1; ++column)
        m_cells[static_cast<size_t>(row * kColumns + column)].push_back(static_cast<int>(place));
  }
  m_valid = true;
}

void CSpatialIndex::Candidates(const std::vector<LONG>& order, unsigned orderVersion, const BoundsOf& boundsOf,
                               const Gdiplus::RectF& box, std::vector<LONG>* ids) {
  ids->clear();
  if (!m_valid || orderVersion != m_orderVersion || order.size() != m_order.size()) {
    Rebuild(order, boundsOf);
    m_orderVersion = orderVersion;
  }
  // Zero marks a place no query has visited. When the counter wraps, old marks could equal new
  // query numbers, so all are wiped and counting restarts at 1.
  if (++m_query == 0) {
    std::fill(m_seen.begin(), m_seen.end(), 0u);
    m_query = 1;
  }
  int c0, r0, c1, r1;
  CellRange(box.X, box.Y, box.X + box.Width, box.Y + box.Height, &c0, &r0, &c1, &r1);
  std::vector<int> places;
  for (int row = r0; row <= r1; ++row) {
    for (int column = c0; column <= c1; ++column) {
      for (int place : m_cells[static_cast<size_t>(row * kColumns + column)]) {
        if (m_seen[static_cast<size_t>(place)] == m_query) continue;
        m_seen[static_cast<size_t>(place)] = m_query;
        if (Meets(m_bounds[static_cast<size_t>(place)], box)) places.push_back(place);
      }
    }
  }
  // Places were gathered cell by cell; ascending place is bottom-most first.
  std::sort(places.begin(), places.end());
  for (int place : places) ids->push_back(m_order[static_cast<size_t>(place)]);
}
