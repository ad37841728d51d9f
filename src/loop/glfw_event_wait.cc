/*
 * Sleeps in GLFW's event processing until an event, a wake-up or a time-out, and picks the
 * platform's default wait at compile time.
 */
#include <GLFW/glfw3.h>

#include "src/loop/window_event_wait.h"

namespace ferrowind {

namespace {

class glfwEventWait final : public windowEventWait {
 public:
  void Wait(std::optional<double> timeoutSeconds) override {
    // Tests presence, not value: a time-out of 0 takes the timed call and returns at once, where
    // glfwWaitEvents would block.
    if (timeoutSeconds) {
      glfwWaitEventsTimeout(*timeoutSeconds);
    } else {
      glfwWaitEvents();
    }
  }

  // GLFW allows glfwPostEmptyEvent from any thread.
  void Wake() override { glfwPostEmptyEvent(); }
};

}  // namespace

std::unique_ptr<windowEventWait> newGLFWEventWait() { return std::make_unique<glfwEventWait>(); }

internal::Expected<std::unique_ptr<windowEventWait>> newDefaultEventWait() {
#if defined(__APPLE__)
  // Only Apple builds default to GLFW's own wait.
  return newGLFWEventWait();
#else
  return newX11EventWait();
#endif
}

}  // namespace ferrowind
