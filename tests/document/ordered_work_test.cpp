// Work spread over workers and taken in order: every item once, in any order of taking, and with
// a window never more than the window's width past the furthest item asked for.
#include "document/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(OrderedWork, AWindowKeepsTheWorkersCloseToTheCaller) {
  constexpr size_t kItems = 200, kWindow = 3;
  std::atomic<size_t> asked{0};
  std::atomic<int> beyond{0};
  COrderedWork<size_t> work(
      kItems, 4,
      [&](size_t index, size_t& result) {
        if (index >= asked.load() + kWindow) ++beyond;
        result = index * 2;
      },
      kWindow);
  for (size_t i = 0; i < kItems; ++i) {
    asked = i + 1;
    ASSERT_EQ(work.Take(i), i * 2);
  }
  EXPECT_EQ(beyond.load(), 0);
}

// Asking first for an item far outside the window must not wait for ever; the others follow.
TEST(OrderedWork, TakingOutOfOrderFinishes) {
  COrderedWork<int> work(
      50, 2, [](size_t index, int& result) { result = static_cast<int>(index) + 1; }, 2);
  EXPECT_EQ(work.Take(40), 41);
  for (size_t i = 0; i < 50; i += 7) EXPECT_EQ(work.Take(i), static_cast<int>(i) + 1);
}

}  // namespace
