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

using internal::HostClock;

EventLoop::EventLoop(std::function<void()> postEmptyEvent,
                     std::function<embedder::Result(const FlutterTask&)> onExpiredTask)
    : postEmptyEvent(std::move(postEmptyEvent)),
      onExpiredTask(std::move(onExpiredTask)),
      mainThreadID(internal::thrd_current()) {}

bool EventLoop::RunOnCurrentThread() const {
  return internal::Equal(internal::thrd_current(), mainThreadID);
}

namespace {

// now + delay, saturated: an engine target time far in the future must not overflow the
// host clock into the past.
HostClock::time_point addSaturated(HostClock::time_point now, int64_t delayNanos) {
  using rep = HostClock::duration::rep;
  const rep base =
      std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  rep sum;
  if (__builtin_add_overflow(base, delayNanos, &sum)) {
    sum = delayNanos > 0 ? std::numeric_limits<rep>::max() : std::numeric_limits<rep>::min();
  }
  return HostClock::time_point(
      std::chrono::duration_cast<HostClock::duration>(std::chrono::nanoseconds(sum)));
}

}  // namespace

void EventLoop::PostTask(FlutterTask task, uint64_t targetTimeNanos) {
  const int64_t engineNow = static_cast<int64_t>(embedder::FlutterEngineGetCurrentTime());
  int64_t delay;
  if (__builtin_sub_overflow(static_cast<int64_t>(targetTimeNanos), engineNow, &delay)) {
    delay = std::numeric_limits<int64_t>::max();
  }
  {
    std::lock_guard<internal::PriorityQueue> lock(priorityqueue);
    auto item = std::make_unique<internal::Item>();
    item->Value = task;
    item->FireTime = addSaturated(HostClock::now(), delay);
    internal::HeapPush(priorityqueue, std::move(item));
  }
  if (postEmptyEvent) postEmptyEvent();
}

void EventLoop::WaitForEvents(const EventWait& wait) {
  const HostClock::time_point start = HostClock::now();

  std::vector<FlutterTask> expired;
  bool pending = false;
  HostClock::time_point earliest{};
  {
    std::lock_guard<internal::PriorityQueue> lock(priorityqueue);
    while (priorityqueue.Len() > 0) {
      std::unique_ptr<internal::Item> item = internal::HeapPop(priorityqueue);
      if (item->FireTime > start) {
        internal::HeapPush(priorityqueue, std::move(item));
        break;
      }
      expired.push_back(item->Value);
    }
    // Read the earliest time while still holding the lock: once it is released an engine
    // thread may post a task that is already due, which must not make the time-out negative
    // (its empty event ends the wait anyway).
    pending = priorityqueue.Len() > 0;
    if (pending) earliest = priorityqueue.Top().FireTime;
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
  const std::chrono::nanoseconds timeout =
      std::clamp<std::chrono::nanoseconds>(earliest - start, std::chrono::nanoseconds(0),
                                           longestTimedWait);
  wait(static_cast<double>(timeout.count() / 1'000'000'000) +
       static_cast<double>(timeout.count() % 1'000'000'000) / 1e9);
}

std::unique_ptr<EventLoop> newEventLoop(
    std::function<void()> postEmptyEvent,
    std::function<embedder::Result(const FlutterTask&)> onExpiredTask) {
  return std::make_unique<EventLoop>(std::move(postEmptyEvent), std::move(onExpiredTask));
}

}  // namespace ferrowind
