// The monitors as the engine is told of them: one display per monitor, each with a stable
// id (its RandR output on X11), its refresh rate, its size in physical pixels and its pixel
// ratio, announced with the engine's display update before the first window metrics, which
// then name the display the window is on.
//
// Each announcement replaces the engine's whole set of displays and always has at least one
// (a stand-in display of id 0 when the window system reports no monitor). Engines from
// before views abort on a second announcement, so a changed set is announced again only to
// an engine that has views (exports FlutterEngineAddView); an older one keeps the first set.
//
// `describeDisplays` is pure; a `displayAnnouncer` remembers what it announced.
//
// Thread safety: none; the one announcer belongs to the main thread, like the window
// manager that drives it.
#pragma once

#include <vector>

#include "embedder/embedder.h"
#include "src/window/window_manager.h"

namespace ferrowind {

// The refresh rate announced for a monitor whose video mode reports none.
inline constexpr double DefaultRefreshRate = 60.0;
// The id of the stand-in display of a window system without monitors.
inline constexpr FlutterEngineDisplayId NoMonitorDisplayId = 0;

// One display per monitor of `layout`, in its order: id, refresh rate (the exact one from
// RandR, else the mode's whole hertz, else DefaultRefreshRate), the mode's size times `pixelsPerScreenCoordinate`, and the pixel
// ratio a window there gets (`forcedPixelRatio` when not 0). Never empty.
std::vector<embedder::Display> describeDisplays(const MonitorLayout& layout,
                                                double pixelsPerScreenCoordinate,
                                                double forcedPixelRatio);

class displayAnnouncer {
 public:
  // Announces `displays` to `engine` the first time, and later when they differ from the
  // last set announced and the engine has views. True when an announcement was made and
  // taken. Main thread.
  bool Announce(embedder::FlutterEngine& engine, const std::vector<embedder::Display>& displays);

 private:
  bool announced = false;
  std::vector<embedder::Display> last;
};

}  // namespace ferrowind
