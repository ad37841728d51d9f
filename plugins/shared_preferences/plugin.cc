#include "plugins/shared_preferences/plugin.h"

namespace ferrowind::shared_preferences {

internal::Expected<void> SharedPreferencesPlugin::InitPlugin(plugin::BinaryMessenger&) {
  return {};
}

}  // namespace ferrowind::shared_preferences
