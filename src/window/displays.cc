/*
 * Builds the engine's display list from the monitor layout and sends it when it is due.
 * describeDisplays derives each entry afresh from its arguments, while displayAnnouncer keeps the
 * last list the engine accepted and compares new ones with it.
 */
#include "src/window/displays.h"

#include <cmath>

namespace ferrowind {

std::vector<embedder::Display> describeDisplays(const MonitorLayout& layout,
                                                double pixelsPerScreenCoordinate,
                                                double forcedPixelRatio) {
  std::vector<embedder::Display> displays;
  for (const MonitorDescription& m : layout.Monitors) {
    embedder::Display d;
    d.Id = m.Id;
    d.RefreshRate = m.ExactRefreshRate > 0                       ? m.ExactRefreshRate
                    : m.Mode && m.Mode->RefreshRate > 0 ? m.Mode->RefreshRate
                                                        : DefaultRefreshRate;
    if (m.Mode) {
      // Rounded to the nearest pixel: 1707 coordinates at 1.5 are 2560.5 and become 2561. A
      // monitor without a mode keeps the default size.
      d.Width = static_cast<size_t>(std::lround(m.Mode->Width * pixelsPerScreenCoordinate));
      d.Height = static_cast<size_t>(std::lround(m.Mode->Height * pixelsPerScreenCoordinate));
    }
    // The empty WindowGeometry stands for no particular window, as the ratio is wanted for the
    // monitor itself.
    d.PixelRatio = forcedPixelRatio != 0
                       ? forcedPixelRatio
                       : computePixelRatio(&m, pixelsPerScreenCoordinate, WindowGeometry{}).PixelRatio;
    displays.push_back(d);
  }
  // The engine takes no empty set, and the window's metrics must name a display.
  if (displays.empty()) {
    displays.push_back(embedder::Display{.Id = NoMonitorDisplayId,
                                         .RefreshRate = DefaultRefreshRate,
                                         .PixelRatio = forcedPixelRatio != 0 ? forcedPixelRatio : 1.0});
  }
  return displays;
}

bool displayAnnouncer::Announce(embedder::FlutterEngine& engine,
                                const std::vector<embedder::Display>& displays) {
  if (!engine.SupportsDisplays()) return false;
  if (announced && (displays == last || !engine.hasViews)) return false;
  // A refused update leaves `announced` and `last` untouched, so the next call tries the same set
  // again.
  if (engine.NotifyDisplayUpdate(displays) != kSuccess) return false;
  announced = true;
  last = displays;
  return true;
}

}  // namespace ferrowind
