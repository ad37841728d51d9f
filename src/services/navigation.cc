#include "src/services/navigation.h"

#include <atomic>
#include <cstdlib>
#include <memory>

#include "plugin/json_method_codec.h"
#include "src/services/platform.h"

namespace ferrowind {

internal::Expected<void> navigationPlugin::InitPlugin(plugin::BinaryMessenger& messenger) {
  channel.emplace(messenger, "flutter/navigation", plugin::JSONMethodCodec::GetInstance());
  return {};
}

std::function<void()> initialRouteHook(plugin::BinaryMessenger& messenger, std::string route,
                                       std::shared_ptr<std::atomic<bool>> pushed) {
  // Once: a current framework reports its title on every rebuild of its title widget, and
  // each push would add a page. Title handlers may run at the same time, hence the atomic.
  return [&messenger, route = std::move(route), pushed] {
    if (pushed->exchange(true)) return;
    auto channel = plugin::NewMethodChannel(messenger, "flutter/navigation",
                                            plugin::JSONMethodCodec::GetInstance());
    // Nobody could act on a failure here.
    (void)channel.InvokeMethod("pushRoute", plugin::ChannelValue(route));
  };
}

void addInitialRouteHook(platformPlugin& platform, navigationPlugin& navigation,
                         plugin::BinaryMessenger& messenger) {
  const char* route = std::getenv("FERROWIND_ROUTE");
  if (route == nullptr || *route == '\0') return;
  platform.flutterInitialized.push_back(
      initialRouteHook(messenger, route, navigation.initialRoutePushed));
}

}  // namespace ferrowind
