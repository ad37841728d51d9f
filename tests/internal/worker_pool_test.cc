#include "internal/workerpool/worker_pool.h"

#include <gtest/gtest.h>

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
  WorkerPool pool(20ms, 2);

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

}  // namespace
}  // namespace ferrowind::internal
