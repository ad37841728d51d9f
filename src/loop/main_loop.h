// mainLoopTurn: one turn of the host's main loop. The event loop runs the engine tasks that
// have fallen due and waits (for a window event, a wake-up, the next task's time or GLib's
// next timeout, with no time-out when neither is pending); then GLib's ready sources are
// dispatched, and the hand-over queues are drained, each once, in the order given. The host
// waits in its window event wait (windowEventWait); the test driver and the benchmarks wait
// on a condition variable, and otherwise turn exactly as the host does.
//
// Thread safety: constructed and run on the main thread (the event loop's thread, which
// drains the queues and owns GLib's context). The queues, the event loop, the counter and
// the GLib context must outlive the turn.
#pragma once

#include <vector>

#include "internal/tasker/tasker.h"
#include "src/loop/event_loop.h"
#include "src/loop/glib_main_context.h"
#include "src/loop/wakeup_counter.h"

namespace ferrowind {

class mainLoopTurn {
 public:
  // `wait` is the event wait (see `EventWait`). `queues` are drained in this order; null
  // entries are skipped. Each return from the wait is counted on `wakeups` when given. GLib's
  // default context is iterated when `glib` is given.
  mainLoopTurn(EventLoop& eventLoop, EventWait wait, std::vector<internal::Tasker*> queues,
               WakeupCounter* wakeups = nullptr, GLibMainContext* glib = nullptr);

  void Run() const;

 private:
  EventLoop& eventLoop;
  const EventWait wait;
  std::vector<internal::Tasker*> queues;
  WakeupCounter* const wakeups;
  GLibMainContext* const glib;
};

}  // namespace ferrowind
