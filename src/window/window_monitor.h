// Which monitor shows a window for frame pacing: the one holding most of the window's area,
// the first in GLFW's order winning a tie. A window on no monitor at all (off screen)
// falls back to the monitor of its centre, then the primary one (chooseMonitor).
//
// And that monitor's refresh rate: RandR's exact one where known, else the video mode's
// whole hertz, else 0 (none: the vsync waiter takes 60 Hz).
//
// Thread safety: pure functions.
#pragma once

#include <optional>

#include "src/window/window_manager.h"

namespace ferrowind {

std::optional<size_t> monitorHoldingMostOf(const MonitorLayout& layout,
                                           const WindowGeometry& window);

double refreshRateOf(const MonitorDescription& monitor);

}  // namespace ferrowind
