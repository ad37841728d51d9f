/*
 * Intersects the window's rectangle with each monitor's, in screen coordinates, to find an index
 * into the layout; the monitor there can then be asked for its rate.
 */
#include "src/window/window_monitor.h"

#include <algorithm>
#include <cstdint>

namespace ferrowind {

std::optional<size_t> monitorHoldingMostOf(const MonitorLayout& layout,
                                           const WindowGeometry& window) {
  std::optional<size_t> best;
  int64_t bestArea = 0;
  for (size_t i = 0; i < layout.Monitors.size(); ++i) {
    const MonitorDescription& m = layout.Monitors[i];
    if (!m.Mode) continue;
    // 64-bit: far-off positions plus sizes must not wrap.
    const int64_t left = std::max<int64_t>(window.X, m.X);
    const int64_t right = std::min<int64_t>(int64_t{window.X} + window.Width,
                                            int64_t{m.X} + m.Mode->Width);
    const int64_t top = std::max<int64_t>(window.Y, m.Y);
    const int64_t bottom = std::min<int64_t>(int64_t{window.Y} + window.Height,
                                             int64_t{m.Y} + m.Mode->Height);
    // Two negative spans would multiply to a positive area: -100 by -50 would count as 5000.
    if (right <= left || bottom <= top) continue;
    const int64_t area = (right - left) * (bottom - top);
    // Strictly greater, so an equal later overlap never replaces an earlier one.
    if (area > bestArea) {
      bestArea = area;
      best = i;
    }
  }
  // Still unset for a window of zero width or height, which overlaps nothing.
  if (best) return best;
  return chooseMonitor(layout, window.X + window.Width / 2, window.Y + window.Height / 2);
}

double refreshRateOf(const MonitorDescription& monitor) {
  // Zero means unknown here, so it falls through to the rounded rate.
  if (monitor.ExactRefreshRate > 0) return monitor.ExactRefreshRate;
  if (monitor.Mode && monitor.Mode->RefreshRate > 0) return monitor.Mode->RefreshRate;
  return 0;
}

}  // namespace ferrowind
