// PriorityQueue: the pending engine tasks of the event loop, a binary min-heap on the host
// clock (earliest FireTime at the top), with the lock that guards it.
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

// The host clock: monotonic, nanosecond resolution.
using HostClock = std::chrono::steady_clock;

struct Item {
  FlutterTask Value{};          // the engine's task, handed back unchanged
  HostClock::time_point FireTime{};  // when the task falls due
  int index = -1;               // position in the heap; -1 once removed
};

class PriorityQueue {
 public:
  // Container operations (the heap algorithms below build on them).
  size_t Len() const { return queue.size(); }
  // True when the item at i falls due strictly before the item at j.
  bool Less(size_t i, size_t j) const { return queue[i]->FireTime < queue[j]->FireTime; }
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
  std::mutex mu;                             // guards queue
  std::vector<std::unique_ptr<Item>> queue;  // heap order: no item after its children
};

// Standard binary-heap insertion: append, then move up while strictly earlier than the
// parent. Logarithmic.
void HeapPush(PriorityQueue& pq, std::unique_ptr<Item> item);
// Standard binary-heap removal of the earliest item: swap it with the last, remove it, move
// the new top down towards its earlier child. The heap must not be empty. Logarithmic.
std::unique_ptr<Item> HeapPop(PriorityQueue& pq);

}  // namespace ferrowind::internal
