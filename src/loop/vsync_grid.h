// VsyncGrid: the ticks the host answers the engine's vsync batons with. A tick is
// anchor + k × period on the engine clock; the period is the refresh period of the monitor
// that shows the window, the anchor the phase (a vblank the swap timestamps reported, or the
// first swap). Each answer is the first tick at or after the request, and never a tick
// already answered, so successive frame starts are whole periods apart.
//
// A new period keeps the phase: the grid then passes through the last tick answered, so the
// frames after a move to another monitor go on without a jump.
//
// Thread safety: none; a plain value owned by the main thread.
#pragma once

#include <cstdint>
#include <optional>

namespace ferrowind {

class VsyncGrid {
 public:
  struct Answer {
    uint64_t startNanos = 0;   // the vblank the frame begins at
    uint64_t targetNanos = 0;  // the next one: start + period
  };

  static constexpr double DefaultPeriodNanos = 1e9 / 60.0;

  // The period of a refresh rate in Hz; a rate of 0 (or less, or not a number) is 60 Hz.
  static double PeriodOfRate(double hertz);

  double periodNanos() const { return period; }
  bool anchored() const { return anchor.has_value(); }

  // Changes the period; a different one re-anchors the grid at the last tick answered.
  void SetPeriod(double periodNanos);
  // The grid passes through `atNanos` from now on.
  void AnchorAt(uint64_t atNanos);
  // The tick for a baton asked for at `nowNanos`. Without an anchor, `nowNanos` becomes one.
  Answer Next(uint64_t nowNanos);

 private:
  double period = DefaultPeriodNanos;
  std::optional<uint64_t> anchor;
  std::optional<uint64_t> lastStart;
};

}  // namespace ferrowind
