#include "src/loop/main_loop.h"

#include <algorithm>
#include <utility>

namespace ferrowind {

mainLoopTurn::mainLoopTurn(EventLoop& eventLoop, EventWait wait,
                           std::vector<internal::Tasker*> queues, WakeupCounter* wakeups)
    : eventLoop(eventLoop), wait(std::move(wait)), queues(std::move(queues)), wakeups(wakeups) {
  std::erase(this->queues, nullptr);
}

void mainLoopTurn::Run() const {
  eventLoop.WaitForEvents(wait);
  if (wakeups != nullptr) wakeups->Count();
  for (internal::Tasker* queue : queues) queue->ExecuteTasks();
}

}  // namespace ferrowind
