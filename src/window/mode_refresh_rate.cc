/*
 * Computes a mode's refresh rate in double, so the totals' product cannot overflow, and returns 0
 * before a zero total could divide.
 */
#include "src/window/mode_refresh_rate.h"

namespace ferrowind {

double modeRefreshRate(uint64_t dotClockHz, uint32_t hTotal, uint32_t vTotal, uint32_t flags) {
  double lines = static_cast<double>(vTotal);
  if (flags & ModeFlagDoubleScan) lines *= 2;
  if (flags & ModeFlagInterlace) lines /= 2;
  if (dotClockHz == 0 || hTotal == 0 || lines <= 0) return 0;
  return static_cast<double>(dotClockHz) / (static_cast<double>(hTotal) * lines);
}

}  // namespace ferrowind
