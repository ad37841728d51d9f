#include "src/keyboard/keyboard_input.h"

#include <GLFW/glfw3.h>

#include "src/startup/default_plugins.h"

namespace ferrowind {
namespace {

void glfwMainKeyCallback(GLFWwindow* window, int key, int scancode, int action, int modifiers) {
  // The input method first: a key it consumes is not edited by the host, but the application
  // still hears of it, so that its record of pressed keys stays true.
  const bool consumed =
      defaultTextinputPlugin.inputMethodKey(window, key, scancode, action, modifiers);
  if (!consumed) defaultTextinputPlugin.glfwKeyCallback(window, key, scancode, action, modifiers);
  defaultKeyeventsPlugin.sendKeyEvent(window, key, scancode, action, modifiers);
}

void glfwMainCharCallback(GLFWwindow* window, unsigned int codePoint) {
  defaultTextinputPlugin.glfwCharCallback(window, codePoint);
}

void glfwMainFocusCallback(GLFWwindow* window, int focused) {
  defaultTextinputPlugin.glfwFocusCallback(window, focused == GLFW_TRUE);
}

}  // namespace

void installKeyboardCallbacks(GLFWwindow* window) {
  glfwSetKeyCallback(window, glfwMainKeyCallback);
  glfwSetCharCallback(window, glfwMainCharCallback);
  glfwSetWindowFocusCallback(window, glfwMainFocusCallback);
}

}  // namespace ferrowind
