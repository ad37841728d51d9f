// lifecyclePlugin: tells the application on "flutter/lifecycle" (string codec) the state of
// the main window as current frameworks read it (lifecycle_states.h): "resumed" once the
// window is shown, "inactive" and "resumed" as it loses and regains the keyboard focus,
// "paused" while minimised, "detached" when it closes, each change once. With an engine that
// takes view focus events, the focus changes go to the engine as those too.
//
// Thread safety: InitPlugin runs on the main thread during start-up; every other operation
// on the main thread too (start-up, GLFW's callbacks, the end of the main loop), after
// InitPlugin.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "internal/errors/failure.h"
#include "plugin/basic_message_channel.h"
#include "src/services/lifecycle_states.h"
#include "src/startup/plugin_interfaces.h"

namespace ferrowind {

class lifecyclePlugin : public Plugin {
 public:
  std::string TypeName() const override { return "*flutter.lifecyclePlugin"; }
  // Creates the channel, without an incoming handler.
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;

  // The window is on screen (at start, or when a hidden window is first shown). Main thread.
  void windowShown(GLFWwindow* window);
  // GLFW's focus and iconify callbacks of the main window. Main thread.
  void glfwFocusCallback(GLFWwindow* window, bool focused);
  void glfwIconifyCallback(GLFWwindow* window, int iconified);
  // The window closes: "detached", before the engine shuts down. Main thread.
  void windowClosed();
  // The framework asks to move the focus (out of the view when `focused` is false), in a
  // FlutterViewFocusDirection. The view is the window's only one, so focus leaving it in
  // a direction comes back from that direction: while the window has the keyboard focus,
  // the engine is told the view is focused again, from the same direction (the framework
  // then focuses its first or last widget). The X focus stays on the window; without it
  // the request is not the application's to grant. Main thread.
  void focusChangeRequested(GLFWwindow* window, bool focused, int32_t direction);

  std::optional<plugin::BasicMessageChannel> channel;  // set by InitPlugin

 private:
  void send(const std::optional<std::string>& state);

  lifecycleStates states;
  std::optional<bool> focusSent;  // the view focus last told to the engine
};

// Installs defaultLifecyclePlugin's glfwIconifyCallback as the window's iconify callback and
// tells the plugin that a visible window is shown. Main thread, after the plugins are
// initialised.
void installIconifyCallback(GLFWwindow* window);

}  // namespace ferrowind
