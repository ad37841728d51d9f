// keyboardStatePlugin: answers "getKeyboardState" on "flutter/keyboard", which a current
// framework awaits at start-up to learn which keys are already held down, as a map of
// physical key ids to logical key ids.
//
// The host reports no key as held: at start-up none is, and keys pressed later reach the
// application through its raw key events, from which the framework keeps its own record.
//
// Thread safety: InitPlugin runs once on the main thread during start-up; the handler runs on
// the main thread and touches no state.
#pragma once

#include <optional>
#include <string>

#include "plugin/method_channel.h"
#include "src/startup/plugin_interfaces.h"

namespace ferrowind {

class keyboardStatePlugin : public Plugin {
 public:
  std::string TypeName() const override { return "*flutter.keyboardStatePlugin"; }
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;

 private:
  std::optional<plugin::MethodChannel> channel;  // set by InitPlugin
};

}  // namespace ferrowind
