#include "internal/priorityqueue/priority_queue.h"

#include <utility>

namespace ferrowind::internal {

void PriorityQueue::Swap(size_t i, size_t j) {
  std::swap(queue[i], queue[j]);
  queue[i]->index = static_cast<int>(i);
  queue[j]->index = static_cast<int>(j);
}

void PriorityQueue::Push(std::unique_ptr<Item> item) {
  item->index = static_cast<int>(queue.size());
  queue.push_back(std::move(item));
}

std::unique_ptr<Item> PriorityQueue::Pop() {
  std::unique_ptr<Item> item = std::move(queue.back());
  queue.pop_back();
  item->index = -1;
  return item;
}

namespace {

void up(PriorityQueue& pq, size_t j) {
  while (j > 0) {
    size_t parent = (j - 1) / 2;
    if (!pq.Less(j, parent)) break;
    pq.Swap(parent, j);
    j = parent;
  }
}

void down(PriorityQueue& pq, size_t i, size_t n) {
  for (;;) {
    size_t left = 2 * i + 1;
    if (left >= n) break;
    size_t earlier = left;
    // The bound matters when the last parent has one child: with n = 2 and i = 0, right is 2 and
    // is not read.
    if (size_t right = left + 1; right < n && pq.Less(right, left)) earlier = right;
    if (!pq.Less(earlier, i)) break;
    pq.Swap(i, earlier);
    i = earlier;
  }
}

}  // namespace

void HeapPush(PriorityQueue& pq, std::unique_ptr<Item> item) {
  item->Order = pq.pushed++;
  pq.Push(std::move(item));
  up(pq, pq.Len() - 1);
}

std::unique_ptr<Item> HeapPop(PriorityQueue& pq) {
  size_t n = pq.Len() - 1;
  pq.Swap(0, n);
  // Slot n now holds the item being removed, so it is left out of the range; otherwise it could
  // rise to the top again.
  down(pq, 0, n);
  return pq.Pop();
}

}  // namespace ferrowind::internal
