/*
 * Holds the process-wide plugin records and their start-up steps. The platform plugin alone does
 * work in the initialisers here: it keeps the messenger, makes the queue that the main loop
 * drains, and takes the main window in a separate step.
 */
#include "src/default_plugins.h"

#include "src/glfw_session.h"

namespace ferrowind {

navigationPlugin defaultNavigationPlugin;
platformPlugin defaultPlatformPlugin;
textinputPlugin defaultTextinputPlugin;
lifecyclePlugin defaultLifecyclePlugin;
keyeventPlugin defaultKeyeventsPlugin;
accessibilityPlugin defaultAccessibilityPlugin;
keyboardStatePlugin defaultKeyboardStatePlugin;
mouseCursorPlugin defaultMouseCursorPlugin;

internal::Expected<void> navigationPlugin::InitPlugin(plugin::BinaryMessenger&) { return {}; }

internal::Expected<void> platformPlugin::InitPlugin(plugin::BinaryMessenger& m) {
  // Kept as a borrowed address, so the messenger must outlive every use through this record.
  messenger = &m;
  // A job handed over wakes the main loop at once instead of after its longest wait.
  glfwTasker = std::make_unique<internal::Tasker>(wakeMainLoop);
  return {};
}

internal::Expected<void> platformPlugin::InitPluginGLFW(GLFWwindow* w) {
  window = w;
  return {};
}

internal::Expected<void> lifecyclePlugin::InitPlugin(plugin::BinaryMessenger&) { return {}; }
internal::Expected<void> accessibilityPlugin::InitPlugin(plugin::BinaryMessenger&) { return {}; }

}  // namespace ferrowind
