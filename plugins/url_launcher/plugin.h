// UrlLauncherPlugin: opens links in the system's default handler for the application's URL
// launcher package, on the channel "plugins.flutter.io/url_launcher" (standard method codec).
//
// "launch" starts the system's URL command (url_command.h) with the URL as one argument and
// answers as soon as the command has started; the command is never waited for, and the
// process module's reaper collects it when it ends. "canLaunch" answers whether the URL is
// non-empty. "closeWebView" does nothing: there is no web view.
//
// Thread safety: InitPlugin runs once on the main thread during start-up; the record has no
// state, and each call runs on a thread of its own.
#pragma once

#include <string>

#include "plugin/channel_value.h"
#include "plugins/url_launcher/url_command.h"
#include "src/startup/plugin_interfaces.h"

namespace ferrowind::url_launcher {

inline constexpr const char* kChannelName = "plugins.flutter.io/url_launcher";

class UrlLauncherPlugin : public Plugin {
 public:
  std::string TypeName() const override { return "*url_launcher.UrlLauncherPlugin"; }
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;
};

// The handlers, any thread. Arguments of the wrong shape throw plugins::BadArguments.
internal::Expected<plugin::ChannelValue> launch(const plugin::ChannelValue& arguments,
                                                const UrlCommand& command = defaultUrlCommand());
internal::Expected<plugin::ChannelValue> canLaunch(const plugin::ChannelValue& arguments);

}  // namespace ferrowind::url_launcher
