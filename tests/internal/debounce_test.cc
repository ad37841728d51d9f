#include "internal/debounce/debounce.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace ferrowind::internal {
namespace {

using namespace std::chrono_literals;

// Records which closures ran and on which thread.
struct Runs {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<int> ids;  // guarded by mu
  std::vector<std::thread::id> threads;  // guarded by mu

  std::function<void()> closure(int id) {
    return [this, id] {
      std::lock_guard<std::mutex> lock(mu);
      ids.push_back(id);
      threads.push_back(std::this_thread::get_id());
      cv.notify_all();
    };
  }
  // Waits (generously: the machine is shared) until n closures ran.
  bool waitFor(size_t n) {
    std::unique_lock<std::mutex> lock(mu);
    return cv.wait_for(lock, 5s, [&] { return ids.size() >= n; });
  }
};

TEST(DebounceTest, BurstRunsOnlyTheLastClosureOnATimerThread) {
  Runs runs;
  auto add = debounce::New(50ms);
  const auto start = std::chrono::steady_clock::now();
  for (int id = 1; id <= 3; ++id) {
    std::this_thread::sleep_until(start + (id - 1) * 20ms);
    add(runs.closure(id));
  }
  ASSERT_TRUE(runs.waitFor(1));
  std::this_thread::sleep_for(100ms);  // anything dropped would have fired by now
  std::lock_guard<std::mutex> lock(runs.mu);
  EXPECT_EQ(runs.ids, std::vector<int>{3});
  EXPECT_NE(runs.threads[0], std::this_thread::get_id());
}

TEST(DebounceTest, SeparateSubmissionsEachRun) {
  Runs runs;
  auto add = debounce::New(1ms);
  add(runs.closure(1));
  ASSERT_TRUE(runs.waitFor(1));
  add(runs.closure(2));
  ASSERT_TRUE(runs.waitFor(2));
  std::lock_guard<std::mutex> lock(runs.mu);
  EXPECT_EQ(runs.ids, (std::vector<int>{1, 2}));
}

TEST(DebounceTest, PendingTimerFiresAfterTheDebouncerIsGone) {
  Runs runs;
  {
    auto add = debounce::New(20ms);
    add(runs.closure(7));
  }  // the submit operation is gone; the timer thread keeps the state alive
  ASSERT_TRUE(runs.waitFor(1));
  std::lock_guard<std::mutex> lock(runs.mu);
  EXPECT_EQ(runs.ids, std::vector<int>{7});
}

}  // namespace
}  // namespace ferrowind::internal
