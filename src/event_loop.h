// EventLoop: the engine's custom task runner. Engine threads post tasks with a target time
// on the engine clock; the main loop calls `WaitForEvents` once per turn, which runs every
// task that has fallen due and then waits for a window event, the next task's time, or at
// most 25 milliseconds.
//
// Thread safety: `PostTask` and `RunOnCurrentThread` may be called from any thread;
// `WaitForEvents` only from the main thread (the thread that created the loop). The queue
// lock is held only around heap operations: the engine clock is read before it is taken,
// the wake-up is made after it is released, and due tasks run outside it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "embedder/embedder.h"
#include "internal/currentthread/thread_id.h"
#include "internal/priorityqueue/priority_queue.h"

namespace ferrowind {

class EventLoop {
 public:
  // Created on the main thread, which it records as mainThreadID. `postEmptyEvent` wakes the
  // main thread out of its wait (glfwPostEmptyEvent); `onExpiredTask` runs one due task on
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

  // Runs the due tasks, then calls `waitEventsTimeout` once with the time-out in seconds
  // (glfwWaitEventsTimeout). Main thread only.
  void WaitForEvents(const std::function<void(double timeoutSeconds)>& waitEventsTimeout);

  // The longest single wait, so that the main loop drains its hand-over queues that often.
  static constexpr std::chrono::nanoseconds platformMessageRefreshRate =
      std::chrono::milliseconds(25);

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
