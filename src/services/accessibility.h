// accessibilityPlugin: accepts the engine's messages on "flutter/accessibility" (standard
// message codec) and answers every one with an encoded null. An announcement (a map with
// "type": "announce" and "data": {"message": TEXT, ...}) is handed to `announce` first;
// every other message is only answered.
//
// Thread safety: InitPlugin runs on the main thread during start-up; the handler runs on the
// main thread, one message at a time. `announce` and `windowFocusChanged` are set and cleared
// by the run sequence on the main thread, and called on the main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "internal/errors/failure.h"
#include "plugin/channel_value.h"
#include "src/startup/plugin_interfaces.h"

namespace ferrowind {

// The text of an announcement message; nothing for the other message types and for
// malformed messages.
std::optional<std::string> announcementText(const plugin::ChannelValue& message);

class accessibilityPlugin : public Plugin {
 public:
  std::string TypeName() const override { return "*flutter.accessibilityPlugin"; }
  // Creates the channel with its handler; the messenger's registration keeps it.
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;

  // Speaks an announcement's text; unset: announcements are only answered.
  std::function<void(const std::string& text)> announce;
  // The window's keyboard focus came or went (readers follow the active window). Unset:
  // nobody listens.
  std::function<void(bool focused)> windowFocusChanged;
};

}  // namespace ferrowind
