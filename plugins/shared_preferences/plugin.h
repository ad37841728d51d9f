// SharedPreferencesPlugin: the application's persistent preferences, stored under the user's
// configuration directory in a directory named after the vendor and the application.
//
// Thread safety: InitPlugin runs once on the main thread during start-up; the record is not
// changed afterwards.
#pragma once

#include <string>

#include "src/plugin_interfaces.h"

namespace ferrowind::shared_preferences {

class SharedPreferencesPlugin : public Plugin {
 public:
  std::string TypeName() const override { return "*shared_preferences.SharedPreferencesPlugin"; }
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;

  // Components of the store's path under the user's configuration directory.
  std::string VendorName;
  std::string ApplicationName;
};

}  // namespace ferrowind::shared_preferences
