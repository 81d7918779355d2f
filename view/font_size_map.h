// CFontSizeMap: the standard font sizes as the user sees them at a scale. A text drawn at half
// its model's size shows its 10-point runs as 5 points: the size list offers the shown sizes and
// the editor applies the real ones behind them.
//
// Rules: shown size = trunc(scale × size + 0.5) over the standard sizes in order; a size that
// would show as the previous pair's shown size is left out, so every shown size is offered once
// (the smaller real size wins). Lookups answer -1 for what the map does not hold.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

class CFontSizeMap {
 public:
  explicit CFontSizeMap(float scale);

  int GetCount() const { return static_cast<int>(m_pairs.size()); }
  int GetShownSize(int index) const { return m_pairs[static_cast<size_t>(index)].first; }
  int GetRealSize(int index) const { return m_pairs[static_cast<size_t>(index)].second; }
  // The real size behind a shown size; -1 when absent.
  int RealSizeOf(int shownSize) const;
  // The index of the pair with this real size; -1 when absent.
  int IndexOfRealSize(int realSize) const;

 private:
  std::vector<std::pair<int, int>> m_pairs;  // (shown, real)
};
