#include "plugins/url_launcher/plugin.h"

namespace ferrowind::url_launcher {

internal::Expected<void> UrlLauncherPlugin::InitPlugin(plugin::BinaryMessenger&) { return {}; }

}  // namespace ferrowind::url_launcher
