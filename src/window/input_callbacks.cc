/*
 * Connects one window to the keyboard, lifecycle and pointer code, taking just the scroll factor
 * from the configuration.
 */
#include "src/window/input_callbacks.h"

#include "src/keyboard/keyboard_input.h"
#include "src/services/lifecycle.h"
#include "src/window/pointer_input.h"

namespace ferrowind {

void installInputCallbacks(GLFWwindow* window, const config& c) {
  installKeyboardCallbacks(window);
  installIconifyCallback(window);
  installPointerCallbacks(window, c.scrollAmount);
}

}  // namespace ferrowind
