#include "internal/tasker/tasker.h"

#include <utility>

namespace ferrowind::internal {

Tasker::Tasker(std::function<void()> wake) : wake(std::move(wake)) {}

bool Tasker::Do(std::function<void()> f) {
  if (drainer.load() == std::this_thread::get_id()) {
    // The draining thread would wait for itself for ever; it is the thread f must run on.
    {
      std::lock_guard<std::mutex> lock(mu);
      if (closed) return false;
    }
    f();
    return true;
  }
  auto t = std::make_shared<task>();
  t->f = std::move(f);
  {
    std::lock_guard<std::mutex> lock(mu);
    if (closed) return false;
    taskCh.push_back(t);
  }
  if (wake) wake();
  std::exception_ptr failure;
  bool ran;
  {
    std::unique_lock<std::mutex> lock(t->mu);
    t->doneCh.wait(lock, [&] { return t->done; });
    // Moved, never copied: the exception then belongs to this thread alone.
    failure = std::move(t->failure);
    ran = t->ran;
  }
  if (failure) std::rethrow_exception(std::move(failure));
  return ran;
}

void Tasker::Post(std::function<void()> f) {
  auto t = std::make_shared<task>();
  t->f = std::move(f);
  t->posted = true;
  {
    std::lock_guard<std::mutex> lock(mu);
    taskCh.push_back(std::move(t));
  }
  if (wake) wake();
}

void Tasker::ExecuteTasks() {
  drainer.store(std::this_thread::get_id());
  // Only the submitters waiting now: one that arrives while these run waits for the next
  // turn (its wake-up makes that turn come at once), so a stream of submissions cannot
  // keep the main loop here.
  std::deque<std::shared_ptr<task>> waiting;
  {
    std::lock_guard<std::mutex> lock(mu);
    waiting.swap(taskCh);
  }
  for (auto& t : waiting) {
    if (t->posted) {
      try {
        t->f();
      } catch (...) {
        // Nobody waits to receive it, and the main loop must go on.
      }
      continue;
    }
    std::exception_ptr failure;
    try {
      t->f();
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(t->mu);
      t->failure = std::move(failure);
      t->ran = true;
      t->done = true;
    }
    t->doneCh.notify_one();
  }
}

void Tasker::Close() {
  std::deque<std::shared_ptr<task>> waiting;
  {
    std::lock_guard<std::mutex> lock(mu);
    closed = true;
    waiting.swap(taskCh);
  }
  for (auto& t : waiting) {
    {
      std::lock_guard<std::mutex> lock(t->mu);
      t->done = true;
    }
    t->doneCh.notify_one();
  }
}

}  // namespace ferrowind::internal
