// The font sizes the rich-text toolbar offers at a scale.
#include "view/font_size_map.h"

namespace {

constexpr int kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

}  // namespace

CFontSizeMap::CFontSizeMap(float scale) {
  for (int size : kStandardSizes) {
    const int shown = static_cast<int>(scale * static_cast<float>(size) + 0.5f);
    // Comparing with the last pair alone is enough because the sizes ascend, so equal shown sizes
    // are neighbours. At scale 0.5, 9 and 10 both give 5, and only (5, 9) is kept.
    if (!m_pairs.empty() && m_pairs.back().first == shown) continue;
    m_pairs.emplace_back(shown, size);
  }
}

int CFontSizeMap::RealSizeOf(int shownSize) const {
  for (const auto& [shown, real] : m_pairs)
    if (shown == shownSize) return real;
  return -1;
}

// A standard size the constructor left out also answers -1, such as 10 at scale 0.5.
int CFontSizeMap::IndexOfRealSize(int realSize) const {
  for (size_t i = 0; i < m_pairs.size(); ++i)
    if (m_pairs[i].second == realSize) return static_cast<int>(i);
  return -1;
}
