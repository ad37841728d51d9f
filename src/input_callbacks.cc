#include "src/input_callbacks.h"

#include "src/keyboard_input.h"
#include "src/pointer_input.h"

namespace ferrowind {

void installInputCallbacks(GLFWwindow* window, const config& c) {
  installKeyboardCallbacks(window);
  // The iconify callback joins here, between the keyboard and the pointer.
  installPointerCallbacks(window, c.scrollAmount);
}

}  // namespace ferrowind
