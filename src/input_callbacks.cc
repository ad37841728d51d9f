/*
 * Installs a window's keyboard, iconify and pointer callbacks together, passing on the configured
 * scroll amount.
 */
#include "src/input_callbacks.h"

#include "src/keyboard_input.h"
#include "src/lifecycle.h"
#include "src/pointer_input.h"

namespace ferrowind {

void installInputCallbacks(GLFWwindow* window, const config& c) {
  installKeyboardCallbacks(window);
  installIconifyCallback(window);
  installPointerCallbacks(window, c.scrollAmount);
}

}  // namespace ferrowind
