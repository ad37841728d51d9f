// textinputPlugin: the host side of the application's text fields. The application attaches
// one field at a time as the client on "flutter/textinput" (JSON method codec), passes its
// configuration and sets its text and selection; the host edits its own copy of them from
// typed characters and editing keys (src/textinput/textinput_model.h) and sends every change back with
// "TextInputClient.updateEditingState", Enter as "TextInputClient.performAction". Escape asks
// the application to go back one route on "flutter/navigation". Keys and their characters
// reach it only when the application has left them unhandled (src/keyboard/key_path.h).
//
// Incoming: "TextInput.setClient", "TextInput.clearClient" and "TextInput.setEditingState"
// are synchronous handlers; "TextInput.show" and "TextInput.hide" are asynchronous and only
// run the optional virtual-keyboard hooks. "TextInput.setEditableSizeAndTransform",
// "TextInput.setMarkedTextRect" and "TextInput.setCaretRect" place an input method's
// candidate window.
//
// Positions on the channel count UTF-16 code units; the model counts code points and the
// plugin converts at the boundary. A client configured with "enableDeltaModel" gets each
// change as one delta ("TextInputClient.updateEditingStateWithDeltas") instead of full
// states.
//
// With an input method (`useInputMethod`), each key goes to it first while a client is
// attached and the window has focus (`inputMethodKey`); a key it consumes goes no further
// (the key path drops it and its characters). Its preedit becomes the model's composing range, its
// commits replace that range, and it is kept informed of the text around the caret and of
// where the caret is on the screen.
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
#include "src/textinput/key_bindings_mac.h"
#include "src/startup/plugin_interfaces.h"
#include "src/textinput/caret_rect.h"
#include "src/textinput/input_method.h"
#include "src/textinput/textinput_model.h"

struct GLFWwindow;

namespace ferrowind {

class textinputPlugin : public Plugin, public PluginGLFW, public inputMethodListener {
 public:
  std::string TypeName() const override { return "*flutter.textinputPlugin"; }
  // Stores the messenger.
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;
  // Stores the window (its clipboard is the one used), creates the channel and registers the
  // five handlers.
  internal::Expected<void> InitPluginGLFW(GLFWwindow* window) override;
  // No client, an empty model and nothing composing: the restarted application attaches its
  // fields anew, and the old client must hear of no more edits.
  void engineRestarted() override;

  // The synchronous handlers; arguments are the raw JSON text of the call. Main thread.
  //
  // setClient: [identifier, configuration]; configuration members that are absent (or null)
  // keep the previous client's values. Errors: "failed to decode json arguments for
  // handleSetClient: ...", "failed to decode clientID for handleSetClient: ...", "failed to
  // decode clientConf for handleSetClient: ...". An array of fewer than two elements throws
  // (the channel reports the fault and answers with its error), before anything has changed.
  internal::Expected<plugin::ChannelValue> handleSetClient(const plugin::ChannelValue& arguments);
  internal::Expected<plugin::ChannelValue> handleClearClient(const plugin::ChannelValue& arguments);
  // setEditingState: errors "cannot set editing state when no client is selected" and "failed
  // to decode json arguments for handleSetEditingState: ...". A negative index puts the caret
  // at the end, sends the state and logs the recovery; an index beyond the text is clamped to
  // its end and the corrected state is sent.
  internal::Expected<plugin::ChannelValue> handleSetEditingState(
      const plugin::ChannelValue& arguments);

  // Reports the model's state to the client: "TextInputClient.updateEditingState" with the
  // full state, or for a client of the delta model "TextInputClient.updateEditingStateWithDeltas"
  // with the one change since the last report (nothing when there is none). Does not look at
  // the client, and ignores a failure. Main thread.
  void updateEditingState();

  // The input method step of a key event, the key path's first step: hands the key to the
  // input method while one is in use, a client is attached and the window has focus. True
  // when the input method consumed it: the key then goes no further (no key data, no raw
  // key event, no host edit, its characters dropped). Main thread.
  bool inputMethodKey(GLFWwindow* window, int key, int scancode, int action, int modifiers);

  // The host's own handling of a key the application left alone (the key path calls it once
  // the answer has come): the editing binding, Escape's route pop, Enter's action. Main
  // thread.
  void glfwKeyCallback(GLFWwindow* window, int key, int scancode, int action, int modifiers);
  // The characters a key typed, held with its press, once the application has left the key
  // alone; dropped when the press carried the command modifier. Main thread.
  void keyCharacters(std::u32string_view characters, int modifiers);
  // A character that came without a key press (an input method's commit, a compose
  // sequence): dropped while the command modifier's key is held in the window (`window`
  // when the callback is given none). Main thread.
  void glfwCharCallback(GLFWwindow* window, unsigned int codePoint);
  void glfwFocusCallback(GLFWwindow* window, bool focused);

  // Uses `im` (not owned; null: none) from now on; `translateKey` gives a GLFW key event's X
  // terms (scancode, modifiers, release). `im` must stay valid until it is replaced. Main
  // thread.
  using keyTranslator = std::function<xKeyEvent(int scancode, int modifiers, bool release)>;
  void useInputMethod(inputMethod* im, keyTranslator translateKey);

  // inputMethodListener, main thread.
  void imCommit(std::u32string_view text) override;
  void imPreedit(std::u32string_view text, size_t cursor, bool visible) override;
  void imShowPreedit() override;
  void imHidePreedit() override;
  void imDeleteSurrounding(int32_t offset, uint32_t count) override;
  void imForwardKey(const xKeyEvent& key, char32_t character) override;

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
  // Told every change of the client's text or selection, whoever made it (UTF-8 text,
  // UTF-16 selection offsets); unset: nobody listens. Set by the run sequence for screen
  // readers, which must hear typing before the next key.
  std::function<void(const std::string& text, int64_t selectionBase, int64_t selectionExtent)>
      editingChanged;
  // Run by "TextInput.show" and "TextInput.hide" when set; nothing in this host sets them.
  std::function<void()> virtualKeyboardShow;
  std::function<void()> virtualKeyboardHide;

 private:
  // Tells `editingChanged` the model's state.
  void tellEditingChanged();

  // The input method in use, if any, and what it has been told. Main thread.
  inputMethod* im = nullptr;
  keyTranslator translateKey;
  bool windowFocused = true;
  bool imFocused = false;
  // The last preedit, kept while it is hidden so that showing it again restores it.
  std::u32string preeditText;
  size_t preeditCursor = 0;
  // Where the field is and where its caret and composing text are, from the application.
  columnMajorTransform editableTransform = identityTransform;
  std::optional<logicalRect> markedRect, caretRect;

  void carryOut(const TextInputEffects& effects);
  // Focuses the input method when a client that takes one is attached and the window has
  // focus, and unfocuses it otherwise.
  void updateInputMethodFocus();
  // Tells a focused input method the text around the caret and the caret's place on the
  // screen.
  void updateInputMethodContext();
  void updateCursorLocation();
  // Main thread: drops what the input method is composing, when it has the focus; the
  // model's composing range is left to the caller.
  void resetInputMethod();
  internal::Expected<plugin::ChannelValue> handleSetEditableSizeAndTransform(
      const plugin::ChannelValue& arguments);
  internal::Expected<plugin::ChannelValue> handleSetRect(const plugin::ChannelValue& arguments,
                                                         std::optional<logicalRect>& into,
                                                         const char* handler);
  void sendDelta();
  internal::Expected<void> popRoute();
};

}  // namespace ferrowind
