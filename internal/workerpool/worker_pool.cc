#include "internal/workerpool/worker_pool.h"

#include <system_error>
#include <thread>
#include <utility>

namespace ferrowind::internal {

using Clock = std::chrono::steady_clock;

WorkerPool::WorkerPool(std::chrono::nanoseconds idleTime, std::size_t keepIdle,
                       std::chrono::nanoseconds spinLimit)
    : idleTime(idleTime), keepIdle(keepIdle), spinLimit(spinLimit) {}

WorkerPool::~WorkerPool() {
  std::unique_lock lock(mu);
  stopping = true;
  wakeCh.notify_all();
  endedCh.wait(lock, [&] { return workers == 0; });
}

Expected<void> WorkerPool::Submit(std::function<void()> f) {
  bool handedOver = false;
  bool wake = false;
  {
    std::lock_guard lock(mu);
    if (idle > 0) {
      --idle;
      // Measured from whichever worker went idle last: waiting workers take turns, so each
      // one's own pause spans several calls of a stream.
      const bool inStream = Clock::now() - lastIdle < spinLimit;
      jobs.push_back(Job{std::move(f), inStream});
      queued.store(jobs.size(), std::memory_order_release);
      handedOver = true;
      wake = jobs.size() > (looking ? 1u : 0u);
    } else {
      ++workers;
    }
  }
  if (handedOver) {
    // After the unlock: a worker woken under the lock would only block on it again, one
    // more sleep and wake-up before the call starts.
    if (wake) wakeCh.notify_one();
    return {};
  }
  // Started outside the lock: creating a thread is the slow part, and idle workers finishing
  // their jobs must not wait for it.
  try {
    std::thread([this, first = std::move(f)]() mutable { work(std::move(first)); }).detach();
  } catch (const std::system_error& e) {
    std::lock_guard lock(mu);
    --workers;
    endedCh.notify_all();
    return Fail(Failure::Wrap("failed to start worker thread", Failure(e.what())));
  }
  return {};
}

WorkerPool::Counts WorkerPool::Workers() const {
  std::lock_guard lock(mu);
  return Counts{workers, idle + jobs.size()};
}

void WorkerPool::lookForJob(Clock::time_point until) const {
  // Yielding, not pausing: on a machine with fewer free processors than runnable threads,
  // the thread that will queue the next job (or reply to the last one) may be waiting for
  // this very processor.
  while (queued.load(std::memory_order_acquire) == 0 && Clock::now() < until) {
    std::this_thread::yield();
  }
}

// A worker thread: runs `first`, then every job handed to it, until it has been idle for
// idleTime while more than keepIdle workers were idle, or the pool is destroyed.
void WorkerPool::work(std::function<void()> first) {
  std::function<void()> job = std::move(first);
  // Whether the job just run came within spinLimit of a worker going idle; a new worker's
  // first job came when none was idle.
  bool inStream = false;
  std::unique_lock lock(mu, std::defer_lock);
  for (;;) {
    job();
    job = nullptr;  // what the job captured is released before the worker waits again
    const auto idleSince = Clock::now();

    lock.lock();
    ++idle;
    lastIdle = idleSince;
    // One looking worker serves a stream of awaited calls; more would only take processor
    // time from the workers running calls in a burst.
    if (inStream && !looking && spinLimit.count() > 0 && jobs.empty() && !stopping) {
      looking = true;
      lock.unlock();
      lookForJob(idleSince + spinLimit);
      lock.lock();
      looking = false;
    }
    // Only a worker that finds at most keepIdle idle workers (itself included) may wait
    // without a time-out; so no more than keepIdle ever do, and the others end in turn.
    bool kept = idle <= keepIdle;
    auto deadline = Clock::now() + idleTime;
    for (;;) {
      if (!jobs.empty() || stopping) break;
      if (kept) {
        wakeCh.wait(lock);
      } else if (wakeCh.wait_until(lock, deadline) == std::cv_status::timeout && jobs.empty()) {
        if (idle > keepIdle) break;
        kept = true;  // others took work meanwhile: this one is needed to keep keepIdle
      }
    }
    if (!jobs.empty()) {
      // Submit has already taken this worker off idle.
      inStream = jobs.front().inStream;
      job = std::move(jobs.front().run);
      jobs.pop_front();
      queued.store(jobs.size(), std::memory_order_relaxed);
      lock.unlock();
      continue;
    }
    --idle;
    --workers;
    // Notified under the lock: once it is released the destructor may free the pool.
    endedCh.notify_all();
    return;
  }
}

}  // namespace ferrowind::internal
