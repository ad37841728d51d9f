#include "internal/debounce/debounce.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace ferrowind::internal::debounce {
namespace {

using Clock = std::chrono::steady_clock;

// State shared by the submit operation and the timer thread; whichever lets go last frees
// it, so a timer that fires late (after the main loop, even during process exit) still
// finds it alive.
struct debouncer {
  explicit debouncer(std::chrono::nanoseconds after) : after(after) {}

  std::mutex mu;                  // guards every field below
  std::condition_variable changed;
  const std::chrono::nanoseconds after;
  // The pending timer: its closure and when it fires. Stopping the timer is replacing or
  // clearing `timer`; a timer that already fired has moved its closure out.
  std::function<void()> timer;    // guarded by mu; empty when no timer is pending
  Clock::time_point fireAt;       // guarded by mu
  bool threadRunning = false;     // guarded by mu
  bool abandoned = false;         // guarded by mu: every submit operation is gone

  void add(std::shared_ptr<debouncer> self, std::function<void()> f) {
    std::lock_guard<std::mutex> lock(mu);
    timer = std::move(f);
    fireAt = Clock::now() + after;
    if (!threadRunning) {
      threadRunning = true;
      // Detached: the thread owns its share of the state and ends when no timer is pending
      // and nobody can submit any more; at process exit it may simply be cut off.
      std::thread(&debouncer::run, std::move(self)).detach();
    } else {
      changed.notify_one();
    }
  }

  static void run(std::shared_ptr<debouncer> self) {
    std::unique_lock<std::mutex> lock(self->mu);
    for (;;) {
      if (!self->timer) {
        if (self->abandoned) break;
        self->changed.wait(lock);
        continue;
      }
      if (Clock::now() < self->fireAt) {
        self->changed.wait_until(lock, self->fireAt);
        continue;
      }
      std::function<void()> f = std::move(self->timer);
      self->timer = nullptr;
      lock.unlock();
      f();  // outside mu: a later add may come in meanwhile
      lock.lock();
    }
    self->threadRunning = false;
  }
};

// Held by the submit operation; its end tells the timer thread that no timer can come after
// the pending one.
struct submitter {
  std::shared_ptr<debouncer> state;
  ~submitter() {
    std::lock_guard<std::mutex> lock(state->mu);
    state->abandoned = true;
    state->changed.notify_one();
  }
};

}  // namespace

std::function<void(std::function<void()>)> New(std::chrono::nanoseconds after) {
  auto s = std::make_shared<submitter>();
  s->state = std::make_shared<debouncer>(after);
  return [s](std::function<void()> f) { s->state->add(s->state, std::move(f)); };
}

}  // namespace ferrowind::internal::debounce
