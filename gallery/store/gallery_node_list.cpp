// The capacity chain of the gallery's growing lists.
#include "gallery/store/gallery_node_list.h"

namespace {
// Maps a full list's capacity to its next one by looking it up in a fixed chain of steps.
struct CCapacityStep {
  uint32_t from, to;
};
constexpr CCapacityStep kCapacityChain[] = {{0, 16}, {16, 64}, {64, 256}, {256, 4096}, {4096, 16384}};
static_assert(std::size(kCapacityChain) == 5);
constexpr uint32_t kLaterGrowth = 4096;
}  // namespace

uint32_t NextGalleryListCapacity(uint32_t capacity) {
  for (const CCapacityStep& step : kCapacityChain)
    if (step.from == capacity) return step.to;
  // Also serves capacities off the chain, such as a relocated list's count: 20 becomes 4116.
  return capacity + kLaterGrowth;
}
