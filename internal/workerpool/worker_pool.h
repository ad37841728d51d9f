// WorkerPool: runs closures on threads of its own, each at once on a free worker, so that no
// closure ever waits for another: when every worker is busy (a handler blocked in a file
// dialog, say), the next submission starts one more thread. There is no cap on the number
// of running closures. Workers are reused, which spares each call the start and tear-down of
// an operating-system thread, and a worker left idle for `idleTime` ends while more than
// `keepIdle` workers are idle; the kept ones sleep without a time-out, so a pool at rest
// causes no wake-ups.
//
// Lifetime: workers are detached and reach the pool through `this`, so a pool must outlive
// every worker. A pool that serves closures which may still be blocked when the process
// exits is therefore allocated once and never freed: nothing its workers touch is destroyed
// under them. The destructor is for pools whose closures all return: it ends the idle
// workers and waits until every worker has ended.
//
// Thread safety: `Submit` and `Workers` may be called from any thread, also from inside a
// running closure. `mu` guards every field below it; closures run outside it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "internal/errors/failure.h"

namespace ferrowind::internal {

class WorkerPool {
 public:
  WorkerPool(std::chrono::nanoseconds idleTime, std::size_t keepIdle);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  // Waits until every running closure has returned and every worker has ended. Nothing may
  // be submitted once it has begun.
  ~WorkerPool();

  // Runs `f` on a free worker, starting a new one when none is free, and returns without
  // waiting for it. `f` must not throw (it runs on a thread with nobody to catch it); it owns
  // what it captures, which is destroyed on the worker after it has run. Error "failed to
  // start worker thread: ..." when no worker is free and the system refuses a new thread;
  // `f` has then not run and is destroyed before the return.
  Expected<void> Submit(std::function<void()> f);

  struct Counts {
    std::size_t workers = 0;  // threads of the pool, running a closure or idle
    std::size_t idle = 0;     // of which waiting for work
  };
  // A snapshot, for tests and benchmarks.
  Counts Workers() const;

 private:
  void work(std::function<void()> first);

  const std::chrono::nanoseconds idleTime;
  const std::size_t keepIdle;

  mutable std::mutex mu;
  std::condition_variable wakeCh;          // a closure was queued for an idle worker
  std::condition_variable endedCh;         // a worker ended (for the destructor)
  bool stopping = false;                   // guarded by mu; set by the destructor
  std::deque<std::function<void()>> jobs;  // guarded by mu; never longer than the idle waiters
  std::size_t workers = 0;                 // guarded by mu
  // Guarded by mu: waiting workers not yet promised a job. Submit takes one when it queues a
  // job, so a job is only queued when a waiter is there to take it.
  std::size_t idle = 0;
};

}  // namespace ferrowind::internal
