// EventLoop: the engine's custom task runner. Engine threads post tasks with a target time
// on the engine clock; the main loop calls `WaitForEvents` once per turn, which runs every
// task that has fallen due and then waits for a window event, a wake-up or the next task's
// time. With no task pending the wait has no time-out: every hand-over to the main thread
// wakes the loop itself (`wakeMainLoop`), so an idle host sleeps until something happens.
//
// Thread safety: `PostTask` and `RunOnCurrentThread` may be called from any thread;
// `WaitForEvents` only from the main thread (the thread that created the loop). The queue
// lock is held only around heap operations: the engine clock is read before it is taken,
// the wake-up is made after it is released, and due tasks run outside it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "embedder/embedder.h"
#include "internal/currentthread/thread_id.h"
#include "internal/priorityqueue/priority_queue.h"

namespace ferrowind {

// Waits for a window event or a wake-up, for at most the given number of seconds, or with no
// time-out when given none (the GLFW session's WaitEvents in the host).
using EventWait = std::function<void(std::optional<double> timeoutSeconds)>;

class EventLoop {
 public:
  // Created on the main thread, which it records as mainThreadID. `postEmptyEvent` wakes the
  // main thread out of its wait (`wakeMainLoop`); `onExpiredTask` runs one due task on
  // the engine (the engine record's RunTask).
  EventLoop(std::function<void()> postEmptyEvent,
            std::function<embedder::Result(const FlutterTask&)> onExpiredTask);
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // True only on the thread that created the loop. Any thread.
  bool RunOnCurrentThread() const;

  // Queues `task` to run at `targetTimeNanos` on the engine clock, then wakes the main
  // thread. Any thread.
  void PostTask(FlutterTask task, uint64_t targetTimeNanos);

  // Runs the due tasks (those whose target time the engine clock has reached, earliest
  // first, tasks of one target time in the order they were posted), then calls `wait` once:
  // with the time until the next pending task (at most `longestTimedWait`), or with no
  // time-out when no task is pending. A task never runs before its target time, also when the
  // wait ends early. Main thread only.
  void WaitForEvents(const EventWait& wait);

  // The longest time-out handed to the wait. GLFW turns it into an integer count of
  // milliseconds or microseconds, which a task centuries ahead would overflow; waking once an
  // hour while such a task is pending costs nothing.
  static constexpr std::chrono::nanoseconds longestTimedWait = std::chrono::hours(1);

 private:
  internal::PriorityQueue priorityqueue;  // its own lock guards it
  const std::function<void()> postEmptyEvent;
  const std::function<embedder::Result(const FlutterTask&)> onExpiredTask;
  const internal::ThreadID mainThreadID;
};

std::unique_ptr<EventLoop> newEventLoop(
    std::function<void()> postEmptyEvent,
    std::function<embedder::Result(const FlutterTask&)> onExpiredTask);

}  // namespace ferrowind
