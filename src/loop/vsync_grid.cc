#include "src/loop/vsync_grid.h"

#include <cmath>

namespace ferrowind {

double VsyncGrid::PeriodOfRate(double hertz) {
  // Rates below 1 Hz are no monitor's; they would also make periods beyond any frame.
  if (!(hertz >= 1.0) || !std::isfinite(hertz)) return DefaultPeriodNanos;
  return 1e9 / hertz;
}

void VsyncGrid::SetPeriod(double periodNanos) {
  if (!(periodNanos > 0) || periodNanos == period) return;
  period = periodNanos;
  if (lastStart) anchor = *lastStart;
}

void VsyncGrid::AnchorAt(uint64_t atNanos) { anchor = atNanos; }

VsyncGrid::Answer VsyncGrid::Next(uint64_t nowNanos) {
  if (!anchor) anchor = nowNanos;
  const double base = static_cast<double>(*anchor);
  // Signed: an anchor from a vblank report may lie after the request.
  const double sinceAnchor = static_cast<double>(static_cast<int64_t>(nowNanos - *anchor));
  double k = std::ceil(sinceAnchor / period);
  if (lastStart) {
    const double lastK = std::round(static_cast<double>(static_cast<int64_t>(*lastStart - *anchor)) / period);
    if (k <= lastK) k = lastK + 1;
  }
  const uint64_t start = static_cast<uint64_t>(std::llround(base + k * period));
  lastStart = start;
  return Answer{start, start + static_cast<uint64_t>(std::llround(period))};
}

}  // namespace ferrowind
