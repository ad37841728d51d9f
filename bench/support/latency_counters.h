// The latency figures every benchmark reports: the p50, p99 and maximum of its samples, as
// counters named after the samples' unit ("p50_us", ...). Nothing is set without samples.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace ferrowind::bench {

inline void setLatencyCounters(benchmark::State& state, std::vector<double> samples,
                               const std::string& unit = "us") {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  auto at = [&](double p) {
    return samples[static_cast<size_t>(p * static_cast<double>(samples.size() - 1))];
  };
  state.counters["p50_" + unit] = at(0.50);
  state.counters["p99_" + unit] = at(0.99);
  state.counters["max_" + unit] = samples.back();
}

}  // namespace ferrowind::bench
