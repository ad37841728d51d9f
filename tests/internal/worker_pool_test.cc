#include "internal/workerpool/worker_pool.h"

#include <gtest/gtest.h>

#include <time.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace ferrowind::internal {
namespace {

using namespace std::chrono_literals;

// Jobs that block until the gate opens, as a handler blocked in a dialog does.
struct Gate {
  std::mutex mu;
  std::condition_variable cv;
  bool open = false;   // guarded by mu
  int started = 0;     // guarded by mu

  std::function<void()> job() {
    return [this] {
      std::unique_lock lock(mu);
      ++started;
      cv.notify_all();
      cv.wait(lock, [&] { return open; });
    };
  }
  // Generous: the machine is shared. Only a pool that makes a job wait for another one
  // fails it.
  bool waitStarted(int n) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, 10s, [&] { return started >= n; });
  }
  void Open() {
    std::lock_guard lock(mu);
    open = true;
    cv.notify_all();
  }
};

bool waitForWorkers(const WorkerPool& pool, std::size_t n) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (pool.Workers().workers != n) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(WorkerPoolTest, GrowsForBlockedJobsThenShrinksBackToTheKeptWorkers) {
  Gate burst, next;  // outlive the pool, whose destructor waits for the jobs
  WorkerPool pool(20ms, 2, 0ms);

  for (int i = 0; i < 6; ++i) ASSERT_TRUE(pool.Submit(burst.job()));
  ASSERT_TRUE(burst.waitStarted(6)) << "a blocked job held up the ones after it";
  EXPECT_EQ(pool.Workers().workers, 6u);

  burst.Open();
  EXPECT_TRUE(waitForWorkers(pool, 2)) << pool.Workers().workers << " workers left";
  // The kept workers sleep without a time-out: many idle times later they are still there.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(pool.Workers().workers, 2u);
  EXPECT_EQ(pool.Workers().idle, 2u);

  // ...and take the next jobs without a new thread.
  ASSERT_TRUE(pool.Submit(next.job()));
  ASSERT_TRUE(pool.Submit(next.job()));
  ASSERT_TRUE(next.waitStarted(2));
  EXPECT_EQ(pool.Workers().workers, 2u);
  EXPECT_EQ(pool.Workers().idle, 0u);
  next.Open();
}

// Calls awaited in sequence, alone and in twos and threes, so that jobs are queued while some
// idle workers look for work and others sleep. The jobs of a group wait for each other, so a
// job left for a looking worker to run after the one it is running fails here. Once the calls
// stop, so must the looking: the pool at rest uses no processor time.
TEST(WorkerPoolTest, CallsInSequenceAllStartAtOnceAndThePoolIsQuietAfterwards) {
  WorkerPool pool(5s, 2, 50us);
  std::mutex mu;
  std::condition_variable cv;
  int started = 0;       // guarded by mu
  int done = 0;          // guarded by mu
  bool heldUp = false;   // guarded by mu
  for (int i = 0, submitted = 0; i < 1500 && !HasFailure(); ++i) {
    const int group = 1 + i % 3;
    submitted += group;
    for (int k = 0; k < group; ++k) {
      ASSERT_TRUE(pool.Submit([&, all = submitted] {
        std::unique_lock lock(mu);
        ++started;
        cv.notify_all();
        if (!cv.wait_for(lock, 10s, [&] { return started >= all; })) heldUp = true;
        ++done;
        cv.notify_all();
      }));
    }
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return done == submitted; });
    ASSERT_FALSE(heldUp) << "a job of group " << i << " waited for another to end";
  }

  auto cpuTime = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  };
  std::this_thread::sleep_for(20ms);  // far beyond the look's limit
  const auto before = cpuTime();
  std::this_thread::sleep_for(300ms);
  // A worker still looking would use most of the 300 ms; at rest the pool uses none.
  EXPECT_LT(cpuTime() - before, 30ms);
}

}  // namespace
}  // namespace ferrowind::internal
