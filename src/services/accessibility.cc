#include "src/services/accessibility.h"

#include "plugin/basic_message_channel.h"
#include "plugin/standard_message_codec.h"

namespace ferrowind {

internal::Expected<void> accessibilityPlugin::InitPlugin(plugin::BinaryMessenger& messenger) {
  auto channel = plugin::NewBasicMessageChannel(messenger, "flutter/accessibility",
                                                plugin::StandardMessageCodec::GetInstance());
  channel.HandleFunc([](const plugin::ChannelValue&) -> internal::Expected<plugin::ChannelValue> {
    return plugin::ChannelValue();
  });
  return {};
}

}  // namespace ferrowind
