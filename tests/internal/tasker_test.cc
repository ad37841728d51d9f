#include "internal/tasker/tasker.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ferrowind::internal {
namespace {

// Counts wake-ups so that a test knows how many submitters are queued without sleeping.
struct WakeCounter {
  std::atomic<int> count{0};
  void waitFor(int n) const {
    while (count.load() < n) std::this_thread::yield();
  }
};

TEST(TaskerTest, OneExecuteTasksServesEveryWaitingSubmitter) {
  WakeCounter wakes;
  Tasker tasker([&] { wakes.count++; });
  const auto mainThread = std::this_thread::get_id();
  std::array<std::atomic<bool>, 3> ran{};
  std::array<std::atomic<bool>, 3> returnedAfterOwnClosure{};
  std::vector<std::thread> submitters;
  for (int i = 0; i < 3; ++i) {
    submitters.emplace_back([&, i] {
      tasker.Do([&, i] {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        ran[i] = true;
      });
      returnedAfterOwnClosure[i] = ran[i].load();
    });
  }
  wakes.waitFor(3);  // one wake per submission, after it is queued
  tasker.ExecuteTasks();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ran[i]) << i;
  for (auto& t : submitters) t.join();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(returnedAfterOwnClosure[i]) << i;
  EXPECT_EQ(wakes.count.load(), 3);
}

TEST(TaskerTest, ExecuteTasksWithNobodyWaitingReturnsAtOnce) {
  Tasker tasker;
  tasker.ExecuteTasks();
  tasker.ExecuteTasks();
}

TEST(TaskerTest, SubmissionArrivingDuringExecuteTasksWaitsForTheNextTurn) {
  WakeCounter wakes;
  Tasker tasker([&] { wakes.count++; });
  std::atomic<bool> secondRan{false};
  std::thread late;
  std::thread first([&] {
    tasker.Do([&] {
      // While the first closure runs, a second submitter queues up.
      late = std::thread([&] { tasker.Do([&] { secondRan = true; }); });
      wakes.waitFor(2);
    });
  });
  wakes.waitFor(1);
  tasker.ExecuteTasks();
  EXPECT_FALSE(secondRan);
  first.join();
  tasker.ExecuteTasks();
  EXPECT_TRUE(secondRan);
  late.join();
}

TEST(TaskerTest, DoOnTheDrainingThreadRunsInline) {
  Tasker tasker;
  tasker.ExecuteTasks();  // this thread is now the draining thread
  bool ran = false;
  tasker.Do([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST(TaskerTest, FailingClosureFailsItsSubmitterNotTheLoop) {
  WakeCounter wakes;
  Tasker tasker([&] { wakes.count++; });
  std::atomic<bool> otherRan{false};
  std::string caught;
  std::thread failing([&] {
    try {
      tasker.Do([] { throw std::runtime_error("boom"); });
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
  });
  std::thread other([&] { tasker.Do([&] { otherRan = true; }); });
  wakes.waitFor(2);
  tasker.ExecuteTasks();
  failing.join();
  other.join();
  EXPECT_EQ(caught, "boom");
  EXPECT_TRUE(otherRan);
}

// A reply is posted from inside a handler that runs on the main thread: it must wait for the
// next drain, not run inside the handler's call, and a failing one must not stop the rest.
TEST(TaskerTest, PostReturnsAtOnceAndRunsOnlyAtTheNextDrainInOrder) {
  WakeCounter wakes;
  Tasker tasker([&] { wakes.count++; });
  tasker.ExecuteTasks();  // this thread is now the draining thread
  std::vector<int> ran;
  tasker.Post([&] { ran.push_back(1); });
  tasker.Post([] { throw std::runtime_error("dropped"); });
  std::thread([&] { tasker.Post([&] { ran.push_back(3); }); }).join();
  EXPECT_EQ(wakes.count.load(), 3);
  EXPECT_TRUE(ran.empty());
  tasker.ExecuteTasks();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  tasker.ExecuteTasks();
  EXPECT_EQ(ran.size(), 2u);
}

TEST(TaskerTest, CloseReleasesWaitingSubmittersAndRefusesLaterOnes) {
  WakeCounter wakes;
  Tasker tasker([&] { wakes.count++; });
  std::atomic<bool> ran{false};
  std::atomic<int> released{0};
  std::vector<std::thread> waiting;
  for (int i = 0; i < 2; ++i) {
    waiting.emplace_back([&] {
      if (!tasker.Do([&] { ran = true; })) released++;
    });
  }
  wakes.waitFor(2);
  tasker.Close();
  for (auto& t : waiting) t.join();
  EXPECT_EQ(released.load(), 2);

  std::thread late([&] {
    EXPECT_FALSE(tasker.Do([&] { ran = true; }));
  });
  late.join();
  tasker.ExecuteTasks();
  EXPECT_FALSE(tasker.Do([&] { ran = true; }));  // not even inline on the draining thread
  EXPECT_FALSE(ran);
  EXPECT_EQ(wakes.count.load(), 2);
}

}  // namespace
}  // namespace ferrowind::internal
