// One vsync baton's round trip: from the engine thread's vsync_callback (the waiter's
// Request) until the main loop's thread has answered it with FlutterEngineOnVsync (here a
// function that records the time), with the loop blocked in a real event wait (a condition
// variable standing in for the window system's wait, woken by the stand-in for the host's
// wake-up) and turning exactly as the host's does.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "bench/support/latency_counters.h"
#include "src/loop/event_loop.h"
#include "src/loop/main_loop.h"
#include "src/loop/vsync_waiter.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_VsyncBatonRoundTrip(benchmark::State& state) {
  struct shared {
    std::mutex mu;  // guards every field
    std::condition_variable cv;
    bool emptyEvent = false;
    intptr_t answered = 0;
    Clock::time_point requestedAt;
    std::vector<double> latenciesUs;
  } s;
  const auto wake = [&s] {
    {
      std::lock_guard<std::mutex> lock(s.mu);
      s.emptyEvent = true;
    }
    s.cv.notify_all();
  };
  ferrowind::vsyncWaiter waiter(wake, [&s](intptr_t baton, uint64_t, uint64_t) {
    const auto now = Clock::now();
    {
      std::lock_guard<std::mutex> lock(s.mu);
      s.latenciesUs.push_back(std::chrono::duration<double, std::micro>(now - s.requestedAt).count());
      s.answered = baton;
    }
    s.cv.notify_all();
    return ferrowind::embedder::Result{0};
  });

  std::atomic<bool> quit{false};
  std::thread mainThread([&] {
    auto loop = ferrowind::newEventLoop(wake, [](const FlutterTask&) { return 0; });
    const ferrowind::mainLoopTurn turn(
        *loop,
        [&](std::optional<double> timeout) {
          std::unique_lock<std::mutex> lock(s.mu);
          const auto woken = [&] { return s.emptyEvent; };
          if (timeout) {
            s.cv.wait_for(lock, std::chrono::duration<double>(*timeout), woken);
          } else {
            s.cv.wait(lock, woken);
          }
          s.emptyEvent = false;
        },
        {&waiter.answers()});
    while (!quit) turn.Run();
  });

  intptr_t baton = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::microseconds(300));  // the loop blocks in its wait
    state.ResumeTiming();
    {
      std::lock_guard<std::mutex> lock(s.mu);
      s.requestedAt = Clock::now();
    }
    waiter.Request(++baton);
    std::unique_lock<std::mutex> lock(s.mu);
    s.cv.wait(lock, [&] { return s.answered == baton; });
  }
  quit = true;
  wake();
  mainThread.join();
  ferrowind::bench::setLatencyCounters(state, std::move(s.latenciesUs));
}
BENCHMARK(BM_VsyncBatonRoundTrip)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
