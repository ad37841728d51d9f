/*
 * Turns the window's iconify events into state messages for the application; the global
 * defaultLifecyclePlugin links GLFW's callback to the channel that InitPlugin creates.
 */
#include "src/services/lifecycle.h"

#include <GLFW/glfw3.h>

#include "internal/logline/log_line.h"
#include "plugin/string_codec.h"
#include "src/startup/default_plugins.h"

namespace ferrowind {

internal::Expected<void> lifecyclePlugin::InitPlugin(plugin::BinaryMessenger& messenger) {
  channel.emplace(messenger, "flutter/lifecycle", plugin::StringCodec::GetInstance());
  return {};
}

void lifecyclePlugin::glfwIconifyCallback(GLFWwindow*, int iconified) {
  // An event that comes before InitPlugin is dropped, not queued.
  if (!channel) return;
  const char* state = iconified ? "AppLifecycleState.paused" : "AppLifecycleState.resumed";
  if (auto sent = channel->Send(plugin::ChannelValue(state)); !sent) {
    internal::logLine(std::string("ferrowind: Failed to send lifecycle event ") + state + ": " +
                      sent.error().text());
  }
}

void installIconifyCallback(GLFWwindow* window) {
  // GLFW takes a plain function pointer, so the lambda can capture nothing and names the global
  // plugin.
  glfwSetWindowIconifyCallback(window, [](GLFWwindow* w, int iconified) {
    defaultLifecyclePlugin.glfwIconifyCallback(w, iconified);
  });
}

}  // namespace ferrowind
