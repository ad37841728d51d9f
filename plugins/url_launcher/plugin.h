// UrlLauncherPlugin: opens links in the system's default handler.
//
// Thread safety: InitPlugin runs once on the main thread during start-up; the record is not
// changed afterwards.
#pragma once

#include <string>

#include "src/plugin_interfaces.h"

namespace ferrowind::url_launcher {

class UrlLauncherPlugin : public Plugin {
 public:
  std::string TypeName() const override { return "*url_launcher.UrlLauncherPlugin"; }
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;
};

}  // namespace ferrowind::url_launcher
