#include "src/window/main_window_visibility.h"

#include <GLFW/glfw3.h>

#include "src/startup/default_plugins.h"

namespace ferrowind {
namespace {

bool applicationChose = false;  // main thread

}  // namespace

void showMainWindowForApplication(GLFWwindow* window) {
  applicationChose = true;
  glfwShowWindow(window);
  defaultLifecyclePlugin.windowShown(window);
}

void hideMainWindowForApplication(GLFWwindow* window) {
  applicationChose = true;
  glfwHideWindow(window);
}

void showMainWindowForHost(GLFWwindow* window, std::optional<std::pair<int, int>> position) {
  if (applicationChose) return;
  // Size hints set while the window was unmapped can drop its position: place it again.
  if (position) glfwSetWindowPos(window, position->first, position->second);
  glfwShowWindow(window);
  defaultLifecyclePlugin.windowShown(window);
}

}  // namespace ferrowind
