// The host's answers to vsync batons: the grid they come from, when vblank timestamps may
// set its phase, and the hand-over that answers each baton once on the draining thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "src/loop/vblank_phase.h"
#include "src/loop/vsync_grid.h"
#include "src/loop/vsync_waiter.h"

namespace ferrowind {
namespace {

constexpr double P144 = 1e9 / 144.05;
constexpr double P60 = 1e9 / 60.02;

// How many periods apart two starts are.
double periodsBetween(uint64_t a, uint64_t b, double period) {
  return static_cast<double>(static_cast<int64_t>(b - a)) / period;
}

TEST(VsyncGrid, AnswersTheNextTickAndNeverOneTwice) {
  VsyncGrid grid;
  grid.SetPeriod(P144);
  grid.AnchorAt(1'000'000'000);
  struct Case {
    const char* name;
    uint64_t now;
    double wantPeriodsFromAnchor;
  };
  const Case cases[] = {
      {"on a tick", 1'000'000'000, 0},
      {"just after it: the next", 1'000'000'001, 1},
      // Asked again before the next tick came: not the same one again.
      {"again before the next tick", 1'000'000'002, 2},
      {"much later", 1'000'000'000 + static_cast<uint64_t>(100.5 * P144), 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VsyncGrid::Answer a = grid.Next(c.now);
    EXPECT_NEAR(periodsBetween(1'000'000'000, a.startNanos, P144), c.wantPeriodsFromAnchor, 1e-6);
    EXPECT_GE(a.startNanos + 1, c.now);
    EXPECT_NEAR(static_cast<double>(a.targetNanos - a.startNanos), P144, 1);
  }
}

TEST(VsyncGrid, ANewPeriodGoesOnFromTheLastTick) {
  VsyncGrid grid;
  grid.SetPeriod(P144);
  const uint64_t first = grid.Next(5'000'000'000).startNanos;  // no anchor yet: now
  EXPECT_EQ(first, 5'000'000'000u);
  const uint64_t last144 = grid.Next(first + 3 * static_cast<uint64_t>(P144)).startNanos;
  grid.SetPeriod(P60);
  uint64_t previous = last144;
  for (int i = 0; i < 5; ++i) {
    const VsyncGrid::Answer a = grid.Next(previous + 1000);
    EXPECT_NEAR(periodsBetween(previous, a.startNanos, P60), 1, 1e-6);
    EXPECT_NEAR(static_cast<double>(a.targetNanos - a.startNanos), P60, 1);
    previous = a.startNanos;
  }
  // Thousands of ticks on, still on the grid: no rounding piles up.
  const uint64_t later = grid.Next(previous + static_cast<uint64_t>(10'000.2 * P60)).startNanos;
  const double ticks = periodsBetween(last144, later, P60);
  EXPECT_NEAR(ticks, std::round(ticks), 1e-6);
}

TEST(VsyncGrid, RatesWithoutAPeriodAreSixtyHertz) {
  for (double rate : {0.0, -5.0, 0.5, std::nan("")}) {
    EXPECT_DOUBLE_EQ(VsyncGrid::PeriodOfRate(rate), VsyncGrid::DefaultPeriodNanos) << rate;
  }
  EXPECT_DOUBLE_EQ(VsyncGrid::PeriodOfRate(144.05), P144);
}

// Readings of a vblank clock ticking every `interval` ns, one per swap.
std::vector<std::optional<VblankSample>> clockTicking(double interval, int readings) {
  std::vector<std::optional<VblankSample>> out;
  for (int i = 0; i < readings; ++i) {
    out.push_back(VblankSample{
        static_cast<uint64_t>(7'000'000'000 + std::llround(i * interval)), 100 + i});
  }
  return out;
}

TEST(VblankPhase, TimestampsCountOnlyWithinOnePercentOfThePeriod) {
  using V = VblankPhase::Verdict;
  struct Case {
    const char* name;
    std::vector<std::optional<VblankSample>> readings;
    V want;
  };
  const Case cases[] = {
      {"a real vblank at the monitor's rate", clockTicking(P144, 12), V::Trusted},
      {"0.9 % off", clockTicking(P144 * 1.009, 12), V::Trusted},
      {"1.1 % off", clockTicking(P144 * 1.011, 12), V::Rejected},
      // The dummy driver's Present ticks at 60 Hz whatever the mode.
      {"a fixed 60 Hz under a 144 Hz mode", clockTicking(1e9 / 60, 12), V::Rejected},
      {"no timestamps at all", {std::nullopt}, V::Rejected},
      {"a count that never moves",
       std::vector<std::optional<VblankSample>>(40, VblankSample{7'000'000'000, 5}), V::Rejected},
      {"too few vblanks yet", clockTicking(P144, 4), V::Undecided},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VblankPhase phase;
    for (const auto& r : c.readings) phase.Add(r, P144);
    EXPECT_EQ(phase.verdict(), c.want);
  }
}

// A waiter whose answers are recorded, on a clock the test sets.
struct RecordingWaiter {
  std::atomic<uint64_t> now{10'000'000'000};
  std::atomic<int> wakes{0};
  std::mutex mu;
  struct Answer {
    intptr_t baton;
    uint64_t start, target;
    std::thread::id thread;
  };
  std::vector<Answer> answers;  // guarded by mu
  vsyncWaiter waiter{[this] { ++wakes; },
                     [this](intptr_t baton, uint64_t start, uint64_t target) {
                       std::lock_guard<std::mutex> lock(mu);
                       answers.push_back({baton, start, target, std::this_thread::get_id()});
                       return embedder::Result{0};
                     },
                     [this] { return now.load(); }};

  std::vector<Answer> taken() {
    std::lock_guard<std::mutex> lock(mu);
    return answers;
  }
};

TEST(VsyncWaiter, EachBatonIsAnsweredOnceByTheDrainingThread) {
  RecordingWaiter w;
  std::thread engineThread([&] {
    for (intptr_t baton = 1; baton <= 3; ++baton) w.waiter.Request(baton);
  });
  engineThread.join();
  // Handed over, not answered on the engine's thread; each hand-over woke the loop.
  EXPECT_TRUE(w.taken().empty());
  EXPECT_EQ(w.wakes.load(), 3);
  w.waiter.answers().ExecuteTasks();
  w.waiter.answers().ExecuteTasks();
  const auto answers = w.taken();
  ASSERT_EQ(answers.size(), 3u);
  for (size_t i = 0; i < answers.size(); ++i) {
    EXPECT_EQ(answers[i].baton, static_cast<intptr_t>(i + 1));
    EXPECT_EQ(answers[i].thread, std::this_thread::get_id());
    EXPECT_NEAR(static_cast<double>(answers[i].target - answers[i].start),
                VsyncGrid::DefaultPeriodNanos, 1);
  }
  // Asked at one instant, they still begin one period after another.
  EXPECT_NEAR(periodsBetween(answers[0].start, answers[2].start, VsyncGrid::DefaultPeriodNanos),
              2, 1e-6);
}

TEST(VsyncWaiter, OutstandingBatonsAreAnsweredBeforeShutdown) {
  RecordingWaiter w;
  w.waiter.Request(7);
  w.waiter.Request(8);
  w.waiter.AnswerOutstanding();
  ASSERT_EQ(w.taken().size(), 2u);
  w.waiter.AnswerOutstanding();
  EXPECT_EQ(w.taken().size(), 2u);
}

TEST(VsyncWaiter, FollowsTheRateAndTheFirstSwap) {
  RecordingWaiter w;
  w.waiter.SetRefreshRate(144.05);
  // No timestamps: the first swap anchors a steady grid.
  w.now = 20'000'000'000;
  w.waiter.Swapped([] { return std::nullopt; });
  EXPECT_EQ(w.waiter.phaseSource(), VblankPhase::Verdict::Rejected);
  w.now = 20'000'000'000 + 1000;
  w.waiter.Request(1);
  w.waiter.answers().ExecuteTasks();
  ASSERT_EQ(w.taken().size(), 1u);
  EXPECT_NEAR(periodsBetween(20'000'000'000, w.taken()[0].start, P144), 1, 1e-6);

  // Another monitor: the next baton is a 60.02 Hz period after the last.
  w.waiter.SetRefreshRate(60.02);
  w.now = w.taken()[0].start + 1000;
  w.waiter.Request(2);
  w.waiter.answers().ExecuteTasks();
  ASSERT_EQ(w.taken().size(), 2u);
  EXPECT_NEAR(periodsBetween(w.taken()[0].start, w.taken()[1].start, P60), 1, 1e-6);
  EXPECT_NEAR(static_cast<double>(w.taken()[1].target - w.taken()[1].start), P60, 1);
}

TEST(VsyncWaiter, TrustedTimestampsSetThePhase) {
  RecordingWaiter w;
  w.waiter.SetRefreshRate(144.05);
  // A vblank clock at the monitor's rate, 1 ms out of step with the swaps.
  const uint64_t vblank0 = 30'000'000'000;
  for (int i = 0; i < 12; ++i) {
    const uint64_t vblank = vblank0 + static_cast<uint64_t>(std::llround(i * P144));
    w.now = vblank + 1'000'000;
    w.waiter.Swapped([&] { return VblankSample{vblank, 500 + i}; });
  }
  ASSERT_EQ(w.waiter.phaseSource(), VblankPhase::Verdict::Trusted);
  w.waiter.Request(1);
  w.waiter.answers().ExecuteTasks();
  ASSERT_EQ(w.taken().size(), 1u);
  const double ticks = periodsBetween(vblank0, w.taken()[0].start, P144);
  EXPECT_NEAR(ticks, std::round(ticks), 1e-6);
  EXPECT_GE(w.taken()[0].start, w.now.load());
}

}  // namespace
}  // namespace ferrowind
