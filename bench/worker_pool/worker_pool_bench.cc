// What it costs to start an asynchronous handler, apart from the reply's way back: a thread
// started (and detached) per call, as the method channel once did, against a worker of the
// pool, with and without the look for the next call before a worker sleeps.
//
// StartLatency: calls one at a time, each awaited before the next (as an application awaits
// its calls); the time from submitting the call to its first instruction on the worker, as
// p50, p99 and max over the calls.
// Burst: 200 calls submitted at once (an application reading everything at start-up); the
// time until the last has run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "internal/workerpool/worker_pool.h"
#include "bench/support/latency_counters.h"

namespace {

using Clock = std::chrono::steady_clock;
using ferrowind::internal::WorkerPool;

// The bounds of the method channel's pool.
constexpr std::chrono::seconds idleTime{5};
constexpr std::size_t keepIdle = 2;
constexpr std::chrono::microseconds spinLimit{50};

enum class Variant { threadPerCall, poolSleeping, pool };

// Starts `f` the way the variant under test does.
using Starter = std::function<void(std::function<void()>)>;

Starter threadPerCall() {
  return [](std::function<void()> f) { std::thread(std::move(f)).detach(); };
}

Starter pooled(WorkerPool& pool) {
  return [&pool](std::function<void()> f) {
    if (!pool.Submit(std::move(f))) std::abort();
  };
}

struct Done {
  std::mutex mu;
  std::condition_variable cv;
  int count = 0;  // guarded by mu

  void add() {
    std::lock_guard lock(mu);
    ++count;
    cv.notify_all();
  }
  void waitFor(int n) {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return count >= n; });
  }
};

// Unused by the thread-per-call variant.
std::chrono::microseconds spinLimitOf(Variant v) {
  return v == Variant::pool ? spinLimit : std::chrono::microseconds(0);
}

void StartLatency(benchmark::State& state, Variant v) {
  constexpr int calls = 2000;
  WorkerPool workers(idleTime, keepIdle, spinLimitOf(v));
  const Starter start = v == Variant::threadPerCall ? threadPerCall() : pooled(workers);
  std::vector<double> latencies;
  for (auto _ : state) {
    latencies.clear();
    Done done;
    for (int i = 0; i < calls; ++i) {
      const auto submitted = Clock::now();
      start([&, submitted] {
        const auto began = Clock::now();
        latencies.push_back(std::chrono::duration<double, std::micro>(began - submitted).count());
        done.add();
      });
      done.waitFor(i + 1);
    }
  }
  ferrowind::bench::setLatencyCounters(state, std::move(latencies));
}

void Burst(benchmark::State& state, Variant v) {
  constexpr int calls = 200;
  WorkerPool workers(idleTime, keepIdle, spinLimitOf(v));
  const Starter start = v == Variant::threadPerCall ? threadPerCall() : pooled(workers);
  for (auto _ : state) {
    Done done;
    for (int i = 0; i < calls; ++i) start([&] { done.add(); });
    done.waitFor(calls);
  }
  // Thread-per-call: the detached threads may still be ending; let them before the next run.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

BENCHMARK_CAPTURE(StartLatency, thread_per_call, Variant::threadPerCall)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartLatency, pool_sleeping, Variant::poolSleeping)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartLatency, pool, Variant::pool)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Burst, thread_per_call, Variant::threadPerCall)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Burst, pool_sleeping, Variant::poolSleeping)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Burst, pool, Variant::pool)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
