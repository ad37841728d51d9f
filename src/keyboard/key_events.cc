/*
 * Turns one GLFW key event into a JSON message, sends it to the application and reduces the reply
 * to a handled flag. sendKeyEvent builds the message with keyEventFor, then sendWithAnswer encodes
 * it through the shared codec and posts the bytes on the messenger. The reply bytes come back to a
 * callback, which passes them through keyEventHandled to the caller's function. InitPlugin has to
 * run first, since it supplies both the messenger and the channel.
 */
#include "src/keyboard/key_events.h"

#include <utility>

#include "internal/logline/log_line.h"
#include "plugin/json_text.h"

namespace ferrowind {

std::optional<keyEventMessage> keyEventFor(int key, int scancode, int action, int modifiers,
                                           char32_t character) {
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
  // A release discards whatever character the caller passed: with character 97, action 0 carries
  // 0, while actions 1 and 2 carry 97.
  const int64_t typed = action == 0 ? 0 : static_cast<int64_t>(character);
  return keyEventMessage{"glfw", key, type, scancode, modifiers, typed, "linux"};
}

plugin::JsonDocument keyEventJSON(const keyEventMessage& message) {
  plugin::JsonDocument doc = plugin::JsonDocument::object();
  doc["toolkit"] = message.Toolkit;
  doc["keyCode"] = message.KeyCode;
  doc["type"] = message.Type;
  doc["scanCode"] = message.ScanCode;
  doc["modifiers"] = message.Modifiers;
  doc["unicodeScalarValues"] = message.UnicodeScalarValues;
  doc["keymap"] = message.Keymap;
  return doc;
}

std::string formatKeyEvent(const keyEventMessage& message) {
  return "{" + message.Toolkit + " " + std::to_string(message.KeyCode) + " " + message.Type + " " +
         std::to_string(message.ScanCode) + " " + std::to_string(message.Modifiers) + " " +
         std::to_string(message.UnicodeScalarValues) + " " + message.Keymap + "}";
}

bool keyEventHandled(std::span<const uint8_t> answer) {
  if (answer.empty()) return false;
  auto doc = plugin::ReadJson(std::string_view(reinterpret_cast<const char*>(answer.data()),
                                               answer.size()));
  if (!doc || !doc->is_object()) return false;
  auto handled = doc->find("handled");
  // The order matters: the end check guards the dereference, and the type check guards get<bool>.
  // So {"handled": 1} and {"handled": "true"} both count as not handled.
  return handled != doc->end() && handled->is_boolean() && handled->get<bool>();
}

plugin::Expected<plugin::ChannelValue> keyEventJSONMessageCodec::DecodeMessage(
    std::span<const uint8_t>) const {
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

internal::Expected<void> keyeventPlugin::InitPlugin(plugin::BinaryMessenger& m) {
  messenger = &m;
  keyEventChannel.emplace(m, "flutter/keyevent", keyEventCodec);
  return {};
}

internal::Expected<void> keyeventPlugin::sendWithAnswer(const keyEventMessage& message,
                                                        answer onAnswer) {
  auto encoded = keyEventCodec.EncodeMessage(keyEventJSON(message));
  if (!encoded) return internal::Wrapped("failed to encode outgoing message", encoded.error());
  // The raw reply goes to keyEventHandled because the codec's DecodeMessage would discard its
  // content. The callback owns onAnswer and captures no plugin pointer.
  auto sent = messenger->SendWithReplyCallback(
      "flutter/keyevent", *encoded, [onAnswer = std::move(onAnswer)](internal::Bytes reply) {
        if (onAnswer) onAnswer(keyEventHandled(reply));
      });
  if (!sent) return internal::Wrapped("failed to send outgoing message", sent.error());
  return {};
}

// keyPath::take counts one more awaited answer for each true returned here. Returning true for an
// event that was not sent would leave that key, and those behind it, waiting.
bool keyeventPlugin::sendKeyEvent(GLFWwindow*, int key, int scancode, int action, int modifiers,
                                  char32_t character, answer onAnswer) {
  // InitPlugin sets the messenger before it creates the channel, so a present channel means
  // sendWithAnswer can dereference the messenger.
  if (!keyEventChannel) return false;
  const std::optional<keyEventMessage> message =
      keyEventFor(key, scancode, action, modifiers, character);
  if (!message) {
    internal::logLine("ferrowind: Unknown key event type: " + std::to_string(action));
    return false;
  }
  auto sent = sendWithAnswer(*message, std::move(onAnswer));
  if (!sent) {
    internal::logLine("ferrowind: Failed to send raw_keyboard event " + formatKeyEvent(*message) +
                      ": " + sent.error().text());
    return false;
  }
  return true;
}

}  // namespace ferrowind
