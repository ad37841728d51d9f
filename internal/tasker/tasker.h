// Tasker: a hand-over queue from any thread to the thread that drains it (the main thread
// in this host). `Do` blocks its caller until the draining thread has run the closure in
// `ExecuteTasks`, which the main loop calls once per turn; `Post` queues a closure and
// returns at once, for callers that need no answer and must not wait (replies).
//
// The optional `wake` operation runs after each submission is queued, so that a main loop
// blocked in its event wait turns at once; the host's main loop has no periodic turn, so
// without it a submission waits for whatever else wakes the loop. The host passes its
// guarded wake-up (`wakeMainLoop`).
//
// `Close` is for the end of the main loop: it releases every submitter still waiting in `Do`
// (their closures never run) and refuses later ones, so that no thread is left blocked on a
// loop that will not turn again. Posted closures still queued are dropped.
//
// Thread safety: `Do` may be called from any number of threads at once; `ExecuteTasks` and
// `Close` only from the draining thread. A `Do` made on the draining thread itself runs the
// closure inline (it would otherwise wait for itself for ever); a `Post` never runs inline,
// also there. The Tasker must outlive every caller blocked in `Do`; posted closures that are
// never drained are destroyed with it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace ferrowind::internal {

class Tasker {
 public:
  explicit Tasker(std::function<void()> wake = {});
  Tasker(const Tasker&) = delete;
  Tasker& operator=(const Tasker&) = delete;

  // Runs `f` on the draining thread and returns true when it has finished. Any thread. An
  // exception thrown by `f` is rethrown here, in the submitter, not in the main loop.
  // Returns false without running `f` when the queue is closed before `f` is taken.
  bool Do(std::function<void()> f);

  // Queues `f` to run on the draining thread at its next `ExecuteTasks` and returns without
  // waiting, also when called on the draining thread. Any thread. `f` must not throw: an
  // exception from it is dropped.
  void Post(std::function<void()> f);

  // Runs, on the calling thread, every closure queued at this moment (waiting submitters and
  // posts, in queue order), then returns; never waits for new submissions. Draining thread
  // only.
  void ExecuteTasks();

  // Releases every waiting submitter without running its closure and makes every later `Do`
  // return false at once. Draining thread only; for good.
  void Close();

 private:
  struct task {
    std::function<void()> f;
    bool posted = false;  // no submitter waits for it
    std::mutex mu;        // guards done
    std::condition_variable doneCh;
    bool done = false;           // guarded by mu
    bool ran = false;            // set before done; false when released by Close
    std::exception_ptr failure;  // set before done; read by the submitter after done
  };

  std::function<void()> wake;                // set once at construction; read-only afterwards
  std::mutex mu;                             // guards taskCh and closed
  std::deque<std::shared_ptr<task>> taskCh;  // guarded by mu: waiting and posted closures
  bool closed = false;                       // guarded by mu
  std::atomic<std::thread::id> drainer{};    // the thread that last ran ExecuteTasks
};

}  // namespace ferrowind::internal
