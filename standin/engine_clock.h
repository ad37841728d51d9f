// The engine clock: CLOCK_MONOTONIC in nanoseconds. Target times of posted tasks, pointer
// timestamps checks and transcript times all use it, so they compare directly.
//
// Thread safety: callable from any thread.
#pragma once

#include <cstdint>
#include <ctime>

namespace ferrowind::standin {

inline uint64_t EngineNowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(ts.tv_nsec);
}

}  // namespace ferrowind::standin
