/*
 * Turns window events into lifecycle messages for the application and view focus events for the
 * engine. Window changes pass through `states`, and `send` posts the result if there is one. Focus
 * also goes to the engine, with the last value it accepted kept in `focusSent`.
 */
#include "src/services/lifecycle.h"

#include <GLFW/glfw3.h>

#include "internal/logline/log_line.h"
#include "plugin/string_codec.h"
#include "src/startup/default_plugins.h"
#include "src/window/window_manager.h"

namespace ferrowind {

internal::Expected<void> lifecyclePlugin::InitPlugin(plugin::BinaryMessenger& messenger) {
  channel.emplace(messenger, "flutter/lifecycle", plugin::StringCodec::GetInstance());
  return {};
}

void lifecyclePlugin::send(const std::optional<std::string>& state) {
  if (!state || !channel) return;
  if (auto sent = channel->Send(plugin::ChannelValue(*state)); !sent) {
    internal::logLine("ferrowind: Failed to send lifecycle event " + *state + ": " +
                      sent.error().text());
  }
}

void lifecyclePlugin::windowShown(GLFWwindow* window) {
  const bool focused = glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE;
  send(states.Shown(focused));
  // Tells the engine about focus the window already holds, rather than leaving that to a later
  // focus callback.
  if (focused) glfwFocusCallback(window, true);
}

void lifecyclePlugin::glfwFocusCallback(GLFWwindow* window, bool focused) {
  send(states.Focused(focused));
  embedder::FlutterEngine* engine = engineOfWindow(window);
  // An empty `focusSent` equals neither true nor false, so the first focus report is sent
  // whichever it is.
  if (engine == nullptr || !engine->SupportsViewFocus() || focusSent == focused) return;
  if (engine->SendViewFocusEvent(focused) == kSuccess) focusSent = focused;
}

void lifecyclePlugin::focusChangeRequested(GLFWwindow* window, bool, int32_t direction) {
  embedder::FlutterEngine* engine = engineOfWindow(window);
  if (engine == nullptr || glfwGetWindowAttrib(window, GLFW_FOCUSED) != GLFW_TRUE) return;
  // Sent without comparing with `focusSent`, which is normally true already while the window has
  // the focus; a comparison would swallow this answer.
  if (embedder::Result r = engine->SendViewFocusEvent(true, direction); r != kSuccess) {
    internal::logLine("ferrowind: engine.SendViewFocusEvent() returned result code " +
                      std::to_string(r));
    return;
  }
  focusSent = true;
}

void lifecyclePlugin::glfwIconifyCallback(GLFWwindow*, int iconified) {
  send(states.Iconified(iconified == GLFW_TRUE));
}

void lifecyclePlugin::windowClosed() { send(states.Closed()); }

void installIconifyCallback(GLFWwindow* window) {
  // GLFW takes a plain function pointer, so the lambda captures nothing and reaches the plugin
  // through the global.
  glfwSetWindowIconifyCallback(window, [](GLFWwindow* w, int iconified) {
    defaultLifecyclePlugin.glfwIconifyCallback(w, iconified);
  });
  if (glfwGetWindowAttrib(window, GLFW_VISIBLE) == GLFW_TRUE) {
    defaultLifecyclePlugin.windowShown(window);
  }
}

}  // namespace ferrowind
