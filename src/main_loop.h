// mainLoopTurn: one turn of the host's main loop. The event loop runs the engine tasks that
// have fallen due and waits (for a window event, a wake-up, the next task's time, or at most
// 25 milliseconds); then the hand-over queues are drained, each once, in the order given.
// The host waits in GLFW's event wait; the test driver and the benchmarks wait on a
// condition variable, and otherwise turn exactly as the host does.
//
// Thread safety: constructed and run on the main thread (the event loop's thread, which
// drains the queues). The queues and the event loop must outlive the turn.
#pragma once

#include <functional>
#include <vector>

#include "internal/tasker/tasker.h"
#include "src/event_loop.h"

namespace ferrowind {

class mainLoopTurn {
 public:
  // `waitEventsTimeout` waits for at most the given number of seconds (glfwWaitEventsTimeout
  // in the host). `queues` are drained in this order; null entries are skipped.
  mainLoopTurn(EventLoop& eventLoop, std::function<void(double timeoutSeconds)> waitEventsTimeout,
               std::vector<internal::Tasker*> queues);

  void Run() const;

 private:
  EventLoop& eventLoop;
  const std::function<void(double)> waitEventsTimeout;
  std::vector<internal::Tasker*> queues;
};

}  // namespace ferrowind
