// keyeventPlugin: every key press, repeat and release of the main window that reaches the
// application goes to it as one raw key event on "flutter/keyevent": a JSON object naming the
// toolkit "glfw" and the key map "linux", with GLFW's key code, scan code and modifier bits and
// the code point the key types. The application's answer says whether it handled the key
// (`{"handled": true}`); the key path (key_path.h) waits for it before the host edits text.
//
// Thread safety: InitPlugin and sendKeyEvent run on the main thread (start-up and GLFW's key
// callback), and so do the answers (inside engine tasks); the channel and the messenger are
// written once by InitPlugin and only read afterwards. The codec and the free functions hold
// no state and may be used from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "plugin/basic_message_channel.h"
#include "plugin/message_codec.h"
#include "src/startup/plugin_interfaces.h"

struct GLFWwindow;

namespace ferrowind {

// The message of one key event, in its wire order.
struct keyEventMessage {
  std::string Toolkit;  // "toolkit": always "glfw"
  int64_t KeyCode;      // "keyCode": GLFW key code, -1 for a key GLFW does not know
  std::string Type;     // "type": "keydown" (press, repeat) or "keyup" (release)
  int64_t ScanCode;     // "scanCode": as the platform reports it
  int64_t Modifiers;    // "modifiers": GLFW modifier bits as reported
  // "unicodeScalarValues": the code point of the key's character in the keyboard's current
  // state; 0 on release and for keys that type nothing.
  int64_t UnicodeScalarValues;
  std::string Keymap;   // "keymap": always "linux"
};

// The message for a GLFW key event; none for an action other than release, press or repeat.
std::optional<keyEventMessage> keyEventFor(int key, int scancode, int action, int modifiers,
                                           char32_t character);

// The message as a JSON document with its members in wire order.
plugin::JsonDocument keyEventJSON(const keyEventMessage& message);

// The seven values in field order, blank-separated and braced, texts unquoted:
// {glfw 65 keydown 0 1 97 linux}.
std::string formatKeyEvent(const keyEventMessage& message);

// Whether the application's answer to a raw key event says it handled the key: only a JSON
// object whose "handled" is true does; an empty answer, or any other, says it did not.
bool keyEventHandled(std::span<const uint8_t> answer);

// The channel's codec: writes its value as compact JSON; reads any reply as null (the key
// path reads answers with keyEventHandled).
class keyEventJSONMessageCodec final : public plugin::MessageCodec {
 public:
  plugin::Expected<plugin::ChannelValue> DecodeMessage(
      std::span<const uint8_t> message) const override;
  plugin::Expected<plugin::Bytes> EncodeMessage(const plugin::ChannelValue& message) const override;
};

class keyeventPlugin : public Plugin {
 public:
  std::string TypeName() const override { return "*flutter.keyeventPlugin"; }
  // Creates the channel on `messenger`; registers no handler.
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;

  // Sends one key event and hands the application's answer (handled or not) to `onAnswer`,
  // later, on the main thread. False when nothing was sent (before InitPlugin, an unknown
  // action, a failed send; failures are logged): then no answer comes. Main thread.
  using answer = std::function<void(bool handled)>;
  bool sendKeyEvent(GLFWwindow* window, int key, int scancode, int action, int modifiers,
                    char32_t character, answer onAnswer);

  std::optional<plugin::BasicMessageChannel> keyEventChannel;
  plugin::BinaryMessenger* messenger = nullptr;  // set by InitPlugin

 private:
  internal::Expected<void> sendWithAnswer(const keyEventMessage& message, answer onAnswer);
};

}  // namespace ferrowind
