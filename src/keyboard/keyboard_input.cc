#include "src/keyboard/keyboard_input.h"

#include <GLFW/glfw3.h>

#include "src/accessibility/reader_keys.h"
#include "src/startup/default_plugins.h"
#include "src/window/window_manager.h"

namespace ferrowind {
namespace {

// A screen reader consumed the last key pressed: the characters GLFW reports for it right
// after are dropped with it.
bool readerConsumedPress = false;

void glfwMainKeyCallback(GLFWwindow* window, int key, int scancode, int action, int modifiers) {
  // A screen reader's command keys are its own: they reach neither the input method nor the
  // application.
  const bool readerConsumed = accessibility::offerKeyToScreenReader(scancode, action, modifiers);
  if (action != GLFW_RELEASE) readerConsumedPress = readerConsumed;
  if (readerConsumed) return;
  // Then the input method: a key it consumes is not edited by the host, but the application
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
  if (readerConsumedPress) return;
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
