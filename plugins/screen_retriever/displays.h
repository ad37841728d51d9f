// The displays as the screen_retriever package describes them: for each monitor an id
// (always "", as on Linux), its name, its size, the position and size of its work area (the
// part the desktop's panels leave free) and its scale factor, every length a double in the
// application's logical pixels.
//
// Thread safety: pure functions.
#pragma once

#include <string>

#include "plugin/channel_value.h"

namespace ferrowind::screen_retriever {

// One monitor in screen coordinates.
struct MonitorInfo {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;              // the monitor's rectangle
  int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;  // its work area
};

// The display map, lengths multiplied by `logicalPerScreen`.
plugin::ChannelValue displayMap(const MonitorInfo& monitor, double logicalPerScreen,
                                double scaleFactor);

// {"dx": x, "dy": y} in logical pixels.
plugin::ChannelValue pointMap(double x, double y, double logicalPerScreen);

}  // namespace ferrowind::screen_retriever
