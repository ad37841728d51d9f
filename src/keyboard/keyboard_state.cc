#include "src/keyboard/keyboard_state.h"

#include "plugin/standard_method_codec.h"

namespace ferrowind {

internal::Expected<void> keyboardStatePlugin::InitPlugin(plugin::BinaryMessenger& messenger) {
  channel.emplace(messenger, "flutter/keyboard", plugin::StandardMethodCodec::GetInstance());
  channel->HandleFuncSync("getKeyboardState",
                          [](const plugin::ChannelValue&) -> internal::Expected<plugin::ChannelValue> {
                            return plugin::ChannelValue(plugin::ChannelMap{});
                          });
  return {};
}

}  // namespace ferrowind
