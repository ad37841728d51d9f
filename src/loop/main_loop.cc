#include "src/loop/main_loop.h"

#include <algorithm>
#include <utility>

namespace ferrowind {

mainLoopTurn::mainLoopTurn(EventLoop& eventLoop, EventWait wait,
                           std::vector<internal::Tasker*> queues, WakeupCounter* wakeups,
                           GLibMainContext* glib)
    : eventLoop(eventLoop),
      wait(std::move(wait)),
      queues(std::move(queues)),
      wakeups(wakeups),
      glib(glib) {
  std::erase(this->queues, nullptr);
}

void mainLoopTurn::Run() const {
  if (glib == nullptr) {
    eventLoop.WaitForEvents(wait);
  } else {
    // GLib is asked right before the wait, after the due engine tasks have run, so that a
    // source they added on this thread already bounds the wait.
    eventLoop.WaitForEvents(
        [this](std::optional<double> timeoutSeconds) { wait(glib->Prepare(timeoutSeconds)); });
  }
  if (wakeups != nullptr) wakeups->Count();
  if (glib != nullptr) glib->Dispatch();
  for (internal::Tasker* queue : queues) queue->ExecuteTasks();
}

}  // namespace ferrowind
