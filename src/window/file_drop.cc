/*
 * Carries a file drop from GLFW to the application's method channel. The GLFW callback copies the
 * paths, finds the drop point through the window manager and hands both to the plugin, which
 * filters the paths and makes the two channel calls. The callback reaches the plugin through a
 * file-level pointer, so one plugin at a time receives drops: the last one initialised with a
 * window.
 */
#include "src/window/file_drop.h"

#include <GLFW/glfw3.h>

#include <algorithm>

#include "internal/logline/log_line.h"
#include "internal/utf8/utf8.h"
#include "plugin/standard_method_codec.h"
#include "src/window/window_manager.h"

namespace ferrowind {
namespace {

using plugin::ChannelValue;

// The plugin whose channel the drop callback uses; GLFW callbacks carry no closure. Written
// by InitPluginGLFW and read by the callback, both on the main thread.
fileDropPlugin* dropPlugin = nullptr;

// Main thread, inside GLFW's event processing.
void glfwDropCallback(GLFWwindow*, int count, const char** paths) {
  windowManager* manager = mainWindowManager();
  if (dropPlugin == nullptr || manager == nullptr) return;
  std::vector<std::string> given;
  // A negative count cast to size_t would become a huge reservation, so it is raised to 0 first.
  given.reserve(static_cast<size_t>(std::max(count, 0)));
  // The paths are copied because GLFW's array is valid only until the callback returns.
  for (int i = 0; i < count; ++i) given.emplace_back(paths[i]);
  const auto [x, y] = manager->logicalPosition(manager->lastCursorX, manager->lastCursorY);
  dropPlugin->deliverDrop(given, x, y);
}

}  // namespace

droppedPaths selectDroppedPaths(const std::vector<std::string>& given) {
  droppedPaths out;
  for (const std::string& path : given) {
    // Encoding is tested first, so a badly encoded entry is counted even when it is not absolute.
    if (!internal::IsValidUtf8(path)) {
      ++out.notUtf8;
    } else if (path.starts_with('/')) {
      out.paths.push_back(path);
    }
  }
  return out;
}

internal::Expected<void> fileDropPlugin::InitPlugin(plugin::BinaryMessenger& m) {
  messenger = &m;
  return {};
}

internal::Expected<void> fileDropPlugin::InitPluginGLFW(GLFWwindow* window) {
  // Dereferences the messenger kept by InitPlugin, which therefore has to run first.
  channel.emplace(*messenger, "desktop_drop", plugin::StandardMethodCodec::GetInstance());
  channel->HandleFuncSync("updateDroppableStatus",
                          [](const ChannelValue&) -> internal::Expected<ChannelValue> {
                            return ChannelValue();
                          });
  // Set once the channel exists and before the callback is installed, so a drop finds both ready.
  dropPlugin = this;
  glfwSetDropCallback(window, glfwDropCallback);
  return {};
}

void fileDropPlugin::deliverDrop(const std::vector<std::string>& given, double x, double y) {
  droppedPaths selected = selectDroppedPaths(given);
  for (size_t i = 0; i < selected.notUtf8; ++i) internal::logLine(DroppedPathNotUtf8Line);
  if (selected.paths.empty()) return;
  plugin::ChannelList paths;
  for (std::string& path : selected.paths) paths.emplace_back(std::move(path));
  const plugin::ChannelValue point(plugin::ChannelList{ChannelValue(x), ChannelValue(y)});
  // A failed position is only logged, and the paths are still sent.
  if (auto sent = channel->InvokeMethod("updated", point); !sent) {
    internal::logLine("ferrowind: failed to send the drop position: " + sent.error().text());
  }
  if (auto sent = channel->InvokeMethod("performOperation", ChannelValue(std::move(paths)));
      !sent) {
    internal::logLine("ferrowind: failed to send the dropped paths: " + sent.error().text());
  }
}

}  // namespace ferrowind
