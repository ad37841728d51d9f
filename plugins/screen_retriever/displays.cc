/*
 * Builds the maps that describe displays and points, turning screen units into logical pixels with
 * one multiplication per length. displayMap hands the same scale to sizeMap and pointMap, so
 * positions and sizes stay comparable.
 */
#include "plugins/screen_retriever/displays.h"

namespace ferrowind::screen_retriever {
namespace {

using plugin::ChannelMap;
using plugin::ChannelValue;

// An int times a double is a double, so whole results also travel as floating-point values: 1920
// at scale 0.5 becomes 960.0.
ChannelValue sizeMap(int width, int height, double scale) {
  return ChannelValue(ChannelMap{{ChannelValue("width"), ChannelValue(width * scale)},
                                 {ChannelValue("height"), ChannelValue(height * scale)}});
}

}  // namespace

ChannelValue pointMap(double x, double y, double logicalPerScreen) {
  return ChannelValue(ChannelMap{{ChannelValue("dx"), ChannelValue(x * logicalPerScreen)},
                                 {ChannelValue("dy"), ChannelValue(y * logicalPerScreen)}});
}

// `scaleFactor` is only reported; the lengths depend on `scale` alone.
ChannelValue displayMap(const MonitorInfo& m, double scale, double scaleFactor) {
  return ChannelValue(ChannelMap{
      {ChannelValue("id"), ChannelValue("")},
      {ChannelValue("name"), ChannelValue(m.name)},
      {ChannelValue("size"), sizeMap(m.width, m.height, scale)},
      {ChannelValue("visiblePosition"), pointMap(m.areaX, m.areaY, scale)},
      {ChannelValue("visibleSize"), sizeMap(m.areaWidth, m.areaHeight, scale)},
      {ChannelValue("scaleFactor"), ChannelValue(scaleFactor)},
  });
}

}  // namespace ferrowind::screen_retriever
