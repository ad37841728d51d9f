// textinputPlugin: the host side of the application's text fields. The application attaches
// one field at a time as the client on "flutter/textinput" (JSON method codec), passes its
// configuration and sets its text and selection; the host edits its own copy of them from
// typed characters and editing keys (src/textinput_model.h) and sends every change back with
// "TextInputClient.updateEditingState", Enter as "TextInputClient.performAction". Escape asks
// the application to go back one route on "flutter/navigation".
//
// Incoming: "TextInput.setClient", "TextInput.clearClient" and "TextInput.setEditingState"
// are synchronous handlers; "TextInput.show" and "TextInput.hide" are asynchronous and only
// run the optional virtual-keyboard hooks.
//
// Thread safety: the model, the client and its configuration change only on the main thread
// (the synchronous handlers and the GLFW key and character callbacks), so they need no lock.
// The asynchronous handlers only read the hook fields, which are set before start-up and never
// changed. `messenger`, `window`, `channel` and `keyboardLayout` are written during start-up on
// the main thread and only read afterwards.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "internal/errors/failure.h"
#include "plugin/channel_value.h"
#include "plugin/method_channel.h"
#include "src/startup/config.h"
#include "src/keyboard/key_bindings_mac.h"
#include "src/startup/plugin_interfaces.h"
#include "src/keyboard/textinput_model.h"

struct GLFWwindow;

namespace ferrowind {

class textinputPlugin : public Plugin, public PluginGLFW {
 public:
  std::string TypeName() const override { return "*flutter.textinputPlugin"; }
  // Stores the messenger.
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;
  // Stores the window (its clipboard is the one used), creates the channel and registers the
  // five handlers.
  internal::Expected<void> InitPluginGLFW(GLFWwindow* window) override;

  // The synchronous handlers; arguments are the raw JSON text of the call. Main thread.
  //
  // setClient: [identifier, configuration]; configuration members that are absent (or null)
  // keep the previous client's values. Errors: "failed to decode json arguments for
  // handleSetClient: ...", "failed to decode clientID for handleSetClient: ...", "failed to
  // decode clientConf for handleSetClient: ...". An array of fewer than two elements throws
  // (the channel reports the fault and sends no reply), before anything has changed.
  internal::Expected<plugin::ChannelValue> handleSetClient(const plugin::ChannelValue& arguments);
  internal::Expected<plugin::ChannelValue> handleClearClient(const plugin::ChannelValue& arguments);
  // setEditingState: errors "cannot set editing state when no client is selected" and "failed
  // to decode json arguments for handleSetEditingState: ...". A negative index puts the caret
  // at the end, sends the state and logs the recovery; an index beyond the text is clamped to
  // its end and the corrected state is sent.
  internal::Expected<plugin::ChannelValue> handleSetEditingState(
      const plugin::ChannelValue& arguments);

  // Sends "TextInputClient.updateEditingState" with the client and the model's state; does
  // not look at the client, and ignores a failure. Main thread.
  void updateEditingState();

  // GLFW callbacks, main thread. The key callback of the main window calls glfwKeyCallback
  // before it sends the raw key event.
  void glfwKeyCallback(GLFWwindow* window, int key, int scancode, int action, int modifiers);
  void glfwCharCallback(GLFWwindow* window, unsigned int codePoint);

  plugin::BinaryMessenger* messenger = nullptr;
  GLFWwindow* window = nullptr;  // null in tests without a window: no clipboard then
  std::optional<plugin::MethodChannel> channel;
  // Copied from the configuration by the run sequence before the plugins are initialised.
  KeyboardShortcuts keyboardLayout = defaultApplicationConfig.keyboardLayout;
  // Which modifier does what on the editing keys, and which one makes a key a command; set
  // from the configuration by the run sequence.
  KeyBinding keyBinding = macKeyBinding;
  int commandModifier = macCommandModifier;
  // The client (clientID, clientConf) and its text and selection (word, selectionBase,
  // selectionExtent).
  textinputModel model;
  // Run by "TextInput.show" and "TextInput.hide" when set; nothing in this host sets them.
  std::function<void()> virtualKeyboardShow;
  std::function<void()> virtualKeyboardHide;

 private:
  // Modifier bits of the last key pressed or repeated: the character that GLFW reports
  // next comes from that key.
  int lastKeyModifiers = 0;

  void carryOut(const TextInputEffects& effects);
  internal::Expected<void> popRoute();
};

}  // namespace ferrowind
