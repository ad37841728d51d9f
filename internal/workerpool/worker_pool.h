// WorkerPool: runs closures on threads of its own, each at once on a free worker, so that no
// closure ever waits for another: when every worker is busy (a handler blocked in a file
// dialog, say), the next submission starts one more thread. There is no cap on the number
// of running closures. Workers are reused, which spares each call the start and tear-down of
// an operating-system thread, and a worker left idle for `idleTime` ends while more than
// `keepIdle` workers are idle; the kept ones sleep without a time-out, so a pool at rest
// causes no wake-ups.
//
// Calls awaited one after another (an application reading its settings, a list asking per
// row) reach a worker a few tens of microseconds after it has finished the last one. Put to
// sleep in between, it pays for a sleep and a wake-up per call, which on a busy machine means
// waking a processor that has gone idle, often the larger part of the call. So a worker whose
// last job arrived within `spinLimit` of a worker going idle expects the next one as soon:
// it looks for it for up to `spinLimit`, yielding the processor all along, before it sleeps.
// Only one worker looks at a time. The first job after a pause never leads to a look, and a
// look that finds nothing ends the stream: a pool serving calls now and then, or at rest,
// spends nothing on it.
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

#include <atomic>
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
  // A spinLimit of zero: workers always sleep at once.
  WorkerPool(std::chrono::nanoseconds idleTime, std::size_t keepIdle,
             std::chrono::nanoseconds spinLimit);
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
  struct Job {
    std::function<void()> run;
    bool inStream;  // queued within spinLimit of a worker going idle
  };

  void work(std::function<void()> first);
  // Called without mu by the looking worker; returns when a job is queued or at `until`,
  // whichever comes first.
  void lookForJob(std::chrono::steady_clock::time_point until) const;

  const std::chrono::nanoseconds idleTime;
  const std::size_t keepIdle;
  const std::chrono::nanoseconds spinLimit;

  mutable std::mutex mu;
  std::condition_variable wakeCh;          // a closure was queued for an idle worker
  std::condition_variable endedCh;         // a worker ended (for the destructor)
  bool stopping = false;                   // guarded by mu; set by the destructor
  std::deque<Job> jobs;                    // guarded by mu; never longer than the idle workers
  std::size_t workers = 0;                 // guarded by mu
  // Guarded by mu: idle workers (looking or waiting for a job) not yet promised one. Submit
  // takes one when it queues a job, so a job is only queued when a worker is there to take it.
  std::size_t idle = 0;
  // Guarded by mu: whether one of the idle workers is looking for a job. It will see a job
  // queued while it looks, so Submit wakes a sleeping worker only for jobs beyond that one.
  bool looking = false;
  std::chrono::steady_clock::time_point lastIdle;  // guarded by mu: when a worker last went idle
  // jobs.size(), written under mu, for the workers that look for a job without taking it.
  std::atomic<std::size_t> queued{0};
};

}  // namespace ferrowind::internal
