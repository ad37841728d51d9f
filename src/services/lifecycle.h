// lifecyclePlugin: tells the application on "flutter/lifecycle" (string codec) when the main
// window is minimised ("AppLifecycleState.paused") and restored ("AppLifecycleState.resumed").
// No other state is ever sent: none at start-up, none for focus changes, none at close.
//
// Thread safety: InitPlugin runs on the main thread during start-up; the iconify callback runs
// on the main thread inside GLFW's event processing, after InitPlugin.
#pragma once

#include <optional>
#include <string>

#include "internal/errors/failure.h"
#include "plugin/basic_message_channel.h"
#include "src/startup/plugin_interfaces.h"

namespace ferrowind {

class lifecyclePlugin : public Plugin {
 public:
  std::string TypeName() const override { return "*flutter.lifecyclePlugin"; }
  // Creates the channel, without an incoming handler.
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;

  // Sends the state for `iconified` (GLFW_TRUE: paused, else resumed); a failed send is
  // logged. Main thread.
  void glfwIconifyCallback(GLFWwindow* window, int iconified);

  std::optional<plugin::BasicMessageChannel> channel;  // set by InitPlugin
};

// Installs defaultLifecyclePlugin's glfwIconifyCallback as the window's iconify callback.
// Main thread, after the plugins are initialised.
void installIconifyCallback(GLFWwindow* window);

}  // namespace ferrowind
