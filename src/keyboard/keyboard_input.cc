#include "src/keyboard/keyboard_input.h"

#include <GLFW/glfw3.h>

#include "src/startup/default_plugins.h"

namespace ferrowind {
namespace {

void glfwMainKeyCallback(GLFWwindow* window, int key, int scancode, int action, int modifiers) {
  defaultTextinputPlugin.glfwKeyCallback(window, key, scancode, action, modifiers);
  defaultKeyeventsPlugin.sendKeyEvent(window, key, scancode, action, modifiers);
}

void glfwMainCharCallback(GLFWwindow* window, unsigned int codePoint) {
  defaultTextinputPlugin.glfwCharCallback(window, codePoint);
}

}  // namespace

void installKeyboardCallbacks(GLFWwindow* window) {
  glfwSetKeyCallback(window, glfwMainKeyCallback);
  glfwSetCharCallback(window, glfwMainCharCallback);
}

}  // namespace ferrowind
