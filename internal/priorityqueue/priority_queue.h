// PriorityQueue: the pending engine tasks of the event loop, a binary min-heap on their target
// times on the engine clock (earliest at the top; of equal times the one queued first), with
// the lock that guards it. The engine's own times are kept, not converted to another clock,
// so that a task never falls due before the engine's clock reaches its target, and tasks of
// one target keep their order (a binary heap alone is not stable).
//
// Thread safety: the container and heap operations do not lock; callers hold the queue's
// own lock (lock/unlock, normally through std::lock_guard) around every one of them, and for
// nothing else.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "embedder/embedder_api.h"

namespace ferrowind::internal {

struct Item {
  FlutterTask Value{};       // the engine's task, handed back unchanged
  uint64_t TargetNanos = 0;  // when the task falls due, on the engine clock
  uint64_t Order = 0;        // the queue's count of items when this one came: breaks ties
  int index = -1;            // position in the heap; -1 once removed
};

class PriorityQueue {
 public:
  // Container operations (the heap algorithms below build on them).
  size_t Len() const { return queue.size(); }
  // True when the item at i comes before the item at j: earlier, or as early and queued first.
  bool Less(size_t i, size_t j) const {
    const Item& a = *queue[i];
    const Item& b = *queue[j];
    return a.TargetNanos != b.TargetNanos ? a.TargetNanos < b.TargetNanos : a.Order < b.Order;
  }
  // Exchanges two items and records their new positions.
  void Swap(size_t i, size_t j);
  // Appends an item at the end, recording its position.
  void Push(std::unique_ptr<Item> item);
  // Removes and returns the last item; its index becomes -1.
  std::unique_ptr<Item> Pop();
  // The item at the top of the heap (the earliest); the heap must not be empty.
  const Item& Top() const { return *queue.front(); }

  // The queue's own lock, as a standard lockable so that std::lock_guard holds it.
  void lock() { mu.lock(); }
  void unlock() { mu.unlock(); }

 private:
  std::mutex mu;                             // guards queue, pushed
  std::vector<std::unique_ptr<Item>> queue;  // heap order: no item after its children
  uint64_t pushed = 0;                       // items ever pushed

  friend void HeapPush(PriorityQueue& pq, std::unique_ptr<Item> item);
};

// Standard binary-heap insertion: numbers the item (Order), appends it, then moves it up
// while it comes before its parent. Logarithmic.
void HeapPush(PriorityQueue& pq, std::unique_ptr<Item> item);
// Standard binary-heap removal of the earliest item: swap it with the last, remove it, move
// the new top down towards its earlier child. The heap must not be empty. Logarithmic.
std::unique_ptr<Item> HeapPop(PriorityQueue& pq);

}  // namespace ferrowind::internal
