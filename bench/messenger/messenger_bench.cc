// Platform message round trip: the application sends a method call, a synchronous or an
// asynchronous handler answers, the engine receives the reply. The stand-in engine records each reply's latency
// (from handing the message to the host to receiving the reply); this reports their p50 and
// p99. The messenger's Tasker wakes the main loop as the host's does (without the wake-up a
// reply would wait for whatever next turns the loop). A loop thread waiting on a condition
// variable stands in for GLFW's event wait.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plugin/method_channel.h"
#include "plugin/standard_method_codec.h"
#include "tests/channels/engine_driver.h"
#include "bench/support/latency_counters.h"

namespace {

using ferrowind::channels_test::EngineDriver;
using ferrowind::plugin::ChannelValue;

const ferrowind::plugin::StandardMethodCodec codec;

void RoundTrip(benchmark::State& state) {
  const int calls = static_cast<int>(state.range(0));
  const bool async = state.range(1) != 0;
  // One call at a time: each send waits for its reply before the next.
  std::string scenario;
  for (int i = 0; i < calls; ++i) scenario += "send bench/m stdmethod:ping {\"n\":1}\nawait\n";

  std::vector<double> latencies;
  for (auto _ : state) {
    EngineDriver driver(scenario);
    auto channel = ferrowind::plugin::NewMethodChannel(driver.Messenger(), "bench/m", codec);
    auto echo = [](const ChannelValue& args) -> ferrowind::internal::Expected<ChannelValue> {
      return args;
    };
    if (async) {
      channel.HandleFunc("ping", echo);
    } else {
      channel.HandleFuncSync("ping", echo);
    }
    if (driver.Start() != 0 || !driver.WaitForReply(calls)) {
      state.SkipWithError("the stand-in engine did not answer every call");
      return;
    }
    driver.Stop();
    latencies.clear();
    for (const auto& reply : driver.Events("reply")) {
      latencies.push_back(reply["latency_ns"].get<double>() / 1000.0);
    }
  }
  if (latencies.empty()) return;
  state.counters["calls"] = static_cast<double>(latencies.size());
  ferrowind::bench::setLatencyCounters(state, std::move(latencies));
}

BENCHMARK(RoundTrip)
    ->ArgNames({"calls", "async"})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
