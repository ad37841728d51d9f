// The six built-in plugins every application gets behind its own (navigation, platform,
// text input, lifecycle, key events, accessibility), as process-wide records that the run
// sequence and the window callbacks also reach directly.
//
// The text input and key event plugins are complete in src/textinput.h and src/key_events.h;
// the other records carry only what start-up needs from them so far: their type names, the
// platform plugin's main-thread queue and main window. Their channels are registered by the
// handlers that fill them in.
//
// Thread safety: every field is written on the main thread during start-up (the run
// sequence and InitPlugin / InitPluginGLFW) and only read afterwards; `glfwTasker` itself
// may be used from any thread (see internal/tasker/tasker.h).
#pragma once

#include <memory>
#include <string>

#include "internal/tasker/tasker.h"
#include "src/config.h"
#include "src/key_events.h"
#include "src/keyboard_state.h"
#include "src/mouse_cursor.h"
#include "src/plugin_interfaces.h"
#include "src/textinput.h"

namespace ferrowind {

class navigationPlugin : public Plugin {
 public:
  std::string TypeName() const override { return "*flutter.navigationPlugin"; }
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;
};

class platformPlugin : public Plugin, public PluginGLFW {
 public:
  std::string TypeName() const override { return "*flutter.platformPlugin"; }
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;
  internal::Expected<void> InitPluginGLFW(GLFWwindow* window) override;

  plugin::BinaryMessenger* messenger = nullptr;
  // Made by InitPlugin; the main loop drains it once per turn. Null before.
  std::unique_ptr<internal::Tasker> glfwTasker;
  GLFWwindow* window = nullptr;
};

class lifecyclePlugin : public Plugin {
 public:
  std::string TypeName() const override { return "*flutter.lifecyclePlugin"; }
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;
};

class accessibilityPlugin : public Plugin {
 public:
  std::string TypeName() const override { return "*flutter.accessibilityPlugin"; }
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;
};

extern navigationPlugin defaultNavigationPlugin;
extern platformPlugin defaultPlatformPlugin;
extern textinputPlugin defaultTextinputPlugin;
extern lifecyclePlugin defaultLifecyclePlugin;
extern keyeventPlugin defaultKeyeventsPlugin;
extern accessibilityPlugin defaultAccessibilityPlugin;
// Channels the Parts' older framework did not use but current frameworks await.
extern keyboardStatePlugin defaultKeyboardStatePlugin;
extern mouseCursorPlugin defaultMouseCursorPlugin;

}  // namespace ferrowind
