// The selection's ids in drawing order, front-most first.
#include "page/selection/selection_set.h"

#include <algorithm>

bool CSelectionSet::Insert(LONG id, int position, const PositionOf& positionOf) {
  if (Contains(id)) return false;
  // The leading entries at or above the new object's position stay in front of it. Positions
  // compare unsigned, so an entry whose object has left the page (-1) stays in front.
  const auto place = static_cast<unsigned>(position);
  auto at = m_ids.begin();
  while (at != m_ids.end() && static_cast<unsigned>(positionOf(*at)) >= place) ++at;
  m_ids.insert(at, id);
  return true;
}

bool CSelectionSet::Erase(LONG id) {
  const auto it = std::find(m_ids.begin(), m_ids.end(), id);
  if (it == m_ids.end()) return false;
  m_ids.erase(it);
  return true;
}

bool CSelectionSet::Contains(LONG id) const { return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end(); }
