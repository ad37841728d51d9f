/*
 * Each turn drains the queues after the event loop's wait, so jobs posted during the wait run in
 * that same turn.
 */
#include "src/main_loop.h"

#include <algorithm>
#include <utility>

namespace ferrowind {

mainLoopTurn::mainLoopTurn(EventLoop& eventLoop,
                           std::function<void(double timeoutSeconds)> waitEventsTimeout,
                           std::vector<internal::Tasker*> queues)
    : eventLoop(eventLoop),
      waitEventsTimeout(std::move(waitEventsTimeout)),
      queues(std::move(queues)) {
  // `this->` reaches the member; the plain name is the parameter, already moved from.
  std::erase(this->queues, nullptr);
}

void mainLoopTurn::Run() const {
  eventLoop.WaitForEvents(waitEventsTimeout);
  for (internal::Tasker* queue : queues) queue->ExecuteTasks();
}

}  // namespace ferrowind
