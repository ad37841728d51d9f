#include "src/keyboard/keyboard_input.h"

#include <GLFW/glfw3.h>

#include "src/keyboard/key_path.h"
#include "src/startup/default_plugins.h"
#include "src/window/window_manager.h"

namespace ferrowind {
namespace {

// The main window's key path. Never destroyed: engine answers and GLib timeouts may still
// reach it while the process exits.
keyPath& mainKeyPath() {
  static keyPath* path = new keyPath(defaultTextinputPlugin, defaultKeyboardStatePlugin,
                                     defaultKeyeventsPlugin, engineOfWindow);
  return *path;
}

void glfwMainKeyCallback(GLFWwindow* window, int key, int scancode, int action, int modifiers) {
  mainKeyPath().onKey(window, key, scancode, action, modifiers);
}

void glfwMainCharCallback(GLFWwindow* window, unsigned int codePoint) {
  mainKeyPath().onCharacter(window, static_cast<char32_t>(codePoint));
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

void keyEventsProcessed() { mainKeyPath().endOfEvents(); }

void keysEngineRestarted() { mainKeyPath().dropWaiting(true); }

void keysEngineShutDown() { mainKeyPath().dropWaiting(false); }

}  // namespace ferrowind
