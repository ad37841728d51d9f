#include "src/loop/event_loop.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "internal/logline/log_line.h"

namespace ferrowind {

EventLoop::EventLoop(std::function<void()> postEmptyEvent,
                     std::function<embedder::Result(const FlutterTask&)> onExpiredTask)
    : postEmptyEvent(std::move(postEmptyEvent)),
      onExpiredTask(std::move(onExpiredTask)),
      mainThreadID(internal::thrd_current()) {}

bool EventLoop::RunOnCurrentThread() const {
  return internal::Equal(internal::thrd_current(), mainThreadID);
}

void EventLoop::PostTask(FlutterTask task, uint64_t targetTimeNanos) {
  {
    std::lock_guard<internal::PriorityQueue> lock(priorityqueue);
    auto item = std::make_unique<internal::Item>();
    item->Value = task;
    item->TargetNanos = targetTimeNanos;
    internal::HeapPush(priorityqueue, std::move(item));
  }
  if (postEmptyEvent) postEmptyEvent();
}

void EventLoop::WaitForEvents(const EventWait& wait) {
  // The engine's clock decides: a task may run only once it has reached the target time.
  const uint64_t start = embedder::FlutterEngineGetCurrentTime();

  std::vector<FlutterTask> expired;
  bool pending = false;
  uint64_t earliest = 0;
  {
    std::lock_guard<internal::PriorityQueue> lock(priorityqueue);
    while (priorityqueue.Len() > 0 && priorityqueue.Top().TargetNanos <= start) {
      expired.push_back(internal::HeapPop(priorityqueue)->Value);
    }
    // Read the earliest time while still holding the lock: once it is released an engine
    // thread may post a task that is already due, which must not make the time-out negative
    // (its empty event ends the wait anyway).
    pending = priorityqueue.Len() > 0;
    if (pending) earliest = priorityqueue.Top().TargetNanos;
  }

  for (const FlutterTask& task : expired) {
    FlutterTask copy = task;
    if (onExpiredTask(copy) != kSuccess) {
      internal::logText(fmt::format("ferrowind: couldn't process task {{0x{:x} {}}}\n",
                                    reinterpret_cast<uintptr_t>(copy.runner), copy.task));
    }
  }

  // Nothing pending: sleep until an event or a wake-up. Every hand-over to this thread wakes
  // it, so no periodic turn is needed to pick up work.
  if (!pending) {
    wait(std::nullopt);
    return;
  }
  // Rounded up to whole microseconds, the finest a window system's wait takes, so that the
  // wait does not end just before the task falls due.
  const uint64_t longest = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(longestTimedWait).count());
  uint64_t timeout = std::min(earliest - start, longest);
  timeout = std::min((timeout + 999) / 1000 * 1000, longest);
  wait(static_cast<double>(timeout / 1'000'000'000) +
       static_cast<double>(timeout % 1'000'000'000) / 1e9);
}

std::unique_ptr<EventLoop> newEventLoop(
    std::function<void()> postEmptyEvent,
    std::function<embedder::Result(const FlutterTask&)> onExpiredTask) {
  return std::make_unique<EventLoop>(std::move(postEmptyEvent), std::move(onExpiredTask));
}

}  // namespace ferrowind
