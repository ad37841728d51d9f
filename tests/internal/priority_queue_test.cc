#include "internal/priorityqueue/priority_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace ferrowind::internal {
namespace {

constexpr uint64_t base = 1'000'000'000;

// Pushes items due at the given offsets (task number = insertion order) and pops them all,
// checking every item's recorded position on the way; returns (offset, task number) pairs.
std::vector<std::pair<int64_t, uint64_t>> drainOrder(const std::vector<int64_t>& offsets) {
  PriorityQueue pq;
  for (size_t n = 0; n < offsets.size(); ++n) {
    auto item = std::make_unique<Item>();
    item->Value.task = n;
    item->TargetNanos = base + offsets[n];
    HeapPush(pq, std::move(item));
  }
  std::vector<std::pair<int64_t, uint64_t>> popped;
  while (pq.Len() > 0) {
    std::unique_ptr<Item> item = HeapPop(pq);
    EXPECT_EQ(item->index, -1);
    popped.emplace_back(static_cast<int64_t>(item->TargetNanos - base), item->Value.task);
  }
  return popped;
}

TEST(PriorityQueueTest, PopsInTargetTimeOrder) {
  const std::vector<std::vector<int64_t>> cases = {
      {},
      {5},
      {3, 1, 2},
      {1, 2, 3, 4, 5, 6, 7, 8},
      {8, 7, 6, 5, 4, 3, 2, 1},
      {4, 4, 1, 4, 0, 4},  // equal times
      {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
      {-5, 10, -20, 0, 7, 7, 3, -1, 12, 2, 9, 11, 6},
  };
  for (const auto& offsets : cases) {
    // Of equal times, the item pushed first comes first.
    std::vector<std::pair<int64_t, uint64_t>> want;
    for (size_t n = 0; n < offsets.size(); ++n) want.emplace_back(offsets[n], n);
    std::stable_sort(want.begin(), want.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_EQ(drainOrder(offsets), want);
  }
}

TEST(PriorityQueueTest, IndexTracksPositionAndTopIsEarliest) {
  PriorityQueue pq;
  std::vector<Item*> items;
  for (int offset : {9, 3, 7, 1, 5, 2}) {
    auto item = std::make_unique<Item>();
    item->TargetNanos = base + offset;
    items.push_back(item.get());
    HeapPush(pq, std::move(item));
  }
  EXPECT_EQ(pq.Top().TargetNanos, base + 1);
  // Every item knows where it sits, and the heap rule holds at each position.
  for (Item* item : items) {
    ASSERT_GE(item->index, 0);
    size_t i = static_cast<size_t>(item->index);
    for (size_t child : {2 * i + 1, 2 * i + 2}) {
      if (child < pq.Len()) {
        EXPECT_FALSE(pq.Less(child, i));
      }
    }
  }
}

}  // namespace
}  // namespace ferrowind::internal
