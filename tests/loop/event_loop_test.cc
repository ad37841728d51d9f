#include "src/loop/event_loop.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ferrowind {
namespace {

using namespace std::chrono_literals;

FlutterTask taskNumber(uint64_t n, uintptr_t runner = 0x1000) {
  return FlutterTask{reinterpret_cast<FlutterTaskRunner>(runner), n};
}

uint64_t engineNowPlus(std::chrono::nanoseconds d) {
  return static_cast<uint64_t>(static_cast<int64_t>(embedder::FlutterEngineGetCurrentTime()) + d.count());
}

// Plays the window system for a loop running on its own thread: the empty event and the
// timed event wait are a flag and a condition variable instead of GLFW's.
class LoopDriver {
 public:
  LoopDriver() {
    std::promise<void> created;
    thread_ = std::thread([this, &created] {
      loop_ = newEventLoop([this] { postEmptyEvent(); },
                           [this](const FlutterTask& t) { return runTask(t); });
      created.set_value();
      std::unique_lock<std::mutex> lock(mu_);
      for (;;) {
        cv_.wait(lock, [this] { return !jobs_.empty() || quit_; });
        if (jobs_.empty()) return;
        auto job = std::move(jobs_.front());
        jobs_.erase(jobs_.begin());
        lock.unlock();
        job();
        lock.lock();
      }
    });
    created.get_future().wait();
  }
  ~LoopDriver() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      quit_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

  EventLoop& loop() { return *loop_; }

  // Runs `f` on the loop thread and waits for it.
  template <class F>
  auto onLoopThread(F f) {
    std::packaged_task<decltype(f())()> job(std::move(f));
    auto result = job.get_future();
    {
      std::lock_guard<std::mutex> lock(mu_);
      jobs_.push_back([&job] { job(); });
    }
    cv_.notify_all();
    return result.get();
  }

  // One turn of the main loop: runs the due tasks and waits as asked (with no time-out, only
  // for an empty event); returns the time-out it asked for.
  std::optional<double> turn() {
    return onLoopThread([this] {
      std::optional<double> requested;
      loop_->WaitForEvents([&](std::optional<double> timeout) {
        requested = timeout;
        std::unique_lock<std::mutex> lock(eventMu_);
        const auto woken = [this] { return emptyEvent_; };
        if (timeout) {
          eventCv_.wait_for(lock, std::chrono::duration<double>(*timeout), woken);
        } else {
          eventCv_.wait(lock, woken);
        }
        woken_ = emptyEvent_;
        emptyEvent_ = false;
      });
      return requested;
    });
  }

  // A turn that runs the due tasks and returns the wait it asks for without waiting.
  std::optional<double> turnWithoutWaiting() {
    return onLoopThread([this] {
      std::optional<double> requested;
      loop_->WaitForEvents([&](std::optional<double> timeout) { requested = timeout; });
      return requested;
    });
  }

  std::vector<uint64_t> ran() {
    std::lock_guard<std::mutex> lock(ranMu_);
    return ran_;
  }
  bool wokenByEvent() {
    std::lock_guard<std::mutex> lock(eventMu_);
    return woken_;
  }
  int wakeCount() {
    std::lock_guard<std::mutex> lock(eventMu_);
    return wakes_;
  }

  // What the engine does when a task runs; task numbers in this set fail.
  std::function<embedder::Result(const FlutterTask&)> engine = [](const FlutterTask&) { return 0; };

 private:
  void postEmptyEvent() {
    {
      std::lock_guard<std::mutex> lock(eventMu_);
      emptyEvent_ = true;
      ++wakes_;
    }
    eventCv_.notify_all();
  }
  embedder::Result runTask(const FlutterTask& t) {
    {
      std::lock_guard<std::mutex> lock(ranMu_);
      ran_.push_back(t.task);
    }
    return engine(t);
  }

  std::unique_ptr<EventLoop> loop_;
  std::thread thread_;
  std::mutex mu_;  // guards jobs_, quit_
  std::condition_variable cv_;
  std::vector<std::function<void()>> jobs_;
  bool quit_ = false;

  std::mutex eventMu_;  // guards emptyEvent_, woken_, wakes_
  std::condition_variable eventCv_;
  bool emptyEvent_ = false, woken_ = false;
  int wakes_ = 0;

