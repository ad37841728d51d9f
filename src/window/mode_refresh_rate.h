// The exact refresh rate of a video mode from its timings, as RandR describes a mode: dot
// clock / (horizontal total × vertical total), a double-scan mode drawing each line twice
// and an interlaced one showing two fields a frame. 240.45 MHz at 1728 × 966 is 144.05 Hz,
// which GLFW's video mode rounds to 144.
//
// Thread safety: pure.
#pragma once

#include <cstdint>

namespace ferrowind {

// RandR's mode flags that change the rate (RR_Interlace, RR_DoubleScan).
inline constexpr uint32_t ModeFlagInterlace = 0x10;
inline constexpr uint32_t ModeFlagDoubleScan = 0x20;

// Hz; 0 for a mode without a clock or totals (Xvfb's).
double modeRefreshRate(uint64_t dotClockHz, uint32_t hTotal, uint32_t vTotal, uint32_t flags);

}  // namespace ferrowind
