// Which rate frames follow: a mode's exact rate from its timings, and the monitor that holds
// most of the window.
#include <gtest/gtest.h>

#include "src/window/mode_refresh_rate.h"
#include "src/window/window_monitor.h"

namespace ferrowind {
namespace {

TEST(RefreshRate, OfAModeFromItsTimings) {
  struct Case {
    const char* name;
    uint64_t clock;
    uint32_t hTotal, vTotal, flags;
    double want;
  };
  // The rate is the pixel clock over hTotal times vTotal: 240450000 / (1728 * 966) gives 144.0469.
  // Interlacing doubles the result, 30 to 60, and double scan halves it, 59.9405 to 29.9702. A
  // zero clock or zero totals must give 0, not a division by zero.
  const Case cases[] = {
      {"144.05 Hz, which GLFW rounds to 144", 240'450'000, 1728, 966, 0, 144.0469},
      {"60.02 Hz", 100'190'000, 1728, 966, 0, 60.0210},
      {"interlaced: two fields a frame", 74'250'000, 2200, 1125, ModeFlagInterlace, 60.0},
      {"double scan: each line twice", 25'175'000, 800, 525, ModeFlagDoubleScan, 29.9702},
      {"no clock (Xvfb)", 0, 1728, 966, 0, 0},
      {"no totals", 240'450'000, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected rates are written to four decimals, so the tolerance covers their rounding.
    EXPECT_NEAR(modeRefreshRate(c.clock, c.hTotal, c.vTotal, c.flags), c.want, 1e-4);
  }
}

// The x position also yields the id, so monitors in one layout need different x values to stay
// distinct.
MonitorDescription monitorAt(int x, int width, double exact, int glfwRate = 60) {
  return MonitorDescription{.X = x,
                            .Y = 0,
                            .Mode = MonitorDescription::VideoMode{width, 800, glfwRate},
                            .Id = static_cast<FlutterEngineDisplayId>(x + 1),
                            .ExactRefreshRate = exact};
}

TEST(RefreshRate, TheMonitorHoldingMostOfTheWindow) {
  // Two monitors side by side, the second one wider.
  const MonitorLayout layout{{monitorAt(0, 1280, 144.05), monitorAt(1280, 1920, 60.02)}, 0};
  struct Case {
    const char* name;
    WindowGeometry window;
    std::optional<size_t> want;
  };
  // The even case spans x 880 to 1680, 400 on each side of the edge at 1280, so the lower index
  // wins. The empty window overlaps nothing, and its x of 1500 picks the second monitor.
  const Case cases[] = {
      {"inside the first", {.X = 100, .Y = 100, .Width = 800, .Height = 600}, 0},
      // Its centre is on the first monitor, but most of it on the second.
      {"mostly on the second", {.X = 1000, .Y = 0, .Width = 1000, .Height = 600}, 1},
      {"evenly across: the first wins", {.X = 880, .Y = 0, .Width = 800, .Height = 600}, 0},
      {"off every monitor: the primary", {.X = 5000, .Y = 5000, .Width = 10, .Height = 10}, 0},
      {"no size: the monitor of its place", {.X = 1500, .Y = 10, .Width = 0, .Height = 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(monitorHoldingMostOf(layout, c.window), c.want);
  }
  // With no monitors there is no primary to fall back on, so the result is empty rather than index
  // 0.
  EXPECT_EQ(monitorHoldingMostOf(MonitorLayout{}, WindowGeometry{}), std::nullopt);
}

TEST(RefreshRate, OfAMonitor) {
  EXPECT_DOUBLE_EQ(refreshRateOf(monitorAt(0, 1280, 144.05, 144)), 144.05);
  // An exact rate of 0 means unknown, and GLFW's whole number is used instead.
  EXPECT_DOUBLE_EQ(refreshRateOf(monitorAt(0, 1280, 0, 75)), 75);
  EXPECT_DOUBLE_EQ(refreshRateOf(monitorAt(0, 1280, 0, 0)), 0);
  // A default description has no video mode, which must give 0 as well.
  EXPECT_DOUBLE_EQ(refreshRateOf(MonitorDescription{}), 0);
}

}  // namespace
}  // namespace ferrowind
