// keyeventPlugin: every key press, repeat and release of the main window goes to the
// application as one raw key event on "flutter/keyevent": a JSON object naming the toolkit
// "glfw" and the key map "linux", with GLFW's key code, scan code and modifier bits. It sends
// and forgets: no reply is awaited and any reply is discarded. No filtering: the event is sent
// whether or not the text-input handler acted on it.
//
// Thread safety: InitPlugin and sendKeyEvent run on the main thread (start-up and GLFW's key
// callback); the channel is written once by InitPlugin and only read afterwards. The codec
// holds no state and may be used from any thread.
#pragma once

#include <cstdint>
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
  std::string Keymap;   // "keymap": always "linux"
};

// The message for a GLFW key event; none for an action other than release, press or repeat.
std::optional<keyEventMessage> keyEventFor(int key, int scancode, int action, int modifiers);

// The message as a JSON document with its members in wire order.
plugin::JsonDocument keyEventJSON(const keyEventMessage& message);

// The six values in field order, blank-separated and braced, texts unquoted:
// {glfw 65 keydown 0 1 linux}.
std::string formatKeyEvent(const keyEventMessage& message);

// The channel's codec: writes its value as compact JSON; reads any reply as null.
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

  // Sends one key event; failures are logged and otherwise ignored. Does nothing before
  // InitPlugin. Main thread.
  void sendKeyEvent(GLFWwindow* window, int key, int scancode, int action, int modifiers);

  std::optional<plugin::BasicMessageChannel> keyEventChannel;
};

}  // namespace ferrowind
