// Engine task latency: from PostTask on another thread to the task running on the loop
// thread, with the loop blocked in a real event wait (a condition variable standing in for
// glfwWaitEventsTimeout, woken by the stand-in for glfwPostEmptyEvent).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "src/loop/event_loop.h"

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

  std::sort(latenciesUs.begin(), latenciesUs.end());
  auto pct = [&](double p) {
    return latenciesUs.empty() ? 0.0 : latenciesUs[static_cast<size_t>(p * (latenciesUs.size() - 1))];
  };
  state.counters["p50_us"] = pct(0.50);
  state.counters["p99_us"] = pct(0.99);
  state.counters["max_us"] = latenciesUs.empty() ? 0.0 : latenciesUs.back();
}
BENCHMARK(BM_PostToRunLatency)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