  std::mutex ranMu_;  // guards ran_
  std::vector<uint64_t> ran_;
};

TEST(EventLoopTest, DueTasksRunInFireTimeOrder) {
  LoopDriver d;
  d.loop().PostTask(taskNumber(1), engineNowPlus(-30ms));
  d.loop().PostTask(taskNumber(2), engineNowPlus(-10ms));
  d.loop().PostTask(taskNumber(3), engineNowPlus(-20ms));
  d.loop().PostTask(taskNumber(4), engineNowPlus(10s));  // not due
  d.turn();
  EXPECT_EQ(d.ran(), (std::vector<uint64_t>{1, 3, 2}));
}

TEST(EventLoopTest, WaitLastsUntilTheNextTaskOrHasNoTimeout) {
  struct Case {
    const char* name;
    std::optional<std::chrono::milliseconds> due;
    std::optional<double> min, max;  // none: a wait without time-out
  };
  const double hour = std::chrono::duration<double>(EventLoop::longestTimedWait).count();
  const Case cases[] = {
      {"empty queue", std::nullopt, std::nullopt, std::nullopt},
      {"task in 5 ms", 5ms, 1e-9, 0.005},
      {"task in 1 s", 1000ms, 0.5, 1.0},
      {"task in 2 h", 2h, hour, hour},
  };
  for (const Case& c : cases) {
    LoopDriver d;
    if (c.due) d.loop().PostTask(taskNumber(9), engineNowPlus(*c.due));
    const std::optional<double> timeout = d.turnWithoutWaiting();
    if (!d.ran().empty()) {
      // A stalled machine let the task fall due before the turn began: it ran, nothing is
      // pending, and the wait has no time-out.
      EXPECT_EQ(timeout, std::nullopt) << c.name;
      continue;
    }
    ASSERT_EQ(timeout.has_value(), c.min.has_value()) << c.name;
    if (!timeout) continue;
    EXPECT_GE(*timeout, *c.min) << c.name;
    EXPECT_LE(*timeout, *c.max) << c.name;
  }
}

TEST(EventLoopTest, TaskAheadRunsOnceTheTimedWaitHasPassed) {
  LoopDriver d;
  d.loop().PostTask(taskNumber(4), engineNowPlus(30ms));
  d.turn();  // the post's own empty event ends this wait
  // Nothing wakes the loop any more: the wait's time-out alone must bring the task's turn.
  const std::optional<double> timeout = d.turnWithoutWaiting();
  ASSERT_TRUE(timeout.has_value()) << "a wait without time-out while a task is pending";
  std::this_thread::sleep_for(std::chrono::duration<double>(*timeout));
  d.turnWithoutWaiting();
  EXPECT_EQ(d.ran(), std::vector<uint64_t>{4});
}

TEST(EventLoopTest, TaskPostedWhileTasksRunWaitsForTheNextTurn) {
  LoopDriver d;
  d.engine = [&](const FlutterTask& t) {
    if (t.task == 1) d.loop().PostTask(taskNumber(2), engineNowPlus(-1s));
    return 0;
  };
  d.loop().PostTask(taskNumber(1), engineNowPlus(-1ms));
  d.turn();
  EXPECT_EQ(d.ran(), std::vector<uint64_t>{1});
  EXPECT_TRUE(d.wokenByEvent());  // the post during the run ended the wait
  d.turnWithoutWaiting();
  EXPECT_EQ(d.ran(), (std::vector<uint64_t>{1, 2}));
}

TEST(EventLoopTest, FailingTaskIsReportedAndTheRestStillRun) {
  LoopDriver d;
  d.engine = [](const FlutterTask& t) { return t.task == 7 ? 3 : 0; };
  d.loop().PostTask(taskNumber(6), engineNowPlus(-3ms));
  d.loop().PostTask(taskNumber(7, 0xabc), engineNowPlus(-2ms));
  d.loop().PostTask(taskNumber(8), engineNowPlus(-1ms));
  testing::internal::CaptureStdout();
  d.turn();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "ferrowind: couldn't process task {0xabc 7}\n");
  EXPECT_EQ(d.ran(), (std::vector<uint64_t>{6, 7, 8}));
  d.turnWithoutWaiting();
  EXPECT_EQ(d.ran().size(), 3u);  // not retried
}

TEST(EventLoopTest, PostFromAnotherThreadWakesTheWaitAndRunsNextTurn) {
  LoopDriver d;
  std::thread poster([&] { d.loop().PostTask(taskNumber(5), engineNowPlus(0ms)); });
  poster.join();
  EXPECT_EQ(d.wakeCount(), 1);
  d.turn();  // the pending empty event ends this wait at once, like GLFW's queued event
  EXPECT_TRUE(d.wokenByEvent());  // its target time had passed when the turn began
  EXPECT_EQ(d.ran(), std::vector<uint64_t>{5});
}

TEST(EventLoopTest, FarFutureTargetDoesNotWrapIntoThePast) {
  LoopDriver d;
  d.loop().PostTask(taskNumber(1), UINT64_MAX / 2);
  d.turn();
  EXPECT_EQ(d.turnWithoutWaiting(),
            std::chrono::duration<double>(EventLoop::longestTimedWait).count());
  EXPECT_TRUE(d.ran().empty());
}

TEST(EventLoopTest, RunOnCurrentThreadOnlyOnTheCreatingThread) {
  LoopDriver d;
  EXPECT_TRUE(d.onLoopThread([&] { return d.loop().RunOnCurrentThread(); }));
  EXPECT_FALSE(d.loop().RunOnCurrentThread());
  bool other = true;
  std::thread([&] { other = d.loop().RunOnCurrentThread(); }).join();
  EXPECT_FALSE(other);
}

}  // namespace
}  // namespace ferrowind
