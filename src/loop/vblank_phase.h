// VblankPhase: whether the swap timestamps a window system reports (GLX_OML_sync_control's
// UST and MSC) can lock the vsync grid's phase to the real vblank. They count only when the
// interval they measure lies within 1 % of the monitor's refresh period from RandR: Xvfb's
// and Xorg's dummy driver's Present ticks at a fixed 60 Hz whatever the mode says, and a
// clock that ticks at another rate would drag the grid off the monitor's.
//
// Feed it one sample after each swap; once it has seen enough vblanks go by it decides, and
// the decision holds until `Reset` (the period changed: another monitor, another mode).
// Once trusted, the timestamps also give the vblank's own interval, measured from the first
// reading to the latest: the nominal rate of a mode is never exactly the rate at which a
// monitor's vblanks come, and ticks that followed it would slip against them.
//
// Thread safety: none; a plain value owned by the main thread.
#pragma once

#include <cstdint>
#include <optional>

namespace ferrowind {

// One reading: the time of the latest vblank (UST, as engine-clock nanoseconds) and the
// count of vblanks so far (MSC).
struct VblankSample {
  uint64_t ustNanos = 0;
  int64_t msc = 0;
};

class VblankPhase {
 public:
  enum class Verdict { Undecided, Trusted, Rejected };

  // The vblanks a measurement spans before it is judged; a few keep one late reading from
  // deciding, and at 60 Hz they pass in a fraction of a second.
  static constexpr int64_t VblanksMeasured = 8;
  // Readings whose MSC does not move are no clock at all; after this many the timestamps
  // are given up.
  static constexpr int StillReadingsAllowed = 32;
  static constexpr double Tolerance = 0.01;

  // Takes a reading (none: the window system offers no timestamps) against the RandR period.
  Verdict Add(std::optional<VblankSample> sample, double periodNanos);
  Verdict verdict() const { return current; }
  // The interval between vblanks as measured so far; none until trusted.
  std::optional<double> measuredPeriodNanos() const;
  void Reset();

 private:
  Verdict current = Verdict::Undecided;
  std::optional<VblankSample> first;
  std::optional<VblankSample> latest;
  int stillReadings = 0;
};

}  // namespace ferrowind
