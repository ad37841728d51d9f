// ScreenRetrieverPlugin: the screens as the screen_retriever package asks for them on the
// method channel "dev.leanflutter.plugins/screen_retriever" (standard method codec):
// "getCursorScreenPoint" (the pointer's position on the screen), "getPrimaryDisplay" and
// "getAllDisplays" (GLFW's monitors, their work areas from the X server's window manager),
// all in the application's logical pixels with the window metrics' pixel ratio, which is
// also each display's scale factor. Without a monitor, the primary display is null (the
// Dart side then throws its "Unable to get primary display.").
//
// From the application's first call on (the Dart side's first is "listen", when it
// subscribes), a monitor connected or disconnected is sent as {"type": "display-added"} or
// {"type": "display-removed"} on the event channel
// "dev.leanflutter.plugins/screen_retriever_event", whose "listen" and "cancel" are answered
// with null (the Dart side sends "listen" again each time it subscribes anew). Events sent
// before any subscription would be dropped by the Dart side anyway.
//
// Thread safety: InitPlugin and InitPluginGLFW run once on the main thread during start-up;
// the handlers (synchronous) and GLFW's monitor callback run on the main thread.
#pragma once

#include <optional>
#include <string>

#include "plugin/method_channel.h"
#include "src/startup/plugin_interfaces.h"

namespace ferrowind::screen_retriever {

inline constexpr const char* kChannelName = "dev.leanflutter.plugins/screen_retriever";
inline constexpr const char* kEventChannelName = "dev.leanflutter.plugins/screen_retriever_event";

class ScreenRetrieverPlugin : public Plugin, public PluginGLFW {
 public:
  std::string TypeName() const override { return "*screen_retriever.ScreenRetrieverPlugin"; }
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;
  internal::Expected<void> InitPluginGLFW(GLFWwindow* window) override;

  // Sends {"type": type} on the event channel. Main thread.
  void sendEvent(const std::string& type);

 private:
  plugin::BinaryMessenger* messenger = nullptr;
  std::optional<plugin::MethodChannel> channel;
  std::optional<plugin::MethodChannel> eventChannel;
};

}  // namespace ferrowind::screen_retriever
