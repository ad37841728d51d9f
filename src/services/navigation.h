// navigationPlugin: owns "flutter/navigation" (JSON method codec), on which the host asks the
// application to leave its current route ("popRoute", sent by the Escape key). It registers no
// method handler, so the application's own calls on the channel get the channel's answer for a
// method without a handler.
//
// The initial route: when FERROWIND_ROUTE is set and not empty, start-up adds a hook to the
// platform handler's `flutterInitialized` list that sends "pushRoute" with the route the first
// time the application reports its window description, and not again until a hot restart
// (the restarted application starts on its default route).
//
// Thread safety: InitPlugin and addInitialRouteHook run on the main thread during start-up.
// `channel` is set there and not changed afterwards; its InvokeMethod may be called from any
// thread. The hook runs on the platform handler's title task.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "internal/errors/failure.h"
#include "plugin/method_channel.h"
#include "src/startup/plugin_interfaces.h"

namespace ferrowind {

class platformPlugin;

class navigationPlugin : public Plugin {
 public:
  std::string TypeName() const override { return "*flutter.navigationPlugin"; }
  // Creates the channel, without method handlers.
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;

  // The initial route may be pushed again.
  void engineRestarted() override { initialRoutePushed->store(false); }

  // Set by InitPlugin. Send "popRoute" with `channel->InvokeMethod("popRoute", {})`.
  std::optional<plugin::MethodChannel> channel;
  // Whether the initial route hook has pushed its route; shared with the hook, which runs on
  // title handler threads.
  std::shared_ptr<std::atomic<bool>> initialRoutePushed = std::make_shared<std::atomic<bool>>(false);
};

// The hook that pushes `route`: its first run creates a "flutter/navigation" method channel of
// its own on `messenger` (replacing the plugin's registration, equally without handlers) and
// sends "pushRoute" with the route, ignoring the outcome; later runs do nothing while `pushed`
// holds. `messenger` must outlive every run. Any thread.
std::function<void()> initialRouteHook(
    plugin::BinaryMessenger& messenger, std::string route,
    std::shared_ptr<std::atomic<bool>> pushed = std::make_shared<std::atomic<bool>>(false));

// Reads FERROWIND_ROUTE and, when it is set and not empty, appends initialRouteHook to
// `platform.flutterInitialized`, remembering its push in `navigation`. After the plugins are
// initialised, before the main loop.
void addInitialRouteHook(platformPlugin& platform, navigationPlugin& navigation,
                         plugin::BinaryMessenger& messenger);

}  // namespace ferrowind
