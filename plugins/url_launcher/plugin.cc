/*
 * Hands a link to the system's URL command and replies without following what becomes of it. The
 * handlers are stateless: launch validates the arguments, lets urlArguments build the argument
 * list and starts the process, while canLaunch only inspects the text.
 */
#include "plugins/url_launcher/plugin.h"

#include "internal/logline/log_line.h"
#include "internal/process/command.h"
#include "plugin/method_channel.h"
#include "plugin/standard_method_codec.h"
#include "plugins/call_arguments.h"

namespace ferrowind::url_launcher {

internal::Expected<plugin::ChannelValue> launch(const plugin::ChannelValue& arguments,
                                                const UrlCommand& command) {
  const plugin::ChannelMap& args = plugins::ArgumentMap(arguments);
  const std::string& url = plugins::Required<std::string>(args, "url", "string");
  if (url.empty()) return internal::Fail("url is empty");
  // The flag must be present, but true only adds a log line; the link still goes to the system's
  // command.
  if (plugins::Required<bool>(args, "useWebView", "bool")) {
    internal::logLine(
        "ferrowind-desktop/plugins/url_launcher: WebView aren't supported on desktop.");
  }
  if (auto started = internal::process::Start(command.name, urlArguments(command, url)); !started) {
    // Only a failure to start is reported; what the command does later never reaches the caller.
    return internal::Fail(started.error());
  }
  return plugin::ChannelValue();
}

internal::Expected<plugin::ChannelValue> canLaunch(const plugin::ChannelValue& arguments) {
  const plugin::ChannelMap& args = plugins::ArgumentMap(arguments);
  return plugin::ChannelValue(!plugins::Required<std::string>(args, "url", "string").empty());
}

internal::Expected<void> UrlLauncherPlugin::InitPlugin(plugin::BinaryMessenger& messenger) {
  plugin::MethodChannel channel(messenger, kChannelName,
                                plugin::StandardMethodCodec::GetInstance());
  // The lambda supplies launch's default command, since a handler is called with the arguments
  // alone.
  channel.HandleFunc("launch", [](const plugin::ChannelValue& a) { return launch(a); });
  channel.HandleFunc("canLaunch", canLaunch);
  channel.HandleFunc("closeWebView", [](const plugin::ChannelValue&) {
    return internal::Expected<plugin::ChannelValue>(plugin::ChannelValue());
  });
  return {};
}

}  // namespace ferrowind::url_launcher
