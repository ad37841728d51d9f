#include <GLFW/glfw3.h>

#include "src/services/platform.h"

namespace ferrowind {

// A handler task. The arguments are ignored.
internal::Expected<plugin::ChannelValue> platformPlugin::handleSystemNavigatorPop(
    const plugin::ChannelValue&) {
  GLFWwindow* w = window;
  internal::Expected<void> done;
  switch (popBehavior) {
    case PopBehaviorNone:
      break;
    case PopBehaviorHide:
      done = runOnMainThread([w] { glfwHideWindow(w); });
      break;
    case PopBehaviorIconify:
      done = runOnMainThread([w] { glfwIconifyWindow(w); });
      break;
    case PopBehaviorClose:
      // The main loop ends after this turn and the host shuts down.
      done = runOnMainThread([w] { glfwSetWindowShouldClose(w, GLFW_TRUE); });
      break;
    default:
      return internal::Fail(std::string("unknown pop behavior ") + popBehaviorTypeName +
                            " not implemented by platform handler");
  }
  if (!done) return internal::Fail(done.error());
  return plugin::ChannelValue();
}

}  // namespace ferrowind
