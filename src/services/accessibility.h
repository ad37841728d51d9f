// accessibilityPlugin: accepts the engine's messages on "flutter/accessibility" (standard
// message codec) and answers every one with an encoded null. It keeps no state.
//
// Thread safety: InitPlugin runs on the main thread during start-up; the handler runs on the
// main thread, one message at a time.
#pragma once

#include <string>

#include "internal/errors/failure.h"
#include "src/startup/plugin_interfaces.h"

namespace ferrowind {

class accessibilityPlugin : public Plugin {
 public:
  std::string TypeName() const override { return "*flutter.accessibilityPlugin"; }
  // Creates the channel with its handler; the messenger's registration keeps it.
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;
};

}  // namespace ferrowind
