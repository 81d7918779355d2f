// CSelectionSet: the ordered object ids of one page's selection, front-most first, without the
// page layer around it, so the ordering rule stands on its own.
//
// Rules: ids only, never object pointers; each id at most once (adding a selected object again
// changes nothing, so no later operation acts on it twice). The order is by descending position
// in the page's drawing order, as the caller's position function gives it at the time of the
// insertion; a position of -1 (an object gone from the page) counts as the front-most, as the
// unsigned comparison of the drawing order makes it. UI thread only.
#pragma once

#include <functional>
#include <vector>

#include "platform/win/types.h"

class CSelectionSet {
 public:
  using PositionOf = std::function<int(LONG id)>;

  // False when the id was already selected.
  bool Insert(LONG id, int position, const PositionOf& positionOf);
  // Removes the entry of the id; false when it was not selected.
  bool Erase(LONG id);
  void Clear() { m_ids.clear(); }
  bool Contains(LONG id) const;
  bool Empty() const { return m_ids.empty(); }
  int Count() const { return static_cast<int>(m_ids.size()); }
  LONG At(int index) const { return m_ids[static_cast<size_t>(index)]; }
  const std::vector<LONG>& Ids() const { return m_ids; }

 private:
  std::vector<LONG> m_ids;
};
