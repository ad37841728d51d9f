// UrlLauncherApiPlugin: the generated API of the current URL launcher package on Linux, two
// channels "dev.flutter.pigeon.url_launcher_linux.UrlLauncherApi.canLaunchUrl" and
// ".launchUrl", each taking [url].
//
// canLaunchUrl answers [true] when the desktop has a default application for the URL's
// scheme, or, failing that, for the URL as a file (a file: URL of an existing file whose type
// has a default application); [false] without a scheme; never an error.
//
// launchUrl opens the URL through the desktop portal's OpenURI when a portal runs and the
// URL is not a file: one (the portal refuses those), else with the system's URL command
// (plugins/url_launcher/url_command.h). It answers [null] once the URL is opened (the portal
// has answered, or the command has started), and a failure as [text] with the reason: the
// generated Dart code turns that text into its "Launch Error".
//
// Thread safety: InitPlugin and InitPluginGLFW run once on the main thread during start-up;
// the handlers and the portal's answers run on the main thread, the default-application
// lookups of canLaunchUrl on a worker. hasDefaultHandler may be called from any thread.
#pragma once

#include <string>

#include "src/startup/plugin_interfaces.h"

namespace ferrowind::url_launcher_linux {

// Whether the desktop has a default application for `url` (as canLaunchUrl answers).
bool hasDefaultHandler(const std::string& url);

class UrlLauncherApiPlugin : public Plugin, public PluginGLFW {
 public:
  std::string TypeName() const override { return "*url_launcher_linux.UrlLauncherApiPlugin"; }
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;
  internal::Expected<void> InitPluginGLFW(GLFWwindow* window) override;

 private:
  plugin::BinaryMessenger* messenger = nullptr;
};

}  // namespace ferrowind::url_launcher_linux
