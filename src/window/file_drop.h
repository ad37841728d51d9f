// fileDropPlugin: files dropped on the main window from another program (a file manager)
// reach the application on the method channel "desktop_drop" (standard method codec), the
// channel the most used drop plugin listens on: first "updated" with the drop point
// [x, y] in logical pixels (doubles), then "performOperation" with the absolute paths. The
// application's "updateDroppableStatus" calls are answered with null: GLFW accepts every
// drop and has no way to refuse one.
//
// GLFW reports a drop without a position. While another program drags over the window GLFW
// reports the drag's position through the cursor-position callback, so the window manager's
// last reported cursor position is the drop point.
//
// Thread safety: InitPlugin and InitPluginGLFW run once on the main thread during start-up;
// the drop callback and the synchronous handler run on the main thread. Fields are written
// during start-up only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "plugin/method_channel.h"
#include "src/startup/plugin_interfaces.h"

namespace ferrowind {

inline constexpr const char* DroppedPathNotUtf8Line =
    "ferrowind: dropped path is not valid UTF-8, left out";

// The paths of a drop that the application can take: absolute paths in UTF-8, in the order
// given. Each path that is not UTF-8 is left out with DroppedPathNotUtf8Line; entries that are
// not absolute paths (a web link dragged from a browser) are left out silently.
struct droppedPaths {
  std::vector<std::string> paths;
  size_t notUtf8 = 0;  // paths left out, each to be told with DroppedPathNotUtf8Line
};
droppedPaths selectDroppedPaths(const std::vector<std::string>& given);

class fileDropPlugin : public Plugin, public PluginGLFW {
 public:
  std::string TypeName() const override { return "*flutter.fileDropPlugin"; }
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;
  // Creates the channel, answers "updateDroppableStatus" and installs the drop callback.
  internal::Expected<void> InitPluginGLFW(GLFWwindow* window) override;

  // Sends the two calls for a drop at (x, y) in logical pixels; nothing when no path is left.
  // Main thread.
  void deliverDrop(const std::vector<std::string>& given, double x, double y);

 private:
  plugin::BinaryMessenger* messenger = nullptr;
  std::optional<plugin::MethodChannel> channel;
};

}  // namespace ferrowind
