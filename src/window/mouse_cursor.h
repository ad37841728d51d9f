// mouseCursorPlugin: serves "activateSystemCursor" on "flutter/mousecursor", with which the
// application changes the pointer's shape as it moves over its widgets (an I-beam over text,
// a hand over links). Arguments: {"device": int, "kind": text}; the answer is null.
//
// The GLFW standard cursors are made once, when the plugin gets the main window, and reused
// for every change; GLFW frees them when it terminates.
//
// Thread safety: InitPlugin and InitPluginGLFW run once on the main thread during start-up;
// the handler is synchronous, so it runs on the main thread inside the engine's task and may
// call GLFW. `cursors` is written by InitPluginGLFW only.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "plugin/method_channel.h"
#include "src/startup/plugin_interfaces.h"

struct GLFWcursor;

namespace ferrowind {

// The GLFW standard cursor shape for a framework cursor kind; none for "none", which hides
// the pointer. Unknown kinds get the arrow.
std::optional<int> cursorShapeFor(std::string_view kind);

class mouseCursorPlugin : public Plugin, public PluginGLFW {
 public:
  std::string TypeName() const override { return "*flutter.mouseCursorPlugin"; }
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;
  internal::Expected<void> InitPluginGLFW(GLFWwindow* window) override;

 private:
  internal::Expected<plugin::ChannelValue> handleActivateSystemCursor(
      const plugin::ChannelValue& arguments);

  plugin::BinaryMessenger* messenger = nullptr;
  GLFWwindow* window = nullptr;
  std::map<int, GLFWcursor*> cursors;  // shape -> cursor; null where GLFW could not make one
  std::optional<plugin::MethodChannel> channel;
};

}  // namespace ferrowind
