// Hand-over latency to the main loop's thread, with the loop blocked in a real event wait (a
// condition variable standing in for glfwWaitEventsTimeout, woken by the stand-in for
// glfwPostEmptyEvent): an engine task from PostTask on another thread until it runs, and a
// GLib call from g_main_context_invoke on another thread until it runs in the loop's turn
// (through GLib's wake-up descriptor, the watcher thread and the wake-up).
#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "src/loop/event_loop.h"
#include "src/loop/glib_main_context.h"
#include "src/loop/main_loop.h"
#include "bench/support/latency_counters.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_PostToRunLatency(benchmark::State& state) {
  std::mutex eventMu;
  std::condition_variable eventCv;
  bool emptyEvent = false;  // guarded by eventMu

  std::mutex ranMu;
  std::condition_variable ranCv;
  uint64_t ranCount = 0;            // guarded by ranMu
  Clock::time_point postedAt;       // guarded by ranMu
  std::vector<double> latenciesUs;  // guarded by ranMu

  std::atomic<bool> quit{false};
  std::unique_ptr<ferrowind::EventLoop> loop;
  std::atomic<bool> ready{false};
  std::thread loopThread([&] {
    loop = ferrowind::newEventLoop(
        [&] {
          {
            std::lock_guard<std::mutex> lock(eventMu);
            emptyEvent = true;
          }
          eventCv.notify_one();
        },
        [&](const FlutterTask&) {
          const auto now = Clock::now();
          {
            std::lock_guard<std::mutex> lock(ranMu);
            latenciesUs.push_back(std::chrono::duration<double, std::micro>(now - postedAt).count());
            ++ranCount;
          }
          ranCv.notify_one();
          return 0;
        });
    ready = true;
    while (!quit) {
      loop->WaitForEvents([&](std::optional<double> timeout) {
        std::unique_lock<std::mutex> lock(eventMu);
        if (timeout) {
          eventCv.wait_for(lock, std::chrono::duration<double>(*timeout), [&] { return emptyEvent; });
        } else {
          eventCv.wait(lock, [&] { return emptyEvent; });
        }
        emptyEvent = false;
      });
    }
  });
  while (!ready) std::this_thread::yield();

  uint64_t n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::microseconds(300));  // let the loop block in its wait
    state.ResumeTiming();
    {
      std::lock_guard<std::mutex> lock(ranMu);
      postedAt = Clock::now();
    }
    loop->PostTask(FlutterTask{nullptr, ++n}, ferrowind::embedder::FlutterEngineGetCurrentTime());
    std::unique_lock<std::mutex> lock(ranMu);
    ranCv.wait(lock, [&] { return ranCount == n; });
  }
  quit = true;
  loop->PostTask(FlutterTask{nullptr, ++n}, 0);  // ends the last wait
  loopThread.join();

  ferrowind::bench::setLatencyCounters(state, std::move(latenciesUs));
}
BENCHMARK(BM_PostToRunLatency)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_GLibInvokeToRunLatency(benchmark::State& state) {
  struct shared {
    std::mutex mu;  // guards every field
    std::condition_variable cv;
    bool emptyEvent = false, ready = false, quit = false;
    std::string failure;  // GLib's context could not be taken
    uint64_t ran = 0;
    Clock::time_point invokedAt;
    std::vector<double> latenciesUs;
  } s;
  const auto wake = [&s] {
    {
      std::lock_guard<std::mutex> lock(s.mu);
      s.emptyEvent = true;
    }
    s.cv.notify_all();
  };

  std::thread loopThread([&] {
    auto glib = ferrowind::GLibMainContext::Open(wake);
    if (!glib) {
      std::lock_guard<std::mutex> lock(s.mu);
      s.failure = glib.error().text();
      s.ready = true;
      s.cv.notify_all();
      return;
    }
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
        {}, nullptr, glib->get());
    {
      std::lock_guard<std::mutex> lock(s.mu);
      s.ready = true;
    }
    s.cv.notify_all();
    for (;;) {
      turn.Run();
      std::lock_guard<std::mutex> lock(s.mu);
      if (s.quit) return;
    }
  });
  {
    std::unique_lock<std::mutex> lock(s.mu);
    s.cv.wait(lock, [&] { return s.ready; });
  }
  if (!s.failure.empty()) {
    loopThread.join();
    state.SkipWithError(s.failure.c_str());
    return;
  }

  const GSourceFunc record = [](gpointer data) {
    auto& s = *static_cast<shared*>(data);
    const auto now = Clock::now();
    {
      std::lock_guard<std::mutex> lock(s.mu);
      s.latenciesUs.push_back(std::chrono::duration<double, std::micro>(now - s.invokedAt).count());
      ++s.ran;
    }
    s.cv.notify_all();
    return gboolean{G_SOURCE_REMOVE};
  };
  uint64_t n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::microseconds(300));  // let the loop block in its wait
    state.ResumeTiming();
    {
      std::lock_guard<std::mutex> lock(s.mu);
      s.invokedAt = Clock::now();
    }
    g_main_context_invoke(nullptr, record, &s);
    ++n;
    std::unique_lock<std::mutex> lock(s.mu);
    s.cv.wait(lock, [&] { return s.ran == n; });
  }
  {
    std::lock_guard<std::mutex> lock(s.mu);
    s.quit = true;
  }
  wake();
  loopThread.join();

  ferrowind::bench::setLatencyCounters(state, std::move(s.latenciesUs));
}
BENCHMARK(BM_GLibInvokeToRunLatency)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
