/*
 * Digs an announcement's text out of nested, loosely typed values. Each lookup gives null for a
 * wrong type or an absent key, so a malformed message ends in the ordinary null answer, not an
 * error.
 */
#include "src/services/accessibility.h"

#include <optional>

#include "plugin/basic_message_channel.h"
#include "plugin/standard_message_codec.h"

namespace ferrowind {
namespace {

using plugin::ChannelMap;
using plugin::ChannelValue;

// The result points into `map`, so it is valid only while that value lives unchanged.
const ChannelValue* member(const ChannelValue& map, const char* key) {
  const auto* m = map.If<ChannelMap>();
  if (m == nullptr) return nullptr;
  auto it = m->find(ChannelValue(key));
  return it != m->end() ? &it->second : nullptr;
}

}  // namespace

std::optional<std::string> announcementText(const ChannelValue& message) {
  const ChannelValue* type = member(message, "type");
  if (type == nullptr || type->If<std::string>() == nullptr || *type->If<std::string>() != "announce") {
    return std::nullopt;
  }
  const ChannelValue* data = member(message, "data");
  const ChannelValue* text = data != nullptr ? member(*data, "message") : nullptr;
  if (text == nullptr || text->If<std::string>() == nullptr) return std::nullopt;
  return *text->If<std::string>();
}

internal::Expected<void> accessibilityPlugin::InitPlugin(plugin::BinaryMessenger& messenger) {
  auto channel = plugin::NewBasicMessageChannel(messenger, "flutter/accessibility",
                                                plugin::StandardMessageCodec::GetInstance());
  channel.HandleFunc(
      [this](const plugin::ChannelValue& message) -> internal::Expected<plugin::ChannelValue> {
        // `announce` is tested at each message, so it may be set or cleared after registration.
        // Empty text is still announced, since only the optional is tested.
        if (auto text = announcementText(message); text && announce) announce(*text);
        return plugin::ChannelValue();
      });
  return {};
}

}  // namespace ferrowind
