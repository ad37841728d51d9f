/*
 * Sends raw key callbacks as JSON messages on a Flutter channel. InitPlugin has to run first:
 * until the channel exists, sendKeyEvent drops events without a log line. After that an event
 * becomes a keyEventMessage, then a JSON document, then bytes written by the codec. A failed send
 * is logged and not retried.
 */
#include "src/keyboard/key_events.h"

#include <utility>

#include "internal/logline/log_line.h"
#include "plugin/json_text.h"

namespace ferrowind {

// Press and repeat both become "keydown", so the message does not tell a held key from a new
// press. An action outside 0 to 2 gives nullopt.
std::optional<keyEventMessage> keyEventFor(int key, int scancode, int action, int modifiers) {
  const char* type = nullptr;
  switch (action) {
    case 0:  // release
      type = "keyup";
      break;
    case 1:  // press
    case 2:  // repeat
      type = "keydown";
      break;
    default:
      return std::nullopt;
  }
  // Filled by position: key, scancode and modifiers are all ints, so swapping them would still
  // compile.
  return keyEventMessage{"glfw", key, type, scancode, modifiers, "linux"};
}

plugin::JsonDocument keyEventJSON(const keyEventMessage& message) {
  plugin::JsonDocument doc = plugin::JsonDocument::object();
  doc["toolkit"] = message.Toolkit;
  doc["keyCode"] = message.KeyCode;
  doc["type"] = message.Type;
  doc["scanCode"] = message.ScanCode;
  doc["modifiers"] = message.Modifiers;
  doc["keymap"] = message.Keymap;
  return doc;
}

// Text for the log only: releasing key 65 with scancode 38 and no modifiers reads {glfw 65 keyup
// 38 0 linux}.
std::string formatKeyEvent(const keyEventMessage& message) {
  return "{" + message.Toolkit + " " + std::to_string(message.KeyCode) + " " + message.Type + " " +
         std::to_string(message.ScanCode) + " " + std::to_string(message.Modifiers) + " " +
         message.Keymap + "}";
}

plugin::Expected<plugin::ChannelValue> keyEventJSONMessageCodec::DecodeMessage(
    std::span<const uint8_t>) const {
  // The bytes are ignored: any reply, even a malformed one, decodes to a default value without an
  // error.
  return plugin::ChannelValue();
}

plugin::Expected<plugin::Bytes> keyEventJSONMessageCodec::EncodeMessage(
    const plugin::ChannelValue& message) const {
  std::string out;
  if (auto written = plugin::AppendJsonValue(out, message); !written) {
    return internal::Fail(written.error());
  }
  return plugin::Bytes(out.begin(), out.end());
}

namespace {
const keyEventJSONMessageCodec keyEventCodec;
}  // namespace

internal::Expected<void> keyeventPlugin::InitPlugin(plugin::BinaryMessenger& messenger) {
  keyEventChannel.emplace(messenger, "flutter/keyevent", keyEventCodec);
  return {};
}

void keyeventPlugin::sendKeyEvent(GLFWwindow*, int key, int scancode, int action, int modifiers) {
  if (!keyEventChannel) return;
  const std::optional<keyEventMessage> message = keyEventFor(key, scancode, action, modifiers);
  if (!message) {
    internal::logLine("ferrowind: Unknown key event type: " + std::to_string(action));
    return;
  }
  if (auto sent = keyEventChannel->Send(keyEventJSON(*message)); !sent) {
    internal::logLine("ferrowind: Failed to send raw_keyboard event " + formatKeyEvent(*message) +
                      ": " + sent.error().text());
  }
}

}  // namespace ferrowind
