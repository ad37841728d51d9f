#include "src/keyboard/keyboard_input.h"

#include <GLFW/glfw3.h>

#include "src/startup/default_plugins.h"
#include "src/window/window_manager.h"

namespace ferrowind {
namespace {

void glfwMainKeyCallback(GLFWwindow* window, int key, int scancode, int action, int modifiers) {
  // The input method first: a key it consumes is not edited by the host, but the application
  // still hears of it (key data and raw event), so that its record of pressed keys stays true.
  const bool consumed =
      defaultTextinputPlugin.inputMethodKey(window, key, scancode, action, modifiers);
  if (!consumed) {
    const int editingKey =
        defaultKeyboardStatePlugin.shortcutKey(key, scancode, action, modifiers);
    defaultTextinputPlugin.glfwKeyCallback(window, editingKey, scancode, action, modifiers);
  }
  defaultKeyboardStatePlugin.sendKeyData(window, key, scancode, action, modifiers);
  defaultKeyeventsPlugin.sendKeyEvent(window, key, scancode, action, modifiers);
}

void glfwMainCharCallback(GLFWwindow* window, unsigned int codePoint) {
  defaultTextinputPlugin.glfwCharCallback(window, codePoint);
}

// GLFW sends its own releases of held keys right after this callback; the key data step
// turns them into empty events, since the keys are no longer held by then.
void glfwMainFocusCallback(GLFWwindow* window, int focused) {
  defaultTextinputPlugin.glfwFocusCallback(window, focused == GLFW_TRUE);
  if (!focused) defaultKeyboardStatePlugin.focusLost(engineOfWindow(window));
  if (defaultAccessibilityPlugin.windowFocusChanged) {
    defaultAccessibilityPlugin.windowFocusChanged(focused == GLFW_TRUE);
  }
  defaultLifecyclePlugin.glfwFocusCallback(window, focused == GLFW_TRUE);
}

}  // namespace

void installKeyboardCallbacks(GLFWwindow* window) {
  defaultKeyboardStatePlugin.openKeyboard();
  glfwSetKeyCallback(window, glfwMainKeyCallback);
  glfwSetCharCallback(window, glfwMainCharCallback);
  glfwSetWindowFocusCallback(window, glfwMainFocusCallback);
}

}  // namespace ferrowind
