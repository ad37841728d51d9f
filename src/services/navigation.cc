/*
 * Creates the navigation channel and, when the environment gives a route, adds a hook to the
 * platform plugin that pushes it.
 */
#include "src/services/navigation.h"

#include <cstdlib>

#include "plugin/json_method_codec.h"
#include "src/services/platform.h"

namespace ferrowind {

internal::Expected<void> navigationPlugin::InitPlugin(plugin::BinaryMessenger& messenger) {
  channel.emplace(messenger, "flutter/navigation", plugin::JSONMethodCodec::GetInstance());
  return {};
}

std::function<void()> initialRouteHook(plugin::BinaryMessenger& messenger, std::string route) {
  // The hook owns its route but only refers to the messenger, since it runs after this function
  // has returned.
  return [&messenger, route = std::move(route)] {
    auto channel = plugin::NewMethodChannel(messenger, "flutter/navigation",
                                            plugin::JSONMethodCodec::GetInstance());
    // Nobody could act on a failure here: the application asks again with its next title.
    (void)channel.InvokeMethod("pushRoute", plugin::ChannelValue(route));
  };
}

void addInitialRouteHook(platformPlugin& platform, plugin::BinaryMessenger& messenger) {
  const char* route = std::getenv("FERROWIND_ROUTE");
  if (route == nullptr || *route == '\0') return;
  // The text from getenv is copied into a std::string here, so later changes to the environment
  // don't reach the hook.
  platform.flutterInitialized.push_back(initialRouteHook(messenger, route));
}

}  // namespace ferrowind
