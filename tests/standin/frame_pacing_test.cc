// How the stand-in paces frames: with a host vsync_callback each frame waits for its baton's
// answer and is drawn in a task whose target is the answered start; without one, frame tasks
// sit on a 1/60 s grid. And the vsync rules, each shown firing on a wrong host answer.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <mutex>
#include <thread>

#include "tests/standin/test_host.h"

namespace ferrowind::standin::testing {
namespace {

// The batons the engine handed the host, in order. One host at a time uses it.
struct Batons {
  std::mutex mu;
  std::deque<intptr_t> waiting;  // guarded by mu
  std::vector<intptr_t> all;     // guarded by mu
};
Batons& batons() {
  static Batons b;
  return b;
}

void OnVsyncRequest(void*, intptr_t baton) {
  std::lock_guard<std::mutex> lock(batons().mu);
  batons().waiting.push_back(baton);
  batons().all.push_back(baton);
}

// Runs the host with a vsync_callback, forgetting earlier hosts' batons.
FlutterEngineResult RunWithVsync(TestHost& host) {
  {
    std::lock_guard<std::mutex> lock(batons().mu);
    batons().waiting.clear();
    batons().all.clear();
  }
  return host.Run([](FlutterRendererConfig&, FlutterProjectArgs& args) {
    args.vsync_callback = OnVsyncRequest;
  });
}

// Runs the host's tasks until the engine hands out a baton.
std::optional<intptr_t> NextBaton(TestHost& host) {
  std::optional<intptr_t> baton;
  host.Pump([&] {
    std::lock_guard<std::mutex> lock(batons().mu);
    if (batons().waiting.empty()) return false;
    baton = batons().waiting.front();
    batons().waiting.pop_front();
    return true;
  });
  return baton;
}

constexpr uint64_t kMs = 1'000'000;

TEST(FramePacingTest, EachBrokenVsyncRuleIsReported) {
  struct Case {
    const char* rule;
    const char* scenario;
    std::function<void(TestHost&)> misuse;
  };
  const Case cases[] = {
      {"vsync-baton-unknown", "frame\n",
       [](TestHost& host) {
         ASSERT_TRUE(NextBaton(host).has_value());
         const uint64_t now = FlutterEngineGetCurrentTime();
         EXPECT_EQ(FlutterEngineOnVsync(host.engine(), 12345, now, now + 16 * kMs),
                   kInvalidArguments);
       }},
      {"vsync-baton-unknown", "frame\n",
       [](TestHost& host) {
         std::optional<intptr_t> baton = NextBaton(host);
         ASSERT_TRUE(baton.has_value());
         const uint64_t now = FlutterEngineGetCurrentTime();
         EXPECT_EQ(FlutterEngineOnVsync(host.engine(), *baton, now, now + 16 * kMs), kSuccess);
         EXPECT_EQ(FlutterEngineOnVsync(host.engine(), *baton, now, now + 16 * kMs),
                   kInvalidArguments);
       }},
      {"vsync-times", "frame\n",
       [](TestHost& host) {
         std::optional<intptr_t> baton = NextBaton(host);
         ASSERT_TRUE(baton.has_value());
         const uint64_t now = FlutterEngineGetCurrentTime();
         // Target and start swapped.
         FlutterEngineOnVsync(host.engine(), *baton, now + 16 * kMs, now);
       }},
      {"vsync-times", "frame\n",
       [](TestHost& host) {
         std::optional<intptr_t> baton = NextBaton(host);
         ASSERT_TRUE(baton.has_value());
         // Microseconds for nanoseconds: a start long before the call.
         const uint64_t now_us = FlutterEngineGetCurrentTime() / 1000;
         FlutterEngineOnVsync(host.engine(), *baton, now_us, now_us + 16'000);
       }},
      {"vsync-unanswered", "frame\n",
       [](TestHost& host) {
         ASSERT_TRUE(NextBaton(host).has_value());
         EXPECT_EQ(host.Shutdown(), kSuccess);
       }},
      {"off-platform-thread", "frame\n",
       [](TestHost& host) {
         std::optional<intptr_t> baton = NextBaton(host);
         ASSERT_TRUE(baton.has_value());
         std::thread other([&] {
           const uint64_t now = FlutterEngineGetCurrentTime();
           FlutterEngineOnVsync(host.engine(), *baton, now, now + 16 * kMs);
         });
         other.join();
         // Still taken: the frame is drawn.
         EXPECT_TRUE(host.Pump([&] { return !host.EventsNamed("frame").empty(); }));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    TestHost host(c.scenario);
    ASSERT_EQ(RunWithVsync(host), kSuccess);
    c.misuse(host);
    auto violations = host.EventsNamed("violation");
    ASSERT_FALSE(violations.empty());
    EXPECT_EQ(violations[0]["rule"], c.rule);
    EXPECT_FALSE(violations[0]["detail"].get<std::string>().empty());
  }
}

TEST(FramePacingTest, FrameIsDrawnAtTheAnsweredStart) {
  TestHost host("frame\n");
  ASSERT_EQ(RunWithVsync(host), kSuccess);
  std::optional<intptr_t> baton = NextBaton(host);
  ASSERT_TRUE(baton.has_value());
  // Nothing is drawn before the answer.
  host.Pump([] { return false; }, std::chrono::milliseconds(30));
  EXPECT_TRUE(host.EventsNamed("frame").empty());

  const uint64_t start = FlutterEngineGetCurrentTime() + 20 * kMs;
  ASSERT_EQ(FlutterEngineOnVsync(host.engine(), *baton, start, start + 7 * kMs), kSuccess);
  ASSERT_TRUE(host.Pump([&] { return !host.EventsNamed("frame").empty(); }));
  EXPECT_EQ(host.targets().back(), start);
  EXPECT_GE(host.EventsNamed("frame")[0]["t_ns"].get<uint64_t>(), start);
  auto vsync = host.EventsNamed("vsync");
  ASSERT_EQ(vsync.size(), 1u);
  EXPECT_EQ(vsync[0]["baton"], *baton);
  EXPECT_EQ(vsync[0]["start_ns"], start);
  EXPECT_EQ(vsync[0]["target_ns"], start + 7 * kMs);
  ASSERT_EQ(host.Shutdown(), kSuccess);
  EXPECT_FALSE(host.HasViolation("vsync-unanswered"));
}

TEST(FramePacingTest, AnimationAsksForAFrameAfterEachFrameUntilItEnds) {
  TestHost host("animate 150\nsleep 100\n");
  ASSERT_EQ(RunWithVsync(host), kSuccess);
  // Answer each baton at once with a start of now: one frame after another.
  int answered = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(230);
  while (std::chrono::steady_clock::now() < end) {
    host.RunPending();
    std::deque<intptr_t> waiting;
    {
      std::lock_guard<std::mutex> lock(batons().mu);
      waiting.swap(batons().waiting);
    }
    // One frame at a time: the next baton comes only once the last frame was drawn.
    EXPECT_LE(waiting.size(), 1u);
    for (intptr_t baton : waiting) {
      const uint64_t now = FlutterEngineGetCurrentTime();
      ASSERT_EQ(FlutterEngineOnVsync(host.engine(), baton, now, now + 2 * kMs), kSuccess);
      ++answered;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Many frames while it ran, none asked for once it ended.
  EXPECT_GT(answered, 10);
  EXPECT_EQ(host.EventsNamed("frame").size(), static_cast<size_t>(answered));
  const uint64_t last_frame = host.EventsNamed("frame").back()["t_ns"].get<uint64_t>();
  uint64_t animation_end = 0;
  for (const auto& step : host.EventsNamed("scenario")) {
    if (step["step"] == "sleep 100") animation_end = step["t_ns"].get<uint64_t>();
  }
  ASSERT_NE(animation_end, 0u);
  EXPECT_LT(last_frame, animation_end + 20 * kMs);
  ASSERT_EQ(host.Shutdown(), kSuccess);
  EXPECT_TRUE(host.EventsNamed("violation").empty());
}

TEST(FramePacingTest, WithoutVsyncCallbackFramesSitOnASixtiethOfASecondGrid) {
  TestHost host("animate 120\n");
  ASSERT_EQ(host.Run(), kSuccess);
  ASSERT_TRUE(host.Pump([&] { return host.EventsNamed("frame").size() >= 5; }));
  ASSERT_EQ(host.Shutdown(), kSuccess);
  // The render tasks' targets: whole 1/60 s steps apart, each frame drawn at or after it.
  std::vector<uint64_t> targets = host.targets();
  std::vector<uint64_t> frames;
  for (const auto& f : host.EventsNamed("frame")) frames.push_back(f["t_ns"].get<uint64_t>());
  ASSERT_GE(targets.size(), 5u);
  const double period = 1e9 / 60;
  for (size_t i = 1; i < targets.size(); ++i) {
    const double ticks = static_cast<double>(targets[i] - targets[i - 1]) / period;
    EXPECT_NEAR(ticks, std::round(ticks), 1e-3) << "targets " << i - 1 << " and " << i;
    EXPECT_GE(std::round(ticks), 1.0);
  }
  for (size_t i = 0; i < std::min(frames.size(), targets.size()); ++i) {
    EXPECT_GE(frames[i], targets[i]);
  }
  EXPECT_TRUE(host.EventsNamed("vsync").empty());
  EXPECT_TRUE(host.EventsNamed("violation").empty());
}

}  // namespace
}  // namespace ferrowind::standin::testing
